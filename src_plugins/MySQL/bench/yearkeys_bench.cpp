// The everyday lookups of a busy chain's tables at the size a year or a few
// years bring (200,000 card operations, 300,000 discount uses, 840,000
// registrations, 300,000 patients, 73,000 lab orders with 292,000 steps,
// 600,000 revisits, 300,000 pictures, 300,000 text messages), the tables made
// by their modules' own upgrade steps (the modules loaded on the bus): for each statement the time through
// the database module, the mariadb client running it in the same run, the
// key the server chose, the same statement with that key ignored (as the
// tables were before their keys), and the aim of a desk's everyday action.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/YearKeysBench
// Filling takes some minutes on the test server's 64 MB buffer pool.
#include "benchdatabase.h"
#include "clientbaseline.h"

#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"

#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace {

constexpr double kAimMs = 200;

const char *const kYearRows[] = {
    "INSERT INTO tessimoroper(id,cardid,code,operdate,patientid,opertype,operfee,receipt,section) "
    "SELECT concat('op',seq),concat('c',seq%20000),concat('K',seq%20000),"
    "date_format('2026-01-01'+interval seq%365 day,'%Y-%m-%d 10:00:00'),concat('p',seq%60000),3,10,"
    "if(seq%2,concat('r',seq),''),'' FROM seq_1_to_200000",
    "INSERT INTO item_times(id,plan,item,card,cardcode,receipt,times,span,operdate,section) "
    "SELECT concat('u',seq),concat('pl',seq%50),concat('i',seq%400),concat('c',seq%20000),concat('K',seq%20000),"
    "concat('r',seq),1,concat('2026-',lpad(1+seq%12,2,'0')),'2026-03-15 10:00:00','' FROM seq_1_to_300000",
    // Three years, one registration every 112 seconds.
    "INSERT INTO patlog(id,patient,doctor,section,start_patient,start_doctor,end_doctor,type,bOrigin) "
    "SELECT concat('g',seq),concat('p',seq%60000),concat('d',seq%40),if(seq%3,'',concat('b',seq%3)),"
    "date_format('2024-01-01 08:00:00'+interval seq*112 second,'%Y-%m-%d %H:%i:%s'),'','',0,seq%5=0 "
    "FROM seq_1_to_840000",
    "INSERT INTO patient(id,name,str1,first_date) SELECT concat('p',seq),concat('患者',seq),lpad(seq,6,'0'),'20240101' "
    "FROM seq_1_to_300000",
    "INSERT INTO task(id,jgsid,patient,doctor,plant,date_send,section) SELECT concat('o',seq),concat('J',seq),"
    "concat('p',seq%60000),concat('d',seq%40),concat('lab',seq%5),"
    "date_format('2024-01-01'+interval seq%1095 day,'%Y%m%d'),'' FROM seq_1_to_73000",
    "INSERT INTO task_work(id,task,Date,Worker,Stage,Time_begin,section) SELECT concat('w',seq),concat('o',1+seq%73000),"
    "date_format('2024-01-01'+interval seq%1095 day,'%Y-%m-%d'),concat('d',seq%40),concat('st',seq%4),"
    "date_format('2024-01-01'+interval seq%1095 day,'%Y-%m-%d 09:00:00'),'' FROM seq_1_to_292000",
    "INSERT INTO review(id,patient,doctor,reviewer,treatment_id,treatment_date,review_date,contentment,firstvisit,"
    "visitcon,reason,note) SELECT concat('v',seq),concat('p',seq%60000),concat('d',seq%40),concat('d',seq%7),"
    "concat('r',seq div 2),date_format('2024-01-01'+interval seq%1095 day,'%Y%m%d'),"
    "date_format('2024-01-01'+interval seq%1095 day,'%Y%m%d'),cast(seq%6 as signed)-1,2,'收费后回访','','' FROM seq_1_to_600000",
    "INSERT INTO picture(id,owner,date,type,note,ext,Path,graph,section,reference) SELECT concat('pic',seq),"
    "concat('p',seq%60000),date_format('2024-01-01'+interval seq%1095 day,'%Y%m%d'),'',' ','jpg',"
    "concat(date_format('2024-01-01'+interval seq%1095 day,'%Y\\\\%m\\\\%d\\\\'),md5(seq),'.jpg'),"
    "if(seq%10,'',concat(md5(seq),'.gra')),'','' FROM seq_1_to_300000",
    // The last day's messages still queued, one in fifty of the rest failed.
    "INSERT INTO notemsg(ID,Text,Number,Box,Date) SELECT concat('m',seq),'您好','13800000000',"
    "if(seq>299700,'Send',if(seq%50,'Sdok','Fail')),"
    "date_format('2023-03-17'+interval seq*300 second,'%Y-%m-%d %H:%i:%s') FROM seq_1_to_300000",
};

