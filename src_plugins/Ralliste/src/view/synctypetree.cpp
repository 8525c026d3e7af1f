/*
 * Builds a checkable tree of table types and branches and turns its leaves into units of work.
 * Fill collects the types and, at the head office, the branches over the bus, and stores
 * descriptor, branch id and plain label in item data roles. NextChecked and Find walk the leaves
 * in tree order and read those roles back, so a label that has progress added to it never disturbs
 * a lookup. m_spreading separates the user's clicks from changes the tree makes itself.
 */
#include "synctypetree.h"

#include "tablerecord.h"
#include "treechecks.h"

#include <vector>

namespace {

constexpr int kDescRole = Qt::UserRole;
constexpr int kBranchIdRole = Qt::UserRole + 1;
constexpr int kLabelRole = Qt::UserRole + 2;
constexpr int kClinicOrganisation = 4;   // "医院/门诊"
constexpr int32_t kBaseDataFlag = 0x10;

bool BelongsToTab(const TABLE_DESC &desc, CSyncTypeTree::Tab tab)
{
    // Without a record a type has no table name, and so nothing a request could be keyed by.
    if (!desc.record)
        return false;
    if (tab == CSyncTypeTree::kBaseData)
        return desc.flags & kBaseDataFlag;
    return (desc.flags & TABLE_FLAG_BUSINESS) && desc.addCode != 0;
}

std::vector<const TABLE_DESC *> TabTypes(PFN_BUS_SEND busSend, CSyncTypeTree::Tab tab)
{
    intptr_t address = 0;
    BusSend<PM_TABLE_GET_LIST>(busSend, 0, &address);
    std::vector<const TABLE_DESC *> types;
    if (const auto *list = reinterpret_cast<const std::vector<TABLE_DESC *> *>(address)) {
        for (const TABLE_DESC *desc : *list)
            if (desc && BelongsToTab(*desc, tab))
                types.push_back(desc);
    }
    return types;
}

std::vector<const DOMAIN_ITEM *> Branches(PFN_BUS_SEND busSend)
{
    DOMAIN_LIST *list = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(busSend, 0, &list);
    std::vector<const DOMAIN_ITEM *> branches;
    if (list) {
        // The organisation kind sits above the low 16 bits: 0x40001 >> 16 is 4 and passes, 0x50000
        // >> 16 is 5 and does not.
        for (const DOMAIN_ITEM *item : *list)
            if (item && (item->kind >> 16) == kClinicOrganisation)
                branches.push_back(item);
    }
    return branches;
}

} // namespace

QString CSyncTypeTree::Unit::Table() const
{
    return desc && desc->record ? desc->record->GetTableName() : QString();
}

CSyncTypeTree::CSyncTypeTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemChanged, this, &CSyncTypeTree::OnItemChanged);
}

