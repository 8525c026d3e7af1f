// Reading and writing Config.xml: defaults kept when the file or key is
// missing, groups found at any depth, writers that add only what is missing,
// and a file readable by its owner only.
#include "configxml.h"
#include "otheruser.h"
#include "testcapture.h"
#include "xmldomopt.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the Config.xml functions against a file in a temporary folder, which Q8_CONFIG_XML points
// to while a test runs. Tests put raw bytes there with write(), call the functions, and look at
// the outcome through contents(), mode(), count() and read(), each of which goes back to the disk.
// The later tests go through damaged files and files with too few permissions, one round per case.
// They restore or rewrite the file between rounds, so the order of steps inside the loops matters.
class ConfigXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("Config.xml"));
        qputenv("Q8_CONFIG_XML", file.toLocal8Bit());
    }
    // Removed again so that a later test in the same process does not inherit a path into a
    // deleted folder.
    void TearDown() override { qunsetenv("Q8_CONFIG_XML"); }

    void write(const QByteArray &bytes)
    {
        QFile f(file);
        // A failed ASSERT leaves write() alone, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    unsigned mode() const
    {
        struct stat st {};
        // The mask drops the file type bits; 0 stands for a file that cannot be looked up.
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
    int count(const char *path) const
    {
        // Loads a document of its own, so the count shows what was saved and not what a writer
        // held in memory.
        CXmlDomOpt xml;
        xml.LoadFile(file);
        return xml.CountNodes(QString::fromUtf8(path));
    }
    QString read(const char *group, const char *key) const
    {
        // A result of "default" shows that ReadConfigValue left the caller's value untouched.
        QString value = QStringLiteral("default");
        ReadConfigValue(QString::fromUtf8(group), QString::fromUtf8(key), value);
        return value;
    }

    // Each test has its own fixture object and so its own folder, removed with its contents at the
    // end.
    QTemporaryDir dir;
    QString file;
    CTestCapture trace;
};

TEST_F(ConfigXmlTest, PathComesFromTheEnvironmentOrTheProgramFolder)
{
    EXPECT_EQ(ConfigXmlPath(), file);
    qunsetenv("Q8_CONFIG_XML");
    // The folder depends on where the test program lies, so only the ending and the leading slash
    // are checked.
    EXPECT_TRUE(ConfigXmlPath().endsWith(QStringLiteral("/Config.xml")));
    EXPECT_TRUE(ConfigXmlPath().startsWith(u'/'));
}

TEST_F(ConfigXmlTest, NoFileKeepsDefaultsAndFirstWriterCreatesIt)
{
    QString value = QStringLiteral("default");
    EXPECT_FALSE(ReadConfigValue(QStringLiteral("Position"), QStringLiteral("LeftBarWidth"), value));
    EXPECT_EQ(value, QStringLiteral("default"));
    // The read returns plain false; the reason is found in the captured lines, where the failed
    // load comes first.
    EXPECT_TRUE(trace.Lines().front().startsWith(QStringLiteral("Failed to load DOM from ") + file + u'\n'));

    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Position"),
                                  {{QStringLiteral("LeftBarWidth"), QStringLiteral("180")},
                                   {QStringLiteral("MenuBarHeight"), QStringLiteral("30")}}));
    // A new document begins with the declaration, and the root is named "Root" because no file
    // gave another one.
    EXPECT_TRUE(contents().startsWith("<?xml version='1.0'?>\n<Root>"));
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(read("Position", "LeftBarWidth"), QStringLiteral("180"));
    EXPECT_EQ(read("Position", "MenuBarHeight"), QStringLiteral("30"));
    EXPECT_EQ(read("Position", "Missing"), QStringLiteral("default"));
}

