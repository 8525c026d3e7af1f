// "收费明细日志": every charged line and every debt repayment of the paid
// receipts of a range of days, one row each, with the receipt, its staff,
// the patient, the amounts, the tooth positions and the kind of the
// patient's visit that day; refund rows in red. A row click makes its
// patient current; "导出Excel" writes the same rows to a workbook.
#pragma once

#include "chargedetailqueries.h"
#include "chargestatwindow.h"
#include "staffkindchoice.h"

#include <memory>
#include <optional>

class CChargeLogLookup;
class CGridRowLook;
struct NM_GRIDVIEW;

class CDlgDetailLog : public CChargeStatWindow
{
    Q_OBJECT

public:
    explicit CDlgDetailLog(CChargeModule &module);

    void Query();
    // Runs the statements again into a workbook; true once the file is written.
    bool ExportExcel();

private:
    static const CStaffKindChoice::Kind kStaffKinds[4];

    void BuildHeader();
    void OnStaffKindChanged();
    void OnGridNotify(const NM_GRIDVIEW &nm);
    // The filter of the controls; none (and "请选择员工" told) without a staff choice.
    std::optional<ChargeDetailQueries::DetailFilter> Filter();
    // The colours of every row, in red for a refund; the tooth cells' kind.
    std::shared_ptr<const CGridRowLook> RowLook(bool refund) const;
    void FillRow(int gridRow, const ChargeDetailQueries::DetailRow &row, CChargeLogLookup &lookup);
    int Column(int withoutBranch) const { return withoutBranch == 0 || !m_headOffice ? withoutBranch : withoutBranch + 1; }

    bool m_headOffice = false;
    std::unique_ptr<CStaffKindChoice> m_staff;
    std::shared_ptr<const CGridRowLook> m_rowLook, m_refundLook;
};
