// The two ways a head office's year figures could stop looking every line's
// receipt up, measured on the year of a busy chain (chargeyear.h; sized by
// Q8_YEAR_SCALE and Q8_YEAR_BRANCHES) before either is built into the
// windows: the item lines of 财务报告 (all staff, the year) and a branch's
// 大类统计 (its own section, per doctor and category), each
//   - as the windows read them today (every line finds its receipt),
//   - from lines that carry their receipt's day, section and state, on a
//     covering key that begins with them (columns and keys added here),
//   - from the day summary per day, section, doctor, item and category that
//     the triggers keep (rebuilt here as the repair does, to time it),
// through the database module and by the mariadb client in the same run, on
// the test server's buffer pool; the three answers are compared row by row.
// Before them the desk's refresh of its own section (收银台 刷 新: the unpaid
// receipts and the last day's paid ones, read and shown as the desk does),
// its two statements alone, the charge history's unpaid picker and the
// doctors' picker 医 of the registration; Q8_YEAR_WAYS=desk stops there.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeYearWaysBench
#include "chargeyear.h"
#include "clientbaseline.h"
#include "readwait.h"

#include "cformcheckout.h"
#include "dayitems.h"
#include "historyqueries.h"
#include "receiptqueries.h"
#include "refundqueries.h"

#include "gridctrl.h"
#include "recordsetlease.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int kWaysRepeats = 3;

const char kYearRange[] = "'2026-01-01' and '2026-12-31}'";

// Every way's statement names its columns c1, c2, ... in the same order.
struct Way {
    const char *name;
    QString sql;
};

// The answer of a statement through the database module, one text per row.
QStringList Answer(const QString &sql, int columns)
{
    QStringList rows;
    CRecordsetLease rs(&CTestBus::BusSend);
    if (!rs || Recordset::Query(rs.Get(), sql) < 0)
        return {QStringLiteral("FAILED")};
    for (; !rs->IsEOF(); rs->MoveNext()) {
        QStringList row;
        for (int i = 1; i <= columns; ++i)
            row << Recordset::Field(rs.Get(), QStringLiteral("c%1").arg(i).toLatin1().constData());
        rows << row.join(QLatin1Char('\t'));
    }
    return rows;
}

double TableMb(CTestDatabase &db, const char *table, bool keys)
{
    return db.Value(QStringLiteral("select %1/1048576 from information_schema.tables where table_schema=database() "
                                   "and table_name='%2'")
                        .arg(keys ? QStringLiteral("index_length") : QStringLiteral("data_length"),
                             QString::fromLatin1(table)))
        .toDouble();
}

void Compare(CTestDatabase &db, const char *window, int columns, const QList<Way> &ways)
{
    std::printf("\n%s, the year\n", window);
    QStringList first;
    for (const Way &way : ways) {
        QStringList answer;
        const double ms = BenchDatabase::MedianMs(kWaysRepeats, [&] { answer = Answer(way.sql, columns); });
        std::printf("  %-34s %6lld rows %9.1f ms through the module\n", way.name, static_cast<long long>(answer.size()), ms);
        ClientBaseline::TimeIntoFile(db, "    the same", {way.sql});
        if (first.isEmpty())
            first = answer;
        else if (answer != first)
            std::printf("    DIFFERENT figures from the first way\n");
    }
}

bool Build(CTestDatabase &db, const char *what, const QStringList &statements)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &sql : statements)
        if (!db.Exec(sql)) {
            std::printf("%s failed: %s\n", what, qPrintable(db.LastError()));
            return false;
        }
    std::printf("%s made in %.1f s\n", what, timer.elapsed() / 1000.0);
    return true;
}

// The key the server takes for a statement, from its plan.
QString KeyOf(CTestDatabase &db, const QString &sql)
{
    const QList<QStringList> plan = db.Rows(QStringLiteral("EXPLAIN ") + sql);
    return plan.isEmpty() || plan.first().size() < 6 ? QStringLiteral("?") : plan.first().at(5);
}

