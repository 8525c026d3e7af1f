// The page "网络通讯" and the dialog "组播地址配置" on settings in memory and a
// Config.xml of the test's own.
#include "configpage.h"
#include "dlgbroadcast.h"
#include "testcapture.h"

#include "configxml.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the dialog and the page directly through their widgets and compares what they show, what
// they keep in memory and what reaches Config.xml. The page reads and changes the fixture's
// settings through two callbacks, while Stored() reads the file, so a test can tell a change in
// memory from one that was written. Message boxes land in a CTestCapture, where BoxTexts() picks
// them up. Load() comes first in each page test, since the widgets are filled from the settings
// there.
const char kRange[] = "广播地址必须在224.0.0.3到239.255.255.255之间！";
const char kPortRange[] = "端口必须是1到65535之间的整数！";

// Keeps the order of the boxes. Comparing the whole list also checks their number, so an empty
// list means that no box came up.
QStringList BoxTexts(const CTestCapture &capture)
{
    QStringList texts;
    for (const MessageBoxRequest &box : capture.Boxes())
        texts.append(box.text);
    return texts;
}

TEST(DlgBroadcastTest, GroupAddressAndPortRules)
{
    struct Case {
        const char *address;
        const char *port;
        bool accepted;
        const char *message;   // nullptr: none
    };
    const Case cases[] = {
        {"224.0.0.10", "9100", true, nullptr},
        {"224.0.0.3", "1", true, nullptr},
        {"239.255.255.255", "65535", true, nullptr},
        {"224.0.0.2", "9100", false, kRange},
        {"240.0.0.1", "9100", false, kRange},
        {"", "9100", false, kRange},   // an empty control is 0.0.0.0
        {"224.0.0.10", "abc", false, kPortRange},
        {"224.0.0.10", "0", false, kPortRange},
        {"224.0.0.10", "65536", false, kPortRange},
    };
    for (const Case &c : cases) {
        // Capture and dialog are new for each row, so neither a box nor a result carries over to
        // the next one.
        CTestCapture capture;
        CDlgBroadcast dialog(QStringLiteral("225.1.2.3"), 9002);
        EXPECT_EQ(dialog.addressEdit()->text(), QStringLiteral("225.1.2.3"));
        EXPECT_EQ(dialog.portEdit()->text(), QStringLiteral("9002"));
        dialog.addressEdit()->setText(QString::fromUtf8(c.address));
        dialog.portEdit()->setText(QString::fromUtf8(c.port));
        dialog.accept();
        // A QDialog starts with the result Rejected, so a refused accept() leaves it there and one
        // comparison covers both outcomes.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.address << " " << c.port;
        EXPECT_EQ(BoxTexts(capture), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
            << c.address << " " << c.port;
        if (c.accepted) {
            EXPECT_EQ(dialog.groupAddress(), QString::fromUtf8(c.address));
            EXPECT_EQ(dialog.port(), QString::fromUtf8(c.port).toUShort());
        }
    }
}

// Members are destroyed in reverse order, so the page goes before the settings and addresses its
// callbacks reach through this. Keep page declared after them.
class NetworkPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The variable holds for the whole process, so TearDown removes it again. The temporary
        // directory starts empty, which means a key can be found only after the page has written
        // it.
        qputenv("Q8_CONFIG_XML", dir.filePath(QStringLiteral("Config.xml")).toUtf8());
        settings.mode = 2;
        settings.localAddress = QStringLiteral("192.168.1.5");
        page.SetAddressSource([this](QStringList &list) {
            list = addresses;
            return true;
        });
    }
    void TearDown() override { qunsetenv("Q8_CONFIG_XML"); }

    static QString Stored(const char *key)
    {
        // This text stays when the key is not in the file, which sets a missing key apart from one
        // stored as empty.
        QString value = QStringLiteral("<missing>");
        ReadConfigValue(QStringLiteral("Networking"), QString::fromLatin1(key), value);
        return value;
    }

    QTemporaryDir dir;
    NetSettings settings;
    QStringList addresses = {QStringLiteral("192.168.1.5"), QStringLiteral("10.0.0.2")};
    // The first callback returns a copy, so the page can change the fixture's settings only by
    // calling the second.
    CConfigPage page{[this] { return settings; }, [this](const NetSettings &s) { settings = s; }};
    CTestCapture capture;
};

