// The quick-lookup cache with 1,000,000 generated patients: the load from
// the database, then one keystroke of the search edit over the block beside
// the LIKE query a search on the database would run for the same text.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/BrenmoorBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh). Loading prints its time before the runs.
#include "bufferfunctions.h"
#include "patientbus.h"
#include "patientschema.h"

#include "messagebox.h"
#include "recordsearch.h"
#include "testbus.h"
#include "testdatabase.h"
#include "trace.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPatients = 1000000;
constexpr int kListRows = 20;   // matches shown by the drop-down list

std::unique_ptr<CTestDatabase> g_db;
IDbRecordset *g_recordset = nullptr;

void DropTraces(const QString &) {}

bool Prepare()
{
    g_db = std::make_unique<CTestDatabase>(QStringLiteral("q8_bench_patient"));
    if (!g_db->IsReady() || !g_db->UseForDatabaseModule())
        return false;
    CTestBus &bus = CTestBus::Instance();
    if (!bus.Load(CTestBus::ModulePath("MySQL")))
        return false;
    bus.RunHostInit();
    BindPatientBus(&CTestBus::BusSend, nullptr);
    CTestBus::BusSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&g_recordset));
    if (!g_recordset || PatientSchema::Upgrade("patient", g_recordset, 0, &CTestBus::BusSend) != 24)
        return false;
    // Names, initials, record numbers and phones spread like a clinic's.
    QElapsedTimer timer;
    timer.start();
    const bool filled = g_db->Exec(QStringLiteral(
        "INSERT INTO patient(id,name,spell,str1,phone,mobile,first_doctor,last_doctor,bStop) "
        "SELECT lpad(hex(seq),32,'0'), concat(elt(1+seq%8,'王','李','张','刘','陈','杨','黄','赵'),"
        "elt(1+(seq div 8)%6,'伟','芳','娜','敏','静','强'),elt(1+(seq div 48)%5,'','华','明','丽','军')), "
        "concat(elt(1+seq%8,'w','l','z','l','c','y','h','z'),elt(1+(seq div 8)%6,'w','f','n','m','j','q'),"
        "char(97+(seq div 48)%26)), lpad(seq,8,'0'), concat('0571',lpad((seq*7919)%10000000,7,'0')), "
        "concat('139',lpad((seq*104729)%100000000,8,'0')), lpad(hex(seq%40),32,'0'), lpad(hex(seq%40),32,'0'), '0' "
        "FROM seq_1_to_%1").arg(kPatients));
    fprintf(stderr, "inserted %d patients in %.1f s\n", kPatients, timer.elapsed() / 1000.0);
    return filled;
}

void CacheKeystroke(benchmark::State &state, const char *typed)
{
    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("2|3|4|5|6"));
    const QString text = QString::fromUtf8(typed);
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Search(QuickBuffer.records, nullptr, text, kListRows));
}

void SqlKeystroke(benchmark::State &state, const char *typed)
{
    const QByteArray like = QByteArray(typed) + "%";
    const QByteArray sql = "select id,name,spell,str1,phone,mobile from patient where str1 like '" + like +
                           "' or spell like '" + like + "' or name like '" + like + "' or phone like '" + like +
                           "' or mobile like '" + like + "' limit " + QByteArray::number(kListRows + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(g_recordset->Query(sql.constData()));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the database module's dialogs need one
    SetTraceSink(DropTraces);
    SetMessageBoxAnswerer([](const MessageBoxRequest &box) {
        fprintf(stderr, "message: %s\n", box.text.toUtf8().constData());
        return QMessageBox::Ok;
    });
    benchmark::Initialize(&argc, argv);
    if (!Prepare()) {
        fprintf(stderr, "no test database: set Q8_TEST_DB_SOCKET and Q8_TEST_DB_PORT_FILE\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    ReserveQuickBuffer();
    fprintf(stderr, "loaded %d patients into the cache in %.2f s (%u bytes, index %zu)\n", QuickBuffer.count,
            timer.elapsed() / 1000.0, QuickBuffer.used, QuickBuffer.index.Size());
    // Common prefixes fill the list at once; rare ones walk far into the block.
    for (const char *typed : {"z", "zw", "zwc", "王伟", "00000001", "0571000", "13900000", "00999999", "wqz9"}) {
        benchmark::RegisterBenchmark((std::string("Cache/") + typed).c_str(), CacheKeystroke, typed)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("MariaDbLike/") + typed).c_str(), SqlKeystroke, typed)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    g_recordset->Release();
    CloseQuickBuffer();
    CTestBus::Instance().Exit();
    g_db.reset();
    return 0;
}
