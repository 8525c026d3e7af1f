// A tree of categories with their price-list items, each with a tick box.
// The ticks are linked: a category passes its tick to all its items; an item
// ticks its category exactly when all the category's items are ticked. A
// category without items keeps its own tick. Each item carries its standard
// id (ItemId); a category may carry an id of its own (e.g. "0" for medicine).
#pragma once

#include <QTreeWidget>

#include <functional>

class CChargeCache;
class CStandardRecord;

class CTickTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit CTickTree(QWidget *parent = nullptr);

    // One root per top-level category of the cache (finance categories only
    // when withFinance) with every given standard at or below it; isTicked
    // gives each standard's tick.
    void FillWithStandards(CChargeCache &cache, const QList<CStandardRecord *> &standards, bool withFinance,
                           const std::function<bool(CStandardRecord &)> &isTicked);
    QTreeWidgetItem *AddRoot(const QString &name, const QString &id = QString(), bool ticked = false);
    QTreeWidgetItem *AddLeaf(QTreeWidgetItem *root, const QString &name, const QString &id, bool ticked);
    // The root ticked when it has items and all of them are ticked.
    void SettleRoot(QTreeWidgetItem *root);

    static bool IsTicked(const QTreeWidgetItem *item);
    static QString ItemId(const QTreeWidgetItem *item);
    // The ticked items below the roots, in tree order.
    QList<QTreeWidgetItem *> TickedLeaves() const;

private:
    void SetTick(QTreeWidgetItem *item, bool ticked);
    void PassTick(QTreeWidgetItem *item);

    bool m_passing = false;   // a tick being passed on to other items
};
