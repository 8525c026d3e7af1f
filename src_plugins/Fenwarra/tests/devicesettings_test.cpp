// The device settings as Config.xml holds them, the page "数字化X光机" that
// edits them, and what the module registers and answers about them.
#include "devicefixture.h"

#include "cconfigpage.h"
#include "configxml.h"
#include "xmldomopt.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Follows the device settings through their whole round: a test stores values with Configure or
// through the page, Start brings up the module, and the results are compared in Settings(), in the
// page's widgets and in the stored file. The two helpers bypass the module, one reading the key
// names straight from the file, the other finding a button by its object name. A test that needs
// stored values calls Configure before Start. The last test instead loads the built plugin through
// the bus and looks at its registrations.
QStringList XRayKeysInOrder()
{
    CXmlDomOpt xml;
    QStringList names;
    // An unreadable file gives an empty list, so the comparison of the key order fails instead of
    // being skipped.
    if (!xml.LoadFile(ConfigXmlPath()))
        return names;
    XmlNode group = xml.SelectNode(QStringLiteral("Root/XRayDevice"));
    // Children come in document order, and comments or white space between them are passed over,
    // so the list shows the order in which the keys were written.
    for (const pugi::xml_node &child : group.node().children())
        if (child.type() == pugi::node_element)
            names << QString::fromUtf8(child.name());
    return names;
}

// The object name is "kind" plus the number, so kind -1 is looked up as "kind-1". A kind without a
// button gives null.
QRadioButton *KindButton(CConfigPage *page, int kind)
{
    return page->findChild<QRadioButton *>(QStringLiteral("kind%1").arg(kind));
}

} // namespace

