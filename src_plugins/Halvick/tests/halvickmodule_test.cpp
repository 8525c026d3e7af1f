// The built treatment module on a bus of fakes: what it registers at
// start-up, with and without Config.xml, the menu-bar entries after a login
// and the right check of its commands.
#include "settingspage.h"
#include "testfakes.h"
#include "tablerecord.h"
#include "testbus.h"
#include "testcapture.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Loads the built module on the shared test bus and compares what it registers with fixed lists.
// Start binds the recording handlers before loading, because a registration sent while nobody
// listens would be missing from the lists; it then runs the host initialisation. A test calls
// Start first, drives the module through Login or direct bus messages, and reads the collected
// members. TearDown frees the table descriptors that were handed over before the bus exits.
class HalvickModuleTest : public ::testing::Test {
protected:
    void Start(const char *configXml = nullptr)
    {
        // With a null argument no file is written, yet the variable below still names a path in
        // the temporary directory, so the module is pointed at a file that does not exist.
        if (configXml) {
            QFile file(dir.filePath("Config.xml"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(configXml);
        }
        qputenv("Q8_CONFIG_XML", dir.filePath("Config.xml").toUtf8());
        bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
            const auto *right = reinterpret_cast<const RIGHT_ITEM *>(a);
            rights << right->id;
            rightGroups[right->id] = QString::fromUtf8(right->groupName);
        });
        fakes.Install(bus, CTestFakes::Rights);
        bus.AddHandler(PM_TERM_REGISTER_CLASS, [this](intptr_t a, intptr_t) {
            const auto *termClass = reinterpret_cast<const TERM_CLASS *>(a);
            termClasses << QStringLiteral("%1 %2").arg(termClass->classId).arg(QString::fromUtf8(termClass->caption));
        });
        bus.AddHandler(PM_STAT_REGISTER_KIND, [this](intptr_t a, intptr_t) {
            const auto *kind = reinterpret_cast<const STAT_KIND *>(a);
            // module is assigned only when Load returns, so this comparison expects stat kinds to
            // arrive later, during RunHostInit; a kind sent from inside Load would be compared
            // with null. The same holds for the owner check on navigation items.
            EXPECT_EQ(kind->owner, module);
            statKinds << QStringLiteral("%1 %2 %3 %4")
                             .arg(kind->kindId)
                             .arg(QString::fromUtf8(kind->title), QString::fromUtf8(kind->xLabel),
                                  QString::fromUtf8(kind->unit));
        });
        bus.AddHandler(PM_SETTING_ADD_PAGE, [this](intptr_t a, intptr_t b) {
            pages << QStringLiteral("%1 %2").arg(reinterpret_cast<CSettingsPage *>(a)->windowTitle()).arg(b);
        });
        bus.AddHandler(PM_SEARCH_REGISTER_PAGE, [this](intptr_t a, intptr_t) {
            const auto *page = reinterpret_cast<const SEARCH_PAGE *>(a);
            searchPages << QString::fromUtf8(page->caption) + (page->page ? "" : " -");
        });
        bus.AddHandler(PM_TABLE_REGISTER,
                       [this](intptr_t a, intptr_t) { descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t b) {
            const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
            commands << item->command;
            EXPECT_EQ(item->owner, module);
            EXPECT_EQ(b, 1);
            delete item->bitmap;
        });
        module = bus.Load(CTestBus::ModulePath("Halvick"));
        ASSERT_TRUE(module) << bus.LastError().toStdString();
        bus.RunHostInit();
    }

    void TearDown() override
    {
        // The record goes first because its pointer is read from the descriptor, and both go
        // before bus.Exit so that objects handed over by the module are destroyed while it is
        // still loaded.
        for (TABLE_DESC *desc : descriptors) {
            delete desc->record;
            delete desc;
        }
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
        qunsetenv("Q8_CONFIG_XML");
    }

    QList<int> Login()
    {
        // Clearing first makes each result stand for one login. The handler fills the list before
        // Send returns, so it can be returned at once.
        commands.clear();
        bus.Send(PM_USER_LOGIN);
        return commands;
    }

    QTemporaryDir dir;
    CTestBus &bus = CTestBus::Instance();
    MODULE_HANDLE module = nullptr;
    CTestFakes fakes;
    // An alias of the set inside fakes, so assigning to it changes the rights the module is told
    // about. It must stay declared after fakes, as members are initialised in declaration order.
    QSet<int> &held = fakes.heldRights;
    QList<int> rights;
    QMap<int, QString> rightGroups;
    QStringList termClasses;
    QStringList statKinds;
    QStringList pages;
    QStringList searchPages;
    std::vector<TABLE_DESC *> descriptors;
    QList<int> commands;
};

