// Connection settings: the stored password form, Config.xml keys and
// defaults, the private server's buffer pool, the connection dialog, the
// settings page and the branch chooser.
#include "bufferpool.h"
#include "configpage.h"
#include "databasedlg.h"
#include "dbpassword.h"
#include "dbsettingsstore.h"
#include "dlgselectserver.h"
#include "testconfigfile.h"

#include "messagebox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <sys/stat.h>

namespace {

// The 95 characters from space (0x20) to tilde (0x7e). They include the apostrophe and backslash,
// which the stored form treats specially, and the < and & that XML must escape.
QString AllPrintable()
{
    QString text;
    for (char c = 0x20; c < 0x7f; ++c)
        text += QLatin1Char(c);
    return text;
}

// Searches the whole widget tree by object name, so the object names set in the dialogs are part
// of what these tests pin down.
template <typename T>
T *Child(QWidget &parent, const char *name)
{
    T *child = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

} // namespace

TEST(DbPassword, EveryWrittenPasswordIsReadBack)
{
    // The list covers a quote, a backslash next to a quote, characters beyond ASCII, a long text
    // of 5 * 95 = 475 characters, and a lone space that trimming would lose.
    const QString passwords[] = {"secret", "it's", "a\\b'c", "密码w8", AllPrintable(), AllPrintable().repeated(5), " "};
    for (const QString &plain : passwords) {
        SCOPED_TRACE(plain.toStdString());
        const QString stored = ScrambleDbPassword(plain);
        EXPECT_EQ(UnscrambleDbPassword(stored), plain);
        EXPECT_NE(stored, plain);
        EXPECT_FALSE(stored.contains(u'\'')) << "an apostrophe is stored as a line feed";
        EXPECT_FALSE(stored.contains(u'\x0b')) << "XML cannot hold a vertical tab";
        // The older form is imitated by putting 0x0b wherever the stored text has a backslash.
        // Both characters must therefore decode to the same thing.
        QString older = stored;
        older.replace(u'\\', u'\x0b');
        EXPECT_EQ(UnscrambleDbPassword(older), plain) << "older files: vertical tab for backslash";
    }
    // Keeps the older-form check meaningful: at least this password has a backslash in its stored
    // text, so the replacement in the loop really changes something.
    EXPECT_TRUE(ScrambleDbPassword(AllPrintable()).contains(u'\\'));
}

// Time-outs: sane defaults; a value that is no positive number keeps them.
TEST(DbSettingsFile, TimeoutsHaveDefaultsAndTakePositiveSeconds)
{
    {
        TestConfigFile config("<Root/>");
        const DbSettings read = ReadDbSettings();
        EXPECT_EQ(read.connectTimeout, 10);
        EXPECT_EQ(read.readTimeout, 60);
        EXPECT_EQ(read.writeTimeout, 60);
    }
    // Each key is judged alone: 3 is taken, while 0 and "x" fall back to 60 without affecting
    // their neighbour.
    TestConfigFile config("<Root><DBConnect><connectTimeout>3</connectTimeout><readTimeout>0</readTimeout>"
                          "<writeTimeout>x</writeTimeout></DBConnect></Root>");
    const DbSettings read = ReadDbSettings();
    EXPECT_EQ(read.connectTimeout, 3);
    EXPECT_EQ(read.readTimeout, 60);
    EXPECT_EQ(read.writeTimeout, 60);
}

// A quarter of the machine unless Config.xml names a size; never below the
// server's own default.
TEST(DbSettingsFile, BufferPoolFollowsTheMachineUnlessSet)
{
    constexpr int64_t kMb = 1024 * 1024;
    // Worked cases: 24 * 1024 MB / 4 = 6144, and 2051 / 4 = 512.75 is expected as 512. A quarter
    // of 256 is 64, which is raised to the floor of 128, as is an unknown machine size of 0. A
    // stored 4096 wins even on a 1024 MB machine, but a stored 64 is still raised to 128. The
    // stored "x" and "0" count as not set and give the quarter, 4096.
    const struct {
        int64_t machineMb;
        const char *stored;   // DBConnect/bufferPoolMB, nullptr: absent
        int expectedMb;
    } cases[] = {
        {24 * 1024, nullptr, 6 * 1024}, {16 * 1024, nullptr, 4096}, {2 * 1024 + 3, nullptr, 512},
        {256, nullptr, 128},            {0, nullptr, 128},          {16 * 1024, "2048", 2048},
        {1024, "4096", 4096},           {16 * 1024, "64", 128},     {16 * 1024, "x", 4096},
        {16 * 1024, "0", 4096},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.machineMb << " MB, " << (c.stored ? c.stored : "not set"));
        TestConfigFile config(c.stored ? "<Root><DBConnect><bufferPoolMB>" + QByteArray(c.stored) + "</bufferPoolMB></DBConnect></Root>"
                                       : QByteArray("<Root/>"));
        // The stored size passes through ReadDbSettings, so the parsing of the key is tested
        // together with the calculation.
        EXPECT_EQ(BufferPool::Megabytes(c.machineMb * kMb, ReadDbSettings().bufferPoolMb), c.expectedMb);
    }
    // The real memory size differs between machines, so only its sign can be checked.
    EXPECT_GT(BufferPool::MachineBytes(), 0);
    EXPECT_EQ(BufferPool::ScriptArgument(6144), QStringLiteral("6144M"));
}