QTreeWidgetItem *CSyncTypeTree::AddItem(QTreeWidgetItem *parent, const QString &label, const TABLE_DESC *desc,
                                        const DOMAIN_ITEM *branch)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, label);
    item->setData(0, kLabelRole, label);
    // The pointer is stored as a number, null as 0, which UnitOf reads as no type. The item does
    // not own the descriptor, so the registry's entry must outlive it.
    item->setData(0, kDescRole, QVariant::fromValue(reinterpret_cast<quintptr>(desc)));
    if (branch)
        item->setData(0, kBranchIdRole, branch->id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A check box is drawn only once the item has a check state; the flag alone shows none.
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

void CSyncTypeTree::Fill(PFN_BUS_SEND busSend, Tab tab, bool headOffice, Grouping grouping)
{
    // Texts and check states set while building would each emit itemChanged and start a spread;
    // the blocker holds until the method returns, early returns included.
    const QSignalBlocker blocker(this);
    clear();
    QTreeWidgetItem *all = AddItem(nullptr, QStringLiteral("全部"), nullptr, nullptr);
    const std::vector<const TABLE_DESC *> types = TabTypes(busSend, tab);
    if (types.empty())
        return;
    const std::vector<const DOMAIN_ITEM *> branches = headOffice ? Branches(busSend) : std::vector<const DOMAIN_ITEM *>();
    if (headOffice && branches.empty())
        return;
    auto caption = [](const TABLE_DESC *desc) { return QString::fromUtf8(desc->caption); };
    if (!headOffice) {
        for (const TABLE_DESC *desc : types)
            AddItem(all, caption(desc), desc, nullptr);
    } else if (grouping == kByBranch) {
        for (const DOMAIN_ITEM *branch : branches) {
            QTreeWidgetItem *group = AddItem(all, branch->name, nullptr, branch);
            for (const TABLE_DESC *desc : types)
                AddItem(group, caption(desc), desc, nullptr);
        }
    } else {
        for (const TABLE_DESC *desc : types) {
            QTreeWidgetItem *group = AddItem(all, caption(desc), desc, nullptr);
            for (const DOMAIN_ITEM *branch : branches)
                AddItem(group, branch->name, nullptr, branch);
        }
    }
    all->setExpanded(true);
}

QList<QTreeWidgetItem *> CSyncTypeTree::Leaves() const
{
    QList<QTreeWidgetItem *> leaves;
    for (QTreeWidgetItemIterator it(const_cast<CSyncTypeTree *>(this)); *it; ++it) {
        // The parent test keeps out "全部" when it stands alone without children.
        if ((*it)->childCount() == 0 && (*it)->parent())
            leaves << *it;
    }
    return leaves;
}

CSyncTypeTree::Unit CSyncTypeTree::UnitOf(QTreeWidgetItem *leaf) const
{
    Unit unit;
    unit.leaf = leaf;
    // A type and a branch never sit on the same item, so leaf and parent complete each other in
    // either grouping; a type directly under "全部" finds no branch.
    for (QTreeWidgetItem *item : {leaf, leaf->parent()}) {
        if (!item)
            continue;
        if (const auto desc = item->data(0, kDescRole).value<quintptr>())
            unit.desc = reinterpret_cast<const TABLE_DESC *>(desc);
        if (item->data(0, kBranchIdRole).isValid()) {
            unit.branchId = item->data(0, kBranchIdRole).toString();
            unit.branchName = BaseLabel(item);
        }
    }
    return unit;
}

std::optional<CSyncTypeTree::Unit> CSyncTypeTree::NextChecked(QTreeWidgetItem *after) const
{
    const QList<QTreeWidgetItem *> leaves = Leaves();
    qsizetype start = 0;
    if (after) {
        // An item no longer in the tree ends the search. With leaves A, B and C, of which A and C
        // are checked, coming from A starts at 1, passes B and gives C.
        start = leaves.indexOf(after);
        if (start < 0)
            return std::nullopt;
        ++start;
    }
    for (qsizetype i = start; i < leaves.size(); ++i) {
        if (leaves[i]->checkState(0) == Qt::Checked)
            return UnitOf(leaves[i]);
    }
    return std::nullopt;
}

std::optional<CSyncTypeTree::Unit> CSyncTypeTree::Find(const QString &table, const QString &branchId) const
{
    for (QTreeWidgetItem *leaf : Leaves()) {
        const Unit unit = UnitOf(leaf);
        if (unit.Table().compare(table, Qt::CaseInsensitive) == 0 && (branchId.isEmpty() || unit.branchId == branchId))
            return unit;
    }
    return std::nullopt;
}

void CSyncTypeTree::ShowState(QTreeWidgetItem *item, const QString &text)
{
    // setText emits itemChanged; with the flag up OnItemChanged ignores it, so showing progress
    // starts no spread.
    m_spreading = true;
    item->setText(0, text);
    m_spreading = false;
}

QString CSyncTypeTree::BaseLabel(const QTreeWidgetItem *item)
{
    return item->data(0, kLabelRole).toString();
}

void CSyncTypeTree::OnItemChanged(QTreeWidgetItem *item)
{
    if (m_spreading)
        return;
    // Check states the spread changes emit itemChanged in turn, and without the flag each would
    // start another spread from here.
    m_spreading = true;
    SpreadTreeCheck(item);
    m_spreading = false;
}
