// The lab-fee settlement "加工费结算": the orders sent or finished in a range,
// filtered by lab, doctor or clinic, salesman, state, order type and
// product, with their fees; selected orders settled in one step, fee and
// settlement note changed in place, the list exported or printed as a sheet.
#pragma once

#include "labstatform.h"
#include "settlementstore.h"

#include <QHash>

class CSaveWait;
struct NM_GRIDVIEW;

class CFormStatCost : public CLabStatForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CFormStatCost(QWidget *parent = nullptr);

    // The columns of a branch; at the head office the clinic comes second.
    enum Column { kNumber, kDoctor, kPatient, kTeeth, kProduct, kQuantity, kOthers, kAmount, kNote,
                  kLab, kSalesman, kState, kClearTime, kClearMan, kClearNote, kColumnCount };
    int ColumnOf(Column column) const { return column == kNumber || !m_headOffice ? int(column) : int(column) + 1; }

    void OnInitialUpdate() override;
    // "统 计", "结 算", "导出Excel", "打印".
    void Query();
    void Settle();
    // What "确 定" in the settlement dialog leads to.
    void SettleSelected(int state, const WORKER_ITEM &settler);
    void ExportExcel();
    void PrintSheet();
    void OnGridNotify(const NM_GRIDVIEW &nm);

private:
    void CreateControls();
    void BuildHeader();
    void FillLabs();
    void FillOrderTypes();
    void FillProducts();
    void FillStaffFilters();
    SettlementFilter TakeFilter() const;
    void FillRow(int row, const SettlementOrder &order);
    void SetAmountCellsEditable(int row, int state);
    void FillTotals();
    void SaveEdit(int row, int col);
    void SaveFee(int row, const QString &orderId);
    void SaveNote(int row, const QString &orderId);
    void TellRefused(SettlementStore::FeeWrite refused, const CSaveWait &wait);
    QList<int> SelectedOrderRows() const;
    QString ChosenId(int comboId) const;

    bool m_headOffice = false;
    bool m_maySettle = false;
    bool m_mayChangeSettled = false;
    bool m_maySeeFee = false;
    QHash<QString, QString> m_basis;   // order id -> its fee basis as listed
    QHash<QString, QString> m_notes;   // order id -> its settlement note as listed
};
