// "批量修改收费标准": what a batch update of the selected standards changes;
// each action is ticked and given its value.
#pragma once

#include "chainbranches.h"

#include "pricelistdata.h"

#include <QDialog>
#include <QMap>

class CChargeModule;
class Nettleby;

class CDlgBatchEdit : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgBatchEdit(CChargeModule &module, QWidget *parent = nullptr);

    void OnOK();
    QWidget *Control(int id) const { return m_controls.value(id); }
    Nettleby *Categories() const { return m_categories; }
    Nettleby *Branches() const { return m_branches; }
    // After OK; unticked actions keep their "unchanged" values.
    const PriceListData::BatchChange &Change() const { return m_change; }

private:
    bool Ticked(int id) const;
    // The item data of the value list's entry, -1 with a message when none is chosen.
    int Choice(int listId, const char *missing);
    // At the head office: "批量添加所属门店" with "总部" and the chain's branches.
    void AddBranchChoice(int y);
    QStringList TickedBranches() const;

    CChargeModule &m_module;
    QMap<int, QWidget *> m_controls;
    Nettleby *m_categories = nullptr;
    Nettleby *m_branches = nullptr;
    QList<ChainBranches::Branch> m_branchList;
    bool m_headOffice = false;
    PriceListData::BatchChange m_change;
};
