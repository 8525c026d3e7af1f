// Two real host processes: the second hands over to the first and ends at
// once, the first keeps running.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class HostProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && tempDir.isValid());
        const QString program = programDir.filePath("Q8");
        ASSERT_TRUE(QFile::copy(Q8_BIN_DIR "/Q8", program));
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        writeFile("Plugin.ini", "[num]\ncount=0\n[info]\nversion=test\n");
        // No datagram may leave the machine: mode 1 in every host started here.
        writeFile("Config.xml", "<?xml version='1.0'?>\n<Root><Networking><Mode>1</Mode></Networking></Root>\n");
    }

    void writeFile(const char *name, const QByteArray &text)
    {
        QFile f(programDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    void start(QProcess &p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tempDir.path());   // lock and socket private to this test
        env.insert("LD_LIBRARY_PATH", Q8_BIN_DIR);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(programDir.filePath("Q8"), {});
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    QTemporaryDir programDir;
    QTemporaryDir tempDir;
};

TEST_F(HostProcessTest, SecondCopyHandsOverAndEndsWhileTheFirstRuns)
{
    QProcess first;
    start(first);
    QThread::msleep(1500);
    ASSERT_EQ(first.state(), QProcess::Running) << "a host with no modules must stay up";

    QProcess second;
    start(second);
    EXPECT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);

    QThread::msleep(300);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(5000);
    if (first.state() != QProcess::NotRunning)
        first.kill();
}

} // namespace
