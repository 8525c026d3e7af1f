// Every report of the report centre over the last year of the busy chain's
// year (ChainYear: patients, three years of visits, the year's receipts with
// their lines, voids and repayments, appointments; three branches, the
// desk's own section ''), the first visits' asked-for doctors and the
// patients' introducers added. Each report runs by doctor, by day and by
// month (the lists once; "收费统计表" once more with 医保卡, a payment method
// beyond its six fixed columns, on): the rows shown and the view's time (its
// statements through the database module, the grid filled), beside the
// mariadb client running the same statements in the same run.
// Aim: every report within 2 s, at five times the rows too; a list its first
// rows within 0.2 s, the window never held over 50 ms.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ReportBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh). Filling takes some minutes
// on the test server's 64 MB buffer pool; with --keep the database is left
// in place and a later --keep run measures it again without filling, e.g.
// after restarting the server with another buffer pool (create the database
// q8_bench_reports by hand before the first such run). Report names as
// arguments, or in Q8_REPORTS separated by commas (run5x passes no
// arguments), time those alone.
#include "baseview.h"
#include "listreport.h"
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

#include "benchdatabase.h"
#include "chainyear.h"
#include "clientbaseline.h"
#include "gridctrl.h"
#include "readwait.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"
#include "trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double kReportAimMs = 2000;
// A long list need not be whole within the aim: its first rows come at once
// and the rest fill in without holding the window.
constexpr qint64 kListFirstRowsAimMs = 200;
constexpr qint64 kListHeldAimMs = 50;
constexpr unsigned kReportParts = ChainYear::Patients | ChainYear::Visits | ChainYear::Charges |
                                  ChainYear::Repayments | ChainYear::Bookings;

// The patient module answers names, numbers and mobiles from the cache it
// holds in memory; the bench stands in with the same patients in a hash.
struct CachedPatient {
    QString name, number, mobile;
};
QHash<QByteArray, CachedPatient> g_cachedPatients;
// "收费统计表" is timed once more with a payment method beyond its six fixed columns on.
bool g_medicalCardOn = false;
PAY_METHOD g_medicalCard{1, QStringLiteral("医保卡"), QStringLiteral("fact_ybcard"), 53, QStringLiteral("ybcardnote"), true};

void ReportBus(int id, intptr_t a, intptr_t b)
{
    switch (id) {
    case PM_PATIENT_GET_NAME:
    case PM_PATIENT_GET_NUMBER:
    case PM_PATIENT_GET_MOBILE: {
        const auto found = g_cachedPatients.constFind(QByteArray(reinterpret_cast<const char *>(a)));
        auto *out = reinterpret_cast<QString *>(b);
        out->clear();
        if (found != g_cachedPatients.cend())
            *out = id == PM_PATIENT_GET_NAME ? found->name : id == PM_PATIENT_GET_NUMBER ? found->number : found->mobile;
        return;
    }
    case PM_CHARGE_LIST_CATEGORIES: {
        auto *categories = reinterpret_cast<ID_NAME_LIST *>(b);
        for (int i = 2; i < ChainYear::kCategories; ++i)
            categories->push_back({QString::number(i), QStringLiteral("大类%1").arg(i)});
        return;
    }
    case PM_CHARGE_LIST_PAYMENT_METHODS:
        if (g_medicalCardOn) {
            reinterpret_cast<PAY_METHOD_LIST *>(b)->push_back(&g_medicalCard);
            return;
        }
        CTestBus::BusSend(id, a, b);
        return;
    default: CTestBus::BusSend(id, a, b);
    }
}

bool LoadThePatients(CTestDatabase &db)
{
    const QList<QStringList> rows = db.Rows(QStringLiteral("select id, name, str1, mobile from patient"));
    for (const QStringList &row : rows)
        if (row.size() == 4)
            g_cachedPatients.insert(row[0].toUtf8(), {row[1], row[2], row[3]});
    return !g_cachedPatients.isEmpty();
}

