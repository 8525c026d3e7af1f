// See programstart.h.
#include "programstart.h"

#include "pasteguard.h"
#include "trace.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace ProgramStart {

QTranslator *InstallChinese(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    // A failed load stops the test before the install. Either failure deletes the translator at
    // once, instead of leaving it as an unused child until the application ends.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

void Prepare(QApplication &application)
{
    // The result is ignored, so a missing translation file does not keep the paste guard from
    // being installed.
    InstallChinese(application);
    CPasteGuard::Install(application);
}

bool RefuseWithoutDisplay(const QString &program)
{
    // One non-empty variable is enough to go on; a variable set to an empty string counts as
    // missing. Whether the named display can be reached is not tested.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return false;
    }
    std::fprintf(stderr, "%s: no display to show a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                 qUtf8Printable(program));
    return true;
}

void ProvideRuntimeFolder()
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    // getpwuid gives null when the effective user has no account entry. The number then names the
    // folder: user 1001 gets "runtime-1001" in the temporary folder.
    const passwd *user = getpwuid(geteuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(geteuid());
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + name;
    // mkpath also succeeds when the folder is already there, so later runs reuse it and set the
    // owner-only permissions again. If either step fails, the variable stays unset.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return;   // Qt says why itself
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

namespace {

// "-AUTO" is the program's "-auto": the parser itself matches letter case.
QStringList CanonicalCase(const QStringList &arguments, const QList<Option> &options)
{
    QStringList result = arguments;
    // Entry 0 is the program's name and is left as it is.
    for (qsizetype i = 1; i < result.size(); ++i) {
        QString &argument = result[i];
        // Words with two dashes keep their case, and so do words without a dash, such as an
        // option's value.
        if (!argument.startsWith(u'-') || argument.startsWith(QLatin1String("--")))
            continue;
        for (const Option &option : options) {
            // The whole word after the dash has to match: with an option "auto", "-AUTO" becomes
            // "-auto", but "-AUTO=x" stays unchanged.
            if (argument.mid(1).compare(option.name, Qt::CaseInsensitive) == 0)
                argument = u'-' + option.name;
        }
    }
    return result;
}

// Qt's own messages as lines of the program's log: warnings and worse into
// the default log, debug and info lines as trace lines.
void QtMessageLine(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // The bytes are held in a variable because the log calls below read them through a bare
    // pointer.
    const QByteArray line = text.toUtf8();
    if (type == QtDebugMsg || type == QtInfoMsg)
        Trace("Qt: %s", line.constData());
    else   // after a fatal one Qt ends the program itself
        LogNotice("Qt %s: %s", type == QtWarningMsg ? "warning" : "error", line.constData());
}

// The program's own options as its users write them, with one dash.
QString UsageText(const QCommandLineParser &parser, const QList<Option> &options)
{
    // helpText lists long options with two dashes. The two leading spaces in the pattern tie the
    // change to the start of an entry, so "  --auto" becomes "  -auto" while a "--auto" after a
    // single space in a description stays.
    QString text = parser.helpText();
    for (const Option &option : options)
        text.replace(QStringLiteral("  --") + option.name, QStringLiteral("  -") + option.name);
    return text;
}

} // namespace

int ParseArguments(QCommandLineParser &parser, const QString &description, const QList<Option> &options,
                   const QStringList &arguments, QString *printed)
{
    parser.setApplicationDescription(description);
    // Without this mode the parser would read "-auto" as the four short options a, u, t and o.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const Option &option : options)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    // parse only reports its result, where process would print and end the program itself.
    const bool parsed = parser.parse(CanonicalCase(arguments, options));
    // Errors come before --help: a line with both --help and a stray word returns 2, not 0.
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        // A stray word is no error to the parser, so errorText has nothing for it and the message
        // is made here.
        const QString error = parsed ? QString::fromUtf8("多余的参数“%1”。").arg(parser.positionalArguments().first())
                                     : parser.errorText();
        *printed = error + u'\n' + UsageText(parser, options);
        return 2;
    }
    if (parser.isSet(help)) {
        *printed = UsageText(parser, options);
        return 0;
    }
    if (parser.isSet(version)) {
        *printed = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
        return 0;
    }
    return -1;
}

int ReadCommandLine(int &argc, char **argv, const QString &name, const QString &description,
                    const QList<Option> &options, QCommandLineParser &parser)
{
    // Installed first, so that messages Qt gives during the parsing below already reach the log.
    qInstallMessageHandler(QtMessageLine);
    QCoreApplication::setApplicationName(name);
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(QStringLiteral(Q8_VERSION));
    // The list is built by hand because QCoreApplication::arguments() needs an application object,
    // which does not exist yet.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString printed;
    const int status = ParseArguments(parser, description, options, arguments, &printed);
    if (status < 0)
        return status;
    {
        // Qt's texts of the usage in Chinese need an application object, not a display.
        QCoreApplication texts(argc, argv);
        InstallChinese(texts);
        QCommandLineParser translated;
        // A fresh parser is used because the caller's already holds these options. The return
        // value is not needed: status stands from the first pass, and this one only replaces the
        // printed text.
        ParseArguments(translated, description, options, arguments, &printed);
    }
    std::fputs(printed.toLocal8Bit().constData(), status == 0 ? stdout : stderr);
    return status;
}

} // namespace ProgramStart
