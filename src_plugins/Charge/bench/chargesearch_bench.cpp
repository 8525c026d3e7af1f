// The charge search pages and the tracking view on the year of a busy chain
// (chargeyear.h) plus 60,000 charge totals: each page's first screen (the
// dated pages over a month) and the tracking query over a month and the
// year (not without the keys: it takes minutes there), with the
// time of the query alone, of the whole view (the grid filled) and of its
// statement by the mariadb client into a file. Everything three times:
// without the keys receipt(fid) and detail(receipt, name) of the last
// upgrade step (receipt(date) stays: the amount page names it), as upgraded,
// and with charge_total(balance), (sum) and receipt(Server, oper_time) too.
// Goals: a screen under 0.5 s, the year's tracking under 3 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeSearchBench
#include "benchdatabase.h"
#include "chargeyear.h"
#include "clientbaseline.h"

#include "cdlgsearchbalance.h"
#include "cdlgsearchbillno.h"
#include "cdlgsearchdebt.h"
#include "cdlgsearchdoctor.h"
#include "cdlgsearchfee.h"
#include "cdlgsearchnote.h"
#include "cdlgsearchtotal.h"
#include "cformtrack.h"
#include "chargemodule.h"
#include "trackqueries.h"

#include "gridctrl.h"
#include "recordsetlease.h"
#include "testfakes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSearchRepeats = 3;

struct SearchWorld {
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CChargeModule> module;
    CTestFakes fakes;
    DOMAIN_LIST domains;
    CGridCtrl grid;
};

bool PrepareSearchYear(SearchWorld &w)
{
    w.db = BenchDatabase::Open(QStringLiteral("q8_bench_chargesearch"));
    if (!w.db)
        return false;
    ChargeYear::AnswerTheChain(w.domains, w.fakes);
    CTestBus &bus = CTestBus::Instance();
    bus.AddHandler(PM_SEARCH_GET_GRID, [&w](intptr_t, intptr_t b) { *BusArgB<PM_SEARCH_GET_GRID>(b) = &w.grid; });
    if (!ChargeYear::LoadOwners())
        return false;
    bus.RunHostInit();
    w.module = std::make_unique<CChargeModule>(&CTestBus::BusSend, nullptr);
    uint8_t proceed = 1;
    w.module->OnHostInit(&proceed);
    return ChargeYear::Fill(*w.db, *w.module)
           && BenchDatabase::Fill(*w.db, &ChargeYear::UpgradeTable, {"charge_total"},
                                  {QStringLiteral("INSERT INTO charge_total(id,client,balance,sum) SELECT concat('P',seq), "
                                                  "concat('P',seq), IF(seq%7=0,-(seq%900),seq%300), seq%5000 "
                                                  "FROM seq_0_to_59999"),
                                   QStringLiteral("UPDATE receipt SET note=IF(id LIKE '%7','医保卡 复诊','') WHERE ispayed=1")});
}

void SetSearchMonth(QWidget &page)
{
    page.findChild<QDateEdit *>(QStringLiteral("1185"))->setDate(QDate(2026, 6, 1));
    page.findChild<QDateEdit *>(QStringLiteral("1186"))->setDate(QDate(2026, 6, 30));
}

void TimePage(SearchWorld &w, const char *name, CChargeSearchPage &page)
{
    const double totalMs = BenchDatabase::MedianMs(kSearchRepeats, [&] {
        int32_t screen = 0;
        page.Run(&screen);
    });
    std::printf("%-20s %5d rows  first screen %8.1f ms\n", name, w.grid.GetRowCount() - 2, totalMs);
}

// The tracking view's whole run: the query, the names and the grid.
double TimeTrackingView(const QString &from, const QString &to, int repeats, int &rows)
{
    CFormTrack view;
    view.OnInitialUpdate();
    static_cast<QDateEdit *>(view.Control(2072))->setDate(QDate::fromString(from, Qt::ISODate));
    static_cast<QDateEdit *>(view.Control(2073))->setDate(QDate::fromString(to, Qt::ISODate));
    const double ms = BenchDatabase::MedianMs(repeats, [&] { view.OnQuery(); });
    rows = view.Grid()->GetRowCount() - 1;
    return ms;
}

