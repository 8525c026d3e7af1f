// "收费日志": one row per receipt priced or charged in a range of days, with
// its patient, staff, amounts, payment split, items and card codes; branch
// "小计" rows at the head office and "合计" last. A row click makes its
// patient current; "导出Excel" writes the same receipts to a workbook.
#pragma once

#include "chargelogqueries.h"
#include "chargestatwindow.h"
#include "staffkindchoice.h"

#include <memory>
#include <optional>

class CChargeLogLookup;
struct NM_GRIDVIEW;

class CDlg_Charge_Log : public CChargeStatWindow
{
    Q_OBJECT

public:
    explicit CDlg_Charge_Log(CChargeModule &module);

    void Query();
    // Runs the query again into a workbook; true once the file is written.
    bool ExportExcel();

    // Item data of cell (row, 0) on a branch subtotal row.
    static constexpr intptr_t kSubtotalRow = 3;

private:
    static const CStaffKindChoice::Kind kStaffKinds[4];

    void BuildHeader();
    void OnStaffKindChanged();
    void OnGridNotify(const NM_GRIDVIEW &nm);
    // The filter of the controls; none (and "请选择员工" told) without a staff choice.
    std::optional<ChargeLogQueries::ChargeLogFilter> Filter();
    void FillRows(const ChargeLogQueries::ChargeLogRun &run, CChargeLogLookup &lookup);
    static QString StaffIdOf(const ChargeLogQueries::ChargeLogReceipt &receipt, const CStaffKindChoice::Kind *kind);
    void WriteReceiptRow(int row, const ChargeLogQueries::ChargeLogReceipt &receipt,
                         const ChargeLogQueries::ChargeLogTexts &texts, CChargeLogLookup &lookup,
                         const QString &staffName);
    void WriteSubtotalRow(int row, const QString &branchName);
    void WriteSums();
    int LastAmountColumn() const { return 19 + int(m_methods.size()); }
    void ColourRow(int row, const QColor &colour, bool background);

    bool m_headOffice = false;
    QList<PAY_METHOD> m_methods;   // the enabled ones as the window opened
    std::unique_ptr<CStaffKindChoice> m_staff;
};
