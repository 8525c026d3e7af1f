/*
 * Builds the header first and then fills the rows from it: the name stored on a header cell is the
 * result column which that grid column sums. Six columns are fixed, and AddMethodColumns appends
 * one for each enabled payment method. Fill reads the names back to build its queries, so every
 * column must stand before it runs. Without a recordset the headers stay and no rows come.
 */
#include "reportcharge.h"

#include "chargequeries.h"
#include "gridctrl.h"
#include "recordsetlease.h"

CReportCharge::CReportCharge(QWidget *parent)
    : CMoneyReport(parent)
{
}

void CReportCharge::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    // The header cell's name is the result column a record's amount comes from.
    const QPair<const char *, const char *> fixed[] = {{"应收金额", "fee_need"}, {"补交欠费", "payBefore"},
                                                       {"实收金额", "fee_fact"}, {"现 金", "cash"},
                                                       {"银行卡", "bank"},       {"会员卡", "card"}};
    QStringList headers;
    for (const auto &[header, column] : fixed)
        headers << QString::fromUtf8(header);
    SetColumns(headers, 80);
    Grid()->SetColumnWidth(0, 90);
    // Amounts begin at column 1, so column 1 takes its name from fixed[0], "fee_need".
    for (int col = 1; col <= headers.size(); ++col)
        Grid()->SetCellName(0, col, QString::fromLatin1(fixed[col - 1].second));
    AddMethodColumns();
    for (int col = 0; col < Grid()->GetColumnCount(); ++col)
        Grid()->SetItemFormat(0, col, kHeaderCellFormat);
    Fill();
}

void CReportCharge::AddMethodColumns()
{
    PAY_METHOD_LIST methods;
    // Without a bus the list stays empty and the report keeps its six fixed columns.
    if (ModuleBus())
        ::BusSend<PM_CHARGE_LIST_PAYMENT_METHODS>(ModuleBus(), 0, &methods);
    for (const PAY_METHOD *method : methods) {
        if (!method || !method->enabled)
            continue;
        const int col = Grid()->InsertColumn(method->name);
        Grid()->SetItemText(0, col, method->name);
        Grid()->SetCellName(0, col, method->column);
        Grid()->SetColumnWidth(col, 80);
    }
}

void CReportCharge::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    const int lastCol = Grid()->GetColumnCount() - 1;
    CReportRows rows = NewRows();
    QStringList amounts;
    // Holds the UTF-8 bytes for as long as the records are read, since rs.Field gets a bare
    // pointer to them.
    QList<QByteArray> fields;
    for (int col = 1; col <= lastCol; ++col) {
        amounts << Grid()->GetCellName(0, col);
        fields << amounts.last().toUtf8();
    }
    const QStringList statements = ChargeQueries::ReceiptTotals(
        GetKind(), amounts, BuildDateCondition(QStringLiteral("date"), 1), BuildDoctorCondition(QStringLiteral("Server")));
    for (const QString &statement : statements) {
        const int found = rs.Query(statement);
        for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
            const int row = RowOfRecord(rows, rs);
            // A statement answers some of the columns; the others come back "".
            for (int col = 1; col <= lastCol; ++col)
                if (const QString amount = rs.Field(fields[col - 1].constData()); !amount.isEmpty())
                    rows.AddAmount(row, col, amount.toDouble());
        }
    }
    // The last record has been read; rs is empty from here on.
    rs = CRecordsetLease();
    FinishAmounts();
}