// The desk's "刷 新" as its user has it, from the click to both lists shown
// (read on its worker, rows filled with the patients' names), then each
// list's statement alone through the module, each beside the client.
void TimeDesk(CTestDatabase &db)
{
    std::printf("\nthe desk's refresh of its own section (收银台 刷 新, the last day)\n");
    CFormCheckout desk;
    desk.resize(1000, 600);
    desk.OnInitialUpdate();
    if (!WaitForRead(desk)) {
        std::printf("  the desk's first load did not end\n");
        return;
    }
    const double refreshMs = BenchDatabase::MedianMs(kWaysRepeats, [&] {
        desk.LoadLists();
        WaitForRead(desk);
    });
    std::printf("  refresh %.1f ms: unpaid %d rows, paid today %s rows (aim 200 ms: %s)\n", refreshMs,
                desk.Unpaid()->GetRowCount() - 1, qPrintable(desk.Text(5002)), refreshMs <= 200 ? "met" : "MISSED");
    // The rows' patient names asked of the patients' module one a row, as
    // the desk did before it read them with its lists (here its patient cache
    // is not loaded, as on a workstation before its work list opens: each a
    // read of the database).
    QStringList patients;
    for (CGridCtrl *grid : {desk.Unpaid(), desk.Paid()})
        for (int row = 1; row < grid->GetRowCount(); ++row)
            patients << grid->GetCellName(row, 1);
    const double namesMs = BenchDatabase::MedianMs(1, [&] {
        for (const QString &patient : patients) {
            QString name;
            const QByteArray id = patient.toUtf8();
            BusSend<PM_PATIENT_GET_NAME>(&CTestBus::BusSend, id.constData(), &name);
        }
    });
    std::printf("  the %lld patients' names asked of the patients' module one a row (before) %.1f ms\n", static_cast<long long>(patients.size()),
                namesMs);
    qsizetype unpaid = 0, paid = 0;
    const double unpaidMs = BenchDatabase::MedianMs(kWaysRepeats, [&] {
        CRecordsetLease rs(&CTestBus::BusSend);
        CRecordCache<CReceiptRecord> receipts;
        ReceiptQueries::UnpaidReceipts(rs.Get(), true, receipts);
        unpaid = receipts.List().size();
    });
    const double paidMs = BenchDatabase::MedianMs(kWaysRepeats, [&] {
        CRecordsetLease rs(&CTestBus::BusSend);
        CRecordCache<CReceiptRecord> receipts;
        ReceiptQueries::PaidReceipts(rs.Get(), QStringLiteral("2026-12-31"), QString(), receipts);
        paid = receipts.List().size();
    });
    const QString unpaidSql = QStringLiteral("select id,client,date,fee_need,payBefore,server,note,type from receipt "
                                             "where ispayed=0 and iscancel=0 and type<>3 and section='' order by date");
    const QString paidSql = QStringLiteral("select id,client,oper_time,fee_fact,server,fid,receiver,Business,printnumber,"
                                           "type from receipt where ispayed=1 and iscancel=0 and type<>3 and section='' "
                                           "and oper_time>='2026-12-31' and oper_time<='2026-12-31}'");
    std::printf("  its statements alone: unpaid %lld rows %.1f ms (key %s), paid on the last day %lld rows %.1f ms "
                "(key %s) through the module\n",
                static_cast<long long>(unpaid), unpaidMs, qPrintable(KeyOf(db, unpaidSql)),
                static_cast<long long>(paid), paidMs, qPrintable(KeyOf(db, paidSql)));
    ClientBaseline::TimeIntoFile(db, "    the same", {unpaidSql, paidSql});
    // The charge history's unpaid receipts picker reads the same rows its own way.
    const QString pickerSql = QStringLiteral("select id,client,date,fee_need,fee_fact,server,note from receipt where "
                                             "ispayed=0 and iscancel=0 and section='' order by date");
    std::printf("  the charge history's unpaid picker %.1f ms (key %s) through the module\n",
                BenchDatabase::MedianMs(kWaysRepeats, [] {
                    CRecordsetLease rs(&CTestBus::BusSend);
                    CRecordCache<CReceiptRecord> receipts;
                    HistoryQueries::UnpaidReceipts(rs.Get(), true, receipts);
                }),
                qPrintable(KeyOf(db, pickerSql)));
    ClientBaseline::TimeIntoFile(db, "    the same", {pickerSql});
    // The refunds' review "退费管理" of its own section, December and the year.
    for (const QDate &from : {QDate(2026, 12, 1), QDate(2026, 1, 1)}) {
        int refunds = 0;
        const double ms = BenchDatabase::MedianMs(kWaysRepeats, [&] {
            refunds = 0;
            CRecordsetLease rs(&CTestBus::BusSend);
            RefundQueries::ListRefunds(rs.Get(), 0, from, QDate(2026, 12, 31), RefundQueries::Branches::Local, {},
                                       [&refunds](CReceiptRecord &) { ++refunds; });
        });
        const QString sql = QStringLiteral("select * from receipt where type=3 and date>=%1 and date<='20261231' and "
                                           "original<>'' and section='' order by date desc")
                                .arg(from.toString(QStringLiteral("''yyyyMMdd''")));
        std::printf("  退费管理 from %s: %d rows %.1f ms (key %s) through the module\n",
                    qPrintable(from.toString(Qt::ISODate)), refunds, ms, qPrintable(KeyOf(db, sql)));
        ClientBaseline::TimeIntoFile(db, "    the same", {sql});
    }
}

