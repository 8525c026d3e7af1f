// The tab "收费信息": every receipt of the current patient with a totals
// row, the items of the focused receipt and the patient's balance, and the
// front desk's commands around them. It follows the current patient and
// announced receipt changes of that patient; the option boxes persist in
// Config.xml.
#pragma once

#include <functional>

#include "bus.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class CChargeModule;
class CRemoteRefresh;
class CChargeHistoryCommands;
class CGridCtrl;
class CGridMgr;
class CReceiptRecord;
class QTimer;
class QTreeWidget;
struct NM_GRIDVIEW;

class CFormCharge : public QWidget
{
    Q_OBJECT
public:
    enum Column { kFid, kDate, kOperTime, kFeeNeed, kPayBefore, kFeeFact, kDoctor, kNurse, kCashier, kNote,
                  kState, kScore, kPrinted, kBranch };

    Q_INVOKABLE explicit CFormCharge(QWidget *parent = nullptr);
    ~CFormCharge() override;

    // Once, when the form first shows: buttons, grid, options, first load.
    void OnInitialUpdate();
    void LoadReceipts();
    void Reload() { LoadReceipts(); }
    // Row -1 appends.
    void SetReceiptRow(CReceiptRecord &receipt, int row);
    void UpdateTotals();
    void ShowDetails(int row);
    void OnNetRecord(const NET_RECORD *record, intptr_t localEcho);
    void RemoteRefresh();

    // What the commands on receipts work on: the checked data rows, the
    // focused data row (empty on the totals row), the patient shown.
    QStringList SelectedReceiptIds() const;
    QString FocusedReceiptId() const;
    QString CurrentPatientId() const;
    int TotalsRow() const;

    // "20120507" as "2012-05-07"; shorter texts get what dashes fit.
    static QString FormatPricingDate(const QString &date);

    void OnNewReceipt(int type);
    void OnUnpaid();
    void OnAdjust();
    void OnShowLog();
    void OnGridNotify(const NM_GRIDVIEW &nm);

    CGridCtrl *Grid() const { return m_grid; }
    QTreeWidget *Items() const { return m_items; }
    QWidget *Control(int id) const { return m_controls.value(id); }
    QString Text(int id) const;
    CRemoteRefresh *Remote() const { return m_remote; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RunCommand(const std::function<bool(CChargeHistoryCommands &)> &command);

private slots:
    // The commands that change stored receipts join here.
    void OnPrint();
    void OnPrintSecond();
    void OnVoid();
    void OnNewRefund();
    void OnRevisit();
    void OnDeleteRemote();
    void OnPoints();
    void OnCheckPatientCharges();

private:
    void BuildControls();
    void CreateGrid();
    void Layout();
    void ApplyOption(bool &option, bool checked);
    bool Parameter(const char *name) const;
    int FindRow(const QString &receiptId) const;
    int FocusedDataRow() const;

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    QTreeWidget *m_items = nullptr;
    CRemoteRefresh *m_remote = nullptr;
    QString m_patientId;
    bool m_headOffice = false;
    bool m_chainMode = false;
    bool m_selfMode = false;
    bool m_strict = false;
};