TEST_F(NetworkPageTest, LoadShowsTheSettingsAndMarksThePageChanged)
{
    page.Load();
    // The fixture sets neither group nor port, so the values expected here are the defaults.
    EXPECT_EQ(page.groupLabel()->text(), QString::fromUtf8("组播地址: 225.1.2.3  端口: 9002"));
    EXPECT_TRUE(page.multicastButton()->isChecked());
    EXPECT_FALSE(page.broadcastButton()->isChecked());
    EXPECT_EQ(page.addressBox()->count(), 2);
    EXPECT_EQ(page.addressBox()->itemText(0), QStringLiteral("10.0.0.2"));   // sorted
    EXPECT_EQ(page.addressBox()->currentText(), QStringLiteral("192.168.1.5"));
    // Loading alone marks the page as changed; no control has been touched yet.
    EXPECT_TRUE(page.IsModified());
}

TEST_F(NetworkPageTest, ApplyNeedsAnAddressAmongSeveral)
{
    settings.localAddress = QStringLiteral("172.16.0.9");   // not among them: none selected
    page.Load();
    page.broadcastButton()->click();
    EXPECT_FALSE(page.OnApply());
    EXPECT_EQ(BoxTexts(capture), QStringList{QString::fromUtf8("请选择一个地址！")});
    EXPECT_EQ(settings.mode, 3);   // the mode has changed in memory all the same
    EXPECT_EQ(Stored("Mode"), QStringLiteral("<missing>"));

    page.addressBox()->setCurrentIndex(0);
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(Stored("Mode"), QStringLiteral("3"));
    EXPECT_EQ(Stored("localIP"), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(Stored("multiIP"), QStringLiteral("225.1.2.3"));
    EXPECT_EQ(Stored("multiPort"), QStringLiteral("9002"));
}

TEST_F(NetworkPageTest, DirectModeKeepsTheBoundAddress)
{
    page.Load();
    // Clearing the selection would make OnApply ask for an address in broadcast mode. In mode 1 it
    // must pass without a box and leave localIP as it was, not empty it.
    page.addressBox()->setCurrentIndex(-1);
    page.directButton()->click();
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(Stored("Mode"), QStringLiteral("1"));
    EXPECT_EQ(Stored("localIP"), QStringLiteral("192.168.1.5"));
    EXPECT_TRUE(capture.Boxes().isEmpty());
}

TEST_F(NetworkPageTest, ChangedGroupIsWrittenAtOnce)
{
    page.Load();
    // This must be queued before the click, which does not return until the modal dialog closes.
    // The timer then fires inside the dialog's own event loop, where activeModalWidget() finds it.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<CDlgBroadcast *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->addressEdit()->setText(QStringLiteral("230.1.1.1"));
        dialog->portEdit()->setText(QStringLiteral("9500"));
        dialog->accept();
    });
    page.changeButton()->click();
    EXPECT_EQ(page.groupLabel()->text(), QString::fromUtf8("组播地址: 230.1.1.1  端口: 9500"));
    EXPECT_EQ(settings.groupAddress, QStringLiteral("230.1.1.1"));
    // Written without any Apply of the sheet.
    EXPECT_EQ(Stored("multiIP"), QStringLiteral("230.1.1.1"));
    EXPECT_EQ(Stored("multiPort"), QStringLiteral("9500"));
    // The mode goes into the file along with the group, still at the fixture's value of 2.
    EXPECT_EQ(Stored("Mode"), QStringLiteral("2"));
}

} // namespace
