// Every report of the report centre over the second year of two years of a
// busy chain: 560,000 visits (one in three a first visit), 187,000 patients,
// 400,000 appointments, 600,000 receipts (one in twenty voided) with
// 1,200,000 lines and 30,000 repayments; 40 doctors, every row the chain's
// own (section ''). The tables are made by their modules' upgrade steps, so
// they carry the keys an installation has. Each report runs by doctor, by
// day and by month (the lists once; "收费统计表" once more with 医保卡, a
// payment method beyond its six fixed columns, on): the rows shown and the view's time
// (its statements through the database module, the grid filled), beside the
// mariadb client running the same statements in the same run.
// Aim: every report under 3 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ReportBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh). Filling takes some minutes
// on the test server's 64 MB buffer pool; with --keep the database is left
// in place and a later --keep run measures it again without filling, e.g.
// after restarting the server with another buffer pool (create the database
// q8_bench_reports by hand before the first such run). Report names as
// arguments time those alone.
#include "baseview.h"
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
#include "clientbaseline.h"
#include "gridctrl.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"
#include "trace.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double kReportAimMs = 3000;
constexpr int kReportCategories = 12;   // ids "0" (药品) and "1" (其它) and ten of the clinic's own

// Two years from 2024-01-01 (731 days); ids hex and zero-padded, as the modules write them.
const char *const kReportRows[] = {
    // Every third visit a first visit of a new patient, whose number is seq div 3;
    // the others return to an earlier patient. 08:00 to 20:59.
    "INSERT INTO patlog(id,patient,doctor,favorit,section,bOrigin,start_patient,type,time_cure) "
    "SELECT lpad(hex(seq),20,'0'), lpad(hex(IF(seq%3=0, seq div 3, GREATEST(0, (seq div 3) - 1 - (seq*7)%900))),20,'0'), "
    "concat('d',lpad(seq%40,2,'0')), IF(seq%4=0,'',concat('d',lpad((seq div 7)%40,2,'0'))), '', seq%3=0, "
    "date_format('2024-01-01' + interval (seq*731 div 560000) day + interval 480 + (seq*13)%780 minute,"
    "'%Y-%m-%d %H:%i:%s'), 0, 20 FROM (SELECT CAST(seq AS SIGNED) AS seq FROM seq_0_to_559999) u",
    // The patients of the first visits, their file opened that day, ten sources, one in seven assisted.
    "INSERT INTO patient(id,name,sex,str1,mobile,first_date,start_patient,first_doctor,assist_doctor,howKnow,section) "
    "SELECT patient, concat('患者',n), IF(n%2,'男','女'), lpad(n,7,'0'), concat('138',lpad(n,8,'0')), day, day, doctor, "
    "IF(n%7=0,'d01',''), ELT(1 + n%10,'','朋友介绍','网络','路过','老客户','广告','社区','公司','电话','其它'), '' "
    "FROM (SELECT patient, conv(patient,16,10) AS n, replace(left(start_patient,10),'-','') AS day, doctor "
    "FROM patlog WHERE bOrigin=1 ORDER BY start_patient) v",
    // One in ten without a patient, one in five missed.
    "INSERT INTO booking(id,patient,name,doctor,begin,end,aim,operator,missed,section) "
    "SELECT lpad(hex(seq),20,'0'), IF(seq%10=0,'',lpad(hex((seq*186666 div 400000)),20,'0')), "
    "IF(seq%10=0,concat('来客',seq),''), concat('d',lpad(seq%40,2,'0')), "
    "date_format('2024-01-01' + interval (seq*731 div 400000) day + interval 480 + (seq*17)%750 minute,'%Y-%m-%d %H:%i:%s'), "
    "date_format('2024-01-01' + interval (seq*731 div 400000) day + interval 510 + (seq*17)%750 minute,'%Y-%m-%d %H:%i:%s'), "
    "'', 'd01', seq%5=0, '' FROM seq_0_to_399999",
    "INSERT INTO receipt(id,fid,Client,Server,Receiver,section,date,oper_time,ispayed,iscancel,original,"
    "fee_total,fee_need,payBefore,fee_fact,fact_cash,fact_card,fact_creditcard) "
    "SELECT lpad(hex(seq),20,'0'), seq, lpad(hex((seq*186666 div 600000)),20,'0'), concat('d',lpad(seq%40,2,'0')), 'C01', "
    "'', date_format('2024-01-01' + interval (seq*731 div 600000) day,'%Y%m%d'), "
    "date_format('2024-01-01' + interval (seq*731 div 600000) day + interval 480 + (seq*11)%780 minute,'%Y-%m-%d %H:%i:%s'), "
    "1, seq%20=0, '', 100+seq%500, 100+seq%500, IF(seq%50=0,30,0), 100+seq%500-seq%7, "
    "IF(seq%3=0,100+seq%500-seq%7,0), IF(seq%3=1,100+seq%500-seq%7,0), IF(seq%3=2,100+seq%500-seq%7,0) "
    "FROM seq_0_to_599999",
    "INSERT INTO detail(id,receipt,category,name,unit,price,quantity,discount_fee,fact_pay,section) "
    "SELECT lpad(hex(seq),20,'0'), lpad(hex(seq div 2),20,'0'), seq%12, concat('项目',seq%200), '次', 50+seq%200, 1, "
    "50+seq%200, 50+seq%200-seq%5, '' FROM seq_0_to_1199999",
    // Repaid on valid receipts (every twentieth is voided).
    "INSERT INTO repayment(id,receipt,detail,name,category,fact_pay) SELECT lpad(hex(seq),20,'0'), "
    "lpad(hex(seq*20+1),20,'0'), lpad(hex(seq*40),20,'0'), concat('项目',seq%200), seq%12, 20+seq%80 "
    "FROM seq_0_to_29999",
};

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
        for (int i = 2; i < kReportCategories; ++i)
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

