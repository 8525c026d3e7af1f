// Preparing, starting and judging one Q8 run for the scenario tests.
#include "q8run.h"

#include "configxml.h"
#include "testdatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString kDriver = QStringLiteral("ScenarioDriver");

// Names of the built folder that are not part of an installed program.
bool LeftOut(const QString &relative)
{
    return relative == QLatin1String("Config.xml") || relative == QLatin1String("Plugin.ini") ||
           relative.startsWith(QLatin1String("database"));
}

} // namespace

CQ8Run::CQ8Run(const QString &databaseName)
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_bin = m_root.filePath(QStringLiteral("bin"));
    for (const char *folder : {"tmp", "config", "home"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(m_root.filePath(QStringLiteral("tmp")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (CopyProgram() && WritePluginIni())
        WriteConfig(databaseName);
}

bool CQ8Run::CopyProgram()
{
    const QDir built(QStringLiteral(Q8_BIN_DIR));
    QDirIterator it(built.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = built.relativeFilePath(file);
        if (LeftOut(relative))
            continue;
        const QString target = QDir(m_bin).filePath(relative);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target)) {
            m_error = QStringLiteral("cannot copy ") + file;
            return false;
        }
    }
    const QString driver = QStringLiteral(Q8_TEST_PLUGIN_DIR "/") + kDriver + QStringLiteral(".so");
    if (!QFile::copy(driver, QDir(m_bin).filePath(QStringLiteral("plugin/")) + kDriver + QStringLiteral(".so"))) {
        m_error = QStringLiteral("cannot copy ") + driver;
        return false;
    }
    return true;
}

bool CQ8Run::WritePluginIni()
{
    QStringList modules = QStringLiteral(Q8_MODULES).split(QLatin1Char(','));
    modules.append(kDriver);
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

bool CQ8Run::WriteConfig(const QString &databaseName)
{
    const QString config = QDir(m_bin).filePath(QStringLiteral("Config.xml"));
    const QByteArray before = qgetenv("Q8_CONFIG_XML");
    qputenv("Q8_CONFIG_XML", QFile::encodeName(config));
    const bool written =
        WriteConfigValues(QStringLiteral("DBConnect"),
                          {{QStringLiteral("serverIP"), QStringLiteral("127.0.0.1")},
                           {QStringLiteral("port"), QString::number(CTestDatabase::FixturePort())},
                           {QStringLiteral("dbname"), databaseName},
                           {QStringLiteral("username"), QStringLiteral("root")},
                           {QStringLiteral("password"), QString()},
                           {QStringLiteral("bAutoStart"), QStringLiteral("false")}}) &&
        WriteConfigValues(QStringLiteral("Networking"), {{QStringLiteral("Mode"), QStringLiteral("1")}});
    if (before.isNull())
        qunsetenv("Q8_CONFIG_XML");
    else
        qputenv("Q8_CONFIG_XML", before);
    if (!written)
        m_error = QStringLiteral("cannot write ") + config;
    return written;
}

CQ8Run::Result CQ8Run::Run(const QString &scenario, int limitSeconds)
{
    Result result;
    if (!m_error.isEmpty())
        return result;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("Q8_CONFIG_XML"));   // the Config.xml beside the program
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("Q8_SCENARIO"), scenario);
    env.insert(QStringLiteral("Q8_SCENARIO_SHOTS"), QStringLiteral(Q8_SCENARIO_SHOTS));

    QProcess q8;
    q8.setProcessEnvironment(env);
    q8.setWorkingDirectory(m_bin);
    q8.start(QDir(m_bin).filePath(QStringLiteral("Q8")), {});
    result.started = q8.waitForStarted(10000);
    if (!result.started)
        return result;
    if (!q8.waitForFinished(limitSeconds * 1000)) {
        result.timedOut = true;
        q8.kill();
        q8.waitForFinished(10000);
    }
    result.crashed = !result.timedOut && q8.exitStatus() == QProcess::CrashExit;
    result.exitCode = q8.exitCode();
    result.output = QString::fromUtf8(q8.readAllStandardOutput());
    result.errors = QString::fromUtf8(q8.readAllStandardError());
    return result;
}

bool CQ8Run::Result::Passed(const QString &scenario) const
{
    return started && !timedOut && !crashed && exitCode == 0 &&
           output.contains(QStringLiteral("scenario %1 passed\n").arg(scenario));
}

QString CQ8Run::Result::LastStep() const
{
    QString last;
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('[')))
            last = line;
    return last;
}

QString CQ8Run::Result::Report(const QString &scenario, int limitSeconds) const
{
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
    return QStringLiteral("%1\n--- steps ---\n%2--- Q8 trace (last lines) ---\n%3")
        .arg(why, output, errors.right(3000));
}
