// The item master "库存管理 >> 物品设置" beyond its first item: categories
// made, renamed, hidden, moved and deleted through the tree's context menu
// and its in-place editor; an item added, renamed, moved to another
// category, hidden, and another one deleted, through the form.
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Registers a step for the categories and a step for the items of the item master, both worked by
// mouse and keyboard as a user would. Tree changes run from a clicked node over its context menu
// to the in-place editor, and each stage waits for the widget the next one needs. Item changes go
// through the form and SaveAnswering, which takes the disabled save button as the end of a save.
// Nodes and rows are looked up anew by their text at each use, so category names must be unique.
// The item step needs 耗材 and 敷料 from the category step.
const QString kMaster = QStringLiteral("库存管理 >> 物品设置");
const QString kRoot = QStringLiteral("所有类别");

// Searches all levels for the exact text and returns the first hit, or null when there is none, so
// waits can poll it for a node to appear or vanish.
QTreeWidgetItem *Node(CDriver &d, const QString &name)
{
    QTreeWidget *tree = d.window(kMaster)->findChild<QTreeWidget *>();
    const QList<QTreeWidgetItem *> found = tree ? tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
    return found.isEmpty() ? nullptr : found.first();
}

// For places where the node must already exist: a missing one fails the step by name instead of
// handing on a null pointer.
QTreeWidgetItem *NeedNode(CDriver &d, const QString &name)
{
    if (QTreeWidgetItem *node = Node(d, name))
        return node;
    throw StepFailed(QStringLiteral("no category %1 in the tree").arg(name));
}

void ClickNode(CDriver &d, const QString &name)
{
    QTreeWidget *tree = d.window(kMaster)->findChild<QTreeWidget *>();
    QTreeWidgetItem *node = NeedNode(d, name);
    // Scrolling comes first because visualItemRect is relative to the viewport; the centre of a
    // node outside it could not be clicked.
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(node).center());
}

// The node is clicked, then its context menu asked for as a right click
// does (posted: the menu runs its own loop).
void OpenNodeMenu(Step &s, const QString &name)
{
    s.act([name](CDriver &d) {
        ClickNode(d, name);
        QTreeWidget *tree = d.window(kMaster)->findChild<QTreeWidget *>();
        // The position is worked out after the click, as ClickNode may have scrolled the tree.
        const QPoint at = tree->visualItemRect(NeedNode(d, name)).center();
        // The event is sent after this act has returned. The tree as context drops the call if the
        // tree dies first, and the QPointer covers the viewport.
        QTimer::singleShot(0, tree, [viewport = QPointer<QWidget>(tree->viewport()), at] {
            if (!viewport)
                return;
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
        });
    });
    // PickEntry expects an open menu, so the step goes on only once a popup that is a QMenu is
    // active.
    s.waitFor(QStringLiteral("the context menu of ") + name,
              [](CDriver &) { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; });
}

// Picks the entry of the context menu shown (posted: it may ask a question).
void PickEntry(Step &s, const QString &entry)
{
    s.act([entry](CDriver &) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without a menu the loop gets an empty list and the code falls through to the throw
        // below.
        for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
            // The whole text must be equal, including any "&" of a shortcut key the entry might
            // carry.
            if (action->text() != entry)
                continue;
            // A click on a disabled entry would do nothing, and the step would fail later with a
            // less clear message.
            if (!action->isEnabled())
                throw StepFailed(entry + QStringLiteral(" is disabled"));
            // The place of the entry is computed now and clicked later, with the menu as context
            // so that nothing is clicked once it is gone.
            QTimer::singleShot(0, menu, [menu, at = menu->actionGeometry(action).center()] {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
            });
            return;
        }
        throw StepFailed(QStringLiteral("the menu offers no ") + entry);
    });
}

// Returns without waiting for the effect of the entry; the caller must add a wait for it where the
// next step depends on it.
void MenuEntry(Step &s, const QString &node, const QString &entry)
{
    OpenNodeMenu(s, node);
    PickEntry(s, entry);
}

// Types the name into the tree's in-place editor and presses Enter.
void EditLabel(Step &s, const QString &name)
{
    s.waitFor(QStringLiteral("the name editor"), [](CDriver &d) {
        auto *editor = d.window(kMaster)->findChild<QTreeWidget *>()->findChild<QLineEdit *>();
        // Visibility is tested too, as a hidden line edit in the tree is not one to type into.
        return editor && editor->isVisible();
    });
    s.act([name](CDriver &d) {
        auto *editor = d.window(kMaster)->findChild<QTreeWidget *>()->findChild<QLineEdit *>();
        d.type(editor, name);
        // Return commits the text; without it the editor would stay open and the node keep its old
        // name.
        d.key(editor, Qt::Key_Return);
    });
}

