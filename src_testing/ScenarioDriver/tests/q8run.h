// One run of the real Q8 as a clinic workstation runs it, with the scenario
// driver loaded last: a copy of what an install ships from the built bin/
// (none of what a desk wrote there) in a private folder, a
// Plugin.ini of every module plus the driver, a Config.xml on the given
// database with workstation messaging kept on this machine (mode 1, unless
// it runs inside a network namespace the test made), private temporary and
// config folders, the offscreen platform, and a time limit.
#pragma once

#include "testdatabase.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CQ8Run {
public:
    struct Result {
        bool started = false;
        bool timedOut = false;
        bool crashed = false;
        int exitCode = -1;
        QString output;   // the driver's step lines
        QString errors;   // Q8's trace lines

        bool Passed(const QString &scenario) const;
        // The step line that was being played last (a hang's step).
        QString LastStep() const;
        // What a failed run reports: why, and the step.
        QString Report(const QString &scenario, int limitSeconds) const;
    };

    // Prepares the folder for a Q8 on the test's database, over its
    // application account. networkMode is Networking/Mode: anything but 1
    // (direct) only for a run inside a network namespace.
    explicit CQ8Run(CTestDatabase &db, int networkMode = 1);
    // Prepares the folder with the given Config.xml, written as a clinic's
    // administrator would write it; the run's private folders as above.
    explicit CQ8Run(const QByteArray &configXml);
    const QString &Error() const { return m_error; }
    // The program's private folder (Config.xml, print/), kept until the run is destroyed.
    const QString &Bin() const { return m_bin; }
    // The run's file store (OFS/Folder); its watched picture folder is beside it.
    QString StoreFolder() const { return m_root.filePath(QStringLiteral("objects")); }

    Result Run(const QString &scenario, int limitSeconds);

    // Starts Q8 (inside netns when given) and returns at once; extra names
    // more environment, e.g. the folder where two workstations meet.
    bool Start(const QString &scenario, const QString &netns = QString(),
               const QList<QPair<QString, QString>> &extra = {});
    Result Wait(int limitSeconds);
    // Kills the started Q8 once it waits for a lock the test holds in db
    // (see killeddesk.h); false when it never waited.
    bool KillOnceWaiting(CTestDatabase &db, int limitSeconds, int kinds = CTestDatabase::AnyLock);

    // The Config.xml the run's Q8 reads and writes.
    QString ConfigPath() const;
    // Writes group/key values into it before the start.
    bool SetConfigValues(const QString &group, const QList<QPair<QString, QString>> &values);

private:
    bool PrepareFolder();
    bool CopyProgram();
    bool WritePluginIni();
    bool WriteConfig(CTestDatabase &db, int networkMode);

    QTemporaryDir m_root;
    QString m_bin;
    QString m_error;
    QProcess m_q8;
    bool m_started = false;
};
