// The patient queries over a large clinic: 200,000 patients with their
// spending and 100,000 member cards. Times the advanced query's count and
// first page by a name part and by a broad date range, its workbook of
// 50,000 rows, the quick-search bar's query by a phone part, and the search
// pages' statements by name "王" and phone "13" with every row read.
// Targets: page and count 1 s each, export 15 s, an unpaged page 3 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/BrenmoorQueryBench
#include "benchdatabase.h"
#include "cdlgsearch.h"
#include "cdlgsearchpatient.h"
#include "patientbus.h"
#include "patientschema.h"
#include "patientsearchqueries.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"
#include "trace.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<CTestDatabase> g_queryDb;

bool PreparePatients()
{
    g_queryDb = BenchDatabase::Open(QStringLiteral("q8_bench_patient_query"));
    if (!g_queryDb)
        return false;
    CTestBus::Instance().RunHostInit();
    BindPatientBus(&CTestBus::BusSend, nullptr);
    // Patient n: one of three family names, made on day n%1460 from 2021,
    // mobile 13 or 15 followed by n.
    const QStringList statements = {
        "CREATE TABLE charge_total(client char(32) NOT NULL PRIMARY KEY, balance double NOT NULL default 0, sum "
        "double NOT NULL default 0)",
        "CREATE TABLE tessimorbase(id int auto_increment PRIMARY KEY, patientid char(32) NOT NULL default '', code "
        "char(32) NOT NULL default '')",
        "INSERT INTO patient(id,name,str1,mobile,phone,birthday,birthdaydate,start_patient,first_date,address) SELECT "
        "lpad(hex(seq),32,'0'),concat(elt(seq%3+1,'王','李','欧`阳'),seq),lpad(seq,7,'0'),"
        "concat(if(seq%2,'13','15'),lpad(seq,9,'0')),'',1950+seq%60,concat(1950+seq%60,'0307'),"
        "date_format('2021-01-01'+interval seq%1460 day,'%Y%m%d'),date_format('2021-01-01'+interval seq%1460 "
        "day,'%Y%m%d'),concat('某路',seq,'号') FROM seq_1_to_200000",
        "INSERT INTO charge_total(client,balance,sum) SELECT lpad(hex(seq),32,'0'),-(seq%300),seq%5000 FROM "
        "seq_1_to_200000",
        "INSERT INTO tessimorbase(patientid,code) SELECT lpad(hex(seq*2),32,'0'),concat('M',seq) FROM "
        "seq_1_to_100000",
    };
    const auto upgrade = [](IDbRecordset *rs, const char *table) {
        PatientSchema::Upgrade(table, rs, 0, &CTestBus::BusSend);
    };
    return BenchDatabase::Fill(*g_queryDb, upgrade, {"patient"}, statements);
}

double Seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed() / 1000.0;
}

// Count and first page of the advanced query as its search runs them.
void TimeAdvanced(const char *what, const std::function<void(CDlgSearch &)> &conditions)
{
    CDlgSearch window;
    conditions(window);
    const double total = Seconds([&window] { window.Search(); });
    double count = 0;
    {
        CRecordsetLease lease(PatientBus());
        count = Seconds([&lease, &window] { PatientSearchQueries::AdvancedCount(lease.Get(), window.clause()); });
    }
    printf("%-36s %s, %5d rows shown: page and count %5.2f s, of it the count %5.2f s (targets 1 s each)\n", what,
           window.countLabel()->text().toUtf8().constData(), window.grid()->GetRowCount() - 1, total, count);
}

// Every row of a statement read, as a list fills its grid.
int ReadAll(IDbRecordset *rs, int rows)
{
    int read = 0;
    for (; rows > 0 && !rs->IsEOF(); rs->MoveNext())
        read += !Field(rs, "name").isEmpty();
    return read;
}

void TimePages()
{
    const struct {
        const char *what;
        std::function<int(IDbRecordset *)> run;
    } pages[] = {
        {"search page 姓名查询 \"王\"", [](IDbRecordset *rs) { return PatientSearchQueries::ByName(rs, QStringLiteral("王"), QStringLiteral("1=1")); }},
        {"search page 联系电话查询 \"13\"", [](IDbRecordset *rs) { return PatientSearchQueries::ByPhone(rs, QStringLiteral("13"), QStringLiteral("1=1")); }},
    };
    for (const auto &page : pages) {
        CRecordsetLease lease(PatientBus());
        int read = 0;
        const double seconds = Seconds([&] { read = ReadAll(lease.Get(), page.run(lease.Get())); });
        printf("%-36s %6d rows read %5.2f s (target 3 s)\n", page.what, read, seconds);
    }
}

} // namespace

static int MeasurePatientQueries()
{
    if (!PreparePatients())
        return BenchDatabase::NoDatabase();
    TimeAdvanced("advanced query, name part \"欧'阳1\"",
                 [](CDlgSearch &w) { w.edit(QStringLiteral("姓名"))->setText(QStringLiteral("欧'阳1")); });
    TimeAdvanced("advanced query, made 2021-2024", [](CDlgSearch &w) {
        w.date(QStringLiteral("建档日期"), false)->setDate(QDate(2021, 1, 1));
        w.date(QStringLiteral("建档日期"), true)->setDate(QDate(2024, 12, 31));
    });

    CDlgSearch export50k;
    export50k.date(QStringLiteral("建档日期"), false)->setDate(QDate(2021, 1, 1));
    export50k.date(QStringLiteral("建档日期"), true)->setDate(QDate(2021, 12, 31));   // a quarter of them
    export50k.Search();
    QTemporaryDir dir;
    const double exported = Seconds([&] { export50k.ExportTo(dir.filePath("bench.xlsx")); });
    printf("%-36s %s exported %5.2f s (target 15 s)\n", "advanced query workbook",
           export50k.countLabel()->text().toUtf8().constData(), exported);

    CDlgSearchPatient quick;
    quick.phoneEdit()->setText(QStringLiteral("0001234"));
    const double phone = Seconds([&quick] { quick.Search(); });
    printf("%-36s %6d rows %5.2f s (target 1 s)\n", "patient query, phone part", quick.grid()->GetRowCount() - 1, phone);

    TimePages();
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasurePatientQueries);
}
