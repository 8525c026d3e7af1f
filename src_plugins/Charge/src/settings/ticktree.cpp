// See ticktree.h.
#include "ticktree.h"

#include "chargecache.h"
#include "standardrecord.h"
#include "treechecks.h"

namespace {

// Also true for a root without children, which is why SettleRoot checks the child count itself.
bool TickTreeAllTicked(const QTreeWidgetItem *root)
{
    for (int i = 0; i < root->childCount(); ++i)
        if (!CTickTree::IsTicked(root->child(i)))
            return false;
    return true;
}

} // namespace

CTickTree::CTickTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemChanged, this, &CTickTree::PassTick);
}

bool CTickTree::IsTicked(const QTreeWidgetItem *item) { return item->checkState(0) == Qt::Checked; }

QString CTickTree::ItemId(const QTreeWidgetItem *item) { return item->data(0, Qt::UserRole).toString(); }

void CTickTree::SetTick(QTreeWidgetItem *item, bool ticked)
{
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void CTickTree::FillWithStandards(CChargeCache &cache, const QList<CStandardRecord *> &standards, bool withFinance,
                                  const std::function<bool(CStandardRecord &)> &isTicked)
{
    for (CCategoryRecord *category : cache.GetCategories(true)) {
        // Sub-categories get no root of their own: IsCategoryUnder puts their standards under the
        // top-level category. Type -1 marks the finance categories that withFinance lets in.
        if (!category->GetParent().isEmpty() || (!withFinance && category->GetType() == -1))
            continue;
        QTreeWidgetItem *root = AddRoot(category->GetName());
        for (CStandardRecord *standard : standards) {
            if (cache.IsCategoryUnder(standard->GetCategory(), category->GetId()))
                AddLeaf(root, standard->GetName(), standard->GetId(), isTicked(*standard));
        }
        // Comes after all leaves are added, since the root starts unticked and its final tick
        // depends on them.
        SettleRoot(root);
    }
}

QTreeWidgetItem *CTickTree::AddRoot(const QString &name, const QString &id, bool ticked)
{
    // The tick is set before the item joins the tree, so itemChanged is not raised for it.
    auto *root = new QTreeWidgetItem({name});
    root->setData(0, Qt::UserRole, id);
    SetTick(root, ticked);
    addTopLevelItem(root);
    return root;
}

// Made before it joins the tree, so that its tick passes nowhere.
QTreeWidgetItem *CTickTree::AddLeaf(QTreeWidgetItem *root, const QString &name, const QString &id, bool ticked)
{
    auto *leaf = new QTreeWidgetItem({name});
    leaf->setData(0, Qt::UserRole, id);
    SetTick(leaf, ticked);
    root->addChild(leaf);
    return leaf;
}

void CTickTree::SettleRoot(QTreeWidgetItem *root)
{
    // The flag makes PassTick ignore the root's own change. Take a root added ticked with one of
    // its two leaves ticked: it is unticked here, and without the flag that change would be passed
    // down and clear the ticked leaf.
    m_passing = true;
    SetTick(root, root->childCount() > 0 && TickTreeAllTicked(root));
    m_passing = false;
}

// Looks one level below the roots only, the depth that AddRoot and AddLeaf build.
QList<QTreeWidgetItem *> CTickTree::TickedLeaves() const
{
    QList<QTreeWidgetItem *> leaves;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *root = topLevelItem(i);
        for (int j = 0; j < root->childCount(); ++j)
            if (IsTicked(root->child(j)))
                leaves << root->child(j);
    }
    return leaves;
}

// Runs on each itemChanged signal. SpreadTreeCheck changes further ticks, which raise the signal
// again while it is still working; m_passing makes those nested calls return at once.
void CTickTree::PassTick(QTreeWidgetItem *item)
{
    if (m_passing)
        return;
    m_passing = true;
    SpreadTreeCheck(item);
    m_passing = false;
}