TEST_F(DeviceTest, SettingsReadLikeTheOldFileWithItsDefaults)
{
    // "abc" is no number and must read as 0, and "TRUE" in capitals must read as false, since the
    // stored form is the lower-case "true". The two mailbox files are left out here, so their
    // defaults show.
    Configure({{QStringLiteral("Device_Type"), QStringLiteral("abc")}, {QStringLiteral("Receive_New"), QStringLiteral("TRUE")},
               {QStringLiteral("Kodak"), QStringLiteral("/k/KODAK.exe")}});
    Start();
    const DeviceSettings &settings = module->Settings();
    EXPECT_EQ(settings.Device_Type, 0);
    EXPECT_FALSE(settings.Receive_New);
    EXPECT_EQ(settings.MailBoxFile_SIDEXIS, QStringLiteral("c:\\PDATA\\siomin.sdx"));
    EXPECT_EQ(settings.MailBoxFile_PM, QStringLiteral("c:\\PDATA\\Partner.sdx"));
    EXPECT_EQ(settings.Kodak, QStringLiteral("/k/KODAK.exe"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.first()->windowTitle(), QStringLiteral("数字化X光机"));

    // Kind 0 is no listed kind: the request only prepares the receive folder.
    AddPatient(QStringLiteral("pa"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A1"));
    SelectPatient(QStringLiteral("pa"), QStringLiteral("王小明"));
    Acquire();
    EXPECT_TRUE(QFileInfo(QDir(home.path()).filePath(QStringLiteral("Camera/pa"))).isDir());

    // 99 is a value the module would not give, so a 0 afterwards proves that the answer was really
    // written.
    int32_t kind = 99;
    module->OnGetDeviceType(&kind);
    EXPECT_EQ(kind, 0);
    // A null pointer must be survived; the test passes by not crashing.
    module->OnGetDeviceType(nullptr);
}

TEST_F(DeviceTest, WithoutSettingsTheKindIsNoneAndTheAnswerZeroBeforeStart)
{
    // Built by hand so that it can be asked before Start has run.
    module = std::make_unique<CFenwarraModule>(&CTestBus::BusSend, nullptr, home.path());
    int32_t kind = 99;
    module->OnGetDeviceType(&kind);
    EXPECT_EQ(kind, 0);
    Start();
    module->OnGetDeviceType(&kind);
    // Missing settings give -1, unlike the unreadable "abc" above, which gives 0.
    EXPECT_EQ(kind, -1);
}

TEST_F(DeviceTest, FirstApplyWritesTheThirteenKeysKindFirst)
{
    Start();
    // value(0) gives null on an empty list, so the assertion below stops the test before the page
    // is used.
    auto *page = static_cast<CConfigPage *>(pages.value(0));
    ASSERT_TRUE(page);
    page->resize(700, 520);
    page->Load();
    // 6 is left out because no button stands for it.
    for (int kind : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, -1})
        EXPECT_EQ(KindButton(page, kind)->isChecked(), kind == -1) << kind;   // no file: kind -1, "其他"
    KindButton(page, 2)->click();
    page->findChild<QLineEdit *>(QStringLiteral("Kodak"))->setText(QStringLiteral("/opt/kodak/KODAK.exe"));
    page->findChild<QCheckBox *>(QStringLiteral("Receive_New"))->setChecked(true);
    ASSERT_TRUE(page->findChild<QPushButton *>(QStringLiteral("DimaxisBrowse")));
    page->findChild<QLineEdit *>(QStringLiteral("Dimaxis"))->setText(QStringLiteral("/opt/planmeca"));
    page->grab().save(QStringLiteral(Q8_BUILD_DIR "/xray-settings.png"));
    // Applying must reach both the file and the module's settings in memory; the checks below look
    // at both.
    ASSERT_TRUE(page->OnApply());

    // Keys whose fields were not touched, such as VixWin, are written as well, and the list
    // comparison fails on a changed order too.
    EXPECT_EQ(XRayKeysInOrder(), (QStringList{"Device_Type", "MailBoxFile_SIDEXIS", "MailBoxFile_PM", "Sirona", "Receive_New",
                                              "Kodak", "VixWin", "CLINIVIEW", "DBSWIN", "APIXIA", "SMARTV", "MEYER", "Dimaxis"}));
    QString value;
    ASSERT_TRUE(ReadConfigValue(QStringLiteral("XRayDevice"), QStringLiteral("Device_Type"), value));
    EXPECT_EQ(value, QStringLiteral("2"));
    ASSERT_TRUE(ReadConfigValue(QStringLiteral("XRayDevice"), QStringLiteral("Kodak"), value));
    EXPECT_EQ(value, QStringLiteral("/opt/kodak/KODAK.exe"));
    ASSERT_TRUE(ReadConfigValue(QStringLiteral("XRayDevice"), QStringLiteral("Receive_New"), value));
    EXPECT_EQ(value, QStringLiteral("true"));
    EXPECT_EQ(module->Settings().Device_Type, 2);   // the next request uses it at once
    EXPECT_EQ(module->Settings().Dimaxis, QStringLiteral("/opt/planmeca"));
    ASSERT_TRUE(ReadConfigValue(QStringLiteral("XRayDevice"), QStringLiteral("Dimaxis"), value));
    EXPECT_EQ(value, QStringLiteral("/opt/planmeca"));
}

TEST_F(DeviceTest, AKindNoButtonShowsStaysWhenApplied)
{
    for (const char *stored : {"6", "42"}) {
        SCOPED_TRACE(stored);
        Configure({{QStringLiteral("Device_Type"), QString::fromLatin1(stored)}});
        // The former round's module and page go first, so that pages.value(0) is the page made in
        // this round.
        module.reset();
        pages.clear();
        Start();
        auto *page = static_cast<CConfigPage *>(pages.value(0));
        ASSERT_TRUE(page);
        page->Load();
        // With no button checked the page has no kind of its own to write, so applying must keep
        // the stored number.
        for (QRadioButton *button : page->findChildren<QRadioButton *>())
            EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
        page->findChild<QLineEdit *>(QStringLiteral("VixWin"))->setText(QStringLiteral("/v/VixWin.exe"));
        ASSERT_TRUE(page->OnApply());
        QString value;
        ASSERT_TRUE(ReadConfigValue(QStringLiteral("XRayDevice"), QStringLiteral("Device_Type"), value));
        EXPECT_EQ(value, QString::fromLatin1(stored));
    }
}

TEST_F(DeviceTest, TheModuleRegistersStartRequestKindAndExit)
{
    MODULE_HANDLE fenwarra = bus.Load(CTestBus::ModulePath("Fenwarra"));
    ASSERT_TRUE(fenwarra) << bus.LastError().toStdString();
    // The vectors are compared in order, so a new registration has to be added here at its own
    // place.
    EXPECT_EQ(bus.Registrations(fenwarra), (std::vector<int>{PM_HOST_START, PM_XRAY_ACQUIRE, PM_XRAY_GET_DEVICE_TYPE, PM_XRAY_IMPORT_DEVICE_IMAGES,
                                                            PM_XRAY_OPEN_DEVICE_PATIENT, PM_HOST_EXIT}));
}
