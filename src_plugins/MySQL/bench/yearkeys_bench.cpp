// The everyday lookups of a busy chain's tables at the size a year or a few
// years bring (at scale 1, each times Q8_YEAR_SCALE: 200,000 card operations,
// 300,000 discount uses, 840,000 registrations, 300,000 patients, 73,000 lab
// orders with 292,000 steps, 600,000 revisits, 300,000 pictures, 300,000 text
// messages; the patient core's 200,000 oral examinations, 300,000 first
// examinations and 300,000 incoming calls, with cards and landlines on the
// patients), the tables made
// by their modules' own upgrade steps (ChainYear, the year the benchmarks share): for each statement the time through
// the database module, the mariadb client running it in the same run, the
// key the server chose, the same statement with that key ignored (as the
// tables were before their keys), and the aim of a desk's everyday action.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/YearKeysBench [PATIENTS]
// PATIENTS (default 300,000, times the scale) sizes the patient table the record-number lookup reads.
// Filling takes some minutes on the test server's 64 MB buffer pool.
#include "benchdatabase.h"
#include "chainyear.h"
#include "clientbaseline.h"

#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace {

constexpr double kAimMs = 200;
// More than the chain's default, for the record-number lookup.
constexpr int kDefaultYearPatients = 300000;

struct Lookup {
    const char *action;
    const char *sql;
    const char *column = "id";   // read from every row
};

// The statements of the actions as their modules write them.
const Lookup kLookups[] = {
    {"card: a receipt's operations (void)", "select * from tessimoroper where receipt='R1001'"},
    {"card: a receipt's discount uses (save)", "select * from item_times where receipt='R1001' and times!=0"},
    {"card: uses of a limited line", "select sum(times) as a from item_times where item='i17' and card='K17' and "
                                     "span='2026-12' group by item,card,span", "a"},
    {"patients: 医 doctors of a day", "select doctor, count(id) as numb from patlog where doctor<>'' and "
                                       "start_patient>='2026-12-31' and start_patient<='2026-12-31}' and "
                                       "end_doctor='' group by doctor", "numb"},
    {"patients: registrations of a day", "select * from patlog where start_patient>='2026-03-15' and "
                                         "start_patient<='2026-03-15}' and (1=1) and section='' and type=0 "
                                         "order by start_patient"},
    {"patients: a patient's visits", "select id,doctor,start_patient,section from patlog where patient='P4242'"},
    {"imaging: patient by record number", "select id from patient where id='00004242' or str1='00004242' limit 1"},
    {"lab: a patient's order tabs", "select id,category from task where patient='P4242' order by number"},
    {"lab: an order's process steps", "select * from task_work where task='L4242' order by Time_begin"},
    {"lab: orders sent in a week", "select * from task where date_send>='20260302' and date_send<='20260308'"},
    {"lab: steps of a day", "select * from task_work where date>='2026-03-15' and date<='2026-03-15' and (1=1) and (1=1)"},
    {"revisits: planned from a source", "select id,doctor,review_date,section from review where treatment_id='R4242'"},
    {"revisits: a patient's list", "select * from review where patient='P4242' order by id"},
    {"revisits: open on a day", "select * from review where review_date='20260315' and (contentment < 0 or contentment > 2)"},
    {"pictures: file still named (delete)", "select count(*) as n from picture where "
                                            "Path='2026\\\\12\\\\30\\\\c4ca4238a0b923820dcc509a6f75849b.jpg' or "
                                            "graph='2026\\\\12\\\\30\\\\c4ca4238a0b923820dcc509a6f75849b.jpg'", "n"},
    {"text messages: due to send", "SELECT ID,Text,Number,Date FROM notemsg where Box='Send' and Date<='2026-03-15 10:00:00'"},
    {"patients: the exam page of a patient", "select * from overall_check where patient='P4243'"},
    {"patients: a patient's first exams", "select * from first_exam where patient='P4242' order by date"},
    {"patients: work list's first exams today", "select id, patient from first_exam where date>='2026-03-15' and "
                                                "date<='2026-03-15}' and patient IN("
                                                "'P79740','P79747','P79754','P79761','P79768','P79775','P79782','P79789','P79796','P79803',"
                                                "'P79810','P79817','P79824','P79831','P79838','P79845','P79852','P79859','P79866','P79873',"
                                                "'P79880','P79887','P79894','P79901','P79908','P79915','P79922','P79929','P79936','P79943')"},
    {"patients: a card swiped", "select id from patient where card = 'K00004242'"},
    {"patients: an incoming call's caller", "select id, name, str1 from patient where phone='15220004242' union "
                                            "select id, name, str1 from patient where mobile='15220004242'"},
    {"patients: the day's calls", "select * from callin where date='2026-03-15' order by calltime"},
    {"text messages: sent folder", "select ID,Number,Text,Date,sendTime from notemsg where Box='Sdok' order by Date desc "
                                   "limit 1000"},
};

