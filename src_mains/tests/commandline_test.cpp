// Every program answers --help and --version and refuses an unknown option
// with its usage (which lists --version), before any window, display,
// database or device is touched.
#include "nodisplay.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

// One start of a program: its argument, the exit status it must end with, and a piece of text it
// must print on the named stream.
struct ProgramCase {
    const char *program;
    const char *argument;
    int status;
    bool onStdout;        // else on standard error
    const char *printedHas;
};

TEST(CommandLine, EveryProgramAnswersHelpAndVersionAndRefusesTheUnknown)
{
    // The statuses tell the outcomes apart: 0 for an answered question, 2 for a refused argument
    // and 1 for a window that has no display.
    const ProgramCase cases[] = {
        {"Q8", "--help", 0, true, "--version"},
        {"Q8", "--version", 0, true, "Q8 1."},
        {"Q8", "--no-such-option", 2, false, "--version"},
        {"Q8", "-auto", 2, false, "--version"},
        {"Sorvandt", "--help", 0, true, "-hide"},
        {"Sorvandt", "--version", 0, true, "Sorvandt 2.0.1"},
        {"Sorvandt", "--no-such-option", 2, false, "--version"},
        {"Glenwick", "--help", 0, true, "--version"},
        {"Glenwick", "--version", 0, true, "Glenwick 1."},
        {"Glenwick", "stray", 2, false, "--version"},
        {"Kestrova", "--help", 0, true, "-RegServer"},
        {"Kestrova", "--version", 0, true, "Kestrova 1."},
        {"Kestrova", "--no-such-option", 2, false, "--version"},
        // A window without a display: one line and status 1, not Qt's abort.
        {"Q8", "", 1, false, "no display"},
        {"Sorvandt", "-auto", 1, false, "no display"},
        {"Glenwick", "", 1, false, "no display"},
    };
    QTemporaryDir home;
    for (const ProgramCase &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.argument);
        QProcess program;
        QProcessEnvironment env = NoDisplayEnvironment();
        // The home folder is an empty temporary one and no Config.xml is written there, so the
        // programs have to answer without either.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("Q8_CONFIG_XML"), home.filePath(QStringLiteral("Config.xml")));
        program.setProcessEnvironment(env);
        // Skipping empty parts turns "" into no argument at all. Otherwise the program would be
        // given one empty argument.
        const QStringList arguments = QString::fromLatin1(c.argument).split(u' ', Qt::SkipEmptyParts);
        program.start(QStringLiteral(Q8_BIN_DIR "/") + QLatin1String(c.program), arguments);
        // This also fails when the program could not be started. The assertion ends the whole
        // test, and the QProcess destructor kills a program that is still running.
        ASSERT_TRUE(program.waitForFinished(20000)) << "the program went on instead of answering";
        // The exit code says something only after a normal exit, so a crash is reported apart from
        // a wrong status.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.status);
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        // Both streams are printed on a failure, so text that went to the wrong one can be seen.
        EXPECT_TRUE((c.onStdout ? out : err).contains(c.printedHas)) << out.toStdString() << err.toStdString();
    }
}

} // namespace
