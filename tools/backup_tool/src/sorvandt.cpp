// Sorvandt: the backup tool. "-auto" backs the database up into the
// automatic folder and ends, with status 1 when that failed; "-hide" keeps the window hidden; "-3307" works
// on the second server.
#include "sorvandtdlg.h"

#include <QApplication>

#include <csignal>

int main(int argc, char **argv)
{
    // A client program that ends early must not take the tool with it.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    const SorvandtOptions options = SorvandtOptions::Parse(app.arguments().mid(1));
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
