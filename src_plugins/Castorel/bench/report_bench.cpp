// Each report of the report centre filled over one year of a three-year
// clinic (20 doctors, about 20,000 patients, 60,000 visits), by doctor, by
// day and by month. The figures tell whether the tables read need indexes
// (patlog.start_patient has none).
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ReportBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "collectbooking.h"
#include "collectnewpatient.h"
#include "collectnofee.h"
#include "reportappointdoctor.h"
#include "reportbooking.h"
#include "reportcategory.h"
#include "reportcharge.h"
#include "reportmultiple.h"
#include "reportnewpatient.h"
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

// Appointments, 40,000 over the same days, one in five missed, one in ten without a patient.
const char kBenchBookingTable[] =
    "CREATE TABLE booking(id char(32) NOT NULL PRIMARY KEY, patient char(32) NOT NULL default '',"
    "name char(32) NOT NULL default '',doctor char(32) NOT NULL default '',begin char(19) NOT NULL default '',"
    "end char(19) NOT NULL default '',aim varchar(255) NOT NULL default '',note varchar(255) NOT NULL default '',"
    "operator char(32) NOT NULL default '',missed int NOT NULL default 0) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char kBenchBookings[] =
    "INSERT INTO booking(id,patient,name,doctor,begin,end,operator,missed) "
    "SELECT concat('b',seq), if(seq%10=0,'',concat('p',seq div 2)), '', concat('d',1+seq%20), "
    "date_format(date_add(date_add('2024-01-01', interval cast(seq div 37 as signed) day), "
    "interval 480 + (seq*17)%750 minute),'%Y-%m-%d %H:%i:%s'), '', 'd1', seq%5=0 FROM seq_0_to_39999";
// The patients of the first visits, their file opened on that day, ten sources.
const char kBenchPatientTable[] =
    "CREATE TABLE patient(id char(32) NOT NULL PRIMARY KEY, name char(32) NOT NULL default '',"
    "sex char(4) NOT NULL default '',start_patient char(8) NOT NULL default '',first_doctor char(32) NOT NULL "
    "default '',howKnow char(32) NOT NULL default '',assist_doctor char(32) NOT NULL default '',"
    "section char(32) NOT NULL default '') ENGINE=InnoDB "
    "DEFAULT CHARSET=utf8mb4";
const char kBenchPatients[] =
    "INSERT IGNORE INTO patient(id,name,start_patient,first_doctor,howKnow) "
    "SELECT patient, patient, replace(left(start_patient,10),'-',''), doctor, concat('来源',length(patient)%10) "
    "FROM patlog WHERE bOrigin=1";
// Receipts: 30,000, one in twenty cancelled, with their items.
const char kBenchReceiptTable[] =
    "CREATE TABLE receipt(id char(32) NOT NULL PRIMARY KEY, Client char(32) NOT NULL default '',"
    "Server char(32) NOT NULL default '',section char(32) NOT NULL default '',"
    "date char(8) NOT NULL default '',iscancel int NOT NULL default 0,original char(32) NOT NULL default '',"
    "fee_need double NOT NULL default 0,payBefore double NOT NULL default 0,fee_fact double NOT NULL default 0,"
    "fact_cash double NOT NULL default 0,fact_creditcard double NOT NULL default 0,fact_card double NOT NULL "
    "default 0,fact_ybcard double NOT NULL default 0,fact_gift double NOT NULL default 0,other1 double NOT NULL "
    "default 0,other2 double NOT NULL default 0,other3 double NOT NULL default 0,other4 double NOT NULL default 0,"
    "other5 double NOT NULL default 0) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char kBenchReceipts[] =
    "INSERT INTO receipt(id,Client,Server,date,iscancel,fee_need,fee_fact,fact_cash) "
    "SELECT concat('r',seq), concat('p',seq div 2), concat('d',1+seq%20), "
    "date_format(date_add('2024-01-01', interval cast(seq div 28 as signed) day),'%Y%m%d'), seq%20=0, "
    "100+seq%400, 100+seq%400, 100+seq%400 FROM seq_0_to_29999";
const char kBenchDetailTable[] =
    "CREATE TABLE detail(id int auto_increment PRIMARY KEY, receipt char(32) NOT NULL default '',"
    "category char(32) NOT NULL default '',discount_fee double NOT NULL default 0,fact_pay double NOT NULL default 0)"
    " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char kBenchDetails[] =
    "INSERT INTO detail(receipt,category,discount_fee,fact_pay) "
    "SELECT concat('r',seq div 2), concat('c',seq%5), 50+seq%200, 50+seq%200 FROM seq_0_to_59999";
const char kBenchRepaymentTable[] = "CREATE TABLE repayment LIKE detail";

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
        for (const char *statement : {kBenchPatlog, kBenchVisits, kBenchBookingTable, kBenchBookings, kBenchPatientTable,
                                      kBenchPatients, kBenchReceiptTable, kBenchReceipts, kBenchDetailTable,
                                      kBenchDetails, kBenchRepaymentTable}) {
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
BENCHMARK(FillReport<CReportAppointDoctor>)->Name("初诊点诊统计表")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillReport<CReportBooking>)->Name("预约统计表")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillReport<CReportCharge>)->Name("收费统计表")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillReport<CReportCategory>)->Name("收费大类统计表")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillReport<CReportMultiple>)->Name("综合统计表")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillReport<CReportNewPatient>)->Name("新病人统计表")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
// The lists ignore the kind.
BENCHMARK(FillReport<CCollectBooking>)->Name("预约未到表")->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillReport<CCollectNewPatient>)->Name("新病人来源表")->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillReport<CCollectNoFee>)->Name("初诊无消费表")->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
