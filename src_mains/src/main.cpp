// Q8: the host program of the clinic workstation.
#include "configxml.h"
#include "hostapp.h"
#include "programstart.h"
#include "trace.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QCommandLineParser parser;
    const int status = ProgramStart::ReadCommandLine(argc, argv, QStringLiteral("Q8"), QString::fromUtf8("Q8 口腔诊所工作站"),
                                                     {}, parser);
    // A negative status means carry on; zero or more ends the program with that exit code.
    if (status >= 0)
        return status;
    // Has to precede QApplication, whose constructor aborts the process when no display can be
    // opened.
    if (ProgramStart::RefuseWithoutDisplay(QStringLiteral("Q8")))
        return 1;
    QApplication app(argc, argv);
    ProgramStart::Prepare(app);
    ApplyTraceLevel(QStringLiteral("Q8"));
    LogNotice("Q8 %s starting", qUtf8Printable(QCoreApplication::applicationVersion()));
    CHostApp host;
    // ExitInstance() runs after a failed start too and supplies the exit code on both paths.
    if (!host.InitInstance())
        return host.ExitInstance();
    app.exec();
    return host.ExitInstance();
}
