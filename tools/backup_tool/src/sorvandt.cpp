// Sorvandt: the backup tool. "-auto" backs the database up into the
// automatic folder and ends, with status 1 when that failed; "-hide" keeps the window hidden; "-3307" works
// on the second server.
#include "sorvandtdlg.h"

#include "configxml.h"
#include "programstart.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>

int main(int argc, char **argv)
{
    // A client program that ends early must not take the tool with it.
    std::signal(SIGPIPE, SIG_IGN);
    // The tool's own version: --version, its caption and its about box.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.1"));
    QCommandLineParser parser;
    const int status = ProgramStart::ReadCommandLine(argc, argv, QStringLiteral("Sorvandt"),
                                                     QString::fromUtf8("Sorvandt 数据库与影像备份、还原"),
                                                     SorvandtOptions::Definitions(), parser);
    if (status >= 0)
        return status;
    const SorvandtOptions options = SorvandtOptions::FromParser(parser);
    // From cron or over SSH there is no display, and a hidden backup needs none.
    if (!options.NeedsDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ProgramStart::ProvideRuntimeFolder();
    } else if (ProgramStart::RefuseWithoutDisplay(QStringLiteral("Sorvandt"))) {
        return 1;
    }
    QApplication app(argc, argv);
    ProgramStart::Prepare(app);
    ApplyTraceLevel(QStringLiteral("Sorvandt"));
    const SorvandtSetup setup = SorvandtSetup::Read(options, QCoreApplication::applicationDirPath());
    CSorvandtDlg dialog(setup, std::make_unique<CDatabaseService>(setup.place, setup.connection.port, setup.serviceUnit));
    if (!dialog.Initialise())
        return dialog.ExitCode();
    if (!options.hide) {
        dialog.exec();
        return dialog.ExitCode();
    }
    QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
    app.setQuitOnLastWindowClosed(false);
    app.exec();
    return dialog.ExitCode();
}
