/*
 * Lists visits, patients and takings per branch for a range of days. The constructor sets up the
 * date boxes and the fixed columns; Run empties the grid, fetches all figures in one query keyed
 * by branch id, then walks the branch list and looks each one up. The branch list, not the query
 * result, decides which rows appear, so a branch without takings is still shown.
 */
#include "cdlgchargesection.h"

#include "chargestatqueries.h"

#include "formatamount.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "summaryrearm.h"
#include "dayreceipts.h"
#include "firsttakings.h"

#include <QDateEdit>
#include <QPushButton>

namespace {

// Run fills columns 1 to 8 by position, so its list of texts must keep this order.
const ListGridColumn kSectionColumns[] = {{"No.", 45},       {"收费门店", 80}, {"就诊人次", 60},
                                          {"初诊人次", 60},  {"新病人数", 60}, {"应收金额", 100},
                                          {"实收金额", 100}, {"初诊实收", 100}, {"欠费", 100}};

} // namespace

CDlgChargeSection::CDlgChargeSection(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("每日门店营业额统计"))
{
    const QDate today = HostNow(m_busSend).date();
    // When the user is limited to today, both boxes stay visible but locked on today's date.
    const bool todayOnly = StatisticScope::TodayOnly(m_busSend);
    for (const auto &[id, label] : {std::pair{1185, "从"}, std::pair{1186, "到"}}) {
        QDateEdit *date = AddDate(id, QString::fromUtf8(label));
        date->setDate(today);
        date->setEnabled(!todayOnly);
    }
    connect(AddButton(2025, QStringLiteral("查 询")), &QPushButton::clicked, this, &CDlgChargeSection::Run);
    connect(AddButton(1004, QStringLiteral("导出Excel")), &QPushButton::clicked, this, [this] { ExportGrid(); });
    EndFilterRow();
    ListGrid::SetHeader(m_grid, kSectionColumns);
    // The same caption holds less in "收费统计": say what this one adds.
    m_grid->setToolTip(QStringLiteral("应收金额 = 本次应收 + 补交欠费（“收费统计”的应收金额不含补交欠费）"));
}

void CDlgChargeSection::Run()
{
    CRecordsetLease rs(m_busSend);
    m_grid->DeleteNonFixedRows();
    // The figures depend on two summaries, and while either is being rebuilt the grid is left
    // empty.
    if (rs && CSummaryRearm::ToldRebuilding(rs.Get(), {&DayReceipts::Summary(), &FirstTakings::Summary()}, windowTitle())) {
        m_grid->Refresh();
        return;
    }
    QDate begin, end;
    ReadDates(1185, 1186, begin, end);
    // Without a recordset or with an unreadable date the result is an empty hash, so the branches
    // are still listed, each with default figures.
    const QHash<QString, ChargeStatQueries::BranchTakings> takings =
        rs && begin.isValid() && end.isValid() ? ChargeStatQueries::TakingsByBranch(m_busSend, rs.Get(), begin, end)
                                               : QHash<QString, ChargeStatQueries::BranchTakings>();
    int number = 0;
    // The clinic's own rows carry no branch: a single clinic has no other row.
    QList<StatisticScope::Branch> branches = StatisticScope::Branches(m_busSend);
    // Its empty id is also the key under which takings without a branch are looked up.
    branches.append({QString(), QStringLiteral("本店")});
    for (const StatisticScope::Branch &branch : branches) {
        // An id missing from the hash gives a default-constructed entry.
        const ChargeStatQueries::BranchTakings figures = takings.value(branch.id);
        const int row = m_grid->InsertRow(QString());
        m_grid->SetItemText(row, 0, QString::number(++number));
        // Stores the branch id behind the running number.
        m_grid->SetCellName(row, 0, branch.id);
        // The last text is the amount still owed: 500 due with 420 received shows 80.
        const QStringList texts = {branch.name,
                                   QString::number(figures.visits),
                                   QString::number(figures.firstVisits),
                                   QString::number(figures.newPatients),
                                   FormatAmount(figures.due),
                                   FormatAmount(figures.received),
                                   FormatAmount(figures.firstVisitReceived),
                                   FormatAmount(figures.due - figures.received)};
        for (int c = 0; c < texts.size(); ++c)
            m_grid->SetItemText(row, c + 1, texts[c]);
    }
    m_grid->Refresh();
}
