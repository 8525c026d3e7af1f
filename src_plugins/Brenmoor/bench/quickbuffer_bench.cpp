// The quick-lookup cache with generated patients (1,000,000 unless a count
// is given): the fastest plain read of the same columns the client library
// can do (rows streamed and dropped unconverted) as the baseline of the load,
// both taken in turns, the load into memory and into
// pat.dat, a restart on the valid pat.dat, the memory of the block and of its
// text index, and every keystroke of a table of texts over the index, over
// the block walk and as a LIKE query, with the ratios.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/BrenmoorBench [patients]
// With "restart" after the count it measures only the restarts on a valid
// pat.dat, several times, on a database it keeps for the next such run (two
// builds of the bench then compare on one server and one load); with "keep"
// it measures everything on such a kept database.
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "benchdatabase.h"
#include "bufferfunctions.h"
#include "patientbus.h"
#include "patientschema.h"

#include "messagebox.h"
#include "recordsearch.h"
#include "testbus.h"
#include "testdatabase.h"
#include "trace.h"

#include <mysql.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kListRows = 20;   // matches shown by the drop-down list

std::unique_ptr<CTestDatabase> g_db;
IDbRecordset *g_recordset = nullptr;


bool Prepare(int patients, bool keep)
{
    g_db = std::make_unique<CTestDatabase>(QStringLiteral("q8_bench_patient"), keep);
    if (!g_db->IsReady() || !g_db->UseForDatabaseModule()) {
        fprintf(stderr, "test database: %s\n", g_db->LastError().toUtf8().constData());
        return false;
    }
    CTestBus &bus = CTestBus::Instance();
    if (!bus.Load(CTestBus::ModulePath("MySQL"))) {
        fprintf(stderr, "the database module did not load\n");
        return false;
    }
    bus.RunHostInit();
    BindPatientBus(&CTestBus::BusSend, nullptr);
    CTestBus::BusSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&g_recordset));
    // A kept database that holds the patients asked for is used as it is.
    if (g_recordset && keep && g_db->Value(QStringLiteral("select count(*) from patient")).toInt() == patients + 1)
        return true;
    if (keep && !g_db->Exec(QStringLiteral("drop table if exists patient, operlog")))
        return false;
    if (!g_recordset || PatientSchema::Upgrade("patient", g_recordset, 0, &CTestBus::BusSend) < PatientSchema::kPatientVersion) {
        fprintf(stderr, "the patient table was not made\n");
        return false;
    }
    // Names, initials, record numbers and phones spread like a clinic's.
    QElapsedTimer timer;
    timer.start();
    const bool filled =
        g_db->Exec(QStringLiteral(
                       "INSERT INTO patient(id,name,spell,str1,phone,mobile,first_doctor,last_doctor,bStop) "
                       "SELECT lpad(hex(seq),32,'0'), concat(elt(1+seq%8,'王','李','张','刘','陈','杨','黄','赵'),"
                       "elt(1+(seq div 8)%6,'伟','芳','娜','敏','静','强'),elt(1+(seq div 48)%5,'','华','明','丽','军')), "
                       "concat(elt(1+seq%8,'w','l','z','l','c','y','h','z'),elt(1+(seq div 8)%6,'w','f','n','m','j','q'),"
                       "char(97+(seq div 48)%26)), lpad(seq,8,'0'), concat('0571',lpad((seq*7919)%10000000,7,'0')), "
                       "concat('139',lpad((seq*104729)%100000000,8,'0')), lpad(hex(seq%40),32,'0'), "
                       "lpad(hex(seq%40),32,'0'), '0' FROM seq_1_to_%1")
                       .arg(patients)) &&
        g_db->Exec(QStringLiteral("INSERT INTO patient(id,name,spell,str1,mobile,bStop) VALUES"
                                  "('rare1','欧阳娜娜','oynn','R0000001','18612345678','0')")) &&
        g_db->Exec(QStringLiteral("CREATE TABLE operlog(id int auto_increment PRIMARY KEY, date varchar(20) NOT "
                                  "NULL default '', oper varchar(10) default '', obj varchar(20) default '', "
                                  "obj_id char(32) NOT NULL default '', token int NOT NULL default 0)"));
    printf("inserted %d patients in %.1f s\n", patients + 1, timer.elapsed() / 1000.0);
    return filled;
}

