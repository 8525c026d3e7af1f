// Real host processes: a second copy of the same user hands over to the
// first and ends at once; copies of different users run side by side, even
// when they share the temp folder.
#include "serverwait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <list>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A copy has taken the single-instance check once its socket shows under
// folder (its runtime folder, or its own folder in the temp folder).
int SocketsUnder(const QString &folder)
{
    int sockets = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat entry {};
        if (::stat(QFile::encodeName(it.next()).constData(), &entry) == 0 && S_ISSOCK(entry.st_mode))
            ++sockets;
    }
    return sockets;
}

class HostProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && tempDir.isValid() && runtimeA.isValid() && runtimeB.isValid());
        const QString program = programDir.filePath("Q8");
        ASSERT_TRUE(QFile::copy(Q8_BIN_DIR "/Q8", program));
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ExeGroup
                                           | QFile::ExeOther | QFile::ReadOther);
        writeFile("Plugin.ini", "[num]\ncount=0\n[info]\nversion=test\n");
        // No datagram may leave the machine: mode 1 in every host started here.
        writeFile("Config.xml", "<?xml version='1.0'?>\n<Root><Networking><Mode>1</Mode></Networking></Root>\n");
    }

    void TearDown() override
    {
        for (auto &p : started) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(2000);
        }
    }

    void writeFile(const char *name, const QByteArray &text)
    {
        QFile f(programDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // runtime empty: no XDG_RUNTIME_DIR, the user's folder in the temp folder.
    // prefix: a program that runs the host as another user.
    QProcess &start(const QString &runtime, const QStringList &prefix = {})
    {
        QProcess &p = *started.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tempDir.path());   // shared by every copy started here
        if (runtime.isEmpty())
            env.remove("XDG_RUNTIME_DIR");
        else
            env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("LD_LIBRARY_PATH", Q8_BIN_DIR);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString program = programDir.filePath("Q8");
        if (prefix.isEmpty())
            p.start(program, {});
        else
            p.start(prefix.first(), prefix.mid(1) + QStringList{program});
        EXPECT_TRUE(p.waitForStarted(5000));
        return p;
    }

    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QTemporaryDir runtimeA;
    QTemporaryDir runtimeB;
    std::list<std::unique_ptr<QProcess>> started;   // stopped at the end
};

TEST_F(HostProcessTest, SecondCopyOfTheSameUserHandsOverAndEnds)
{
    QProcess &first = start(runtimeA.path());
    ASSERT_TRUE(AwaitServer([&] { return SocketsUnder(runtimeA.path()) == 1; })) << "the first copy took the check";
    ASSERT_EQ(first.state(), QProcess::Running) << "a host with no modules must stay up";

    QProcess &second = start(runtimeA.path());
    EXPECT_TRUE(second.waitForFinished(60000)) << "a ceiling: the second copy ends once it has handed over";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);

    QThread::msleep(300);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QDir(tempDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "nothing of the host in the shared temp folder";
}

// Two sessions (two runtime folders) over one shared temp folder.
TEST_F(HostProcessTest, CopiesOfTwoSessionsRunSideBySide)
{
    QProcess &first = start(runtimeA.path());
    ASSERT_TRUE(AwaitServer([&] { return SocketsUnder(runtimeA.path()) == 1; })) << "the first copy took the check";
    QProcess &other = start(runtimeB.path());
    EXPECT_TRUE(AwaitServer([&] { return SocketsUnder(runtimeB.path()) == 1 || other.state() != QProcess::Running; }));
    EXPECT_EQ(SocketsUnder(runtimeB.path()), 1) << "the other session's copy took its own check";
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(other.state(), QProcess::Running);
}

// A real second user without a runtime folder of the session: both fall
// back to folders of their own in the shared temp folder.
TEST_F(HostProcessTest, AnotherOsUserRunsBesideUs)
{
    const passwd *nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody || QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "needs root, setpriv and the user nobody to start a copy as another user";
    QFile::setPermissions(tempDir.path(), QFileDevice::Permissions(0x7777));   // like /tmp, without sticky
    QFile::setPermissions(programDir.path(), QFile::permissions(programDir.path()) | QFile::ReadOther
                                                 | QFile::ExeOther);
    QProcess &mine = start(QString());
    ASSERT_TRUE(AwaitServer([&] { return SocketsUnder(tempDir.path()) == 1; })) << "our copy took the check";
    QProcess &theirs = start(QString(),
          {"setpriv", QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
           "--clear-groups"});
    EXPECT_TRUE(AwaitServer([&] { return SocketsUnder(tempDir.path()) == 2 || theirs.state() != QProcess::Running; }));
    EXPECT_EQ(SocketsUnder(tempDir.path()), 2) << "the other user's copy took its own check";
    EXPECT_EQ(mine.state(), QProcess::Running);
    EXPECT_EQ(theirs.state(), QProcess::Running);
}

} // namespace