struct Lookup {
    const char *action;
    const char *sql;
    const char *column = "id";   // read from every row
};

// The statements of the actions as their modules write them.
const Lookup kLookups[] = {
    {"card: a receipt's operations (void)", "select * from tessimoroper where receipt='r1001'"},
    {"card: a receipt's discount uses (save)", "select * from item_times where receipt='r1001' and times!=0"},
    {"card: uses of a limited line", "select sum(times) as a from item_times where item='i17' and card='c17' and "
                                     "span='2026-06' group by item,card,span", "a"},
    {"patients: 医 doctors of a day", "select doctor, count(id) as numb from patlog where doctor<>'' and "
                                       "start_patient>='2026-03-15' and start_patient<='2026-03-15}' and "
                                       "end_doctor='' group by doctor", "numb"},
    {"patients: registrations of a day", "select * from patlog where start_patient>='2026-03-15' and "
                                         "start_patient<='2026-03-15}' and (1=1) and section='' and type=0 "
                                         "order by start_patient"},
    {"patients: a patient's visits", "select id,doctor,start_patient,section from patlog where patient='p4242'"},
    {"imaging: patient by record number", "select id from patient where id='004242' or str1='004242' limit 1"},
    {"lab: a patient's order tabs", "select id,category from task where patient='p4242' order by number"},
    {"lab: an order's process steps", "select * from task_work where task='o4242' order by Time_begin"},
    {"lab: orders sent in a week", "select * from task where date_send>='20260302' and date_send<='20260308'"},
    {"lab: steps of a day", "select * from task_work where date>='2026-03-15' and date<='2026-03-15' and (1=1) and (1=1)"},
    {"revisits: planned from a source", "select id,doctor,review_date,section from review where treatment_id='r4242'"},
    {"revisits: a patient's list", "select * from review where patient='p4242'"},
    {"revisits: open on a day", "select * from review where review_date='20260315' and (contentment < 0 or contentment > 2)"},
    {"pictures: file still named (delete)", "select count(*) as n from picture where "
                                            "Path='2024\\\\01\\\\02\\\\c4ca4238a0b923820dcc509a6f75849b.jpg' or "
                                            "graph='2024\\\\01\\\\02\\\\c4ca4238a0b923820dcc509a6f75849b.jpg'", "n"},
    {"text messages: due to send", "SELECT ID,Text,Number,Date FROM notemsg where Box='Send' and Date<='2026-03-15 10:00:00'"},
    {"text messages: sent folder", "select ID,Number,Text,Date,sendTime from notemsg where Box='Sdok' order by Date desc "
                                   "limit 1000"},
};

// Each table made by the module that owns it, loaded on the bus.
void UpgradeYearTable(IDbRecordset *, const char *table)
{
    int32_t version = 0;
    BusSend<PM_TABLE_UPGRADE>(&CTestBus::BusSend, table, &version);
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
    CTestBus &bus = CTestBus::Instance();
    for (const char *module : {"Tessimor", "Brenmoor", "Dunravel", "Review", "Imbrasel", "SMS"}) {
        if (!bus.Load(CTestBus::ModulePath(module))) {
            std::printf("%s\n", qPrintable(bus.LastError()));
            return 1;
        }
    }
    bus.RunHostInit();
    QStringList fill;
    for (const char *statement : kYearRows)
        fill << QString::fromUtf8(statement);
    std::printf("filling the year...\n");
    if (!BenchDatabase::Fill(*db, &UpgradeYearTable,
                             {"tessimorbase", "tessimoroper", "item_times", "patient", "patlog", "task", "task_work",
                              "review", "picture", "notemsg"},
                             fill))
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