// The statements a run sends, read from the database module's trace.
QStringList g_capturedStatements;
void CaptureStatement(const QString &line)
{
    static const QRegularExpression query(QStringLiteral("^_DB_\\[ok:[0-9a-f]+,numbers:\\d+\\](.*)$"));
    const QRegularExpressionMatch match = query.match(line.trimmed());
    if (match.hasMatch())
        g_capturedStatements << match.captured(1);
}

struct ReportEntry {
    const char *name;
    std::function<std::unique_ptr<CBaseView>()> make;
    bool list;
    bool medicalCard;
};

template <class View> ReportEntry Entry(const char *name, bool list = false, bool medicalCard = false)
{
    return {name, [] { return std::unique_ptr<CBaseView>(new View); }, list, medicalCard};
}

// A list's fill as the user sees it: the first rows, the count, the whole
// list and the longest the window was held meanwhile.
struct ListFill {
    qint64 returned = -1, firstShown = -1, counted = -1, filled = -1, longestGap = 0, longestGapCpuUs = 0;
};
ListFill g_listFill;

// Runs the event loop until the list is whole.
void WatchList(const CListReport &list)
{
    CFillWatch watch([&list] { return list.Grid()->GetRowCount() > 1; });
    watch.Start();
    watch.Returned();
    qint64 counted = -1;
    while (list.Filling()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (counted < 0 && !list.CountText().contains(QStringLiteral("查询中")))
            counted = watch.Elapsed();
    }
    watch.Stop();
    g_listFill.firstShown = watch.firstShown < 0 ? watch.filled : watch.firstShown;
    g_listFill.counted = counted < 0 ? watch.filled : counted;
    g_listFill.filled = watch.filled;
    g_listFill.longestGap = watch.longestGap;
    g_listFill.longestGapCpuUs = watch.longestGapCpuUs;
}

// The view filled for the year and kind; its data rows.
int FillView(const ReportEntry &report, int kind)
{
    ReportFilter filter;
    const int year = ChainYear::Options().lastDay.year();
    filter.begin = QDate(year, 1, 1);
    filter.end = QDate(year, 12, 31);
    filter.allDoctors = true;
    filter.kind = kind;
    g_medicalCardOn = report.medicalCard;
    std::unique_ptr<CBaseView> view = report.make();
    view->SetFilter(filter);
    QElapsedTimer call;
    call.start();
    view->InitialUpdate();
    if (const auto *list = qobject_cast<const CListReport *>(view.get())) {
        const qint64 returned = call.elapsed();
        WatchList(*list);
        g_listFill.returned = returned;
    }
    return view->Grid()->GetRowCount() - 1;
}

const char *KindName(int kind)
{
    switch (kind) {
    case ReportFilter::kByDoctor: return "doctor";
    case ReportFilter::kByDay: return "day";
    case ReportFilter::kByMonth: return "month";
    default: return "list";
    }
}

void TimeReport(CTestDatabase &db, const ReportEntry &report, int kind)
{
    // The first run warms the pool as a desk's earlier work would, and tells the statements.
    g_capturedStatements.clear();
    SetTraceSink(&CaptureStatement);
    FillView(report, kind);
    SetTraceSink([](const QString &) {});
    const QStringList statements = g_capturedStatements;
    int rows = 0;
    const double viewMs = BenchDatabase::MedianMs(1, [&] { rows = FillView(report, kind); });
    const ClientBaseline::ClientRun client = ClientBaseline::RunIntoFile(db, statements);
    const bool met = viewMs <= kReportAimMs || (report.list && g_listFill.firstShown <= kListFirstRowsAimMs &&
                                                g_listFill.longestGap <= kListHeldAimMs);
    std::printf("%-16s %-6s %6d rows %3lld statements  view %8.1f ms  client %8.1f ms%s  %s\n", report.name,
                report.list ? "list" : KindName(kind), rows, static_cast<long long>(statements.size()), viewMs,
                client.ms, client.ran ? "" : " FAILED", met ? "met" : "MISSED");
    if (report.list)
        std::printf("%-16s returned after %lld ms, first rows after %lld ms, the count after %lld ms, whole after "
                    "%lld ms, the window held at most %lld ms (%.1f ms of its processor time)\n",
                    "", static_cast<long long>(g_listFill.returned), static_cast<long long>(g_listFill.firstShown),
                    static_cast<long long>(g_listFill.counted), static_cast<long long>(g_listFill.filled),
                    static_cast<long long>(g_listFill.longestGap), g_listFill.longestGapCpuUs / 1000.0);
    // Each statement alone, so the slow one among a report's shows (a list's are its pages).
    if (report.list || statements.size() < 2)
        return;
    for (const QString &statement : statements) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype statementRows = db.Rows(statement).size();
        std::printf("    %8.1f ms %7lld rows  %s\n", timer.nsecsElapsed() / 1e6, static_cast<long long>(statementRows),
                    qPrintable(statement.left(120)));
    }
}

