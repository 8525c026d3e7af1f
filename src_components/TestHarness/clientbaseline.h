// The plainest tool doing a window's reading: the same statements run by the
// mariadb client on the fixture server into a file, timed, as the figure the
// window's own run is held against.
#pragma once

#include "testdatabase.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace ClientBaseline {

struct ClientRun {
    double ms = 0;
    double megabytes = 0;   // what the client wrote
    bool ran = false;
};

inline ClientRun RunIntoFile(const CTestDatabase &db, const QStringList &statements)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.tsv"));
    QProcess client;
    client.setStandardOutputFile(path);
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + CTestDatabase::FixtureSocket(),
                  QStringLiteral("-u") + CTestDatabase::AdminUser(), QStringLiteral("--batch"), db.Name(),
                  QStringLiteral("-e"), statements.join(QStringLiteral(";\n"))});
    ClientRun run;
    run.ran = client.waitForFinished(-1) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.megabytes = QFileInfo(path).size() / 1048576.0;
    return run;
}

inline double TimeIntoFile(const CTestDatabase &db, const char *name, const QStringList &statements)
{
    const ClientRun run = RunIntoFile(db, statements);
    std::printf("%-22s mariadb client into a file %8.1f ms, %.1f MB%s\n", name, run.ms, run.megabytes,
                run.ran ? "" : " FAILED");
    return run.ms;
}

} // namespace ClientBaseline