// The same ten columns as the load, streamed as the server sends them and
// dropped: what the server and the wire cost.
double PlainReadSeconds()
{
    QElapsedTimer timer;
    timer.start();
    MYSQL *connection = g_db->Connection();
    if (mysql_query(connection, "select id,name,spell,str1,phone,mobile,first_doctor,last_doctor,bStop,number "
                                "from patient") != 0)
        return -1;
    MYSQL_RES *result = mysql_use_result(connection);
    while (mysql_fetch_row(result)) {
    }
    mysql_free_result(result);
    return timer.nsecsElapsed() / 1e9;
}

template <typename F>
double Seconds(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Median microseconds of a search, run until it took 20 ms or 101 times.
template <typename F>
double Micros(F &&search)
{
    std::vector<double> runs;
    double total = 0;
    while (runs.size() < 101 && (runs.size() < 5 || total < 0.02)) {
        const double s = Seconds(search);
        runs.push_back(s * 1e6);
        total += s;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double LikeMicros(const QByteArray &typed)
{
    const QByteArray like = typed + "%";
    const QByteArray sql = "select id,name,spell,str1,phone,mobile from patient where str1 like '" + like +
                           "' or spell like '" + like + "' or name like '" + like + "' or phone like '" + like +
                           "' or mobile like '" + like + "' limit " + QByteArray::number(kListRows + 1);
    return Seconds([&] { g_recordset->Query(sql.constData()); }) * 1e6;
}

// A start of file mode: pat.dat mapped, checked and brought up to date.
double RestartSeconds()
{
    QuickBuffer.count = 0;
    QuickBuffer.used = 0;
    memset(QuickBuffer.refreshTime, 0, sizeof QuickBuffer.refreshTime);
    return Seconds([] {
        OpenQuickIndexFile();
        RefreshQuickBuffer();
    });
}

void CloseBench()
{
    g_recordset->Release();
    CTestBus::Instance().Exit();
    g_db.reset();
}

int MeasureRestarts()
{
    const double build = Seconds([] { OpenQuickIndexFile(); });
    printf("pat.dat built in %.2f s (%d patients)\n", build, QuickBuffer.count);
    CloseQuickBuffer();
    std::vector<double> restarts;
    for (int turn = 1; turn <= 7; ++turn) {
        restarts.push_back(RestartSeconds());
        printf("restart %d: %.3f s, %d patients\n", turn, restarts.back(), QuickBuffer.count);
        CloseQuickBuffer();
    }
    std::sort(restarts.begin(), restarts.end());
    printf("restart on the valid pat.dat, median of %zu: %.3f s (goal < 1 s)\n", restarts.size(),
           restarts[restarts.size() / 2]);
    QuickBuffer.deleteOnClose = true;
    OpenQuickIndexFile();
    CloseQuickBuffer();
    CloseBench();
    return 0;
}

} // namespace

static int MeasureQuickBuffer(int argc, char **argv)
{
    const int patients = argc > 1 ? atoi(argv[1]) : 1000000;
    const bool restartsOnly = argc > 2 && qstrcmp(argv[2], "restart") == 0;
    const bool keep = restartsOnly || (argc > 2 && qstrcmp(argv[2], "keep") == 0);
    if (!Prepare(patients, keep))
        return BenchDatabase::NoDatabase();
    if (restartsOnly)
        return MeasureRestarts();
    // The plain read and the load in turns, so both see the same load of the machine.
    constexpr int kTurns = 3;
    std::vector<double> ratios;
    for (int turn = 1; turn <= kTurns; ++turn) {
        if (turn > 1)
            CloseQuickBuffer();
        const double plain = PlainReadSeconds();
        const double load = Seconds([] { ReserveQuickBuffer(); });
        if (turn < kTurns)
            WaitForQuickTextIndex();   // the next turn starts on a quiet machine
        ratios.push_back(load / plain);
        printf("turn %d: plain client read %.2f s, cache loaded into memory: %d patients in %.2f s "
               "(%.2f x the plain read; goal <= 2)\n",
               turn, plain, QuickBuffer.count, load, load / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    printf("load / plain read, median of %d turns: %.2f (goal <= 2)\n", kTurns, ratios[ratios.size() / 2]);
    // The text index is built behind the load; the keystrokes below need it.
    const double textIndex = Seconds([] { WaitForQuickTextIndex(); });
    printf("text index in place %.2f s after the last load returned (built behind it on other cores)\n", textIndex);
    const double rebuild = Seconds([] { QuickBuffer.text.Build(QuickBuffer.records); });
    printf("  the text index alone takes %.2f s to build\n", rebuild);
    printf("memory: block %.1f MB (store %.1f MB), text index %.1f MB (%.2f x the block; goal <= 1)\n",
           QuickBuffer.used / 1e6, QuickBuffer.mapSize / 1e6, QuickBuffer.text.Bytes() / 1e6,
           double(QuickBuffer.text.Bytes()) / QuickBuffer.used);

    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("2|3|4|5|6"));
    const char *common[] = {"z", "zw", "zwc", "王伟", "00000001", "0571000", "13900000", "00999999", "wqz9"};
    const char *rare[] = {"00731234", "R0000001", "13964500000", "18612345678", "欧阳娜娜", "oynn", "xyzzy", "无此人"};
    printf("\n%-14s %10s %10s %12s %10s %8s  %s\n", "keystroke", "index us", "walk us", "LIKE us", "LIKE/index",
           "matches", "same as walk");
    double worst = 0, worstRatio = 1e18;
    bool allSame = true;
    for (const auto &table : {std::vector<const char *>(std::begin(common), std::end(common)),
                              std::vector<const char *>(std::begin(rare), std::end(rare))}) {
        for (const char *text : table) {
            // Lowered, as the search edit hands its text over.
            const QString whole = QString::fromUtf8(text).toLower();
            for (int length = 1; length <= whole.size(); ++length) {
                const QString typed = whole.left(length);
                const QStringList indexed = search.Search(QuickRecordBlock(), typed, kListRows);
                const QStringList walked = search.Search(QuickBuffer.records, nullptr, typed, kListRows);
                const bool same = indexed == walked;
                allSame = allSame && same;
                // As the search edit runs it: into the matches of the keystroke before.
                RecordMatches matches;
                const double index = Micros([&] { search.Search(QuickRecordBlock(), typed, kListRows, matches); });
                const double walk = Micros([&] { search.Search(QuickBuffer.records, nullptr, typed, kListRows); });
                const double like = LikeMicros(typed.toUtf8());
                worst = std::max(worst, index);
                worstRatio = std::min(worstRatio, like / index);
                printf("%-14s %10.1f %10.1f %12.0f %10.0f %8lld  %s\n", typed.toUtf8().constData(), index, walk,
                       like, like / index, static_cast<long long>(indexed.size()), same ? "yes" : "NO");
            }
        }
    }
    printf("slowest keystroke over the index: %.1f us (goal < 1000); smallest LIKE/index ratio: %.0f (goal >= 100); "
           "all as the walk: %s\n",
           worst, worstRatio, allSame ? "yes" : "NO");
    CloseQuickBuffer();

    // File mode: a first start builds pat.dat, the next one reuses it.
    QuickBuffer.count = 0;
    QuickBuffer.used = 0;
    const double build = Seconds([] { OpenQuickIndexFile(); });
    printf("\npat.dat built in %.2f s (%d patients)\n", build, QuickBuffer.count);
    CloseQuickBuffer();
    const double restart = RestartSeconds();
    printf("restart on the valid pat.dat (mapped, checked against the log): %.2f s, %d patients (goal < 1 s)\n",
           restart, QuickBuffer.count);
    QuickBuffer.deleteOnClose = true;
    CloseQuickBuffer();
    CloseBench();
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, [&] { return MeasureQuickBuffer(argc, argv); });
}
