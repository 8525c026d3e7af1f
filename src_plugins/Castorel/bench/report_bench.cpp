// Each report of the report centre filled over one year of a three-year
// clinic (20 doctors, about 20,000 patients, 60,000 visits), by doctor, by
// day and by month. The figures tell whether the tables read need indexes
// (patlog.start_patient has none).
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ReportBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "reportpatlog.h"
#include "reportpatlogtime.h"

#include "gridctrl.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBenchDoctors = 20;

// The visit table as the patient module makes it.
const char kBenchPatlog[] =
    "CREATE TABLE patlog(id char(32) NOT NULL default '' PRIMARY KEY, patient char(32) NOT NULL default '',"
    "doctor char(32) NOT NULL default '',section char(32) NOT NULL default '',aim char(100) NOT NULL default '',"
    "favorit char(32) NOT NULL default '',bOrigin bool NOT NULL default '0',start_patient char(19) NOT NULL "
    "default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
// 60,000 visits from 2024-01-01 on, about 55 a day, 08:00 to 20:59, one in three a first visit.
const char kBenchVisits[] =
    "INSERT INTO patlog(id,patient,doctor,favorit,bOrigin,start_patient) "
    "SELECT concat('v',seq), concat('p',seq div 3), concat('d',1+seq%20), concat('d',1+(seq div 7)%20), seq%3=0, "
    "date_format(date_add(date_add('2024-01-01', interval cast(seq div 55 as signed) day), "
    "interval 480 + (seq*13)%780 minute),'%Y-%m-%d %H:%i:%s') FROM seq_0_to_59999";

struct BenchWorld {
    std::unique_ptr<CTestDatabase> db;
    CTestFakes fakes;
};

BenchWorld *TheBenchWorld()
{
    static BenchWorld *world = [] {
        auto *w = new BenchWorld;
        w->db = std::make_unique<CTestDatabase>(QStringLiteral("q8_bench_reports"));
        CTestBus &bus = CTestBus::Instance();
        if (!w->db->IsReady() || !w->db->UseForDatabaseModule() || !bus.Load(CTestBus::ModulePath("MySQL")))
            return static_cast<BenchWorld *>(nullptr);
        for (int i = 1; i <= kBenchDoctors; ++i)
            w->fakes.staffNames[QStringLiteral("d%1").arg(i)] = QStringLiteral("医生%1").arg(i);
        w->fakes.Install(bus);
        bus.RunHostInit();
        for (const char *statement : {kBenchPatlog, kBenchVisits}) {
            if (!w->db->Exec(QString::fromUtf8(statement))) {
                std::printf("fill failed: %s\n", qPrintable(w->db->LastError()));
                return static_cast<BenchWorld *>(nullptr);
            }
        }
        CBaseView::SetModuleBus(&CTestBus::BusSend);
        return w;
    }();
    return world;
}

template <class View>
void FillReport(benchmark::State &state)
{
    if (!TheBenchWorld()) {
        state.SkipWithError("no fixture server");
        return;
    }
    ReportFilter filter;
    filter.begin = QDate(2025, 1, 1);
    filter.end = QDate(2025, 12, 31);
    filter.allDoctors = true;
    filter.kind = int(state.range(0));
    int rows = 0;
    for (auto _ : state) {
        View view;
        view.SetFilter(filter);
        view.InitialUpdate();
        rows = view.Grid()->GetRowCount() - 1;
    }
    state.counters["rows"] = rows;
}

} // namespace

// Kinds: 1 by doctor, 2 by day, 4 by month.
BENCHMARK(FillReport<CReportPatlog>)->Name("初复诊统计表")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillReport<CReportPatlogTime>)->Name("就诊时段统计表")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