// keep: see the file's head; names: the reports to time, every one when empty.
int MeasureReports(bool keep, const QStringList &names)
{
    std::unique_ptr<CTestDatabase> db = BenchDatabase::Open(QStringLiteral("q8_bench_reports"), keep);
    if (!db)
        return BenchDatabase::NoDatabase();
    CTestBus &bus = CTestBus::Instance();
    // The modules' widgets go while the application still stands.
    const std::unique_ptr<CTestBus, void (*)(CTestBus *)> unload(&bus, [](CTestBus *b) { b->Exit(); });
    static CTestFakes fakes;
    fakes.holdsEveryRight = true;
    fakes.staffNamePrefix = QStringLiteral("医生");
    fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
    if (!ChainYear::LoadOwners(kReportParts))
        return 1;
    bus.RunHostInit();
    // A kept database that holds the year is measured as it is.
    const bool filled = keep && db->Value(QStringLiteral("select count(*) from repayment")).toInt() > 0;
    QElapsedTimer timer;
    timer.start();
    if (!filled) {
        std::printf("filling the chain's year...\n");
        if (!ChainYear::Fill(*db, kReportParts))
            return 1;
        for (const QString &statement : ChainYear::ReportFigureStatements()) {
            if (!db->Exec(statement)) {
                std::printf("%s\n", qPrintable(db->LastError()));
                return 1;
            }
        }
    }
    if (!LoadThePatients(*db))
        return 1;
    std::printf("%s in %.0f s; %lld patients cached\n", filled ? "kept" : "filled", timer.elapsed() / 1000.0,
                static_cast<long long>(g_cachedPatients.size()));
    std::printf("buffer pool %s MB\n",
                qPrintable(QString::number(db->Value(QStringLiteral("select @@innodb_buffer_pool_size")).toLongLong() >> 20)));
    CBaseView::SetModuleBus(&ReportBus);

    const ReportEntry reports[] = {
        Entry<CReportPatlog>("初复诊统计表"),        Entry<CReportNewPatient>("新病人统计表"),
        Entry<CReportAppointDoctor>("初诊点诊统计表"), Entry<CReportBooking>("预约统计表"),
        Entry<CReportMultiple>("综合统计表"),        Entry<CReportPatlogTime>("就诊时段统计表"),
        Entry<CReportCharge>("收费统计表"),          Entry<CReportCharge>("收费统计表+医保卡", false, true),
        Entry<CReportCategory>("收费大类统计表"),
        Entry<CCollectBooking>("预约未到表", true),  Entry<CCollectNewPatient>("新病人来源表", true),
        Entry<CCollectNoFee>("初诊无消费表", true),
    };
    std::printf("the year %d, every doctor; aim %.0f ms\n", ChainYear::Options().lastDay.year(), kReportAimMs);
    for (const ReportEntry &report : reports) {
        if (!names.isEmpty() && !names.contains(QString::fromUtf8(report.name)))
            continue;
        if (report.list) {
            TimeReport(*db, report, ReportFilter::kByDay);
            continue;
        }
        for (int kind : {ReportFilter::kByDoctor, ReportFilter::kByDay, ReportFilter::kByMonth})
            TimeReport(*db, report, kind);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool keep = false;
    QStringList names = qEnvironmentVariable("Q8_REPORTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--keep") == 0)
            keep = true;
        else
            names << QString::fromLocal8Bit(argv[i]);
    }
    return BenchDatabase::Run(argc, argv, [&] { return MeasureReports(keep, names); });
}
