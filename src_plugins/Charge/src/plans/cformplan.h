// The "治疗计划" tab: the current patient's treatment plans, one plan with
// its items and totals, and what can be done with it: write a new plan or
// change one in the plan editor, delete one, charge ticked items (the
// charge dialog's save links them to its receipt), print the plan
// notice, plan a follow-up call. In a chain the plans other clinics made
// for the patient can be shown and fetched from the head office. The tab
// follows every plan record announced, its own included.
#pragma once

#include "bus.h"

#include <QMap>
#include <QWidget>

class CChargeModule;
class CRemoteRefresh;
class CGridCtrl;
class CGridMgr;
class CTreatPlanRecord;
class QListWidget;
class QListWidgetItem;
class QPrinter;
class QTimer;
class QVBoxLayout;
namespace PlanQueries {
struct PlanItem;
}

class CFormPlan : public QWidget
{
    Q_OBJECT
public:
    // Item grid columns.
    enum Column { kCheck, kTooth, kName, kUnit, kPrice, kQuantity, kAmount, kPlanDate, kChargeDate };

    Q_INVOKABLE explicit CFormPlan(QWidget *parent = nullptr);
    ~CFormPlan() override;

    // Once, when the tab first shows.
    void OnInitialUpdate();
    // The list again for the current patient; without one the user is told
    // only when asked for (a change of patient may leave none current).
    void LoadPlans(bool prompt = false);
    void ShowPlan(CTreatPlanRecord *plan);
    void OnNetRecord(const NET_RECORD *record, intptr_t localEcho);

    void OnNewPlan();
    void OnChangePlan();
    void OnDeletePlan();
    void OnCharge();
    void OnPrint();
    void OnPrintSettings();
    void OnSetRevisit();
    void OnShowRemote(bool on);
    void OnRemoteRefresh();

    CTreatPlanRecord *ShownPlan() const { return m_plan; }
    CGridCtrl *Grid() const { return m_grid; }
    QListWidget *PlanList() const { return m_list; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    bool ShowsOtherClinics() const { return m_showOuter; }
    // Where the notice prints; nullptr asks with the print dialog (tests set a file).
    static QPrinter *&PrintTarget()
    {
        static QPrinter *target = nullptr;
        return target;
    }
    // Ticks or clears an uncharged item's box.
    void SetTicked(int row, bool ticked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void CreateGrid();
    void ClearPlanFields();
    void ClearList();
    void OnSelectionChanged();
    QListWidgetItem *InsertPlanRow(CTreatPlanRecord *plan);
    QListWidgetItem *FindPlanRow(const QString &planId) const;
    void SetPlanRow(QListWidgetItem *row, CTreatPlanRecord *plan);
    void AddItemRow(const PlanQueries::PlanItem &item, int row);
    void RecalcTotals();
    void RereadPlan(const QString &planId);
    void ForgetPlan(const QString &planId);
    // The plan editor on the plan (empty: a new one).
    void RunEditor(const QString &planId);
    QString CurrentPatientId() const;

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    QListWidget *m_list = nullptr;
    CGridCtrl *m_grid = nullptr;
    QVBoxLayout *m_planColumn = nullptr;   // the plan's fields above its items
    CGridMgr *m_gridMgr = nullptr;
    CTreatPlanRecord *m_plan = nullptr;   // owned by its list row
    CRemoteRefresh *m_remote = nullptr;
    bool m_headOffice = false;
    bool m_chainMode = false;
    bool m_showOuter = false;
    bool m_initialised = false;
};
