// The checkout desk "收银台": on the left every priced but unpaid receipt of
// this branch, on the right the receipts charged today, with a splitter
// between them. Selecting a row makes its patient current; opening a row
// charges it in the charge dialog. Announced receipt changes move rows
// between the lists at once.
#pragma once

#include "backgroundread.h"
#include "bus.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QWidget>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class CReceiptRecord;
class QFrame;
struct NM_GRIDVIEW;

class CFormCheckout : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSplitterWidth = 5;

    Q_INVOKABLE explicit CFormCheckout(QWidget *parent = nullptr);
    ~CFormCheckout() override;

    // Once, when the form first shows; lays out and loads the lists.
    void OnInitialUpdate();
    // Reads both lists on a worker, so a table another client holds never
    // holds the desk; asked again while a load runs, it loads once more after.
    void LoadLists();
    bool Loading() const { return m_load.Busy(); }
    void SetUnpaidRow(CReceiptRecord &receipt, int row);
    void SetPaidRow(CReceiptRecord &receipt, int row);
    void SyncWithCurrentPatient();
    // An announced receipt is read on the same worker after the read under
    // way (a list load started later reads it with the lists).
    void OnNetRecord(const NET_RECORD *record, intptr_t localEcho);

    // The splitter released at x of the form: clamped, centred, laid out and stored.
    void MoveSplitterTo(int x);
    int SplitterLeft() const { return m_splitter.left(); }

    void OnCharge();
    void OnNewReceipt(int type);
    void OnCashOut();
    // "打 印" (second = false) and "打印牙片费" (second = true).
    void OnPrint(bool second);
    void OnListNotify(CGridCtrl *grid, const NM_GRIDVIEW &nm);

    CGridCtrl *Unpaid() const { return m_unpaid; }
    CGridCtrl *Paid() const { return m_paid; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    QString Text(int id) const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    CGridCtrl *CreateList(int id, CGridMgr *&mgr, const struct ListGridColumn *columns, int count);
    void Layout();
    void ShowPaidCount();
    // A finished load (both lists empty when the server could not be reached).
    void ShowLists(const QList<CReceiptRecord *> &unpaid, const QList<CReceiptRecord *> &paid);
    QString Today() const;
    QString UserId() const;
    // The name read with the lists, else the patients' module's answer.
    QString PatientName(const QString &patientId) const;
    static int FindRow(CGridCtrl *grid, const QString &receiptId);
    // The next read once one has been shown: the lists asked again, else
    // the receipts announced meanwhile.
    void ReadNext();
    void ReadAnnounced();
    // A receipt as read after its announcement moves, or leaves, its row.
    void ShowAnnounced(uint16_t code, CReceiptRecord &receipt);
    void OpenReceipt(const QString &receiptId);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    CGridCtrl *m_unpaid = nullptr;
    CGridCtrl *m_paid = nullptr;
    CGridMgr *m_unpaidMgr = nullptr;
    CGridMgr *m_paidMgr = nullptr;
    QFrame *m_splitterBar = nullptr;
    QRect m_splitter;
    int m_top = -1;
    bool m_reloadWanted = false;
    QHash<QString, QString> m_listNames;   // the patients' names read with the lists, while they are shown
    QList<QPair<uint16_t, QString>> m_announced;   // waiting for the worker, in order
    QList<QPair<uint16_t, QString>> m_unread;      // their read failed: again with the next
    CBackgroundRead m_load;   // its end abandons a load under way
};
