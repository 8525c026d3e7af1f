// Kestrova: keeps the clients' attachments in its store folder. A foreground
// daemon whose lines go to standard output; the registration options write
// or remove its systemd unit and end.
#include "ckestrovaserver.h"
#include "cserviceunit.h"
#include "kestrovaoptions.h"
#include "peerfilter.h"

#include <QCoreApplication>

#include <cstdio>

// The stages run in a fixed order, each ending the program if it applies: a refused command line
// with 2, help or version with 0, registration with 0 or 1. Only a plain run reaches the server,
// whose Run result becomes the exit code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(Q8_VERSION));
    // The application object has to exist before this, since arguments() and applicationDirPath()
    // read from it; mid(1) drops the program's name, which Parse would report as an unknown
    // option.
    const KestrovaOptions options = KestrovaOptions::Parse(app.arguments().mid(1), app.applicationDirPath());
    // Tested before help, so "--help --bogus" ends with 2 and the usage on stderr.
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "Kestrova: %s\n%s", options.error.toUtf8().constData(),
                     KestrovaOptions::Usage().toUtf8().constData());
        return 2;
    }
    if (options.help || options.version) {
        const QString text = options.help ? KestrovaOptions::Usage() : QStringLiteral("Kestrova %1\n").arg(Q8_VERSION);
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    if (options.registration != KestrovaOptions::Registration::None) {
        CSystemctl systemctl;
        // An empty string from Apply means success.
        const QString error = CServiceUnit(options.unitDir, systemctl).Apply(options, app.applicationFilePath());
        if (!error.isEmpty())
            std::fprintf(stderr, "Kestrova: %s\n", error.toUtf8().constData());
        else if (options.registration == KestrovaOptions::Registration::Service)
            std::printf("Kestrova: %s enabled and started, as %s; files in %s\n", CServiceUnit::kUnitName,
                        options.storeGiven ? "the store's owner" : "a user of its own",
                        (options.storeGiven ? options.store : QString::fromLatin1(CServiceUnit::kStateStore))
                            .toUtf8().constData());
        return error.isEmpty() ? 0 : 1;
    }
    CPeerFilter filter;
    // Parsed before the server is built, so a bad list ends the program with nothing listening.
    if (!filter.Parse(options.allow)) {
        std::fprintf(stderr, "Kestrova: bad client networks %s\n", options.allow.toUtf8().constData());
        return 2;
    }
    return CKestrovaServer(options, filter).Run();
}
