// The charge module's settings: the page "票据号、缴费方式" of the clinic's
// settings sheet "系统配置" renames and switches on a payment method, and
// the package list "收费组合" gets a package of 洗牙 made in its editor.
#include "chargemoves.h"
#include "stepparts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

using namespace ChargeMoves;

const QString kSheet = QStringLiteral("系统配置");
const QString kPage = QStringLiteral("票据号、缴费方式");
const QString kMethodName = QStringLiteral("支付宝");   // the third method, "其他1" before
const QString kPackages = QStringLiteral("收费组合");
const QString kPackageName = QStringLiteral("洗牙套餐");

// Finds the page by its window title among the visible descendants of the sheet, so a page that
// exists but is hidden behind another counts as not shown. It throws instead of returning null, so
// callers can use the result unchecked.
QWidget *Page(CDriver &d)
{
    for (QWidget *w : d.window(kSheet)->findChildren<QWidget *>())
        if (w->isVisible() && w->windowTitle() == kPage)
            return w;
    throw StepFailed(QStringLiteral("the page ") + kPage + QStringLiteral(" is not shown"));
}

// The list and its editor share their title: the editor has the name edit
// (the list holds the editor, so only its own children count).
QWidget *PackageWindow(bool editor)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowTitle() != kPackages)
            continue;
        // The test for the name edit is compared with the flag, so one loop serves both windows:
        // PackageWindow(true) takes the one with the edit, PackageWindow(false) the one without.
        if ((top->findChild<QLineEdit *>(QStringLiteral("2078"), Qt::FindDirectChildrenOnly) != nullptr) == editor)
            return top;
    }
    // Null means "not open". The waits use this both ways: for a window to appear and for it to be
    // gone.
    return nullptr;
}

// For actions that need the editor to be there: it throws where PackageWindow(true) would give
// null. Waits that expect the editor to come or go call PackageWindow directly.
QWidget *Editor()
{
    if (QWidget *editor = PackageWindow(true))
        return editor;
    throw StepFailed(QStringLiteral("the package editor is not shown"));
}

