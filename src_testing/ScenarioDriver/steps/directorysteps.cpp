// The directory editor "区域设置、分支机构、往来单位管理": a supplier is added
// under the root region from the tree's menu, typed and saved, and read back
// after reopening.
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Drives the directory editor from the menu to a stored supplier and back. The registered step
// chains actions and waits: each action starts something in the window, and the wait after it
// holds the next action back until the result shows. The helpers look up the tree, its items and
// the open label editor afresh on each call, so no widget pointer is kept from one action to the
// next. The editor is closed and opened again halfway, so the last check reads a new window rather
// than the fields just typed.
const QString kEditor = QStringLiteral("区域设置、分支机构、往来单位管理");
const QString kSupplier = QStringLiteral("华美义齿");

QTreeWidget *Tree(CDriver &d)
{
    return d.child<QTreeWidget>(d.window(kEditor), "tree");
}

// Searches every level of the tree for the exact text and gives the first match, or null when
// there is none, which callers turn into a failed step.
QTreeWidgetItem *Item(CDriver &d, const QString &text)
{
    const QList<QTreeWidgetItem *> found = Tree(d)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// An item view puts its in-place editor under the viewport, so the search starts there. Hidden
// edits are skipped because a closed editor can linger until the event loop deletes it.
QLineEdit *LabelEditor(CDriver &d)
{
    for (QLineEdit *edit : Tree(d)->viewport()->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

void OpenEditor(Step &s)
{
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("区域/机构"));
    s.waitFor(QStringLiteral("the directory editor"), [](CDriver &d) { return d.findWindow(kEditor); });
}

void CloseEditor(Step &s)
{
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kEditor), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(kEditor); });
}

const StepRegistrar addSupplier("add a supplier under 本地 in 区域/机构", [](Step &s) {
    OpenEditor(s);
    // A right click on the root region opens its menu.
    s.act([](CDriver &d) {
        QTreeWidgetItem *root = Item(d, QStringLiteral("本地"));
        if (!root)
            throw StepFailed(QStringLiteral("no region 本地 in the tree"));
        QTreeWidget *tree = Tree(d);
        const QPoint at = tree->visualItemRect(root).center();
        // Sent from the event loop, so this action returns before the menu opens; a menu running
        // its own loop would otherwise keep the step inside the action. The point is in viewport
        // coordinates, as visualItemRect gives them, and is mapped to the screen for the event's
        // global position.
        QTimer::singleShot(0, tree, [tree, at] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &click);
        });
    });
    s.waitFor(QStringLiteral("the region's menu"), [](CDriver &) { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); });
    s.act([](CDriver &d) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The entry is picked by its text, so its place in the menu does not matter; Return then
        // triggers the active entry.
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("新建机构/单位"))
                menu->setActiveAction(action);
        }
        d.keyLater(menu, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("the new item's label to edit"), [](CDriver &d) { return LabelEditor(d) != nullptr; });
    s.act([](CDriver &d) {
        QLineEdit *label = LabelEditor(d);
        d.type(label, kSupplier);
        d.key(label, Qt::Key_Return);
    });
    // Return in the label only ends the tree's edit. The fields may be filled once the name field
    // is enabled and repeats the label, which shows that the form has moved to the new item.
    s.waitFor(QStringLiteral("the supplier's fields"), [](CDriver &d) {
        auto *name = d.child<QLineEdit>(d.window(kEditor), "name");
        d.note(name->text());
        return name->isEnabled() && name->text() == kSupplier;
    });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kEditor);
        d.choose(d.child<QComboBox>(editor, "class"), QStringLiteral("库存供应商"));
        d.type(d.child<QLineEdit>(editor, "phone"), QStringLiteral("0571-8888"));
        d.clickLater(d.button(editor, QStringLiteral("保存")));
    });
    // A disabled 保存 is the sign that nothing is left to store, and closing waits for it.
    s.waitFor(QStringLiteral("the supplier saved"),
              [](CDriver &d) { return !d.button(d.window(kEditor), QStringLiteral("保存"))->isEnabled(); });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-directory"), d.window(kEditor)); });
    CloseEditor(s);

    // Reopened, the supplier is read back from the tables.
    OpenEditor(s);
    s.act([](CDriver &d) {
        QTreeWidgetItem *supplier = Item(d, kSupplier);
        if (!supplier)
            throw StepFailed(QStringLiteral("the supplier is gone after reopening"));
        // Making the supplier current is what brings its fields into the form; the wait below
        // allows for the time this takes.
        Tree(d)->setCurrentItem(supplier);
    });
    s.waitFor(QStringLiteral("its class and phone as saved"), [](CDriver &d) {
        QWidget *editor = d.window(kEditor);
        const QString seen = d.child<QComboBox>(editor, "class")->currentText() + QLatin1Char(' ') +
                             d.child<QLineEdit>(editor, "phone")->text();
        d.note(seen);
        return seen == QStringLiteral("库存供应商 0571-8888");
    });
    CloseEditor(s);
});

} // namespace