TEST_F(HalvickModuleTest, StartUpRegistersEverythingEvenWithoutConfigXml)
{
    CTestCapture capture;
    Start();   // no Config.xml beside the program
    EXPECT_EQ(rights, QList<int>({120, 123, 127, 131, 125, 129, 130, 126, 711, 122, 132, 121}));
    EXPECT_EQ(rightGroups[132], QStringLiteral("病历"));
    EXPECT_EQ(rightGroups[121], QString());
    EXPECT_EQ(termClasses, QStringList({"47 病历部位短语", "48 病历程度短语", "49 病历常用短语"}));
    EXPECT_EQ(statKinds, QStringList({"1 就诊次数统计 月份 人次"}));
    EXPECT_EQ(pages, QStringList({"病历管理 0", "病历管理 1"}));
    EXPECT_EQ(searchPages, QStringList({"---------------------- -", "按就诊日期查询", "患者诊断结果查询", "患者治疗记录查询"}));
    ASSERT_EQ(descriptors.size(), 3u);
    const TABLE_DESC &treatment = *descriptors[0];
    EXPECT_EQ(treatment.record->GetTableName(), QStringLiteral("treatment"));
    EXPECT_EQ(treatment.version, 18);
    EXPECT_STREQ(treatment.caption, "病历记录");
    EXPECT_EQ(treatment.flags, 1);
    EXPECT_STREQ(treatment.dateColumn, "date");
    EXPECT_STREQ(treatment.patientColumn, "patient");
    EXPECT_EQ(QList<int>({treatment.addCode, treatment.changeCode, treatment.deleteCode}),
              QList<int>({0x50B1, 0x50B2, 0x50B3}));
    EXPECT_EQ(descriptors[1]->record->GetTableName(), QStringLiteral("template"));
    EXPECT_EQ(QList<int>({descriptors[1]->version, descriptors[1]->flags, descriptors[1]->deleteCode}),
              QList<int>({5, 2, 0}));
    EXPECT_EQ(descriptors[2]->record->GetTableName(), QStringLiteral("treat_term"));
    EXPECT_EQ(descriptors[2]->version, 3);
    EXPECT_TRUE(capture.HasLine("TREATMENT.DLL Initializing!"));
    EXPECT_TRUE(bus.Registrations(module) ==
                std::vector<int>({PM_HOST_INIT, PM_NET_RECEIVED, PM_USER_LOGIN, PM_HOST_COMMAND, PM_PATIENT_CHANGED,
                                  PM_PATIENT_DELETING, PM_SEARCH_RUN_PAGE, PM_STAT_QUERY_ANNUAL, PM_TABLE_UPGRADE,
                                  PM_STAFF_REPLACED}));
}

TEST_F(HalvickModuleTest, EntriesFollowTheRightsWhenOnlyHeldOnesShow)
{
    Start("<Root><Treatment><bNewVersion>false</bNewVersion></Treatment></Root>");
    // Before the set is changed all five entries appear. With 1 in the set the entries depend on
    // the other rights: {1} alone gives none, and 122 with 132 gives 3 and 5, in the same relative
    // order as before.
    EXPECT_EQ(Login(), QList<int>({1, 2, 4, 3, 5}));
    held = {1};
    EXPECT_TRUE(Login().isEmpty());
    held = {1, 122, 132};
    EXPECT_EQ(Login(), QList<int>({3, 5}));
}

TEST_F(HalvickModuleTest, EveryCommandChecksItsRightForItsOwnerOnly)
{
    Start();
    CTestCapture capture;
    for (int command = 1; command <= 5; ++command)
        bus.Send(PM_HOST_COMMAND, command, reinterpret_cast<intptr_t>(module));
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList(5, QStringLiteral("对不起，您无此权限!")));
    held = {120, 121, 122, 711, 132};
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        // A modal dialog blocks Send, so the timer has to work from inside the dialog's own event
        // loop: it notes the title and closes the dialog, which lets the loop below reach the next
        // command. Between dialogs there is no modal widget and the tick does nothing.
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            opened << dialog->windowTitle();
            dialog->close();
        }
    });
    closer.start(10);
    // Commands 1 and 5 ask for a view by this message instead of showing a dialog, so both kinds
    // of result meet in one ordered list.
    bus.AddHandler(PM_VIEW_OPEN, [&opened](intptr_t a, intptr_t b) {
        opened << QString::fromUtf8(reinterpret_cast<const QMetaObject *>(a)->className()) + u' '
                      + QString::fromUtf8(reinterpret_cast<const char *>(b));
    });
    for (int command = 1; command <= 5; ++command)
        bus.Send(PM_HOST_COMMAND, command, reinterpret_cast<intptr_t>(module));
    closer.stop();
    EXPECT_EQ(opened, QStringList({"CFormTreatment 病历信息", "病历统计", "门诊日志", "病历短语维护", "CFormTrack 病历追踪"}));
    // With no right held, a command the module accepted would bring up the refusal box. No box
    // after the next two sends therefore shows that a foreign owner and the unknown number 99 are
    // both ignored.
    held.clear();
    bus.Send(PM_HOST_COMMAND, 5, 0);   // the host's own command 5
    bus.Send(PM_HOST_COMMAND, 99, reinterpret_cast<intptr_t>(module));
    EXPECT_TRUE(capture.Boxes().isEmpty());
}

} // namespace