// The patient core's tables the chain's year leaves out, made by the patient
// module's upgrade steps: an oral examination for two patients in three of the
// first PATIENTS (its rows are wide: 14 GB for a million; a patient's page is
// found by key whatever their number), 300,000 first examinations over three
// years (274 a day), 300,000 incoming calls over the year (822 a day), both
// times the scale; a card for every other patient and a landline for every third.
bool FillPatientCore(CTestDatabase &db, const ChainYear::Options &year)
{
    QElapsedTimer timer;
    timer.start();
    QStringList statements = {
        QStringLiteral("INSERT INTO overall_check(id,patient,date,cavity1,complaint,advice) SELECT concat('E',seq), "
                       "concat('P',seq), date_format(DATE'{last}' - INTERVAL seq%1095 DAY,'%Y%m%d'), '口腔卫生一般', "
                       "'牙痛三天', '定期复查' FROM seq_0_to_{examlast} WHERE seq%3<>0"),
        QStringLiteral("INSERT INTO first_exam(id,date,patient,doctor,nurse,note) SELECT concat('F',seq), "
                       "date_format(DATE'{last}' - INTERVAL seq div {examday} DAY + INTERVAL 28800 + "
                       "(seq%{examday})*157 div {scale} SECOND,'%Y-%m-%d %H:%i:%s'), concat('P',seq%{pat}), "
                       "concat('D',lpad(seq%40,2,'0')), concat('N',lpad(seq%20,2,'0')), '初诊检查' FROM seq_0_to_{rowlast}"),
        QStringLiteral("INSERT INTO callin(id,date,calltime,patient,name,number,phone,state,channel) SELECT concat('C',seq), "
                       "date_format(DATE'{last}' - INTERVAL seq div {callday} DAY,'%Y-%m-%d'), "
                       "time_format(SEC_TO_TIME(28800 + (seq%{callday})*52 div {scale}),'%H:%i:%s'), concat('P',seq%{pat}), "
                       "concat('患者',seq%{pat}), concat('152',20000000+seq%{pat}), '', IF(seq%9=0,'未接','已接'), "
                       "concat('',seq%4) FROM seq_0_to_{rowlast}"),
        QStringLiteral("UPDATE patient SET card=concat('K',lpad(SUBSTRING(id,2),8,'0')) WHERE SUBSTRING(id,2)%2=0"),
        QStringLiteral("UPDATE patient SET phone=concat('0571',80000000+SUBSTRING(id,2)) WHERE SUBSTRING(id,2)%3=0"),
    };
    const int patients = year.patients * year.scale;
    for (QString &statement : statements)
        statement.replace(QStringLiteral("{last}"), year.lastDay.toString(Qt::ISODate))
            .replace(QStringLiteral("{examlast}"), QString::number(year.patients - 1))
            .replace(QStringLiteral("{pat}"), QString::number(patients))
            .replace(QStringLiteral("{rowlast}"), QString::number(ChainYear::Scaled(300000, year) - 1))
            .replace(QStringLiteral("{examday}"), QString::number(ChainYear::Scaled(274, year)))
            .replace(QStringLiteral("{callday}"), QString::number(ChainYear::Scaled(822, year)))
            .replace(QStringLiteral("{scale}"), QString::number(year.scale));
    const bool filled = BenchDatabase::Fill(db, &ChainYear::UpgradeOnBus, {"overall_check", "first_exam", "callin"},
                                            statements);
    std::printf("  %-12s %6.1f s\n", "patient core", timer.elapsed() / 1000.0);
    return filled;
}