// Three stages: defaults from an empty root, a file written by hand, and a round trip through
// SaveDbConnect and ReadDbSettings.
TEST(DbSettingsFile, DefaultsKeysAndStoredPassword)
{
    {
        TestConfigFile config("<?xml version=\"1.0\"?><Root/>");
        const DbSettings defaults = ReadDbSettings();
        EXPECT_EQ(defaults.serverIP, "127.0.0.1");
        EXPECT_EQ(defaults.dbName, "zv");
        EXPECT_EQ(defaults.userName, "zv");
        EXPECT_EQ(defaults.password, "w8");
        EXPECT_EQ(defaults.port, 3306);
        EXPECT_FALSE(defaults.autoStart);
        EXPECT_FALSE(defaults.keepAlive);
    }
    {
        TestConfigFile config("<Root><DBConnect><serverIP>10.0.0.5</serverIP><port>x1</port>"
                              "<bAutoStart>yes</bAutoStart><bKeepAlive>false</bKeepAlive>"
                              "<password>w8</password></DBConnect></Root>");
        const DbSettings read = ReadDbSettings();
        EXPECT_EQ(read.serverIP, "10.0.0.5");
        // An absent port gives 3306, but one that is present and unreadable gives 0, not the
        // default.
        EXPECT_EQ(read.port, 0) << "a port that is no number";
        EXPECT_TRUE(read.autoStart) << "true unless exactly \"false\"";
        EXPECT_FALSE(read.keepAlive);
        // The plain text "w8" in the file is read as it stands, without being unscrambled into
        // something else.
        EXPECT_EQ(read.password, "w8");
    }
    for (const QString &password : {QString("w8"), QString("it's\\mine"), QString("'edge'"), AllPrintable()}) {
        // With no content given, no Config.xml exists yet, so SaveDbConnect has to create it.
        TestConfigFile config;
        DbSettings settings;
        settings.password = password;
        settings.port = 3307;
        settings.keepAlive = true;
        SaveDbConnect(settings);
        const QByteArray file = config.Content();
        // Only the default password "w8" may appear in clear. For the other three this element
        // must be absent, and the next check looks for readable pieces of them.
        EXPECT_EQ(file.contains("<password>w8</password>"), password == "w8");
        EXPECT_FALSE(file.contains("mine") || file.contains("edge"));
        EXPECT_TRUE(file.contains("<port>3307</port>"));
        EXPECT_TRUE(file.contains("<bKeepAlive>true</bKeepAlive>"));
        struct stat info {};
        ASSERT_EQ(stat(config.Path().toUtf8().constData(), &info), 0);
        // The mask keeps the permission bits: read and write for the owner, nothing for group and
        // others, because the file holds the password.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const DbSettings read = ReadDbSettings();
        EXPECT_EQ(read.password, password);
        EXPECT_EQ(read.port, 3307);
    }
}

