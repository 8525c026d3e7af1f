// The refund review tab "退费管理": the refund receipts of a date range,
// filtered by state and, at the head office, by branch, with the totals
// below. The reviewer approves or rejects the focused refund, opens it or
// the receipt it refunds, reads its log or exports the list. A decided
// refund changes its row at once, wherever it was decided.
#pragma once

#include "bus.h"

#include <QMap>
#include <QWidget>

class CChargeModule;
class CChargeRefunds;
class CGridCtrl;
class CGridMgr;
class CReceiptRecord;
struct NM_GRIDVIEW;

class CFormRefund : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CFormRefund(QWidget *parent = nullptr);
    ~CFormRefund() override;

    // Once, when the form first shows: the columns, the filters, the first query.
    void OnInitialUpdate();
    void Query();
    void SetRefundRow(CReceiptRecord &receipt, int row);
    void OnNetRecord(const NET_RECORD *record, intptr_t localEcho);

    void OnApprove();
    void OnReject();
    void OnOpenOriginal();
    void OnShowLog();
    void OnExport();
    void OnListNotify(const NM_GRIDVIEW &nm);

    CGridCtrl *Grid() const { return m_grid; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    CChargeRefunds &Refunds() { return *m_refunds; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void CreateGrid();
    void FillBranches();
    void Layout();
    void AppendTotals();
    QDateTime Now() const;
    void OpenReceipt(const QString &receiptId);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CChargeRefunds *m_refunds;
    QMap<int, QWidget *> m_controls;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    bool m_headOffice = false;
    bool m_chainMode = false;
    bool m_initialised = false;
};