TEST_F(ConfigXmlTest, LaterWritersUpdateInPlace)
{
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("DBConnect"), {{QStringLiteral("Password"), QStringLiteral("a b")}}));
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("DBConnect"), {{QStringLiteral("Password"), QStringLiteral("c d")},
                                                                 {QStringLiteral("Port"), QStringLiteral("3306")}}));
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Networking"), {{QStringLiteral("Mode"), QStringLiteral("1")}}));
    EXPECT_EQ(read("DBConnect", "Password"), QStringLiteral("c d"));
    EXPECT_EQ(read("DBConnect", "Port"), QStringLiteral("3306"));
    EXPECT_EQ(read("Networking", "Mode"), QStringLiteral("1"));
    // Values alone would not show a duplicate: a second DBConnect or Password could hide behind
    // the first match. Counts of 1 prove that the second write used the nodes already there.
    EXPECT_EQ(count("DBConnect"), 1);
    EXPECT_EQ(count("DBConnect/Password"), 1);
    EXPECT_EQ(count("Root"), 1);
}

TEST_F(ConfigXmlTest, NestedGroupIsFoundAndWrittenWhereItIs)
{
    // Position lies under Host but is asked for by its own name, so the lookup has to find a group
    // below another one.
    write("<Root><Host><Position><LeftBarWidth>7</LeftBarWidth></Position></Host></Root>");
    EXPECT_EQ(read("Position", "LeftBarWidth"), QStringLiteral("7"));
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Position"), {{QStringLiteral("LeftBarWidth"), QStringLiteral("8")}}));
    // A writer that looked just below the root would have added a second Position there, and this
    // count would be 2.
    EXPECT_EQ(count("Position"), 1);
    EXPECT_EQ(count("Host/Position/LeftBarWidth"), 1);
    EXPECT_EQ(read("Position", "LeftBarWidth"), QStringLiteral("8"));
}

