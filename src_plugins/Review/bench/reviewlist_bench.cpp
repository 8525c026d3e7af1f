// "查 询" of the revisit list over a week of about 11,500 revisits (among
// the 600,000 of the chain's year of ChainYear), beside the plainest read of the same rows
// (one statement, every column walked) in the same run: the difference is
// what the records, the names and the grid cost.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ReviewListBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "formreview.h"

#include "chainyear.h"

#include "gridctrl.h"
#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <benchmark/benchmark.h>

#include <QDateEdit>

#include <cstdio>
#include <memory>

namespace {

struct ReviewBenchWorld {
    std::unique_ptr<CTestDatabase> db;
    CTestFakes fakes;
};

ReviewBenchWorld *TheReviewBenchWorld()
{
    static ReviewBenchWorld *world = [] {
        auto *w = new ReviewBenchWorld;
        w->db = std::make_unique<CTestDatabase>(QStringLiteral("q8_bench_review"));
        CTestBus &bus = CTestBus::Instance();
        if (!w->db->IsReady() || !w->db->UseForDatabaseModule() || !bus.Load(CTestBus::ModulePath("MySQL"))
            || !ChainYear::LoadOwners(ChainYear::Revisits))
            return static_cast<ReviewBenchWorld *>(nullptr);
        w->fakes.staffNamePrefix = QStringLiteral("医生");
        w->fakes.Install(bus);
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("患者") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        bus.RunHostInit();
        if (!ChainYear::Fill(*w->db, ChainYear::Revisits))
            return static_cast<ReviewBenchWorld *>(nullptr);
        return w;
    }();
    return world;
}

const QDate kBenchFrom(2026, 6, 1), kBenchTo(2026, 6, 7);

void PlainRead(benchmark::State &state)
{
    if (!TheReviewBenchWorld()) {
        state.SkipWithError("no fixture server");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        CRecordsetLease rs(&CTestBus::BusSend);
        rows = rs.Query(QStringLiteral("select * from review where review_date >='20260601' and review_date <='20260607'"));
        for (int i = 0; i < rows; ++i) {
            for (const char *column : {"id", "patient", "doctor", "review_date", "visitcon", "contentment"})
                benchmark::DoNotOptimize(rs.Field(column));
            rs->MoveNext();
        }
    }
    state.counters["rows"] = rows;
}

void ListQuery(benchmark::State &state)
{
    if (!TheReviewBenchWorld()) {
        state.SkipWithError("no fixture server");
        return;
    }
    FormReview view(&CTestBus::BusSend, nullptr);
    view.From()->setDate(kBenchFrom);
    view.To()->setDate(kBenchTo);
    int rows = 0;
    for (auto _ : state) {
        view.OnQuery();
        rows = view.Grid()->GetRowCount() - 1;
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(PlainRead)->Name("plain read of the week")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListQuery)->Name("查 询 over the week")->Unit(benchmark::kMillisecond)->Iterations(5);
