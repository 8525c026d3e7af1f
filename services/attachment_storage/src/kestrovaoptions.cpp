/*
 * Turns the argument list into one KestrovaOptions value, and that value back into arguments for a
 * unit. Parse starts from the defaults and walks the list once from left to right, writing what it
 * finds straight into the result. A bad value or an unknown word leaves text in error while the
 * walk goes on, so a caller has to look at error before it uses another field. ServerArguments
 * spells the options the way Parse reads them, so the two have to change together.
 */
#include "kestrovaoptions.h"

#include "peerfilter.h"

#include <QDir>
#include <QList>
#include <QPair>

#include <algorithm>

namespace {

// Takes one leading '-' or '/' and compares the whole rest without regard to case: "/service"
// gives Service, while "--Service" leaves "-Service" to compare and gives None.
KestrovaOptions::Registration RegistrationOf(const QString &arg)
{
    // The size test comes first because arg[0] must not be read from an empty argument; a lone "-"
    // ends here too.
    if (arg.size() < 2 || (arg[0] != u'-' && arg[0] != u'/'))
        return KestrovaOptions::Registration::None;
    const QString word = arg.mid(1);
    if (word.compare(QLatin1String("UnregServer"), Qt::CaseInsensitive) == 0)
        return KestrovaOptions::Registration::UnregServer;
    if (word.compare(QLatin1String("RegServer"), Qt::CaseInsensitive) == 0)
        return KestrovaOptions::Registration::RegServer;
    if (word.compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0)
        return KestrovaOptions::Registration::Service;
    return KestrovaOptions::Registration::None;
}

} // namespace

KestrovaOptions KestrovaOptions::Parse(const QStringList &args, const QString &programFolder)
{
    KestrovaOptions options;
    options.store = QDir(programFolder).filePath(QStringLiteral("ObjectStorage"));
    // The header leaves allow empty, and CPeerFilter::Parse refuses an empty list, so the default
    // has to be set here.
    options.allow = CPeerFilter::DefaultNetworks();
    // The options that take a value, with what the value is.
    const QList<QPair<QString, QString>> valued = {
        {QStringLiteral("--store"), QStringLiteral("a folder")},   {QStringLiteral("--port"), QStringLiteral("a port")},
        {QStringLiteral("--listen"), QStringLiteral("an address")}, {QStringLiteral("--allow"), QStringLiteral("networks")},
        {QStringLiteral("--max-request"), QStringLiteral("bytes")}, {QStringLiteral("--unit-dir"), QStringLiteral("a folder")},
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // Only the last argument can be without a follower, so the table is searched only there.
        // Without this step a trailing "--port" would fail its hasValue test below and be reported
        // as an unknown option.
        if (!hasValue) {
            const auto option = std::find_if(valued.begin(), valued.end(), [&arg](const auto &v) { return v.first == arg; });
            if (option != valued.end()) {
                options.error = QStringLiteral("%1 needs its value (%2)").arg(arg, option->second);
                break;
            }
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--version")) {
            options.version = true;
        } else if (arg == QLatin1String("--store") && hasValue) {
            // A relative folder is resolved against the current directory now, so the path
            // ServerArguments later hands to a unit does not depend on where that unit starts. The
            // ++i consumes the value, which keeps the loop from reading it as an option.
            options.store = QDir(args[++i]).absolutePath();
            options.storeGiven = true;
        } else if (arg == QLatin1String("--port") && hasValue) {
            bool ok = false;
            options.port = args[++i].toInt(&ok);
            // 1 to 65535 pass; 0, 65536 and text such as "http" do not. After the ++i above,
            // args[i] is the value, so the message quotes that and not "--port".
            if (!ok || options.port <= 0 || options.port > 65535)
                options.error = QStringLiteral("bad port ") + args[i];
        } else if (arg == QLatin1String("--listen") && hasValue) {
            options.listen = args[++i];
        } else if (arg == QLatin1String("--allow") && hasValue) {
            options.allow = args[++i];
        } else if (arg == QLatin1String("--max-request") && hasValue) {
            bool ok = false;
            options.maxRequest = args[++i].toLongLong(&ok);
            if (!ok || options.maxRequest <= 0)
                options.error = QStringLiteral("bad request limit ") + args[i];
        } else if (arg == QLatin1String("--unit-dir") && hasValue) {
            options.unitDir = args[++i];
        } else if (const Registration registration = RegistrationOf(arg); registration != Registration::None) {
            // The first registration option wins: "-RegServer -Service" stays RegServer, and the
            // second word is accepted without effect.
            if (options.registration == Registration::None)
                options.registration = registration;
        } else {
            options.error = QStringLiteral("unknown option ") + arg;
        }
    }
    return options;
}

QString KestrovaOptions::Usage()
{
    return QStringLiteral(
        "Usage: Kestrova [options]\n"
        "Attachment storage service of the Q8 workstations.\n\n"
        "  --store <folder>       where the files are kept (default: ObjectStorage beside the program)\n"
        "  --port <port>          HTTP port (default 8000)\n"
        "  --listen <address>     the address to listen on (default: every address)\n"
        "  --allow <networks>     client networks allowed, comma separated\n"
        "  --max-request <bytes>  the largest request taken (default 536870912)\n"
        "  --unit-dir <folder>    where the systemd unit is written (default /etc/systemd/system)\n"
        "  -RegServer             write the systemd unit and end\n"
        "  -Service               write, enable and start the unit (its own user, files in /var/lib/kestrova;\n"
        "                         with --store, run as the owner of that folder, never root)\n"
        "  -UnregServer           stop, disable and remove the unit\n"
        "  -h, --help             this text\n"
        "  --version              the version\n");
}

// Registration, help and the unit folder are left out: a unit started with "-Service" among its
// arguments would register again instead of serving.
QStringList KestrovaOptions::ServerArguments() const
{
    QStringList args{QStringLiteral("--store"), store, QStringLiteral("--port"), QString::number(port),
                     QStringLiteral("--allow"), allow};
    // An empty listen stands for every address, which is also what Parse leaves when the option is
    // absent, so the pair is dropped rather than written with an empty value.
    if (!listen.isEmpty())
        args << QStringLiteral("--listen") << listen;
    args << QStringLiteral("--max-request") << QString::number(maxRequest);
    return args;
}
