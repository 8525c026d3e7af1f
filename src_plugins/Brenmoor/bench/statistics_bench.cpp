// The doctors' work statistics over a year of a busy clinic: 40,000
// registrations of 8,000 patients by 20 doctors, 30,000 receipts and
// 35,000 treatment records. Times the statement and the filling of the grid
// over a month and over the year, without and then with an index on
// patlog.start_patient. Targets: a month 1 s, the year 5 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/BrenmoorStatBench
#include "benchdatabase.h"
#include "cdlg_statistic_patlog.h"
#include "patientbus.h"
#include "patientschema.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "testbus.h"
#include "testdatabase.h"
#include "trace.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<CTestDatabase> g_statDb;

// Fills the year by modulo, so the same rows come out on each run. Since 8,000 is a multiple of
// 20, a patient stays with one doctor in all three tables: row 8021 gives patient 21 and doctor 1,
// and 21%20 is 1 as well. Row 60 falls on day 60, which is 2024-03-01; patlog stores it as
// '2024-03-01 09:00:00', receipt and treatment as '20240301'.
bool PrepareYear()
{
    g_statDb = BenchDatabase::Open(QStringLiteral("q8_bench_statistics"));
    if (!g_statDb)
        return false;
    CTestBus::Instance().RunHostInit();
    BindPatientBus(&CTestBus::BusSend, nullptr);
    // Day n%365 of 2024, doctor n%20, patient n%8000.
    const QStringList statements = {
        "CREATE TABLE receipt(id int auto_increment PRIMARY KEY, server char(32) NOT NULL default '', client "
        "char(32) NOT NULL default '', date char(8) NOT NULL default '', fee_total double NOT NULL default 0, "
        "fee_need double NOT NULL default 0, fee_fact double NOT NULL default 0, iscancel int NOT NULL default 0, "
        "section char(32) NOT NULL default '')",
        "CREATE TABLE treatment(id int auto_increment PRIMARY KEY, doctor char(32) NOT NULL default '', patient "
        "char(32) NOT NULL default '', date char(8) NOT NULL default '', section char(32) NOT NULL default '')",
        "INSERT INTO patlog(id,patient,doctor,favorit,bOrigin,start_patient,type,time_cure) SELECT lpad(hex(seq),32,'0'),"
        "lpad(hex(seq%8000),32,'0'),lpad(hex(seq%20),32,'0'),lpad(hex(seq%20),32,'0'),seq%5=0,"
        "concat(date_format('2024-01-01'+interval seq%365 day,'%Y-%m-%d'),' 09:',lpad(seq%60,2,'0'),':00'),0,12.5 "
        "FROM seq_1_to_40000",
        "INSERT INTO receipt(server,client,date,fee_total,fee_need,fee_fact) SELECT lpad(hex(seq%20),32,'0'),"
        "lpad(hex(seq%8000),32,'0'),date_format('2024-01-01'+interval seq%365 day,'%Y%m%d'),300,280,280 FROM "
        "seq_1_to_30000",
        "INSERT INTO treatment(doctor,patient,date) SELECT lpad(hex(seq%20),32,'0'),lpad(hex(seq%8000),32,'0'),"
        "date_format('2024-01-01'+interval seq%365 day,'%Y%m%d') FROM seq_1_to_35000",
    };
    const auto upgrade = [](IDbRecordset *rs, const char *table) {
        PatientSchema::Upgrade(table, rs, 0, &CTestBus::BusSend);
    };
    // Only patlog is made by the module's own upgrade code; the statements create receipt and
    // treatment themselves, each before the insert that fills it.
    return BenchDatabase::Fill(*g_statDb, upgrade, {"patlog"}, statements);
}

// Each range gets a new window, and the timer starts after its construction and date setting, so
// only Run is measured.
void TimeRange(const char *what, const QDate &from, const QDate &to)
{
    CDlg_Statistic_Patlog window;
    window.fromDate()->setDate(from);
    window.toDate()->setDate(to);
    QElapsedTimer timer;
    timer.start();
    window.Run();
    printf("%-22s %6d rows %7.2f s\n", what, window.grid()->GetRowCount() - 2, timer.elapsed() / 1000.0);
}

void TimeBoth(const char *caption)
{
    printf("%s\n", caption);
    // March covers days 60 to 90, each with 110 of the 40,000 registrations, so 3,410 fall in this
    // range.
    TimeRange("  a month (target 1 s)", QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Day offsets end at 364, which is 30 December in a leap year, so this range takes in every
    // generated row.
    TimeRange("  the year (target 5 s)", QDate(2024, 1, 1), QDate(2024, 12, 31));
}

} // namespace

static int MeasureStatistics()
{
    if (!PrepareYear())
        return BenchDatabase::NoDatabase();
    TimeBoth("without an index on patlog.start_patient");
    // The index stays in the database once created, so the pass without it has to come first. The
    // rows are the same in both passes.
    g_statDb->Exec(QStringLiteral("CREATE INDEX patlog_start_bench ON patlog(start_patient)"));
    TimeBoth("with the index");
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureStatistics);
}
