// Preparing, starting and judging one Q8 run for the scenario tests.
#include "q8run.h"

#include "configxml.h"
#include "killeddesk.h"
#include "testdatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Names both the driver's library and its entry in Plugin.ini, so the two cannot differ.
const QString kDriver = QStringLiteral("ScenarioDriver");

// What an install ships, relative to the built folder (a folder ends with
// "/"): a run's copy holds these and nothing a desk wrote there (Config.xml,
// database/, backup/, print/custom/, settings files). The run writes its own
// Plugin.ini, with the driver.
QStringList ShippedFiles(const QDir &built)
{
    QStringList files;
    for (const QString &item : QStringLiteral(Q8_SHIPPED).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (item == QLatin1String("Plugin.ini"))
            continue;
        if (!item.endsWith(QLatin1Char('/'))) {
            files << item;
            continue;
        }
        // A folder item is expanded to the files at every depth below it. The paths stay relative
        // to the build, so CopyProgram can recreate the same layout.
        QDirIterator it(built.filePath(item), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << built.relativeFilePath(it.next());
    }
    return files;
}

// Libraries are linked, not copied: a desk's copy of the program would otherwise be some 250 MB, and
// runs side by side filled a small disk. The program replaces a module by renaming it first, so a link
// never writes through to the build. Programs are copied: their folder is where they were started.
QString Place(const QString &file, const QString &target)
{
    // When the link cannot be made, the library is copied like any other file.
    if (file.endsWith(QLatin1String(".so")) && QFile::link(file, target))
        return QString();
    QFile source(file);
    return source.copy(target) ? QString() : QStringLiteral("cannot copy %1: %2").arg(file, source.errorString());
}

// A file that cannot be opened reads as empty text.
QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The folder has to be ready before Config.xml can be written into it. A failure of either step
// stays in m_error, and Start then refuses to run.
CQ8Run::CQ8Run(CTestDatabase &db, int networkMode)
{
    if (PrepareFolder())
        WriteConfig(db, networkMode);
}

// Writes the given Config.xml as it is, without preparing a database account or filling in any
// group. A short write counts as a failure.
CQ8Run::CQ8Run(const QByteArray &configXml)
{
    if (!PrepareFolder())
        return;
    QFile config(ConfigPath());
    if (!config.open(QIODevice::WriteOnly) || config.write(configXml) != configXml.size())
        m_error = QStringLiteral("cannot write ") + ConfigPath();
}

bool CQ8Run::PrepareFolder()
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_bin = m_root.filePath(QStringLiteral("bin"));
    for (const char *folder : {"tmp", "config", "home", "watched"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
    // This folder also serves as XDG_RUNTIME_DIR, which is expected to be open to its owner only.
    QFile::setPermissions(m_root.filePath(QStringLiteral("tmp")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // CopyProgram goes first because it creates the bin folder that Plugin.ini is written into.
    return CopyProgram() && WritePluginIni();
}

bool CQ8Run::CopyProgram()
{
    const QDir built(QStringLiteral(Q8_BIN_DIR));
    for (const QString &relative : ShippedFiles(built)) {
        const QString target = QDir(m_bin).filePath(relative);
        // Shipped files may lie in nested folders, and neither a link nor a copy creates the
        // folder it goes into.
        QDir().mkpath(QFileInfo(target).path());
        m_error = Place(built.filePath(relative), target);
        if (!m_error.isEmpty())
            return false;
    }
    // The driver comes from the test plugin folder and is placed among the run's own plugins,
    // leaving the build as it was.
    const QString driver = QStringLiteral(Q8_TEST_PLUGIN_DIR "/") + kDriver + QStringLiteral(".so");
    m_error = Place(driver, QDir(m_bin).filePath(QStringLiteral("plugin/")) + kDriver + QStringLiteral(".so"));
    return m_error.isEmpty();
}

bool CQ8Run::WritePluginIni()
{
    QStringList modules = QStringLiteral(Q8_MODULES).split(QLatin1Char(','));
    modules.append(kDriver);
    // The count includes the driver and the entries are numbered from 1. Modules "A,B" give
    // count=3, then 1=A.so, 2=B.so and 3=ScenarioDriver.so.
    QString text = QStringLiteral("[num]\ncount=%1\n\n[load]\n").arg(modules.size());
    for (int i = 0; i < modules.size(); ++i)
        text += QStringLiteral("%1=%2.so\n").arg(i + 1).arg(modules.at(i));
    text += QStringLiteral("\n[version]\n");
    for (const QString &module : modules)
        text += module + QStringLiteral(".so=1\n");
    text += QStringLiteral("\n[info]\nversion=1.0\n");
    QFile ini(QDir(m_bin).filePath(QStringLiteral("Plugin.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(text.toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write Plugin.ini");
        return false;
    }
    return true;
}

bool CQ8Run::WriteConfig(CTestDatabase &db, int networkMode)
{
    // The chain stops at the first step that fails, so the account is ensured before its
    // connection values are written. The store and the watched picture folder are set per run,
    // which keeps desks apart.
    const bool written =
        db.EnsureAppAccount() && SetConfigValues(QStringLiteral("DBConnect"), db.ConnectionValues()) &&
        SetConfigValues(QStringLiteral("Networking"), {{QStringLiteral("Mode"), QString::number(networkMode)}}) &&
        SetConfigValues(QStringLiteral("OFS"), {{QStringLiteral("Folder"), StoreFolder()}}) &&
        SetConfigValues(QStringLiteral("Picture"), {{QStringLiteral("AutoPath"), m_root.filePath(QStringLiteral("watched"))}});
    if (!written)
        m_error = QStringLiteral("cannot write ") + ConfigPath();
    return written;
}

bool CQ8Run::SetConfigValues(const QString &group, const QList<QPair<QString, QString>> &values)
{
    // The variable directs WriteConfigValues to this run's Config.xml. It belongs to the whole
    // test process, so its former value is put back whether or not the write succeeded.
    const QByteArray before = qgetenv("Q8_CONFIG_XML");
    qputenv("Q8_CONFIG_XML", QFile::encodeName(ConfigPath()));
    const bool written = WriteConfigValues(group, values);
    // A null value means the variable was not set at all, which differs from set but empty; only
    // then is it removed again.
    if (before.isNull())
        qunsetenv("Q8_CONFIG_XML");
    else
        qputenv("Q8_CONFIG_XML", before);
    return written;
}

CQ8Run::Result CQ8Run::Run(const QString &scenario, int limitSeconds)
{
    // The return value can be ignored here, since Wait reports a failed start through
    // Result.started.
    Start(scenario);
    return Wait(limitSeconds);
}

// Returns once the program is running, without waiting for its end, so several desks can run side
// by side. Each successful start needs a Wait to collect its result.
bool CQ8Run::Start(const QString &scenario, const QString &netns, const QList<QPair<QString, QString>> &extra)
{
    if (!m_error.isEmpty())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("Q8_CONFIG_XML"));   // the Config.xml beside the program
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Temporary files, settings and home all point into m_root, so a run neither reads nor changes
    // those of the user who runs the tests.
    env.insert(QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("Q8_SCENARIO"), scenario);
    // The day's checks read the trace lines, which a default start does not write.
    env.insert(QStringLiteral("Q8_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("Q8_SCENARIO_SHOTS"), QStringLiteral(Q8_SCENARIO_SHOTS));
    // Inserted last, so a caller's value replaces one set above.
    for (const auto &[name, value] : extra)
        env.insert(name, value);

    m_q8.setProcessEnvironment(env);
    m_q8.setWorkingDirectory(m_bin);
    // Into files: a workstation not waited on yet must never block on a full pipe.
    m_q8.setStandardOutputFile(m_root.filePath(QStringLiteral("steps.txt")));
    // Both files are emptied at each start, so a "passed" line from an earlier run in this folder
    // cannot count for the next.
    m_q8.setStandardErrorFile(m_root.filePath(QStringLiteral("trace.txt")));
    const QString program = QDir(m_bin).filePath(QStringLiteral("Q8"));
    // "ip netns exec" turns into Q8 itself, so the kill and the exit code in Wait concern Q8 in
    // both cases.
    if (netns.isEmpty())
        m_q8.start(program, {});
    else
        m_q8.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), netns, program});
    m_started = m_q8.waitForStarted(10000);
    return m_started;
}

CQ8Run::Result CQ8Run::Wait(int limitSeconds)
{
    Result result;
    result.started = m_started;
    if (!m_started)
        return result;
    // The desk may have ended already, which is no timeout. After a kill, the second wait lets the
    // process end before its exit state and files are read.
    if (m_q8.state() != QProcess::NotRunning && !m_q8.waitForFinished(limitSeconds * 1000)) {
        result.timedOut = true;
        m_q8.kill();
        m_q8.waitForFinished(10000);
    }
    // A process ended by a signal reports CrashExit too, so the kill after a timeout must be left
    // out here.
    result.crashed = !result.timedOut && m_q8.exitStatus() == QProcess::CrashExit;
    result.exitCode = m_q8.exitCode();
    result.output = ReadText(m_root.filePath(QStringLiteral("steps.txt")));
    result.errors = ReadText(m_root.filePath(QStringLiteral("trace.txt")));
    return result;
}

bool CQ8Run::KillOnceWaiting(CTestDatabase &db, int limitSeconds, int kinds)
{
    // A desk that did not start is never handed on, and the result is then false.
    return m_started && CKilledDesk::KillOnceWaiting(db, m_q8, limitSeconds, kinds);
}

bool CQ8Run::Result::Passed(const QString &scenario) const
{
    // An exit code of 0 is not enough: the driver's own line has to be there, such as "scenario
    // after-the-upgrade passed", so a run that ends early without it fails.
    return started && !timedOut && !crashed && exitCode == 0 &&
           output.contains(QStringLiteral("scenario %1 passed\n").arg(scenario));
}

QString CQ8Run::Result::LastStep() const
{
    QString last;
    // Step lines begin with "["; the last one wins, and the result is empty when no step was
    // reached.
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('[')))
            last = line;
    return last;
}

QString CQ8Run::Result::Report(const QString &scenario, int limitSeconds) const
{
    // The order matters: a run that timed out or crashed usually lacks the "passed" line as well,
    // so those causes are tested first. The last branch is left for a run that printed the line
    // but ended with another code than 0.
    QString why;
    if (!started)
        why = QStringLiteral("Q8 did not start");
    else if (timedOut)
        why = QStringLiteral("Q8 did not end within %1 s and was killed; step in progress: %2").arg(limitSeconds).arg(LastStep());
    else if (crashed)
        why = QStringLiteral("Q8 crashed; last step: ") + LastStep();
    else if (!output.contains(QStringLiteral("scenario %1 passed\n").arg(scenario)))
        why = QStringLiteral("scenario failed; last step: ") + LastStep();
    else
        why = QStringLiteral("Q8 ended with code %1").arg(exitCode);
    // The steps are given whole and the trace only by its last 3000 characters. One arg call fills
    // all three places, so a "%1" in the program's output is not replaced.
    return QStringLiteral("%1\n--- steps ---\n%2--- Q8 trace (last lines) ---\n%3")
        .arg(why, output, errors.right(3000));
}

QString CQ8Run::ConfigPath() const
{
    return QDir(m_bin).filePath(QStringLiteral("Config.xml"));
}
