// "治疗计划": the editor of one treatment plan of the current patient. The
// price list (categories, standards and packages, and a quick search) on
// the left; the plan's name, staff, class, date and remark, and its items
// with teeth, price, quantity, amount and planned date on the right. Only
// "保  存" writes: the plan row, the changed items, the removed ones; each
// stored change is announced, and the plan view follows those records.
#pragma once

#include "bus.h"
#include "planqueries.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <memory>

class CChargeModule;
class CChargePackageRecord;
class CGridCtrl;
class CGridMgr;
class CPindlow;
class CStandardRecord;
class CTreatPlanRecord;
class QTreeWidget;
class QTreeWidgetItem;
struct NM_GRIDVIEW;

class CDlgPlan : public QDialog
{
    Q_OBJECT
public:
    // Item grid columns.
    enum Column { kNo, kTooth, kName, kUnit, kPrice, kQuantity, kAmount, kPlanDate, kChargeDate };

    // Without a plan id the editor makes a new plan; with one it reads that
    // plan and its items itself: the editor's records are its own, whatever
    // the caller's list does meanwhile.
    CDlgPlan(CChargeModule &module, const QString &planId, QWidget *parent = nullptr);
    ~CDlgPlan() override;

    // QDialog::Accepted after a save, Rejected for "取  消", 0 for a sealed patient.
    int DoModal();
    // Fills the controls; false when the patient is sealed or the plan is
    // gone (the editor then ends).
    bool OnInitDialog();

    void FillStandards(const QString &categoryId);   // "" every standard
    void FillPackages();
    void OnStandardDblClk(int row);
    void OnStandardPicked(const QString &standardId);
    void AddItem(CStandardRecord *standard, const QString &quantity);
    void OnGridEndEdit(int row, int column);
    void OnDeleteItem();
    void OnSave();
    void RecalcTotal();
    bool TypedFiguresValid();

    CTreatPlanRecord &Plan() { return *m_plan; }
    CGridCtrl *ItemsGrid() const { return m_items; }
    CGridCtrl *StandardsGrid() const { return m_standards; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    const QStringList &Removals() const { return m_removals; }

private:
    void BuildControls();
    void CreateGrids();
    void FillStaff(int id, WORKER_LIST &list, const QString &selectedId);
    bool FillCategoryTree(QTreeWidgetItem *item, const QString &parentId);
    void FillSearchBox();
    void OnTreeSelChanged();
    void OnStandardsNotify(const NM_GRIDVIEW &nm);
    void OnItemsNotify(const NM_GRIDVIEW &nm);
    void AddStandardRow(CStandardRecord *standard);
    int AppendItemRow();
    void AddSavedItemRow(const PlanQueries::PlanItem &item);
    void SetToothCell(int row, const QString &standardId);
    void ProtectByStandard(int row, CStandardRecord *standard);
    void ProtectRow(int row);
    bool MayUseStandard(CStandardRecord *standard);
    void LoadItems();
    // The plan and its items again as stored, the user's edits dropped.
    bool Reload();
    QString Text(int id) const;

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    std::unique_ptr<CTreatPlanRecord> m_plan;
    bool m_isNew;
    QList<PlanQueries::PlanItem> m_loadedItems;   // as read, for the save's comparison
    int m_priceLevel = 0;
    QStringList m_removals;
    WORKER_LIST m_doctors;
    WORKER_LIST m_counsellors;
    QMap<int, QWidget *> m_controls;
    QTreeWidget *m_tree = nullptr;
    CGridCtrl *m_standards = nullptr;
    CGridMgr *m_standardsMgr = nullptr;
    CGridCtrl *m_items = nullptr;
    CGridMgr *m_itemsMgr = nullptr;
    CPindlow *m_search = nullptr;
};