// Every row fetched through the database module, as a window reading them would.
int ReadThrough(const Lookup &lookup)
{
    CRecordsetLease rs(&CTestBus::BusSend);
    const int rows = rs.Query(QString::fromUtf8(lookup.sql));
    for (int i = 0; i < rows; ++i, rs->MoveNext())
        rs.Field(lookup.column);
    return rows;
}

// The statement with the key the server chose ignored.
QString WithoutKey(const char *sql, const QString &table, const QString &key)
{
    QString statement = QString::fromUtf8(sql);
    const QRegularExpression from(QStringLiteral("\\bfrom\\s+%1\\b").arg(table), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(statement);
    if (match.hasMatch())
        statement.insert(match.capturedEnd(), QStringLiteral(" IGNORE INDEX (%1)").arg(key));
    return statement;
}

int MeasureYearLookups()
{
    std::unique_ptr<CTestDatabase> db = BenchDatabase::Open(QStringLiteral("q8_bench_year_keys"));
    if (!db)
        return BenchDatabase::NoDatabase();
    constexpr unsigned kParts = ChainYear::Cards | ChainYear::Visits | ChainYear::Patients | ChainYear::LabOrders
                                | ChainYear::Revisits | ChainYear::Pictures | ChainYear::TextMessages;
    if (!ChainYear::LoadOwners(kParts))
        return 1;
    CTestBus::Instance().RunHostInit();
    ChainYear::Options year;
    const QStringList arguments = QCoreApplication::arguments();
    year.patients = arguments.size() > 1 ? arguments.at(1).toInt() : kDefaultYearPatients;
    if (year.patients <= 4242) {
        std::fprintf(stderr, "usage: YearKeysBench [PATIENTS, more than 4242]\n");
        return 2;
    }
    std::printf("filling the year with %d patients (scale %d, %lld branches)...\n", year.patients * year.scale,
                year.scale, static_cast<long long>(year.branches.size()));
    if (!ChainYear::Fill(*db, kParts, year) || !FillPatientCore(*db, year))
        return 1;
    std::printf("%-40s %6s %10s %10s  %-28s %12s  %s\n", "action", "rows", "module ms", "client ms", "key",
                "without ms", "aim 200 ms");
    for (const Lookup &lookup : kLookups) {
        ReadThrough(lookup);   // the first read warms the pool as the desk's earlier work would
        int rows = 0;
        const double ms = BenchDatabase::MedianMs(3, [&] { rows = ReadThrough(lookup); });
        const ClientBaseline::ClientRun client = ClientBaseline::RunIntoFile(*db, {QString::fromUtf8(lookup.sql)});
        const QList<QStringList> plan = db->Rows(QStringLiteral("EXPLAIN ") + QString::fromUtf8(lookup.sql));
        const QString table = plan.isEmpty() || plan.first().size() < 6 ? QString() : plan.first().at(2);
        const QString key = plan.isEmpty() || plan.first().size() < 6 ? QString() : plan.first().at(5);
        const double without = key.isEmpty() ? ms : BenchDatabase::MedianMs(1, [&] {
            const ClientBaseline::ClientRun run = ClientBaseline::RunIntoFile(*db, {WithoutKey(lookup.sql, table, key)});
            if (!run.ran)
                std::printf("(%s without its key failed)\n", lookup.action);
        });
        std::printf("%-40s %6d %10.1f %10.1f  %-28s %12.1f  %s\n", lookup.action, rows, ms, client.ran ? client.ms : -1.0,
                    key.isEmpty() ? "(none: full scan)" : qPrintable(key), without, ms <= kAimMs ? "met" : "MISSED");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureYearLookups);
}
