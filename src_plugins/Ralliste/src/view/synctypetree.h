// The tree of the view "数据同步": "全部" over the table types of the tab (and,
// at the head office, the branches above or below them), with check boxes.
// A unit of work is a checked leaf: a type, or a type and branch pair taken
// from the leaf and its parent.
#pragma once

#include "bus.h"

#include <QTreeWidget>

#include <optional>

class CSyncTypeTree : public QTreeWidget {
    Q_OBJECT
public:
    enum Tab { kBaseData = 0, kRestore = 1 };
    enum Grouping { kByBranch = 0, kByType = 1 };

    struct Unit {
        QTreeWidgetItem *leaf = nullptr;
        const TABLE_DESC *desc = nullptr;
        QString branchId;     // empty at a branch workstation
        QString branchName;
        QString Table() const;
    };

    explicit CSyncTypeTree(QWidget *parent = nullptr);

    // Empties and refills; stops (leaving "全部" alone) without a table list
    // or, at the head office, without branches.
    void Fill(PFN_BUS_SEND busSend, Tab tab, bool headOffice, Grouping grouping);

    // The first checked leaf after `after` in tree order (null: from the top).
    std::optional<Unit> NextChecked(QTreeWidgetItem *after = nullptr) const;
    // The leaf of that table (letters' case ignored) and, when given, branch.
    std::optional<Unit> Find(const QString &table, const QString &branchId = QString()) const;

    // A leaf's label with its progress; the check marks stay.
    void ShowState(QTreeWidgetItem *item, const QString &text);
    // The leaf's own caption or branch name, before any appended state.
    static QString BaseLabel(const QTreeWidgetItem *item);

private:
    void OnItemChanged(QTreeWidgetItem *item);
    QList<QTreeWidgetItem *> Leaves() const;
    Unit UnitOf(QTreeWidgetItem *leaf) const;
    QTreeWidgetItem *AddItem(QTreeWidgetItem *parent, const QString &label, const TABLE_DESC *desc,
                             const DOMAIN_ITEM *branch);

    bool m_spreading = false;
};