const StepRegistrar payment("rename and switch on a payment method on 票据号、缴费方式 of 系统配置", [](Step &s) {
    OpenSettingsPage(s, kSheet, kPage);
    // The step starts from untouched settings. If the method had already been renamed, this wait
    // would not pass and nothing would be changed.
    s.waitFor(QStringLiteral("the default names on the page"), [](CDriver &d) {
        QWidget *page = Page(d);
        const QString name = d.child<QLineEdit>(page, "1005")->text();
        d.note(name);
        return name == QStringLiteral("其他1") && d.child<QLineEdit>(page, "2120")->text() == QStringLiteral("6");
    });
    s.act([](CDriver &d) {
        QWidget *page = Page(d);
        d.type(d.child<QLineEdit>(page, "1005"), kMethodName);
        auto *enable = d.child<QCheckBox>(page, "2077");
        // The box is switched by keyboard as a user would do it. Space toggles, so a box that was
        // already ticked would be cleared here, and the check below would stop the step.
        enable->setFocus(Qt::TabFocusReason);
        d.key(enable, Qt::Key_Space);
        if (!enable->isChecked())
            throw StepFailed(QStringLiteral("the method's box did not tick"));
        d.clickLater(d.button(d.window(kSheet), QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the sheet to close"), [](CDriver &d) {
        // A message box at this point means the page did not accept the input. Throwing with its
        // text ends the step at once, where waiting for the sheet to close would only time out.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the page refused: ") + CDriver::boxText(box));
        return !d.findWindow(kSheet);
    });
    s.waitFor(QStringLiteral("the name and the switch stored"), [](CDriver &d) {
        const QString name = d.sqlValue(QStringLiteral("SELECT strValue FROM parameter WHERE name = 'ChargePayment3'"),
                                        "strValue");
        const QString mask = d.sqlValue(QStringLiteral("SELECT strValue FROM parameter WHERE name = 'ChargePayment'"),
                                        "strValue");
        d.note(name + QStringLiteral(", mask ") + mask);
        // The switches are stored as a bit mask in decimal text. The third method is bit 1 << 2 =
        // 4, so "4" also says that no other method is on; with the first one on too it would be
        // "5".
        return name == kMethodName && mask == QStringLiteral("4");
    });
});

const StepRegistrar package("make the package 洗牙套餐 of 洗牙 in 收费组合", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("设置"), kPackages);
    s.waitFor(QStringLiteral("the list ") + kPackages, [](CDriver &) { return PackageWindow(false); });
    s.act([](CDriver &d) { d.clickLater(d.button(PackageWindow(false), QStringLiteral("新 增"))); });
    s.waitFor(QStringLiteral("the package editor"), [](CDriver &) { return PackageWindow(true); });
    s.act([](CDriver &d) {
        QWidget *editor = Editor();
        auto *list = d.child<QListWidget>(editor, "1043");
        // The list line is the item's name, four spaces and its price, matched exactly. 洗牙 must
        // therefore already be in the price list at 200.00; another price makes the step fail
        // here.
        const QString line = kScaling + QStringLiteral("    ￥200.00");
        const QList<QListWidgetItem *> found = list->findItems(line, Qt::MatchExactly);
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("the editor does not offer ") + line);
        d.type(d.child<QLineEdit>(editor, "2078"), kPackageName);
        // Posted, as the charge windows' double clicks are; the line is
        // scrolled into view and aimed at once the list is laid out.
        QTimer::singleShot(0, list, [list = QPointer<QListWidget>(list), line] {
            // The QPointer turns null if the list is destroyed before the posted call runs.
            if (!list)
                return;
            // Searched again by text, because the items found before posting may have been
            // replaced by then. If the line is gone nothing is clicked, and the next wait reports
            // it by not passing.
            const QList<QListWidgetItem *> items = list->findItems(line, Qt::MatchExactly);
            if (items.isEmpty())
                return;
            list->scrollToItem(items.first());
            const QPoint at = list->visualItemRect(items.first()).center();
            // A single click comes first, then the double click that adds the item, both at the
            // same point of the viewport.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        });
    });
    s.waitFor(QStringLiteral("洗牙 as the package's item"), [](CDriver &d) {
        const QList<QWidget *> grids = d.grids(Editor());
        d.note(QStringLiteral("%1 grid(s), %2 row(s)").arg(grids.size()).arg(grids.isEmpty() ? 0 : CDriver::rowCount(grids.first())));
        // Row 0 is the header, so fewer than two rows means that no item has arrived yet and row 1
        // must not be read.
        if (grids.isEmpty() || CDriver::rowCount(grids.first()) < 2)
            return false;
        const QStringList cells = CDriver::rowTexts(grids.first(), 1);
        d.note(cells.join(QLatin1Char('|')));
        return cells.value(0) == kScaling && cells.value(2) == QStringLiteral("1");
    });
    s.act([](CDriver &d) {
        // The picture is taken before saving, as the editor is gone afterwards.
        d.screenshot(QStringLiteral("clinic-day-package-editor"), Editor());
        d.clickLater(d.button(Editor(), QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("收费组合保存成功！"), [](CDriver &d) { return d.confirmBox(QStringLiteral("收费组合保存成功！")); });
    s.waitFor(QStringLiteral("the package listed"), [](CDriver &d) {
        // The list is read only when the editor and the success box are both gone.
        if (PackageWindow(true) || d.messageBox())
            return false;
        QWidget *list = PackageWindow(false);
        // If the list window is not there, the empty QList makes the next check return false, and
        // the wait tries again.
        const QList<QWidget *> grids = list ? d.grids(list) : QList<QWidget *>();
        if (grids.isEmpty() || CDriver::rowCount(grids.first()) < 2)
            return false;
        // The new package is expected at the end: with three rows, header included, it is row 2.
        // Its name stands in column 1.
        const QStringList cells = CDriver::rowTexts(grids.first(), CDriver::rowCount(grids.first()) - 1);
        d.note(cells.join(QLatin1Char('|')));
        return cells.value(1) == kPackageName;
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-packages"), PackageWindow(false));
        d.clickLater(d.button(PackageWindow(false), QStringLiteral("退 出")));
    });
    s.waitFor(QStringLiteral("the list to close"), [](CDriver &) { return !PackageWindow(false); });
});

} // namespace