TEST(DbDialogs, ConnectionDialogWritesBackOnOkOnly)
{
    QString server = "127.0.0.1", name = "zv", user = "zv", password = "w8";
    int port = 3306;
    for (const bool ok : {false, true}) {
        CDataBaseDlg dialog(&server, &name, &user, &password, &port);
        EXPECT_EQ(Child<QLineEdit>(dialog, "serverIP")->text(), "127.0.0.1");
        Child<QLineEdit>(dialog, "serverIP")->setText("10.1.2.3");
        Child<QLineEdit>(dialog, "password")->setText("pw");
        Child<QSpinBox>(dialog, "port")->setValue(3307);
        ok ? dialog.accept() : dialog.reject();
    }
    EXPECT_EQ(server, "10.1.2.3");
    EXPECT_EQ(port, 3307);
    EXPECT_EQ(password, "pw");
    EXPECT_EQ(name, "zv");
}

TEST(DbDialogs, SettingsPageMirrorsAndApplies)
{
    TestConfigFile config("<Root><OFS><IP>127.0.0.1</IP></OFS></Root>");
    CDbSettingsStore store;
    CConfigPage page(store);
    QLineEdit *server = Child<QLineEdit>(page, "serverIP");
    QLineEdit *fileServer = Child<QLineEdit>(page, "fileServerIP");
    EXPECT_EQ(Child<QLineEdit>(page, "fileServerPort")->text(), "8000");
    EXPECT_TRUE(Child<QCheckBox>(page, "sameAddress")->isChecked()) << "file server equals the database server";

    server->clear();
    // Real key events make the field emit textEdited as well as textChanged; setText would emit
    // only the latter.
    QTest::keyClicks(server, "10.0.0.9");
    EXPECT_EQ(fileServer->text(), "10.0.0.9") << "mirrored as it is typed";
    EXPECT_TRUE(page.IsModified());
    // bAutoStart is absent from the file and so starts unchecked; one click turns it on.
    Child<QCheckBox>(page, "bAutoStart")->click();
    page.OnApply();
    // Applying must reach both places, the store in memory and the file, and the mirrored address
    // must land in the OFS section too.
    EXPECT_EQ(store.Get().serverIP, "10.0.0.9");
    EXPECT_TRUE(store.Get().autoStart);
    const QByteArray file = config.Content();
    EXPECT_TRUE(file.contains("<serverIP>10.0.0.9</serverIP>"));
    EXPECT_TRUE(file.contains("<bAutoStart>true</bAutoStart>"));
    EXPECT_TRUE(file.contains("<IP>10.0.0.9</IP>"));
}

TEST(DbDialogs, BranchChooserPreselectsAndInsistsOnAChoice)
{
    TestConfigFile config("<Root><LoginServers><Server name=\"东店\" ip=\"10.0.0.1\"/>"
                          "<Server name=\"西店\" ip=\"10.0.0.2\"/></LoginServers></Root>");
    {
        CDlgSelectServer dialog("10.0.0.2");
        QComboBox *branches = dialog.findChild<QComboBox *>();
        ASSERT_EQ(branches->count(), 2);
        EXPECT_EQ(branches->itemText(0), "东店");
        // The address given to the dialog matches the second entry, hence index 1.
        EXPECT_EQ(branches->currentIndex(), 1);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.ChosenServer(), "10.0.0.2");
    }
    QStringList shown;
    // Answers the message box in place of a user, for whom the modal box would otherwise wait. The
    // lambda holds a reference to shown, so it is removed again before the test ends.
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        shown << request.text;
        return QMessageBox::Ok;
    });
    CDlgSelectServer dialog("10.9.9.9");
    // An address that is in no entry selects nothing instead of falling back on the first branch.
    EXPECT_EQ(dialog.findChild<QComboBox *>()->currentIndex(), -1);
    dialog.accept();
    SetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(shown, QStringList{"请选择门店！"});
    // The refused accept() must leave the dialog open, with its result unset and no server chosen.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.ChosenServer().isEmpty());
}
