// "收费追踪": the receipts of a day range for chosen price-list items,
// doctors, nurses and cashiers, one row per receipt with the patient's
// numbers. From the list the user makes a patient current, plans a
// follow-up call for a receipt, texts the ticked patients or exports it.
#pragma once

#include "bus.h"

#include <QMap>
#include <QWidget>

class CGridCtrl;
class CGridMgr;
class CTickTree;
class Nettleby;
struct NM_GRIDVIEW;
namespace TrackQueries {
struct TRACK_RECEIPT;
}

class CFormTrack : public QWidget {
    Q_OBJECT

public:
    enum Column { kCheck, kPatient, kMobile, kPhone, kNumber, kTime, kPaid, kDoctor, kCashier, kItems };

    Q_INVOKABLE explicit CFormTrack(QWidget *parent = nullptr);
    ~CFormTrack() override;

    void OnInitialUpdate();
    void OnQuery();
    void OnSetRevisit();
    void OnSendSms();
    void OnExportExcel();
    void OnGridNotify(const NM_GRIDVIEW &nm);

    CGridCtrl *Grid() const { return m_grid; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    CTickTree *ItemTree() const { return m_tree; }
    Nettleby *Picker(int id) const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void AddReceiptRow(const TrackQueries::TRACK_RECEIPT &receipt, bool contact);
    void RequestRevisit(int row);
    void Layout();

    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    Nettleby *m_doctors = nullptr;
    Nettleby *m_nurses = nullptr;
    Nettleby *m_cashiers = nullptr;
    WORKER_LIST m_doctorList, m_nurseList, m_cashierList;
    CTickTree *m_tree = nullptr;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    bool m_initialised = false;
};
