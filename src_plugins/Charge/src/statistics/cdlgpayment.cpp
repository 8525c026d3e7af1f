/*
 * Shows what came in by each way of payment, for the chosen cashier and days. The constructor
 * builds the filters and the three-column grid with a title row on top. Run writes the title from
 * the filters, has the receipts split by payment method and note, and appends one row per result
 * and a total.
 */
#include "cdlgpayment.h"

#include "chargemodule.h"
#include "chargestatqueries.h"

#include "formatamount.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "summaryrearm.h"
#include "dayreceipts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace {

const ListGridColumn kPaymentColumns[] = {{"缴费方式", 250}, {"缴费方式说明", 250}, {"金额", 150}};

} // namespace

CDlgPayment::CDlgPayment(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("缴费方式统计"))
{
    AddTodayRange();
    AddCashierChooser(2011, 2065, false);
    connect(AddButton(1004, QStringLiteral("统 计")), &QPushButton::clicked, this, &CDlgPayment::Run);
    connect(AddButton(2151, QStringLiteral("导出excel")), &QPushButton::clicked, this, [this] { ExportGrid(); });
    EndFilterRow();
    ListGrid::SetHeader(m_grid, kPaymentColumns);
    // Comes after the header is set, so that row 0 is the title Run fills and the captions stand
    // below it.
    PutTitleRowAbove();
}

void CDlgPayment::Run()
{
    auto *cashiers = static_cast<QComboBox *>(Control(2011));
    // With no cashier entry selected the earlier result stays on screen.
    if (cashiers->currentIndex() < 0)
        return;
    QDate begin, end;
    if (!ReadDates(1185, 1186, begin, end))
        return;
    StatisticScope::ApplyDateRule(m_busSend, begin, end);
    m_grid->DeleteNonFixedRows();
    // Built after the date rule, so it names the days the query uses. The multi-argument arg()
    // fills all places in one pass, so a "%2" inside a cashier's name is not replaced.
    m_grid->SetItemText(0, 0,
                        QStringLiteral("收款员：%1，营业日期：%2 - %3")
                            .arg(cashiers->currentText(),
                                 begin.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd"))));
    CRecordsetLease rs(m_busSend);
    // The title stays above an empty grid when there is no recordset or the summary is being
    // rebuilt.
    if (!rs || CSummaryRearm::ToldRebuilding(rs.Get(), {&DayReceipts::Summary()}, windowTitle())) {
        m_grid->Refresh();
        return;
    }
    // The method list is handed over without a check of each method's enabled flag.
    const QList<ChargeStatQueries::PaymentRow> rows = ChargeStatQueries::SplitByPayment(
        rs.Get(), begin, end, ChosenCashier(2011), m_module.Cache().GetPaymentMethods(false));
    double total = 0;
    const auto append = [this](const QString &method, const QString &note, double amount) {
        const int row = m_grid->InsertRow(QString());
        m_grid->SetItemText(row, 0, method);
        m_grid->SetItemText(row, 1, note);
        m_grid->SetItemText(row, 2, FormatAmount(amount));
    };
    for (const ChargeStatQueries::PaymentRow &row : rows) {
        append(row.method, row.note, row.amount);
        // Adds the amounts themselves, not their formatted texts.
        total += row.amount;
    }
    // Also written when there are no rows, with a total of 0.
    append(QStringLiteral("合计"), QString(), total);
    m_grid->Refresh();
}