void TimeTracking(SearchWorld &w, const char *name, const QString &from, const QString &to, int repeats)
{
    TrackQueries::Conditions conditions;
    conditions.from = from;
    conditions.to = to;
    int found = 0;
    const double allMs = BenchDatabase::MedianMs(repeats, [&] {
        found = int(TrackQueries::FindReceipts(&CTestBus::BusSend, conditions).size());
    });
    int shown = 0;
    const double viewMs = TimeTrackingView(from, to, repeats, shown);
    std::printf("收费追踪 %-11s %6d receipts  query %8.1f ms; view %6d rows %8.1f ms, peak %6.0f MB\n", name, found,
                allMs, shown, viewMs, ChargeYear::PeakMb());
    const QString statement = TrackQueries::ReceiptLinesStatement(&CTestBus::BusSend, conditions);
    ClientBaseline::TimeIntoFile(*w.db, name, {statement});
    // As the statement was, sorted by the server.
    ClientBaseline::TimeIntoFile(*w.db, "  sorted by the server", {statement + QStringLiteral(" order by a.date, a.id")});
    conditions.items = {QStringLiteral("项目7")};
    int withItem = 0;
    const double itemMs = BenchDatabase::MedianMs(repeats, [&] {
        withItem = int(TrackQueries::FindReceipts(&CTestBus::BusSend, conditions).size());
    });
    std::printf("收费追踪 %-11s holding 项目7 %6d %8.1f ms\n", name, withItem, itemMs);
    // Before, every line of the range was read and the ticked items kept here.
    ClientBaseline::TimeIntoFile(*w.db, "  items: old statement", {statement});
    ClientBaseline::TimeIntoFile(*w.db, "  items: statement now",
                                 {TrackQueries::ReceiptLinesStatement(&CTestBus::BusSend, conditions)});
}

void TimeSearch(SearchWorld &w, const char *caption, bool tracking = true)
{
    std::printf("\n%s\n", caption);
    CDlgSearchBillNo billNo(&CTestBus::BusSend);
    billNo.findChild<QLineEdit *>(QStringLiteral("3041"))->setText(QStringLiteral("123456"));
    TimePage(w, "收费票据号查询", billNo);
    CDlgSearchBalance balance(&CTestBus::BusSend);
    TimePage(w, "患者收费余额查询", balance);
    CDlgSearchTotal total(&CTestBus::BusSend);
    TimePage(w, "患者收费总额查询", total);
    CDlgSearchFee fee(&CTestBus::BusSend);
    SetSearchMonth(fee);
    TimePage(w, "患者收费金额查询", fee);
    CDlgSearchDoctor doctor(&CTestBus::BusSend);
    SetSearchMonth(doctor);
    TimePage(w, "医生与收款员查询", doctor);
    CDlgSearchNote note(&CTestBus::BusSend);
    SetSearchMonth(note);
    note.findChild<QComboBox *>(QStringLiteral("2003"))->setEditText(QStringLiteral("医保卡"));
    TimePage(w, "患者收费备注查询", note);
    CDlgSearchDebt debt(&CTestBus::BusSend);
    SetSearchMonth(debt);
    TimePage(w, "单次欠费查询", debt);
    if (!tracking)
        return;
    TimeTracking(w, "day", QStringLiteral("2026-06-15"), QStringLiteral("2026-06-15"), kSearchRepeats);
    TimeTracking(w, "month", QStringLiteral("2026-06-01"), QStringLiteral("2026-06-30"), kSearchRepeats);
    TimeTracking(w, "year", QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), 1);
}

} // namespace

static int MeasureChargeSearch()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new SearchWorld;
    if (!PrepareSearchYear(world))
        return BenchDatabase::NoDatabase();
    world.db->Exec("ALTER TABLE receipt DROP KEY fid");
    world.db->Exec("ALTER TABLE detail DROP KEY rec, ADD KEY rec (receipt)");
    TimeSearch(world, "without the keys on receipt(fid) and detail(receipt, name)", false);
    world.db->Exec("ALTER TABLE receipt ADD KEY fid (fid)");
    world.db->Exec("ALTER TABLE detail DROP KEY rec, ADD KEY rec (receipt, name)");
    TimeSearch(world, "the tables as upgraded: keys on receipt(fid), (date) and detail(receipt, name)");
    world.db->Exec("ALTER TABLE receipt ADD KEY bench_server (Server, oper_time)");
    world.db->Exec("ALTER TABLE charge_total ADD KEY bench_balance (balance), ADD KEY bench_sum (sum)");
    TimeSearch(world, "and keys on receipt(Server, oper_time), charge_total(balance), (sum)");
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureChargeSearch);
}
