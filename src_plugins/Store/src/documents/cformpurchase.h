// The list of purchase orders of a period, optionally of one state: where
// orders are created, changed and deleted while new, reviewed (double click)
// and stocked in once approved; in a chain the head office sums the ticked
// orders and books reported ones out, and a branch refreshes an order from
// the head office.
#pragma once

#include "bus.h"
#include "purchasedata.h"
#include "remoterefresh.h"
#include "storecontext.h"

#include <QWidget>

class CGridCtrl;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class CFormPurchase : public QWidget {
    Q_OBJECT

public:
    enum Column { kNumber, kSum, kDate, kClaimant, kChecker, kCheckTime, kLastdate, kState, kBranch };   // kBranch at the head office; the note last

    // The host's way: the module's bus and caches.
    Q_INVOKABLE explicit CFormPurchase(QWidget *parent = nullptr);
    CFormPurchase(const StoreContext &context, QWidget *parent = nullptr);

    void OnQuery();
    void OnNew();
    void OnChange();
    void OnDelete();
    void OnCollect();
    void OnStockIn();
    void OnStockOut();
    void OnOpen(int row);
    void OnRemoteRefresh();
    void OnNetRecord(const NET_RECORD &record, bool echo);

    // For test drivers: the controls as the user reaches them.
    CGridCtrl *List() const { return m_list; }
    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    QComboBox *StateBox() const { return m_stateBox; }
    QLabel *RefreshStatus() const { return m_refreshStatus; }
    // Takes the head office's answer to "远程刷新" (its notify object).
    CRemoteRefresh *RemoteRefresh() const { return m_remote; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int FillRow(int row, const PurchaseData::Purchase &purchase);
    void SetState(int row, int state);
    int FindRow(const QString &id) const;
    int FocusedRow() const;   // -1 for none
    void Rewrite(int row, const QString &id);
    void ShowRefresh(CRemoteRefresh::State state);

    StoreContext m_context;
    CGridCtrl *m_list = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_stateBox = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_refreshStatus = nullptr;
    CRemoteRefresh *m_remote = nullptr;
    QString m_pendingRefresh;
    bool m_chainMode = false;
    bool m_headOffice = false;
};
