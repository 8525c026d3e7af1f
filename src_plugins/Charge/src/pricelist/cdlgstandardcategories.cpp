// The upkeep of the categories in the price-list dialog: the tree of charge
// categories and the finance list, new ones, renames, deletion of a
// category with its subtree, moving among siblings and the two special kinds.
#include "cdlgcategory.h"
#include "cdlgstandard.h"
#include "categorywalk.h"
#include "chargemodule.h"
#include "pricelistdata.h"
#include "standardrecord.h"
#include "waitedwrite.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savewait.h"

#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>

namespace {

const char kRootText[] = "所有类别";

// Closing the box without an answer counts as no, since only the Yes button gives true.
bool CategoriesAskYes(const QString &text)
{
    return ShowMessageBox(text, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
           == QMessageBox::Yes;
}

// Climbs from the item through its parents, and the item counts as below itself. MoveCategory
// relies on that to refuse dropping a category onto itself as well as into its own subtree.
bool IsBelow(QTreeWidgetItem *item, QTreeWidgetItem *ancestor)
{
    for (; item; item = item->parent()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

} // namespace

// Gives nullptr for no item, for the root and for a new item whose first label has not been stored
// yet, so callers test the result before using it. The item only borrows the record; the deletion
// code here frees it separately.
CCategoryRecord *CDlgStandard::CategoryOf(QTreeWidgetItem *item)
{
    return item ? static_cast<CCategoryRecord *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

// Builds a tree item around a category, or an empty one to be named later when the category is
// null. A negative index appends, otherwise the item goes in at that position.
QTreeWidgetItem *CDlgStandard::NewCategoryItem(CCategoryRecord *category, QTreeWidgetItem *parent, int index)
{
    const QSignalBlocker quiet(m_tree);
    auto *item = new QTreeWidgetItem(QStringList(category ? category->GetName() : QString()));
    // Tree widget items are not editable by default, and without this flag neither a rename nor
    // the naming of a new item could start.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(category));
    item->setIcon(0, CategoryWalk::TypeIcon(category ? category->GetType() : 0));
    if (index < 0)
        parent->addChild(item);
    else
        parent->insertChild(index, item);
    return item;
}

// Adds the categories below parentId under the given item, the empty id standing for the top
// level. The walk hands back each item made here as the place for its children. If it reports that
// not everything could be placed, the user is told and what was loaded stays.
void CDlgStandard::LoadCategoryTree(QTreeWidgetItem *parent, const QString &parentId)
{
    const bool whole = CategoryWalk::Walk(m_module.Cache(), parentId, parent,
                                          [this](CCategoryRecord *category, QTreeWidgetItem *under) {
        return NewCategoryItem(category, under);
    });
    if (!whole)
        ShowMessageBox(QStringLiteral("收费分类数据有异常，不能完全加载!"), windowTitle());
}

// The root holds no category and cannot be renamed.
void CDlgStandard::RebuildTree()
{
    {
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
    }
    auto *root = new QTreeWidgetItem(m_tree, QStringList(QString::fromUtf8(kRootText)));
    root->setIcon(0, CategoryWalk::TypeIcon(0));
    LoadCategoryTree(root, QString());
    root->setExpanded(true);
}

// The record pointer goes into the data of the name cell, column 1, where DeleteFinanceCategory
// reads it back. The row must therefore not outlive the record.
void CDlgStandard::AddFinanceRow(CCategoryRecord *category)
{
    const int row = m_finance->InsertRow(QString());
    m_finance->SetItemText(row, 0, QString::number(category->GetCode()));
    m_finance->SetItemFormat(row, 0, GridFormat::Center | GridFormat::VCenter | GridFormat::SingleLine);
    m_finance->SetItemText(row, 1, category->GetName());
    m_finance->SetItemData(row, 1, reinterpret_cast<intptr_t>(category));
}

void CDlgStandard::RefillFinance()
{
    m_finance->DeleteNonFixedRows();
    for (CCategoryRecord *category : m_module.Cache().GetCategories(true)) {
        // Type -1 marks a finance category; records of other types are left out of this list.
        if (category->GetType() == -1)
            AddFinanceRow(category);
    }
    m_finance->Refresh();
}

// Once the dialog is accepted, both the tree and the finance list are rebuilt from the cache, so
// nothing here depends on which of the two the new category belongs to.
void CDlgStandard::OnNewTopCategory()
{
    CDlgCategory dialog(m_module, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    RebuildTree();
    RefillFinance();
}

// Only puts an empty item under the current one and opens its editor. Nothing is written yet: the
// missing record is what tells OnLabelEdited to create a category instead of renaming one.
void CDlgStandard::OnNewSubcategory()
{
    QTreeWidgetItem *current = m_tree->currentItem();
    if (!current)
        return;
    QTreeWidgetItem *item = NewCategoryItem(nullptr, current);
    current->setExpanded(true);
    m_tree->setCurrentItem(item);
    m_tree->editItem(item);
}

// A new item's category is made when its first label is accepted; a label
// that could not be stored goes back to what it was.
void CDlgStandard::OnLabelEdited(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    // Only the root has no parent, and it stands for no category.
    if (!parent)
        return;
    const QString text = item->text(0);
    CCategoryRecord *record = CategoryOf(item);
    const PFN_BUS_SEND busSend = m_module.BusSend();
    // The setText and setData calls below would make the tree emit itemChanged again, as if the
    // user had edited the label once more.
    const QSignalBlocker quiet(m_tree);
    if (!record) {
        auto *created = new CCategoryRecord;
        QString id;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        created->SetId(id);
        CCategoryRecord *parentRecord = CategoryOf(parent);
        // Directly under the root there is no parent record, so the new category gets an empty
        // parent id, the same id RebuildTree starts loading from.
        created->SetParent(parentRecord ? parentRecord->GetId() : QString());
        created->SetCode(m_module.Cache().GetNextCategoryCode());
        created->SetName(text);
        created->SetType(0);
        if (!WaitedWrite::Run(this, busSend, [&](IDbRecordset *rs) { return PriceListData::Insert(rs, *created); },
                              created)) {
            // The item keeps no record after a failed insert, so labelling it again makes another
            // attempt with a new id.
            delete created;
            item->setText(0, QString());
            return;
        }
        // From here on the cached record carries the name in its stored form, as a rename does
        // below, and the cache list takes over the pointer.
        created->SetName(CTableRecord::StoredForm(text));
        m_module.Cache().GetCategories(true).append(created);
        item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(created));
        return;
    }
    const QString id = record->GetId();
    const QString stored = CTableRecord::StoredForm(text);
    if (WaitedWrite::Run(this, busSend, [&](IDbRecordset *rs) { return PriceListData::RenameCategory(rs, id, stored); },
                         record)) {
        record->SetName(stored);
        return;
    }
    item->setText(0, record->GetName());
}

// The button acts on the finance list when tab 1 is showing. A command from the tree's menu goes
// to the tree whatever the tab.
void CDlgStandard::OnDeleteCategory(bool fromMenu)
{
    if (!fromMenu && m_tabs->currentIndex() == 1)
        DeleteFinanceCategory();
    else
        DeleteTreeCategory(fromMenu);
}

void CDlgStandard::DeleteFinanceCategory()
{
    const int row = m_finance->FocusRow();
    // Row 0 is the header, and a negative row means that none has the focus.
    if (row < 1)
        return;
    auto *record = reinterpret_cast<CCategoryRecord *>(m_finance->GetItemData(row, 1));
    if (!record || !CategoriesAskYes(QStringLiteral("确定要删除选中的收费大类吗?")))
        return;
    // The lease ends with this block, so no recordset is held while the second question waits for
    // the user.
    bool inUse = false;
    {
        CRecordsetLease recordset(m_module.BusSend());
        inUse = PriceListData::FinanceInUse(recordset.Get(), record->GetName());
    }
    // Use by standards, looked up by the category's name, only calls for a second confirmation
    // here; in the tree it forbids the deletion.
    if (inUse
        && ShowMessageBox(QStringLiteral("存在财务大类为：“%1”的收费标准，的确要删除该财务大类吗？").arg(record->GetName()),
                          QStringLiteral("提示"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
               != QMessageBox::Ok)
        return;
    if (!WaitedWrite::Run(this, m_module.BusSend(), [&](IDbRecordset *rs) { return PriceListData::Delete(rs, *record); }))
        return;
    // Taken out of the cache list before it is freed, so the list never holds a dead pointer.
    m_module.Cache().GetCategories(true).removeOne(record);
    delete record;
    m_finance->DeleteRow(row);
    m_finance->Refresh();
}

// A category with an active standard anywhere below it, of any branch,
// stays; otherwise it goes with its whole subtree. Stopped standards keep
// their category id.
void CDlgStandard::DeleteTreeCategory(bool fromMenu)
{
    QTreeWidgetItem *item = m_tree->currentItem();
    CCategoryRecord *category = CategoryOf(item);
    if (!category)
        return;
    const QString question = fromMenu ? QStringLiteral("的确要删除：“%1”吗？").arg(item->text(0))
                                      : QStringLiteral("确定要删除选中的收费大类吗?");
    if (!CategoriesAskYes(question))
        return;
    QList<CCategoryRecord *> removed;
    QStringList ids;
    // Collects the subtree level by level: for A with children B and C, and D under B, the order
    // is A, B, C, D. Items without a record add no id, but their children are still visited.
    QList<QTreeWidgetItem *> pending{item};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *next = pending.takeFirst();
        if (CCategoryRecord *record = CategoryOf(next)) {
            removed.append(record);
            ids << record->GetId();
        }
        for (int i = 0; i < next->childCount(); ++i)
            pending.append(next->child(i));
    }
    using PriceListData::CategoryDeletion;
    const PFN_BUS_SEND busSend = m_module.BusSend();
    CSaveWait wait(this, busSend);
    const CategoryDeletion deletion = wait.RunFor<CategoryDeletion>([&] {
        CRecordsetLease recordset(busSend);
        return PriceListData::DeleteCategories(recordset.Get(), ids);
    }, {CategoryDeletion::Failed});
    switch (deletion) {
    // Both refusals return before the tree or the cache is touched, so the screen still matches
    // the table.
    case CategoryDeletion::InUse:
        ShowMessageBox(QStringLiteral("该分类下存在收费标准，不能被删除！"), windowTitle());
        return;
    case CategoryDeletion::Failed:
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    case CategoryDeletion::Deleted:
        break;
    }
    {
        const QSignalBlocker quiet(m_tree);
        // Deleting the item also removes its child items. It comes before the records are freed
        // because those items hold plain pointers to them.
        delete item;
    }
    CChargeCache &cache = m_module.Cache();
    for (CCategoryRecord *record : removed) {
        cache.GetCategories(true).removeOne(record);
        delete record;
    }
    LoadStandards();
}

// Puts the category under newParent right behind the item after, or first when after is null. The
// table is written first; record, cache and tree follow only if that succeeds.
void CDlgStandard::MoveCategory(QTreeWidgetItem *item, QTreeWidgetItem *newParent, QTreeWidgetItem *after)
{
    CCategoryRecord *record = CategoryOf(item);
    if (!record || !newParent)
        return;
    if (IsBelow(newParent, item)) {
        ShowMessageBox(QStringLiteral("无法移动：目标条目是源条目的子条目！"), windowTitle());
        return;
    }
    CChargeCache &cache = m_module.Cache();
    CCategoryRecord *parentRecord = CategoryOf(newParent);
    const QString parentId = parentRecord ? parentRecord->GetId() : QString();
    CCategoryRecord *before = CategoryOf(after);
    // Behind a sibling with code 7 the category gets 8; to go first where the lowest child code is
    // 3 it gets 2.
    const int code = before ? before->GetCode() + 1 : cache.GetMinChildCode(parentId) - 1;
    if (parentId == record->GetId()) {
        ShowMessageBox(QStringLiteral("无法移动：请重试！"), windowTitle());
        return;
    }
    const QString id = record->GetId();
    if (!WaitedWrite::Run(this, m_module.BusSend(),
                          [&](IDbRecordset *rs) { return PriceListData::MoveCategory(rs, id, parentId, code); }))
        return;
    record->SetParent(parentId);
    record->SetCode(code);
    // Parent and code have to be set before the re-sort, and the re-sort has to come before
    // LoadCategoryTree below, which rebuilds the moved item's children from the cache.
    cache.ResortCategory(record);
    const QSignalBlocker quiet(m_tree);
    if (QTreeWidgetItem *oldParent = item->parent())
        oldParent->removeChild(item);
    // The position is looked up after the old item has left its parent. Moving child 1 behind
    // child 2 shows why: the sibling has slipped to index 1 by now, so the item goes in at 2.
    QTreeWidgetItem *moved = NewCategoryItem(record, newParent, after ? newParent->indexOfChild(after) + 1 : 0);
    LoadCategoryTree(moved, record->GetId());
    // Already detached from its parent, the old item belongs to nobody and has to be freed here,
    // along with its old children.
    delete item;
    m_tree->setCurrentItem(moved);
}

void CDlgStandard::SetCategoryType(int type)
{
    CCategoryRecord *record = CategoryOf(m_tree->currentItem());
    if (!record)
        return;
    // Choosing the type a category already has takes it away: 2 on a type 2 category gives 0,
    // while 2 on a type 1 category gives 2.
    const int newType = record->GetType() == type ? 0 : type;
    const QString id = record->GetId();
    if (!WaitedWrite::Run(this, m_module.BusSend(),
                          [&](IDbRecordset *rs) { return PriceListData::SetCategoryType(rs, id, newType); }))
        return;
    record->SetType(newType);
    m_tree->currentItem()->setIcon(0, CategoryWalk::TypeIcon(newType));
}

QMenu *CDlgStandard::CategoryMenu(QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    auto *menu = new QMenu(this);
    auto add = [menu](int command, const char *text) {
        QAction *action = menu->addAction(QString::fromUtf8(text));
        action->setData(command);
        return action;
    };
    add(kNewCategory, "新增分类");
    // The root offers nothing but a new category beneath it.
    if (!item->parent())
        return menu;
    CCategoryRecord *record = CategoryOf(item);
    // An item still waiting for its first stored label has nothing to delete, move or mark, so it
    // gets no menu.
    if (!record) {
        delete menu;
        return nullptr;
    }
    QTreeWidgetItem *parent = item->parent();
    const int index = parent->indexOfChild(item);
    add(kDeleteCategory, "删除分类");
    add(kRename, "重命名");
    add(kMoveUp, "位置上移")->setEnabled(index > 0);
    add(kMoveDown, "位置下移")->setEnabled(index < parent->childCount() - 1);
    QAction *quick = add(kQuickCharge, "设置为快速收费大类");
    quick->setCheckable(true);
    quick->setChecked(record->GetType() == 2);
    QAction *registration = add(kRegistrationFee, "设置为挂号费大类");
    registration->setCheckable(true);
    registration->setChecked(record->GetType() == 1);
    return menu;
}

void CDlgStandard::ShowCategoryMenu(const QPoint &at)
{
    QTreeWidgetItem *item = m_tree->itemAt(at);
    if (!item)
        return;
    // RunCategoryCommand works on the current item, so the one under the mouse must become current
    // first.
    m_tree->setCurrentItem(item);
    QMenu *menu = CategoryMenu(item);
    if (!menu)
        return;
    if (QAction *chosen = menu->exec(m_tree->viewport()->mapToGlobal(at)))
        RunCategoryCommand(chosen->data().toInt());
    // The chosen action belongs to the menu, so its command has to be read before this.
    delete menu;
}

void CDlgStandard::RunCategoryCommand(int command)
{
    QTreeWidgetItem *item = m_tree->currentItem();
    QTreeWidgetItem *parent = item ? item->parent() : nullptr;
    // Stays -1 for the root or without an item, which the test for moving up rejects by itself;
    // moving down needs the separate check of the parent.
    const int index = parent ? parent->indexOfChild(item) : -1;
    switch (command) {
    case kNewCategory:
        OnNewSubcategory();
        break;
    case kDeleteCategory:
        OnDeleteCategory(true);
        break;
    case kRename:
        if (parent)
            m_tree->editItem(item);
        break;
    case kMoveUp:
        // Moving up means going behind the sibling two places before: from index 3 behind child 1,
        // from index 1 to the front with no sibling given.
        if (index > 0)
            MoveCategory(item, parent, index >= 2 ? parent->child(index - 2) : nullptr);
        break;
    case kMoveDown:
        if (parent && index < parent->childCount() - 1)
            MoveCategory(item, parent, parent->child(index + 1));
        break;
    case kQuickCharge:
        SetCategoryType(2);
        break;
    case kRegistrationFee:
        SetCategoryType(1);
        break;
    default:
        break;
    }
}