TEST_F(ConfigXmlTest, ExistingFileBecomesOwnerOnly)
{
    write("<Root/>");
    // Set outright, so that the starting mode does not depend on the umask of the test run.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("DBConnect"), {{QStringLiteral("Password"), QStringLiteral("x")}}));
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(ConfigXmlTest, DifferentRootGetsTheGroupUnderIt)
{
    // OpenConfigForWrite makes a "Root" only when there is no usable document; here the existing
    // root, Config, takes the new group.
    write("<Config><Login><User>u</User></Login></Config>");
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Networking"), {{QStringLiteral("Mode"), QStringLiteral("1")}}));
    EXPECT_EQ(count("Config/Networking/Mode"), 1);
    EXPECT_EQ(read("Login", "User"), QStringLiteral("u"));
}

TEST_F(ConfigXmlTest, UnreadableFileIsKeptBesideTheNewOne)
{
    // The missing </Root> makes the load fail, so the write begins a new document and the old
    // Login remains in the copy alone.
    write("<Root><Login><User>u</User></Login>"); // cut short
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Networking"), {{QStringLiteral("Mode"), QStringLiteral("1")}}));
    EXPECT_EQ(read("Networking", "Mode"), QStringLiteral("1"));
    QFile bad(file + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QByteArray("<Root><Login><User>u</User></Login>"));
}

// Every writer of Config.xml and the check at start keep a damaged file's
// bytes as Config.xml.bad (the database settings may be mended from it).
TEST_F(ConfigXmlTest, DamagedFileIsToldAtStartAndKeptByEveryWriter)
{
    // The last entry gives its length, 6 characters and 3 zero bytes, since a QByteArray made from
    // the bare literal would end at the first zero.
    const QByteArray damaged[] = {
        "<Root><DBConnect><serverIP>10.0.0.5</serverIP>",   // cut short
        "not xml at all",
        QByteArray("<Root>\0\0\0", 9),
    };
    using Writer = std::function<bool()>;
    // Each entry returns true when it did its work; for the check at start that means it had
    // something to tell.
    const std::pair<const char *, Writer> writers[] = {
        {"key and value", [] { return WriteConfigValues(QStringLiteral("Login"), {{QStringLiteral("bCardLogin"), QStringLiteral("true")}}); }},
        {"open and save", [] {
             CXmlDomOpt xml;
             if (!OpenConfigForWrite(xml))
                 return false;
             xml.AddRootChild(QStringLiteral("Login"));
             return SaveConfig(xml);
         }},
        {"at start", [] { return !CheckConfigXmlAtStart().isEmpty(); }},
    };
    for (const QByteArray &bytes : damaged) {
        for (const auto &[name, writer] : writers) {
            SCOPED_TRACE(std::string(name) + " on " + bytes.left(20).toStdString());
            // The copy of the round before has to go, or it could pass for one made by this
            // writer.
            QFile::remove(file + QStringLiteral(".bad"));
            // Written anew each round, because the first two writers replace the damaged file with
            // a good one.
            write(bytes);
            ASSERT_TRUE(writer());
            QFile bad(file + QStringLiteral(".bad"));
            ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
            EXPECT_EQ(bad.readAll(), bytes);
            // The copy may hold the same password as the original, so group and others must not be
            // able to read it.
            EXPECT_EQ(bad.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        }
    }
    // The comma operator runs the three steps from left to right and keeps the last result: a good
    // file is written, the old copy removed, then the check is made.
    const QString told = (write("<Root><Login/></Root>"), QFile::remove(file + ".bad"), CheckConfigXmlAtStart());
    EXPECT_TRUE(told.isEmpty()) << "a sound file is not reported";
    EXPECT_FALSE(QFile::exists(file + ".bad"));
    write("<Root><DBConnect>");
    EXPECT_TRUE(CheckConfigXmlAtStart().contains(file + ".bad"));
}

// A second user of the desk: a Config.xml he may not open is whole and is
// told as a matter of permissions (no .bad copy, nothing written over it);
// one he may read but not write gives its settings and every writer says
// that nothing was saved.
TEST_F(ConfigXmlTest, AFileTheUserCannotOpenOrWriteIsToldSoAndLeftAsItIs)
{
    const QByteArray original = "<Root><DBConnect><serverIP>10.0.0.5</serverIP></DBConnect></Root>";
    // Both cases also use a folder without write permission, so the other user can neither put a
    // new file in place of the old one nor leave a copy beside it.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions enterAndRead =
        readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const struct {
        const char *what;
        QFileDevice::Permissions permissions;
        bool readable;
    } cases[] = {
        {"cannot be opened", {}, false},
        {"read-only", readOnly, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        write(original);
        ASSERT_TRUE(QFile::setPermissions(file, c.permissions));
        ASSERT_TRUE(QFile::setPermissions(dir.path(), enterAndRead));
        EXPECT_TRUE(RunAsOtherUser([&] {
            const QString told = CheckConfigXmlAtStart();
            // The message for a locked file has to name permissions and the variable that points
            // to another file; a mention of .bad would wrongly suggest damage.
            return c.readable ? told.isEmpty()
                              : told.contains(QStringLiteral("权限")) && told.contains(QStringLiteral("Q8_CONFIG_XML"))
                                    && !told.contains(QStringLiteral(".bad"));
        })) << "told at start";
        // A locked file reads like a missing option and keeps the default, while a read-only one
        // still gives its value.
        EXPECT_TRUE(RunAsOtherUser([&] { return read("DBConnect", "serverIP") == (c.readable ? "10.0.0.5" : "default"); }));
        EXPECT_TRUE(RunAsOtherUser([] {
            return !WriteConfigValues(QStringLiteral("DBConnect"), {{QStringLiteral("serverIP"), QStringLiteral("10.0.0.9")}});
        })) << "a key and value";
        EXPECT_TRUE(RunAsOtherUser([] {
            CXmlDomOpt xml;
            // The refusal comes at different steps: the locked file already fails in
            // OpenConfigForWrite, the read-only one opens and fails in SaveConfig.
            return !OpenConfigForWrite(xml) || !SaveConfig(xml);
        })) << "a whole document";
        // The owner's rights come back before the contents are compared, since the file of the
        // first case has none; the folder must be writable again for the next round's remove.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), enterAndRead | QFileDevice::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_EQ(contents(), original);
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".bad")));
    }
}

} // namespace
