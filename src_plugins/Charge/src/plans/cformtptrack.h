// "计划追踪": treatment plans found by creation date, name, doctor,
// counsellor, class, state and planned items, one row per plan with the
// patient's phone numbers. From the list the user makes a patient current,
// plans a follow-up call, texts the ticked patients or exports the list.
#pragma once

#include "ctracktab.h"

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class CListPatients;
class Nettleby;
class QTreeWidget;
class QTreeWidgetItem;
struct NM_GRIDVIEW;
namespace PlanQueries {
struct TrackRow;
}

class CFormTPTrack : public CTrackTab
{
    Q_OBJECT
public:
    enum Column { kCheck, kPatient, kMobile, kPhone, kName, kDoctor, kCounsellor, kDate, kDetails };

    Q_INVOKABLE explicit CFormTPTrack(QWidget *parent = nullptr);

    void OnQuery();
    void OnSetRevisit();
    void OnSendSms();
    void OnTreeItemChanged(QTreeWidgetItem *item);

    QTreeWidget *ItemsTree() const { return m_tree; }
    Nettleby *Doctors() const { return m_doctorBox; }
    Nettleby *Counsellors() const { return m_counsellorBox; }

protected:
    void FillConditions() override;
    void RequestRevisit(int row) override;

private:
    void BuildControls();
    void FillItemsTree();
    void AddRow(const PlanQueries::TrackRow &row, const CListPatients &patients);

    CChargeModule &m_module;
    Nettleby *m_doctorBox = nullptr;
    Nettleby *m_counsellorBox = nullptr;
    WORKER_LIST m_doctors, m_counsellors;
    QTreeWidget *m_tree = nullptr;
    bool m_spreading = false;
};
