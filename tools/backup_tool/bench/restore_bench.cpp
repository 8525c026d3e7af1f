// The backup tool on the busy chain's year (ChainYear, filled by
// ChainYearFill): the tool's backup into a .dzp and its restore into an empty
// database, beside the client programs' own "mariadb-dump > file" and
// "mariadb < file" of the same database in the same run, with the times and
// sizes of each.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/SorvandtBench [--keep | DATABASE]
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh). Filling takes about ten
// minutes on the test server's 64 MB buffer pool; with --keep the year in
// q8_bench_backup is left in place and a later --keep run measures it again
// without filling. A DATABASE named is measured as it stands, never filled.
#include "backupconnection.h"
#include "databasebackup.h"
#include "databaserestore.h"

#include "benchdatabase.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kBenchYearName = QStringLiteral("q8_bench_backup");

BackupConnection BenchConnection(const QString &database)
{
    BackupConnection connection;
    connection.socket = CTestDatabase::FixtureSocket();
    connection.user = CTestDatabase::AdminUser();
    connection.database = database;
    return connection;
}

QStringList BenchClientArguments()
{
    return {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + CTestDatabase::FixtureSocket(),
            QStringLiteral("--user=") + CTestDatabase::AdminUser(), QStringLiteral("--default-character-set=utf8mb4")};
}

// Seconds a client program took with its standard input or output on a file.
double RunClient(const QString &program, const QStringList &arguments, const QString &in, const QString &out)
{
    QProcess process;
    if (!in.isEmpty())
        process.setStandardInputFile(in);
    if (!out.isEmpty())
        process.setStandardOutputFile(out);
    QElapsedTimer timer;
    timer.start();
    process.start(program, BenchClientArguments() + arguments);
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        std::printf("%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return timer.elapsed() / 1000.0;
}

bool FillYear(CTestDatabase &db, const QString &database, bool keep)
{
    if (keep && db.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'")
                             .arg(database))
                    .toInt()
                    > 0)
        return true;
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedChannels);
    fill.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ChainYearFill"), {database});
    return fill.waitForFinished(-1) && fill.exitCode() == 0;
}

int MeasureBackupAndRestore()
{
    const QString named = QCoreApplication::arguments().value(1);
    const bool given = !named.isEmpty() && !named.startsWith(u'-');
    const bool keep = given || named == QLatin1String("--keep");
    const QString database = given ? named : kBenchYearName;
    // A year kept by --keep is made on the first such run.
    if (named == QLatin1String("--keep"))
        CTestDatabase(QStringLiteral("mysql"), true).Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1").arg(database));
    CTestDatabase year(database, keep);
    if (!year.IsReady())
        return BenchDatabase::NoDatabase();
    if (!FillYear(year, database, keep)) {
        std::printf("the chain's year could not be filled\n");
        return 1;
    }
    std::printf("the chain's year in %s: %s rows\n", qPrintable(database),
                qPrintable(year.Value(QStringLiteral("SELECT SUM(TABLE_ROWS) FROM information_schema.TABLES "
                                                     "WHERE TABLE_SCHEMA = '%1'")
                                          .arg(database))));
    QTemporaryDir dir;
    const QString dzp = dir.filePath(QStringLiteral("year.dzp")), sql = dir.filePath(QStringLiteral("year.sql"));
    const QString toolCopy = database + QStringLiteral("_tool"), clientCopy = database + QStringLiteral("_client");

    QElapsedTimer timer;
    timer.start();
    const BackupJobResult backup = CDatabaseBackup(BenchConnection(database), {}).Run(dzp);
    const double backupSeconds = timer.elapsed() / 1000.0;
    timer.restart();
    // Each step of the restore with the time it began.
    QString step;
    const BackupJobResult restore = CDatabaseRestore(BenchConnection(toolCopy), [&](const QString &text, int) {
                                        if (text.section(u'%', 0, 0).left(8) == step.left(8))
                                            return;
                                        step = text;
                                        std::printf("  %6.1f s %s\n", timer.elapsed() / 1000.0, qPrintable(text));
                                    }, {}).Run(dzp);
    const double restoreSeconds = timer.elapsed() / 1000.0;
    std::printf("tool:   backup %.1f s (%s, %.0f MB), restore %.1f s (%s %s)\n", backupSeconds,
                backup.ok ? "ok" : "failed", QFileInfo(dzp).size() / 1e6, restoreSeconds,
                restore.ok ? "ok" : "failed", qPrintable(restore.detail));

    const double dumpSeconds =
        RunClient(QStringLiteral("mariadb-dump"), {QStringLiteral("--single-transaction"), database}, {}, sql);
    year.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(clientCopy));
    year.Exec(QStringLiteral("CREATE DATABASE %1").arg(clientCopy));
    const double loadSeconds = RunClient(QStringLiteral("mariadb"), {clientCopy}, sql, {});
    std::printf("client: mariadb-dump %.1f s (%.0f MB), mariadb %.1f s\n", dumpSeconds, QFileInfo(sql).size() / 1e6,
                loadSeconds);
    std::printf("restore: the tool's %.1f times the client's load\n", restoreSeconds / std::max(loadSeconds, 0.001));
    year.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(clientCopy));
    year.DropDatabasesStartingWith(toolCopy);
    return backup.ok && restore.ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureBackupAndRestore);
}
