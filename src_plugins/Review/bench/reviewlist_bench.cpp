// "查 询" of the revisit list over a month of 3,000 revisits of 1,000
// patients (among a year of them), beside the plainest read of the same rows
// (one statement, every column walked) in the same run: the difference is
// what the records, the names and the grid cost.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ReviewListBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "formreview.h"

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

constexpr int kBenchReviewDoctors = 20;

// 36,000 revisits, 3,000 a month through 2024, of 1,000 patients.
const char kBenchRevisits[] =
    "INSERT INTO review(id,patient,doctor,reviewer,treatment_date,review_date,contentment,firstvisit,visitcon,reason,note) "
    "SELECT concat('r',seq), concat('p',seq%1000), concat('d',1+seq%20), concat('d',1+(seq div 7)%20), "
    "date_format(date_add('2024-01-01', interval cast(seq div 100 as signed) day),'%Y%m%d'), "
    "date_format(date_add('2024-01-01', interval cast(seq div 100 as signed) + 3 day),'%Y%m%d'), "
    "seq%6, 2, '收费后回访', '', '' FROM seq_0_to_35999";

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
            || !bus.Load(CTestBus::ModulePath("Review")))
            return static_cast<ReviewBenchWorld *>(nullptr);
        for (int i = 1; i <= kBenchReviewDoctors; ++i)
            w->fakes.staffNames[QStringLiteral("d%1").arg(i)] = QStringLiteral("医生%1").arg(i);
        w->fakes.Install(bus);
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("患者") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        bus.RunHostInit();
        int32_t version = 0;
        bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>("review"), reinterpret_cast<intptr_t>(&version));
        if (!w->db->Exec(QString::fromUtf8(kBenchRevisits))) {
            std::printf("fill failed: %s\n", qPrintable(w->db->LastError()));
            return static_cast<ReviewBenchWorld *>(nullptr);
        }
        return w;
    }();
    return world;
}

const QDate kBenchFrom(2024, 6, 1), kBenchTo(2024, 6, 30);

void PlainRead(benchmark::State &state)
{
    if (!TheReviewBenchWorld()) {
        state.SkipWithError("no fixture server");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        CRecordsetLease rs(&CTestBus::BusSend);
        rows = rs.Query(QStringLiteral("select * from review where review_date >='20240601' and review_date <='20240630'"));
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

BENCHMARK(PlainRead)->Name("plain read of the month")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListQuery)->Name("查 询 over the month")->Unit(benchmark::kMillisecond)->Iterations(5);