void NewCategory(Step &s, const QString &parent, const QString &name)
{
    MenuEntry(s, parent, QStringLiteral("新建分类"));
    EditLabel(s, name);
    s.waitFor(name + QStringLiteral(" under ") + parent, [parent, name](CDriver &d) {
        QTreeWidgetItem *node = Node(d, name);
        // The label alone is not enough: the node must sit directly under the expected parent and
        // carry a non-empty user-role value before later steps use it.
        return node && node->parent() && node->parent()->text(0) == parent && !node->data(0, Qt::UserRole).toString().isEmpty();
    });
}

// Answers the box shown; false while none is.
bool ItemMasterAnswer(CDriver &d, const QString &expected, QMessageBox::StandardButton button)
{
    QMessageBox *box = d.messageBox();
    if (!box)
        return false;
    // An unexpected box fails the step at once with its text instead of being answered blindly.
    if (!CDriver::boxText(box).contains(expected))
        throw StepFailed(QStringLiteral("the box said: ") + CDriver::boxText(box));
    d.clickLater(box->button(button));
    return true;
}

// Lists only the direct children of the root, in tree order, so a move shows as a changed order.
// 敷料, being under 耗材, does not appear.
QStringList TopCategories(CDriver &d)
{
    QStringList names;
    QTreeWidgetItem *root = NeedNode(d, kRoot);
    for (int i = 0; i < root->childCount(); ++i)
        names << root->child(i)->text(0);
    d.note(names.join(QLatin1Char(' ')));
    return names;
}

void OpenMaster(Step &s)
{
    OpenFromMenu(s, QStringLiteral("库存/药品"), QStringLiteral("物品设置"));
    s.waitFor(QStringLiteral("the dialog ") + kMaster, [](CDriver &d) { return d.findWindow(kMaster); });
}

void CloseMaster(Step &s, const QString &shot)
{
    s.act([shot](CDriver &d) {
        d.screenshot(shot, d.window(kMaster));
        d.keyLater(d.window(kMaster), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kMaster); });
}

const StepRegistrar categories("make, rename, hide, move and delete categories in 物品设置", [](Step &s) {
    OpenMaster(s);
    NewCategory(s, kRoot, QStringLiteral("耗材"));
    NewCategory(s, QStringLiteral("耗材"), QStringLiteral("敷料"));
    NewCategory(s, kRoot, QStringLiteral("临时类"));
    MenuEntry(s, QStringLiteral("临时类"), QStringLiteral("重命名"));
    EditLabel(s, QStringLiteral("器械"));
    // Both halves are needed: the new name must be there and the old one gone, so an added node
    // would not pass as a renamed one.
    s.waitFor(QStringLiteral("临时类 renamed 器械"), [](CDriver &d) { return Node(d, QStringLiteral("器械")) && !Node(d, QStringLiteral("临时类")); });
    // The hidden category must remain in the tree, as its menu is opened again right after this.
    MenuEntry(s, QStringLiteral("器械"), QStringLiteral("设置为隐藏"));
    MenuEntry(s, QStringLiteral("器械"), QStringLiteral("位置上移"));
    s.waitFor(QStringLiteral("器械 moved above 耗材"), [](CDriver &d) {
        // After the renaming the order is 药品, 耗材, 器械; one place up puts 器械 between the other two.
        return TopCategories(d) == QStringList({QStringLiteral("药品"), QStringLiteral("器械"), QStringLiteral("耗材")});
    });
    NewCategory(s, kRoot, QStringLiteral("废类"));
    MenuEntry(s, QStringLiteral("废类"), QStringLiteral("删除"));
    s.waitFor(QStringLiteral("the question whether to delete 废类"),
              [](CDriver &d) { return ItemMasterAnswer(d, QStringLiteral("的确要删除"), QMessageBox::Yes); });
    s.waitFor(QStringLiteral("废类 gone"), [](CDriver &d) { return !d.messageBox() && !Node(d, QStringLiteral("废类")); });
    CloseMaster(s, QStringLiteral("clinic-day-14-categories"));
});

// The form's category box: opened, the category chosen with Return.
void PickCategory(CDriver &d, const QString &name)
{
    auto *box = qobject_cast<QComboBox *>(d.field(d.window(kMaster), QStringLiteral("分类")));
    if (!box)
        throw StepFailed(QStringLiteral("分类 is no box"));
    d.click(box);
    // The tree may exist before the box was ever opened, so it must also be visible to count as
    // opened.
    auto *tree = box->findChild<QTreeView *>();
    if (!tree || !tree->isVisible())
        throw StepFailed(QStringLiteral("分类 opened no tree"));
    QAbstractItemModel *model = tree->model();
    // Starts at the first row and searches all levels for one exact match, so nested categories
    // such as 敷料 are found too.
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        throw StepFailed(QStringLiteral("分类 offers no ") + name);
    tree->scrollTo(found.first());
    tree->setCurrentIndex(found.first());
    // Setting the current index only marks the category; Return is what chooses it.
    QTest::keyClick(tree, Qt::Key_Return);
}

