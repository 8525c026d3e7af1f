/*
 * Registers the attachment service with systemd by writing or removing a unit file and calling
 * systemctl through IServiceControl. Apply picks the path from the requested registration; Write
 * checks a named store with OwnerOf before UnitText builds the text, and the file is replaced as a
 * whole. Errors travel back as texts, an empty one meaning success. Enabling comes after writing,
 * while disabling comes before removal, as systemctl needs the unit file in both cases.
 */
#include "cserviceunit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// systemd's quoting of one ExecStart word.
QString UnitWord(const QString &word)
{
    // Backslashes are doubled first, or those added before quotes would be doubled too: a"b
    // becomes a\"b. systemd expands % and $ itself, so 50% is written as 50%%.
    QString quoted = word;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%")).replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool RunSystemctl(const QStringList &args)
{
    // Waits for systemctl to finish. A failed start or a crash gives a negative code, so it counts
    // as failure like a non-zero exit.
    return QProcess::execute(QStringLiteral("systemctl"), args) == 0;
}

} // namespace

bool CSystemctl::Enable(const QString &unit)
{
    // systemd has to reload its units first to see the file just written; if that fails, nothing
    // is enabled.
    return RunSystemctl({QStringLiteral("daemon-reload")})
        && RunSystemctl({QStringLiteral("enable"), QStringLiteral("--now"), unit});
}

bool CSystemctl::Disable(const QString &unit)
{
    // With --now the running service is stopped as well, not just kept from starting at boot.
    return RunSystemctl({QStringLiteral("disable"), QStringLiteral("--now"), unit});
}

QString CSystemctl::Unavailable() const
{
    if (!QStandardPaths::findExecutable(QStringLiteral("systemctl")).isEmpty())
        return QString();
    return QStringLiteral("no service made: systemctl is not found (this system does not run systemd); "
                          "start Kestrova with its options from the system's own start-up instead");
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
        // Asked before writing, so that a system without systemd is not left with a unit file it
        // cannot use.
        if (const QString missing = m_control.Unavailable(); !missing.isEmpty())
            return missing;
        if (const QString error = Write(program, options); !error.isEmpty())
            return error;
        return m_control.Enable(unit) ? QString() : QStringLiteral("Couldn't create service");
    case KestrovaOptions::Registration::None:
        break;
    }
    return QString();
}

// Judges the store by its folder's owner and mode. The first problem found is reported, and user
// and group are filled in only when there is none.
CServiceUnit::StoreOwner CServiceUnit::OwnerOf(const QString &store)
{
    StoreOwner owner;
    struct stat info {};
    // stat follows links, so a linked store is judged by the folder it leads to.
    if (::stat(QFile::encodeName(store).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        owner.problem = QStringLiteral("the store %1 is not a folder: make it and give it to the user the service "
                                       "is to run as (chown)").arg(store);
        return owner;
    }
    // Both return null for an id without a name. That is tested last below, and the names are read
    // only once it is ruled out.
    const struct passwd *user = ::getpwuid(info.st_uid);
    const struct group *group = ::getgrgid(info.st_gid);
    // The mode test further down needs both bits, write to make entries and execute to enter: 0700
    // passes, while 0600 and 0500 are refused.
    if (info.st_uid == 0)
        owner.problem = QStringLiteral("the store %1 belongs to root and the service never runs as root: give it to "
                                       "the user the service is to run as (chown)").arg(store);
    else if ((info.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        owner.problem = QStringLiteral("the store %1 cannot be written by its owner").arg(store);
    else if (!user || !group)
        owner.problem = QStringLiteral("the owner of the store %1 has no name").arg(store);
    if (!owner.problem.isEmpty())
        return owner;
    owner.user = QString::fromLocal8Bit(user->pw_name);
    owner.group = QString::fromLocal8Bit(group->gr_name);
    return owner;
}

QString CServiceUnit::UnitText(const QString &program, const KestrovaOptions &options)
{
    // A user of its own, made by systemd, never root; its files in its state
    // folder unless a store was named.
    KestrovaOptions run = options;
    // This path is the folder that StateDirectory=kestrova below makes systemd create, so the two
    // must be changed together.
    if (!run.storeGiven)
        run.store = QString::fromLatin1(kStateStore);
    QStringList words{UnitWord(program)};
    // Each argument is quoted on its own, so a path with spaces stays one argument.
    for (const QString &arg : run.ServerArguments())
        words << UnitWord(arg);
    // A named store: its owner's, the system read-only but for the store.
    const StoreOwner owner = run.storeGiven ? OwnerOf(run.store) : StoreOwner();
    // ProtectSystem=strict makes the file system read-only and ReadWritePaths opens the store
    // again. The owner's names are empty when the store has a problem, so Write rules that out
    // before it asks for this text.
    const QString user = run.storeGiven
                             ? QStringLiteral("User=%1\nGroup=%2\nProtectSystem=strict\nProtectHome=read-only\n"
                                              "PrivateTmp=yes\nNoNewPrivileges=yes\nReadWritePaths=%3\n")
                                   .arg(owner.user, owner.group, UnitWord(run.store))
                             : QStringLiteral("DynamicUser=yes\nStateDirectory=kestrova\n");
    // Both texts go into one arg call, which fills the places in a single pass. With chained
    // calls, a "%2" inside a path would be taken for a place to fill.
    return QStringLiteral("[Unit]\nDescription=Kestrova attachment storage service\nAfter=network.target\n\n"
                          "[Service]\nExecStart=%1\nRestart=on-failure\n%2\n"
                          "[Install]\nWantedBy=multi-user.target\n")
        .arg(words.join(u' '), user);
}

QString CServiceUnit::Write(const QString &program, const KestrovaOptions &options)
{
    if (options.storeGiven) {
        if (const QString problem = OwnerOf(options.store).problem; !problem.isEmpty())
            return QStringLiteral("no unit written: ") + problem;
    }
    // QSaveFile writes to a temporary and replaces the unit at commit, so a failure leaves an
    // existing unit as it was.
    QSaveFile file(UnitPath());
    // The folder is made first, since the temporary is opened inside it.
    if (!QDir().mkpath(m_unitDir) || !file.open(QIODevice::WriteOnly))
        return QStringLiteral("Couldn't open service manager");
    file.write(UnitText(program, options).toUtf8());
    // commit also fails when an earlier write failed, so the result of write needs no check of its
    // own.
    return file.commit() ? QString() : QStringLiteral("Couldn't create service");
}

QString CServiceUnit::Remove()
{
    // No unit file means there is nothing to undo, which counts as done.
    if (!QFile::exists(UnitPath()))
        return QString();
    // The result is ignored, so the file is removed even if systemctl cannot be run.
    m_control.Disable(QString::fromLatin1(kUnitName));
    return QFile::remove(UnitPath()) ? QString() : QStringLiteral("Service could not be deleted");
}

QString CServiceUnit::UnitPath() const
{
    return QDir(m_unitDir).filePath(QString::fromLatin1(kUnitName));
}
