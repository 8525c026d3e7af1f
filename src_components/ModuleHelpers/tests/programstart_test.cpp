// The programs' shared start: the command line and the default log.
#include "programstart.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

const QList<ProgramStart::Option> kBackupOptions = {
    {QStringLiteral("auto"), QStringLiteral("back up and end")},
    {QStringLiteral("hide"), QStringLiteral("no window")},
    {QStringLiteral("3307"), QStringLiteral("second server")},
    {QStringLiteral("after"), QStringLiteral("wait for a process"), QStringLiteral("pid")},
};

struct CommandCase {
    QStringList arguments;
    int status;
    const char *printedHas;   // "" when nothing is printed
    QStringList setOptions;
};

TEST(ProgramStart, CommandLineKeepsTheSingleDashOptionsAndRefusesTheRest)
{
    const CommandCase cases[] = {
        {{}, -1, "", {}},
        {{"-auto", "-hide"}, -1, "", {"auto", "hide"}},
        {{"-AUTO", "-Hide", "-3307"}, -1, "", {"auto", "hide", "3307"}},
        {{"-auto", "-after", "4242"}, -1, "", {"auto", "after"}},
        {{"--help"}, 0, "  -auto ", {}},
        {{"-h"}, 0, "  -hide ", {}},
        {{"--version"}, 0, "1.", {}},
        {{"--bogus"}, 2, "Usage:", {}},
        {{"-x"}, 2, "Usage:", {}},
        {{"-auto", "stray"}, 2, "stray", {}},
        {{"-after"}, 2, "Usage:", {}},
    };
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QCommandLineParser parser;
        QString printed;
        const int status = ProgramStart::ParseArguments(parser, QStringLiteral("backup"), kBackupOptions,
                                                        QStringList{QStringLiteral("Sorvandt")} + c.arguments, &printed);
        EXPECT_EQ(status, c.status);
        if (*c.printedHas) {
            EXPECT_TRUE(printed.contains(QString::fromUtf8(c.printedHas))) << printed.toStdString();
        } else {
            EXPECT_TRUE(printed.isEmpty());
        }
        for (const QString &option : c.setOptions)
            EXPECT_TRUE(parser.isSet(option)) << option.toStdString();
        if (c.setOptions.contains("after")) {
            EXPECT_EQ(parser.value("after"), "4242");
        }
    }
}

// Standard error captured into a file while the object lives.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    QByteArray Take()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, static_cast<qsizetype>(read));
        std::fclose(m_file);
        return bytes;
    }

private:
    int m_saved = -1;
    FILE *m_file = nullptr;
};

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TraceLog, DefaultStartWritesNoTraceAndTheLevelTurnsThemOnIntoABoundedFile)
{
    SetTraceSink(nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Q8.log"));

    SetTraceLevel(0);
    StderrCapture quiet;
    Trace("_DB_[ok:1]SELECT * FROM patient WHERE name='王小明'");
    LogNotice("database statement failed: error %u", 1205u);
    const QByteArray defaultLog = quiet.Take();
    EXPECT_FALSE(defaultLog.contains("王小明")) << "no statement in the default log";
    EXPECT_TRUE(defaultLog.contains("database statement failed: error 1205"));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d").match(QString::fromUtf8(defaultLog)).hasMatch());

    SetTraceLevel(1, path, 400);
    StderrCapture traced;
    for (int i = 0; i < 15; ++i)   // about 43 bytes a line: the file is full after ten
        Trace("_DB_[ok:1]SELECT %d", i);
    EXPECT_TRUE(traced.Take().isEmpty()) << "trace lines go to the file only";
    SetTraceLevel(0);
    const QByteArray current = FileBytes(path);
    const QByteArray previous = FileBytes(path + ".1");
    EXPECT_TRUE(current.contains("SELECT 14"));
    EXPECT_FALSE(current.contains("SELECT 9\n"));
    EXPECT_TRUE(previous.contains("SELECT 0\n") && previous.contains("SELECT 9\n")) << "a full file is kept once as .1";
    EXPECT_LE(current.size(), 400 + 80);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d ").match(QString::fromUtf8(current)).hasMatch());
    for (const QString &file : {path, path + ".1"})
        EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    EXPECT_EQ(TraceFilePath(QStringLiteral("Q8")), dir.filePath("state/q8/Q8.log"));
    EXPECT_TRUE(QFileInfo(dir.filePath("state/q8")).isDir());
    qunsetenv("XDG_STATE_HOME");
}

} // namespace