// The item's row of the master's grid: name and category; empty when none.
QStringList ItemRow(CDriver &d, const QString &name)
{
    const QList<QWidget *> grids = d.grids(d.window(kMaster));
    // Row 0 is the header. The name must match fully, so 棉签 does not find 医用棉签. The whole row is
    // returned, and callers read cell 2 as the category and cell 5 as the hidden mark.
    for (int row = 1; !grids.isEmpty() && row < CDriver::rowCount(grids.first()); ++row) {
        const QStringList cells = CDriver::rowTexts(grids.first(), row);
        if (cells.value(0) == name)
            return cells;
    }
    return {};
}

// An empty question means that no box is expected, and one that shows up then fails the step. The
// form needs a pending change, because a save button already disabled would look like a finished
// save.
void SaveAnswering(Step &s, const QString &question, const QString &what)
{
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kMaster), QStringLiteral("保 存"))); });
    if (!question.isEmpty())
        s.waitFor(QStringLiteral("the question ") + question,
                  [question](CDriver &d) { return ItemMasterAnswer(d, question, QMessageBox::Yes); });
    s.waitFor(what, [what](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save said: ") + CDriver::boxText(box));
        return !d.button(d.window(kMaster), QStringLiteral("保 存"))->isEnabled();
    });
}

void NewItem(Step &s, const QString &category, const QString &name)
{
    s.act([category, name](CDriver &d) {
        QWidget *master = d.window(kMaster);
        // The category is clicked before "新 增" because the step picks none in the form; the last
        // wait checks that the item landed there.
        ClickNode(d, category);
        d.click(d.button(master, QStringLiteral("新 增")));
        d.type(d.field(master, QStringLiteral("名称")), name);
        d.type(d.field(master, QStringLiteral("规格")), QStringLiteral("100支"));
    });
    SaveAnswering(s, QString(), name + QStringLiteral(" saved"));
    s.waitFor(name + QStringLiteral(" listed under ") + category,
              [category, name](CDriver &d) { return ItemRow(d, name).value(2) == category; });
}

const StepRegistrar items("add, rename, move, hide and delete items in 物品设置", [](Step &s) {
    OpenMaster(s);
    NewItem(s, QStringLiteral("敷料"), QStringLiteral("棉签"));
    // Typed straight into the form, which still holds the item just saved.
    s.act([](CDriver &d) { d.type(d.field(d.window(kMaster), QStringLiteral("名称")), QStringLiteral("医用棉签")); });
    SaveAnswering(s, QStringLiteral("修改为“医用棉签”"), QStringLiteral("棉签 renamed"));
    s.waitFor(QStringLiteral("医用棉签 listed"), [](CDriver &d) { return !ItemRow(d, QStringLiteral("医用棉签")).isEmpty(); });
    s.act([](CDriver &d) {
        PickCategory(d, QStringLiteral("耗材"));
        d.click(d.button(d.window(kMaster), QStringLiteral("设置为隐藏")));
    });
    // The new category and the hiding go into one save, and unlike the renaming it is expected to
    // ask nothing.
    SaveAnswering(s, QString(), QStringLiteral("医用棉签 moved and hidden"));
    // The item has left 敷料, so its new category is clicked to have it listed.
    s.act([](CDriver &d) { ClickNode(d, QStringLiteral("耗材")); });
    s.waitFor(QStringLiteral("医用棉签 listed under 耗材, hidden"), [](CDriver &d) {
        const QStringList row = ItemRow(d, QStringLiteral("医用棉签"));
        d.note(row.join(QLatin1Char('|')));
        return row.value(2) == QStringLiteral("耗材") && row.value(5) == QStringLiteral("隐藏");
    });
    NewItem(s, QStringLiteral("耗材"), QStringLiteral("试用品"));
    // Deletes the item NewItem has just saved, which is still the current one; the question must
    // name it.
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kMaster), QStringLiteral("删 除"))); });
    s.waitFor(QStringLiteral("the question whether to delete 试用品"),
              [](CDriver &d) { return ItemMasterAnswer(d, QStringLiteral("确定要删除物品：试用品"), QMessageBox::Ok); });
    s.waitFor(QStringLiteral("试用品 gone"), [](CDriver &d) { return !d.messageBox() && ItemRow(d, QStringLiteral("试用品")).isEmpty(); });
    CloseMaster(s, QStringLiteral("clinic-day-15-items"));
});

} // namespace