// The registration's doctors' picker "医": the three counts of the last day
// per doctor, as the patients' statistics read them.
void TimeDoctorsOfTheDay(CTestDatabase &db)
{
    const QString onDay = QStringLiteral("doctor<>'' and start_patient>='2026-12-31' and start_patient<='2026-12-31}'");
    const QStringList counts = {
        QStringLiteral("select doctor, count(id) as numb from patlog where %1 and end_doctor='' group by doctor").arg(onDay),
        QStringLiteral("select doctor, count(id) as numb from patlog where %1 group by doctor").arg(onDay),
        QStringLiteral("select doctor, max(end_doctor) as numb from patlog where %1 and end_doctor<>'' group by doctor")
            .arg(onDay)};
    qsizetype rows = 0;
    const double ms = BenchDatabase::MedianMs(kWaysRepeats, [&] {
        rows = 0;
        for (const QString &sql : counts)
            rows += Answer(sql, 0).size();
    });
    std::printf("\nthe doctors' picker 医, the last day: %lld rows %.1f ms through the module (keys %s)\n",
                static_cast<long long>(rows), ms,
                qPrintable(KeyOf(db, counts[0]) + QLatin1Char('/') + KeyOf(db, counts[1]) + QLatin1Char('/') +
                           KeyOf(db, counts[2])));
    ClientBaseline::TimeIntoFile(db, "    the same", counts);
}

