/*
 * Decides once, in the constructor, whether commands go to a local server's script through bash or
 * to systemctl. IsInstalled, Start and Stop branch on that choice and build an argument list; Run
 * hands it to the runner and turns the exit code into success or an error text.
 */
#include "databaseservice.h"

#include <QFileInfo>
#include <QProcess>

CDatabaseService::CDatabaseService(const LocalDbPlace &place, int port, const QString &unit, Runner runner)
    : m_place(place), m_port(port), m_unit(unit), m_runner(runner ? std::move(runner) : Runner(&RunProcess)),
      m_local(QFileInfo(place.dataDir).isDir() && QFileInfo::exists(place.script))
{
}

int CDatabaseService::RunProcess(const QString &program, const QStringList &arguments, QString &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // -1 sets no time limit, so a slow start is not cut short. A program that cannot start or that
    // crashes gives Qt's error text instead of its output.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        output = process.errorString();
        return -1;
    }
    output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitCode();
}

bool CDatabaseService::Run(const QString &program, const QStringList &arguments, QString &error)
{
    QString output;
    const int code = m_runner(program, arguments, output);
    if (code == 0)
        return true;
    // A command that fails silently still gets a text, e.g. "systemctl: exit code 5".
    error = output.isEmpty() ? QStringLiteral("%1: exit code %2").arg(program).arg(code) : output;
    return false;
}

bool CDatabaseService::IsInstalled()
{
    if (m_local)
        return true;
    QString ignored;
    // "cat" fails for a unit systemd does not know, so a stopped server still counts as installed.
    return !m_unit.isEmpty() && Run(QStringLiteral("systemctl"), {QStringLiteral("cat"), m_unit}, ignored);
}

bool CDatabaseService::Start(QString &error)
{
    if (m_local)
        return Run(QStringLiteral("bash"), {m_place.script, QStringLiteral("start"), m_place.dataDir, QString::number(m_port)},
                   error);
    return Run(QStringLiteral("systemctl"), {QStringLiteral("start"), m_unit}, error);
}

bool CDatabaseService::Stop(QString &error)
{
    if (m_local)
        return Run(QStringLiteral("bash"), {m_place.script, QStringLiteral("stop"), m_place.dataDir}, error);
    return Run(QStringLiteral("systemctl"), {QStringLiteral("stop"), m_unit}, error);
}
