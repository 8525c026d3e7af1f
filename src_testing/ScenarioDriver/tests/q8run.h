// One run of the real Q8 as a clinic workstation runs it, with the scenario
// driver loaded last: a copy of the built bin/ in a private folder, a
// Plugin.ini of every module plus the driver, a Config.xml on the given
// database with workstation messaging kept on this machine (mode 1), private
// temporary and config folders, the offscreen platform, and a time limit.
#pragma once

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

    // Prepares the folder for a Q8 on databaseName.
    explicit CQ8Run(const QString &databaseName);
    const QString &Error() const { return m_error; }

    Result Run(const QString &scenario, int limitSeconds);

private:
    bool CopyProgram();
    bool WritePluginIni();
    bool WriteConfig(const QString &databaseName);

    QTemporaryDir m_root;
    QString m_bin;
    QString m_error;
};
