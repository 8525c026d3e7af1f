// The combined search window "搜索", opened from its menu button: a patient
// found by part of her name on the page "姓名查询", the totals row read, and
// a click on her row makes her the current patient. Nothing is stored.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Drives the search window through one registered step. The menu opens it, ClickPage picks a page
// in its tree, and a typed part of the name fills the result grid; a click on the found row is
// then checked against the grids of the main window. The helpers look the window up by its title
// on each use, so no widget pointer is carried from one act or wait to the next. The window must
// therefore be open before ClickPage or ResultGrid is called.
const QString kSearchWindow = QStringLiteral("搜索");
const QString kSearchPageName = QStringLiteral("姓名查询");

QWidget *ResultGrid(CDriver &d)
{
    return d.child<QWidget>(d.window(kSearchWindow), "searchGrid");
}

void ClickPage(CDriver &d, const QString &caption)
{
    auto *tree = d.child<QTreeWidget>(d.window(kSearchWindow), "pageTree");
    const QList<QTreeWidgetItem *> items = tree->findItems(caption, Qt::MatchExactly);
    if (items.isEmpty())
        throw StepFailed(QStringLiteral("no page ") + caption);
    // visualItemRect gives viewport coordinates, so an item scrolled out of sight would put the
    // click outside the visible tree.
    tree->scrollToItem(items.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(items.first()).center());
}

const StepRegistrar byName("find 欧'阳娜 in 综合查询 by 姓名查询 and make her current", [](Step &s) {
    const QString name = Shown(kPatients[1].name);
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("综合查询"));
    s.waitFor(QStringLiteral("the window ") + kSearchWindow, [](CDriver &d) { return d.findWindow(kSearchWindow); });
    s.act([](CDriver &d) {
        ClickPage(d, kSearchPageName);
        // The apostrophe in the typed part makes the search handle a quote character too.
        d.type(d.child<QLineEdit>(d.window(kSearchWindow), "name"), QStringLiteral("欧'阳"));
        d.click(d.button(d.window(kSearchWindow), kSearchWindow));
    });
    s.waitFor(name + QStringLiteral(" and the totals 合 计 1位"), [name](CDriver &d) {
        QWidget *grid = ResultGrid(d);
        const int rows = CDriver::rowCount(grid);
        d.note(QStringLiteral("%1 row(s): %2 / %3").arg(rows).arg(CDriver::rowTexts(grid, 1).join(u' '),
                                                               CDriver::rowTexts(grid, rows - 1).join(u' ')));
        // Three rows are the heading in row 0, the single match in row 1 and the totals in row 2.
        // mid(1, 2) takes the second and third cells of the totals row, so its first cell is not
        // checked.
        return rows == 3 && CDriver::rowTexts(grid, 1).contains(name)
               && CDriver::rowTexts(grid, 2).mid(1, 2) == QStringList({QStringLiteral("合 计"), QStringLiteral("1位")});
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("search-by-name"), d.window(kSearchWindow));
        ClickCell(ResultGrid(d), 1, 2);
    });
    s.waitFor(name + QStringLiteral(" as the current patient of the work lists"), [name](CDriver &d) {
        for (QWidget *grid : d.grids(d.mainWindow())) {
            // One grid whose focused row names the patient is enough; the other grids may stand
            // elsewhere.
            if (CDriver::rowTexts(grid, CDriver::focusRow(grid)).contains(name))
                return true;
        }
        return false;
    });
    s.act([](CDriver &d) { d.click(d.button(d.window(kSearchWindow), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the window hidden"), [](CDriver &d) { return !d.findWindow(kSearchWindow); });
});

} // namespace