int MeasureYearWays()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new ChargeYear::World;
    if (!world.Prepare(QStringLiteral("q8_bench_yearways")))
        return BenchDatabase::NoDatabase();
    CTestDatabase &db = *world.db;
    TimeDesk(db);
    TimeDoctorsOfTheDay(db);
    // Q8_YEAR_WAYS=desk: the desk's reads alone, without building the ways.
    if (qEnvironmentVariable("Q8_YEAR_WAYS") == QLatin1String("desk"))
        return 0;
    const qint64 pool = db.Value(QStringLiteral("select @@innodb_buffer_pool_size")).toLongLong();
    ChargeYear::SetPool(db, 2048LL << 20);
    const bool built =
        Build(db, "the lines' receipt columns and keys",
              {QStringLiteral("ALTER TABLE detail ADD r_time varchar(20) NOT NULL default '', ADD r_section varchar(32) "
                              "NOT NULL default '', ADD r_counted tinyint NOT NULL default 0, ADD r_server varchar(32) "
                              "NOT NULL default ''"),
               QStringLiteral("UPDATE detail JOIN receipt ON receipt.id=detail.receipt SET detail.r_time=receipt.oper_time, "
                              "detail.r_section=receipt.section, detail.r_server=receipt.Server, "
                              "detail.r_counted=(receipt.iscancel=0 AND receipt.ispayed=1)"),
               QStringLiteral("ALTER TABLE detail ADD KEY year_items (r_counted, r_time, name, category, quantity, "
                              "discount_fee, fact_pay), ADD KEY branch_items (r_section, r_counted, r_time, r_server, "
                              "category, fact_pay)")})
        && Build(db, "the summary rebuilt by the repair", {QStringLiteral("DELETE FROM day_items"),
                                                           QStringLiteral("INSERT INTO day_items ") + DayItems::Summary().RebuiltRows()});
    ChargeYear::SetPool(db, pool);
    if (!built)
        return 1;
    db.Exec(QStringLiteral("ANALYZE TABLE receipt, detail, day_items"));
    std::printf("%s receipts, %s lines, %s summary rows; detail %.0f MB rows, %.0f MB keys; summary %.1f MB; "
                "pool %lld MB\n",
                qPrintable(db.Value(QStringLiteral("select count(*) from receipt"))),
                qPrintable(db.Value(QStringLiteral("select count(*) from detail"))),
                qPrintable(db.Value(QStringLiteral("select count(*) from day_items"))), TableMb(db, "detail", false),
                TableMb(db, "detail", true), TableMb(db, "day_items", false), pool >> 20);
    const QString range = QString::fromLatin1(kYearRange);
    Compare(db, "财务报告 item lines, all staff", 5,
            {{"every line finds its receipt",
              QStringLiteral("select detail.name as c1,min(detail.category) as c2,sum(detail.quantity) as c3,"
                             "sum(detail.discount_fee) as c4,round(sum(detail.fact_pay),2) as c5 from detail FORCE INDEX (figures) "
                             "STRAIGHT_JOIN receipt IGNORE INDEX (paid) on receipt.id=detail.receipt where "
                             "receipt.iscancel=0 and receipt.ispayed=1 and receipt.oper_time between %1 "
                             "group by detail.name order by c2, c1")
                  .arg(range)},
             {"lines carrying their receipt's",
              QStringLiteral("select name as c1,min(category) as c2,cast(sum(quantity) as double) as c3,cast(sum(discount_fee) as double) as c4,round(sum(fact_pay),2) as c5 "
                             "from detail FORCE INDEX (year_items) where r_counted=1 and r_time between %1 group by name "
                             "order by c2, c1")
                  .arg(range)},
             {"the summary",
              QStringLiteral("select name as c1,min(category) as c2,cast(sum(quantity) as double) as c3,cast(sum(discount_fee) as double) as c4,round(sum(fact_pay),2) as c5 "
                             "from day_items where paid=1 and day between '2026-01-01' and '2026-12-31' group by name order by c2, c1")}});
    Compare(db, "大类统计 of the branch's own section", 3,
            {{"every line finds its receipt",
              QStringLiteral("select detail.category as c1,receipt.Server as c2,round(sum(detail.fact_pay),2) as c3 from detail FORCE INDEX (figures) "
                             "STRAIGHT_JOIN receipt IGNORE INDEX (paid) on receipt.id=detail.receipt where "
                             "receipt.iscancel=0 and receipt.ispayed=1 and receipt.section='' and receipt.oper_time "
                             "between %1 group by receipt.Server, detail.category order by 2, 1")
                  .arg(range)},
             {"its receipts on their section key",
              QStringLiteral("select detail.category as c1,receipt.Server as c2,round(sum(detail.fact_pay),2) as c3 from receipt FORCE INDEX "
                             "(section_paid) STRAIGHT_JOIN detail on receipt.id=detail.receipt where receipt.iscancel=0 "
                             "and receipt.ispayed=1 and receipt.section='' and receipt.oper_time between %1 "
                             "group by receipt.Server, detail.category order by 2, 1")
                  .arg(range)},
             {"lines carrying their receipt's",
              QStringLiteral("select category as c1,r_server as c2,round(sum(fact_pay),2) as c3 from detail FORCE INDEX (branch_items) where "
                             "r_section='' and r_counted=1 and r_time between %1 group by r_server, category order by 2, 1")
                  .arg(range)},
             {"the summary",
              QStringLiteral("select category as c1,server as c2,round(sum(fact_pay),2) as c3 from day_items where section='' and paid=1 and day between "
                             "'2026-01-01' and '2026-12-31' group by server, category order by 2, 1")}});
    // The report centre's 收费大类统计表 by doctor: receipts not voided, paid or not, by their stored date.
    Compare(db, "收费大类统计表 by doctor", 3,
            {{"every line finds its receipt",
              QStringLiteral("select straight_join Server as c1,category as c2,round(sum(discount_fee),2) as c3 from "
                             "receipt, detail where receipt.id=detail.receipt and iscancel=0 and date>='20260101' and "
                             "date<'20261231}' group by Server, category order by 1, 2")},
             {"the summary",
              QStringLiteral("select Server as c1,category as c2,round(sum(discount_fee),2) as c3 from day_items where "
                             "date>='20260101' and date<'20261231}' group by Server, category order by 1, 2")}});
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureYearWays);
}
