#include "cserviceunit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

namespace {

// systemd's quoting of one ExecStart word.
QString UnitWord(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%")).replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool RunSystemctl(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("systemctl"), args) == 0;
}

} // namespace

bool CSystemctl::Enable(const QString &unit)
{
    return RunSystemctl({QStringLiteral("daemon-reload")})
        && RunSystemctl({QStringLiteral("enable"), QStringLiteral("--now"), unit});
}

bool CSystemctl::Disable(const QString &unit)
{
    return RunSystemctl({QStringLiteral("disable"), QStringLiteral("--now"), unit});
}

CServiceUnit::CServiceUnit(const QString &unitDir, IServiceControl &control) : m_unitDir(unitDir), m_control(control)
{
}

QString CServiceUnit::Apply(const KestrovaOptions &options, const QString &program)
{
    const QString unit = QString::fromLatin1(kUnitName);
    switch (options.registration) {
    case KestrovaOptions::Registration::UnregServer:
        return Remove();
    case KestrovaOptions::Registration::RegServer:
        // A plain registration: a unit that was enabled as a service is not any more.
        if (QFile::exists(UnitPath()))
            m_control.Disable(unit);
        return Write(program, options);
    case KestrovaOptions::Registration::Service:
        if (const QString error = Write(program, options); !error.isEmpty())
            return error;
        return m_control.Enable(unit) ? QString() : QStringLiteral("Couldn't create service");
    case KestrovaOptions::Registration::None:
        break;
    }
    return QString();
}

QString CServiceUnit::UnitText(const QString &program, const KestrovaOptions &options)
{
    // A user of its own, made by systemd, never root; its files in its state
    // folder unless a store was named.
    KestrovaOptions run = options;
    if (!run.storeGiven)
        run.store = QString::fromLatin1(kStateStore);
    QStringList words{UnitWord(program)};
    for (const QString &arg : run.ServerArguments())
        words << UnitWord(arg);
    return QStringLiteral("[Unit]\nDescription=Kestrova attachment storage service\nAfter=network.target\n\n"
                          "[Service]\nExecStart=%1\nRestart=on-failure\n"
                          "DynamicUser=yes\nStateDirectory=kestrova\n%2\n"
                          "[Install]\nWantedBy=multi-user.target\n")
        .arg(words.join(u' '),
             // The service sees the system read-only but for the store it was given.
             run.storeGiven ? QStringLiteral("ReadWritePaths=") + UnitWord(run.store) + u'\n' : QString());
}

QString CServiceUnit::Write(const QString &program, const KestrovaOptions &options)
{
    QSaveFile file(UnitPath());
    if (!QDir().mkpath(m_unitDir) || !file.open(QIODevice::WriteOnly))
        return QStringLiteral("Couldn't open service manager");
    file.write(UnitText(program, options).toUtf8());
    return file.commit() ? QString() : QStringLiteral("Couldn't create service");
}

QString CServiceUnit::Remove()
{
    if (!QFile::exists(UnitPath()))
        return QString();
    m_control.Disable(QString::fromLatin1(kUnitName));
    return QFile::remove(UnitPath()) ? QString() : QStringLiteral("Service could not be deleted");
}

QString CServiceUnit::UnitPath() const
{
    return QDir(m_unitDir).filePath(QString::fromLatin1(kUnitName));
}
