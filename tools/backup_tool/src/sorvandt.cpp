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
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const int status = ProgramStart::Start(
        app, QStringLiteral("Sorvandt"), QString::fromUtf8("Sorvandt 数据库与影像备份、还原"),
        {{QStringLiteral("auto"), QString::fromUtf8("备份数据库到自动备份目录后退出（失败时状态为1）")},
         {QStringLiteral("hide"), QString::fromUtf8("不显示窗口")},
         {QStringLiteral("3307"), QString::fromUtf8("使用第二个数据库服务器（端口3307）")},
         {QStringLiteral("after"), QString::fromUtf8("等该进程结束后再开始"), QStringLiteral("pid")}},
        parser);
    if (status >= 0)
        return status;
    ApplyTraceLevel(QStringLiteral("Sorvandt"));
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
