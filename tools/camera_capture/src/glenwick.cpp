// Glenwick: the camera capture program. No options beyond --help and
// --version, no settings but the log level: the window runs until the user closes it. Only where GLENWICK_CAPTURE_ONCE
// names a device (set by the tests that drive Q8, never by an installation)
// it takes one picture from that device, hands it over and ends.
#include "glenwickdlg.h"
#include "sanelibrary.h"
#include "sanesource.h"

#include "configxml.h"
#include "programstart.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char **argv)
{
    QCommandLineParser parser;
    const int status = ProgramStart::ReadCommandLine(argc, argv, QStringLiteral("Glenwick"),
                                                     QString::fromUtf8("Glenwick 摄像头拍照"), {}, parser);
    if (status >= 0)
        return status;
    if (ProgramStart::RefuseWithoutDisplay(QStringLiteral("Glenwick")))
        return 1;
    QApplication app(argc, argv);
    ProgramStart::Prepare(app);
    ApplyTraceLevel(QStringLiteral("Glenwick"));
    CGlenwickDlg dialog(std::make_unique<CSaneSource>(std::make_unique<CSaneLibrary>()),
                        QCoreApplication::applicationDirPath());
    const QString once = qEnvironmentVariable("GLENWICK_CAPTURE_ONCE");
    if (!once.isEmpty())
        return dialog.CaptureFrom(once) ? 0 : 1;
    dialog.exec();
    return 0;
}
