// Cost of the two things every module does all the time: borrow a
// connection, run a point select and give it back; and make a new row id.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock build/bench/MySQLBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh). Trace lines go nowhere here.
#include "dbidentity.h"
#include "dbpool.h"
#include "localdb.h"
#include "sqlmode.h"

#include "trace.h"

#include <benchmark/benchmark.h>

#include <mysql.h>

#include <cstdio>
#include <memory>

namespace {

// Only the pool's settings read this name. The DROP and CREATE statements spell q8_bench out
// again, so a rename must change them too.
const char *const kDatabase = "q8_bench";

void DropTraces(const QString &) {}

// Connects afresh for one statement and selects no schema, so it works before q8_bench exists. A
// failed connect and a failed statement both return false.
bool AdminExec(const QByteArray &socket, const char *sql)
{
    MYSQL *admin = mysql_init(nullptr);
    mysql_options(admin, MYSQL_INIT_COMMAND, kStrictSqlModeStatement);
    bool ok = mysql_real_connect(admin, "localhost", LocalDbAdminUser().toUtf8().constData(), nullptr, nullptr, 0,
                                 socket.constData(), 0)
              && mysql_query(admin, sql) == 0;
    // Frees the handle from mysql_init, so it must run after a failed connect too.
    mysql_close(admin);
    return ok;
}

struct BenchDatabase {
    QByteArray socket = qgetenv("Q8_TEST_DB_SOCKET");
    CDbSettingsStore store;
    std::unique_ptr<CDbPool> pool;

    bool Open()
    {
        if (socket.isEmpty())
            return false;
        // Clears what an interrupted run left behind. The result can be ignored: if the server is
        // out of reach, the CREATE fails next.
        AdminExec(socket, "DROP DATABASE IF EXISTS q8_bench");
        if (!AdminExec(socket, "CREATE DATABASE q8_bench CHARACTER SET utf8mb4"))
            return false;
        DbSettings settings;
        settings.serverIP = QStringLiteral("127.0.0.1");
        settings.socketPath = QString::fromUtf8(socket);
        settings.userName = LocalDbAdminUser();
        settings.password.clear();
        settings.dbName = QString::fromLatin1(kDatabase);
        store.Set(settings);
        pool = std::make_unique<CDbPool>(store);
        pool->SetInitialised();
        IDbRecordset *rs = pool->Acquire();
        if (!rs)
            return false;
        rs->Execute("CREATE TABLE patient(id varchar(32) primary key, name varchar(40))");
        // Ids 0 to 999 match the modulo in the benchmark loop. Both %1 take the same number, so 7
        // gives ('7','name 7').
        for (int i = 0; i < 1000; ++i)
            rs->Execute(QStringLiteral("INSERT INTO patient VALUES('%1','name %1')").arg(i).toUtf8().constData());
        rs->Release();
        return true;
    }
    ~BenchDatabase()
    {
        // The pool goes before its schema is dropped. After an early failure in Open it is still
        // null, and reset does nothing.
        pool.reset();
        if (!socket.isEmpty())
            AdminExec(socket, "DROP DATABASE IF EXISTS q8_bench");
    }
};

// Stays null unless Open succeeded, which makes the borrowing benchmark skip itself.
BenchDatabase *database = nullptr;

void BM_BorrowPointSelectRelease(benchmark::State &state)
{
    if (!database || !database->pool) {
        state.SkipWithError("no database: set Q8_TEST_DB_SOCKET");
        return;
    }
    // Local to each thread, so four threads all start at id 0; after 999 the modulo wraps to 0
    // again.
    int i = 0;
    for (auto _ : state) {
        IDbRecordset *rs = database->pool->Acquire();
        const QByteArray sql = "SELECT name FROM patient WHERE id='" + QByteArray::number(i++ % 1000) + "'";
        if (rs->Query(sql.constData()) != 1)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(rs->GetField("name"));
        rs->Release();
    }
}
// Wall-clock time counts the wait for the server, which CPU time would miss.
BENCHMARK(BM_BorrowPointSelectRelease)->Threads(1)->Threads(4)->UseRealTime();

void BM_NewRowId(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NewRowId());
}
BENCHMARK(BM_NewRowId);

} // namespace

int main(int argc, char **argv)
{
    SetTraceSink(&DropTraces);
    BenchDatabase bench;
    if (bench.Open())
        database = &bench;
    else
        std::fprintf(stderr, "no database at Q8_TEST_DB_SOCKET: only the id benchmark runs\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared while bench is still alive, as bench is destroyed when main returns.
    database = nullptr;
    return 0;
}
