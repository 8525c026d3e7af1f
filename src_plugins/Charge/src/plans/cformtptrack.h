// "计划追踪": treatment plans found by creation date, name, doctor,
// counsellor, class, state and planned items, one row per plan with the
// patient's phone numbers. From the list the user makes a patient current,
// plans a follow-up call, texts the ticked patients or exports the list.
#pragma once

#include "bus.h"

#include <QMap>
#include <QWidget>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class Nettleby;
class QTreeWidget;
class QTreeWidgetItem;
struct NM_GRIDVIEW;
namespace PlanQueries {
struct TrackRow;
}

class CFormTPTrack : public QWidget
{
    Q_OBJECT
public:
    enum Column { kCheck, kPatient, kMobile, kPhone, kName, kDoctor, kCounsellor, kDate, kDetails };

    Q_INVOKABLE explicit CFormTPTrack(QWidget *parent = nullptr);
    ~CFormTPTrack() override;

    void OnInitialUpdate();
    void OnQuery();
    void OnSetRevisit();
    void OnSendSms();
    void OnExport();
    void OnGridNotify(const NM_GRIDVIEW &nm);
    void OnTreeItemChanged(QTreeWidgetItem *item);

    CGridCtrl *Grid() const { return m_grid; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    QTreeWidget *ItemsTree() const { return m_tree; }
    Nettleby *Doctors() const { return m_doctorBox; }
    Nettleby *Counsellors() const { return m_counsellorBox; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void FillItemsTree();
    void AddRow(const PlanQueries::TrackRow &row);
    void RequestRevisit(int row);
    void Layout();

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    Nettleby *m_doctorBox = nullptr;
    Nettleby *m_counsellorBox = nullptr;
    WORKER_LIST m_doctors, m_counsellors;
    QTreeWidget *m_tree = nullptr;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    bool m_initialised = false;
    bool m_spreading = false;
};