void UpgradeReportTable(IDbRecordset *, const char *table)
{
    int32_t version = 0;
    BusSend<PM_TABLE_UPGRADE>(&CTestBus::BusSend, table, &version);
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

// The view filled for the year and kind; its data rows.
int FillView(const ReportEntry &report, int kind)
{
    ReportFilter filter;
    filter.begin = QDate(2025, 1, 1);
    filter.end = QDate(2025, 12, 31);
    filter.allDoctors = true;
    filter.kind = kind;
    g_medicalCardOn = report.medicalCard;
    std::unique_ptr<CBaseView> view = report.make();
    view->SetFilter(filter);
    view->InitialUpdate();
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
    std::printf("%-16s %-6s %6d rows %3lld statements  view %8.1f ms  client %8.1f ms%s  %s\n", report.name,
                report.list ? "list" : KindName(kind), rows, static_cast<long long>(statements.size()), viewMs,
                client.ms, client.ran ? "" : " FAILED", viewMs <= kReportAimMs ? "met" : "MISSED");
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
    for (const char *module : {"Brenmoor", "Booking", "Charge"}) {
        if (!bus.Load(CTestBus::ModulePath(module))) {
            std::printf("%s\n", qPrintable(bus.LastError()));
            return 1;
        }
    }
    bus.RunHostInit();
    QStringList fill;
    for (const char *statement : kReportRows)
        fill << QString::fromUtf8(statement);
    // A kept database that holds the two years is measured as it is.
    const bool filled = keep && db->Value(QStringLiteral("select count(*) from repayment")).toInt() > 0;
    QElapsedTimer timer;
    timer.start();
    if (!filled) {
        std::printf("filling two years...\n");
        if (!BenchDatabase::Fill(*db, &UpgradeReportTable,
                                 {"patient", "patlog", "booking", "receipt", "detail", "repayment"}, fill))
            return 1;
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
    std::printf("the year 2025, every doctor; aim %.0f ms\n", kReportAimMs);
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
    QStringList names;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--keep") == 0)
            keep = true;
        else
            names << QString::fromLocal8Bit(argv[i]);
    }
    return BenchDatabase::Run(argc, argv, [&] { return MeasureReports(keep, names); });
}
