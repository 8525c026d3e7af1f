// 收款员统计 with the member-card takings and 折扣统计 on the year of a busy
// chain (chargeyear.h), for a month and the year, and the quick statistics
// pane's four sums for a day of a user who is doctor, nurse, assistant
// doctor and cashier. Twice: without the keys on tessimoroper(receiver,
// operdate) and receipt(Server, oper_time), then with both.
// Targets: the year under 3 s, the pane under 0.2 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeCashierBench
#include "benchdatabase.h"
#include "chargeyear.h"

#include "cdlgreason.h"
#include "cdlgreceiver.h"
#include "chargecashierqueries.h"

#include "gridctrl.h"
#include "recordsetlease.h"

#include <QDateEdit>

#include <cstdio>

namespace {

struct CashierRange {
    const char *name;
    QDate begin, end;
};
const CashierRange kCashierRanges[] = {{"month", QDate(2026, 6, 1), QDate(2026, 6, 30)},
                                       {"year", QDate(2026, 1, 1), QDate(2026, 12, 31)}};

void SetCashierRange(CChargeStatWindow &window, const CashierRange &range)
{
    static_cast<QDateEdit *>(window.Control(1185))->setDate(range.begin);
    static_cast<QDateEdit *>(window.Control(1186))->setDate(range.end);
}

void TimeCashierWindows(ChargeYear::World &w, const char *caption)
{
    std::printf("\n%s\n", caption);
    for (const CashierRange &range : kCashierRanges) {
        CDlgReceiver cashiers(*w.module);
        SetCashierRange(cashiers, range);
        const double cashierMs = BenchDatabase::MedianMs(3, [&] { cashiers.OnQuery(); });
        CDlgReason discounts(*w.module);
        SetCashierRange(discounts, range);
        const double discountMs = BenchDatabase::MedianMs(3, [&] { discounts.Run(); });
        std::printf("收款员统计 %-5s %5d rows %8.1f ms   折扣统计 %5d rows %8.1f ms\n", range.name,
                    cashiers.Grid()->GetRowCount() - 2, cashierMs, discounts.Grid()->GetRowCount() - 2, discountMs);
    }
    CRecordsetLease rs(&CTestBus::BusSend);
    const double paneMs = BenchDatabase::MedianMs(5, [&] {
        ChargeCashierQueries::OwnTakings(rs.Get(), QDate(2026, 6, 15), QStringLiteral("D01"),
                                         WORKER_SORT_DOCTOR | WORKER_SORT_NURSE | WORKER_SORT_ASSISTANT_DOCTOR
                                             | WORKER_SORT_CASHIER);
    });
    std::printf("the pane's four sums for a day %8.1f ms\n", paneMs);
}

} // namespace

static int MeasureCashiers()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new ChargeYear::World;
    if (!world.Prepare(QStringLiteral("q8_bench_cashier")))
        return BenchDatabase::NoDatabase();
    world.module->Options().bShowCard = true;
    // The card operations taken by the cashiers, paid in cash or by bank card.
    world.db->Exec("UPDATE tessimoroper SET receiver=concat('C',lpad(substr(id,2)%16,2,'0')), "
                   "opertype=ELT(1+substr(id,2)%3,1,2,10), cash=IF(substr(id,2)%2=0,operfee,0), "
                   "bank=IF(substr(id,2)%2=1,operfee,0)");
    TimeCashierWindows(world, "without keys on tessimoroper(receiver, operdate) and receipt(Server, oper_time)");
    world.db->Exec("ALTER TABLE tessimoroper ADD KEY bench_receiver (receiver, operdate)");
    world.db->Exec("ALTER TABLE receipt ADD KEY bench_server (Server, oper_time)");
    TimeCashierWindows(world, "with keys on tessimoroper(receiver, operdate) and receipt(Server, oper_time)");
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureCashiers);
}
