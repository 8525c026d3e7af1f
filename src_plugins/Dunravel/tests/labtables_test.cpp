// The module's start-up registrations, its menu after login, its settings,
// and the upgrades of tables task, task_work and task_term.
#include "labfixture.h"

#include "labschema.h"
#include "settingspage.h"
#include "labsettings.h"
#include "configxml.h"
#include "tablerecord.h"
#include "upgradekeys.h"

#include <QFile>

namespace {

// Collects what the module registers while it starts and drives its table upgrades, menu and
// settings. StartModule puts the collecting handlers on the bus and then starts it, and the tests
// call Upgrade and compare the tables in the database with the descriptors received. The
// descriptors belong to the fixture from then on and are freed in TearDown.
class LabTablesTest : public LabTest {
protected:
    // The handlers have to be added before Start, which sends the registrations. For the settings
    // pages only the title is noted here; the handler that Start adds for the same message takes
    // ownership of the page.
    void StartModule()
    {
        bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
        bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
            const auto *right = BusArgA<PM_RIGHT_REGISTER>(a);
            rights << QStringLiteral("%1 %2").arg(right->id).arg(right->group);
        });
        bus.AddHandler(PM_TERM_REGISTER_CLASS, [this](intptr_t a, intptr_t) { termClasses << BusArgA<PM_TERM_REGISTER_CLASS>(a)->classId; });
        bus.AddHandler(PM_SETTING_ADD_PAGE, [this](intptr_t a, intptr_t) { pages << BusArgA<PM_SETTING_ADD_PAGE>(a)->windowTitle(); });
        Start(true);
    }

    void TearDown() override
    {
        // Freed before the base fixture unloads the module that made them. detailRecord may be
        // null, which delete accepts.
        for (TABLE_DESC *desc : descriptors) {
            delete desc->record;
            delete desc->detailRecord;
            delete desc;
        }
        LabTest::TearDown();
    }

    // Gives an empty string when the table has no such column, so it doubles as a check that a
    // column exists. database() keeps the lookup within this test's own database.
    QString ColumnType(const char *table, const char *column)
    {
        return db.Value(QStringLiteral("select column_type from information_schema.columns where table_schema=database() "
                                       "and table_name='%1' and column_name='%2'").arg(QLatin1String(table), QLatin1String(column)));
    }

    std::vector<TABLE_DESC *> descriptors;
    QStringList rights;
    QList<int> termClasses;
    QStringList pages;
};

} // namespace

TEST_F(LabTablesTest, EmptyDatabaseGetsAllThreeTablesAtTheLastVersion)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE term (id char(32) NOT NULL PRIMARY KEY, code int, name char(255) default '',"
                        "spell char(20) default '', class int)"));
    // Classes 12 and 40 are to be cleared by the upgrades, and class 5 is there to show that other
    // phrases survive.
    ASSERT_TRUE(db.Exec("INSERT INTO term(id,class) VALUES('t12',12),('t40',40),('t5',5)"));
    StartModule();
    ASSERT_EQ(descriptors.size(), 3u);
    const char *tables[] = {"task", "task_work", "task_term"};
    const int versions[] = {24, 13, 7};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(descriptors[i]->record->GetTableName(), QString::fromUtf8(tables[i]));
        EXPECT_EQ(descriptors[i]->version, versions[i]);
        EXPECT_EQ(Upgrade(tables[i], 0), versions[i]) << tables[i];
        // Each field the descriptor names must exist as a column, so a field added without an
        // upgrade step fails here.
        for (const TABLE_FIELD &field : descriptors[i]->record->GetFieldList())
            EXPECT_FALSE(ColumnType(tables[i], field.name.toUtf8().constData()).isEmpty()) << field.name.toStdString();
    }
    EXPECT_EQ(rights.size(), 13);
    EXPECT_EQ(rights.last(), QStringLiteral("948 13"));
    EXPECT_EQ(termClasses, (QList<int>{26, 36, 37, 38, 40}));
    EXPECT_TRUE(pages.contains(QStringLiteral("加工单")));
    // The phrases of the first catalogue and of the stages of older releases go.
    EXPECT_EQ(db.Value("select group_concat(id) from term"), QStringLiteral("t5"));
    // Money exact, quantities in double precision.
    EXPECT_EQ(ColumnType("task", "cost"), QStringLiteral("decimal(12,2)"));
    EXPECT_EQ(ColumnType("task_term", "price"), QStringLiteral("decimal(12,2)"));
    EXPECT_EQ(ColumnType("task", "quantity"), QStringLiteral("double"));
    EXPECT_EQ(ColumnType("task_work", "quantity"), QStringLiteral("double"));
    EXPECT_EQ(ColumnType("task", "section"), QStringLiteral("char(32)"));
    // A table already at its last version keeps its number, and a table of another module is left
    // alone.
    EXPECT_EQ(Upgrade("task", 24), 24);
    EXPECT_EQ(Upgrade("term", 3), 3);
}

// An order table as version 6 left it, with the picture columns of an
// older layout and the image archive's table beside it.
TEST_F(LabTablesTest, AnOldTableGetsItsPicturesAndTeethGatheredOnTheWay)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE task (id char(20) NOT NULL default '',number int(11) NOT NULL auto_increment,"
                        "patient char(20) NOT NULL default '',doctor char(20) NOT NULL default '',plant char(20) NOT NULL default '',"
                        "contact char(20) default '',phone char(40) default '',type char(100) default '',color char(10) default '',"
                        "date_send char(8) default '',date_try char(8) default '',date_finish char(8) default '',cost float default '0',"
                        "note text,pos1 char(50) default '',pos2 char(50) default '',pos3 char(50) default '',pos4 char(50) default '',"
                        "mobile char(20) default '',image1 char(40) default '',image2 char(40) default '',image3 char(40) default '',"
                        "PRIMARY KEY (number),KEY id (id))"));
    // The four columns are the quadrants, and their tokens begin with 1, 2, 4 and 3 in that order.
    // For o1, 19 gives nothing because of the 9, 345 gives *23*24*25, 12 gives *41*42 and 1 gives
    // *31.
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,image1,pos1,pos2,pos3,pos4,cost) VALUES('o1','A','19','345','12','1',123.45),"
                        "('o2','','123456789','','','',0)"));
    ASSERT_TRUE(db.Exec("CREATE TABLE picture (id char(32) NOT NULL PRIMARY KEY, reference char(32) default '')"));
    // P1 and P2 refer to o1 and are appended to its own image A, giving A;P1;P2;. P3 refers to no
    // order and must not end up at o2.
    ASSERT_TRUE(db.Exec("INSERT INTO picture VALUES('P1','o1'),('P2','o1'),('P3','')"));
    StartModule();
    // Version 6 changes nothing and goes on in the same call.
    EXPECT_EQ(Upgrade("task", 6), 24);
    EXPECT_FALSE(ColumnType("task", "jgsid").isEmpty());
    EXPECT_EQ(db.Rows("select id, images, pos, cost from task order by id"),
              (QList<QStringList>{{"o1", "A;P1;P2;", "*23*24*25*41*42*31", "123.45"}, {"o2", "", "", "0.00"}}));
}

// A patient's orders and an order's steps go through keys; orders and steps are stored by their day.
TEST_F(LabTablesTest, LookupColumnsAreKeyed)
{
    StartModule();
    // Each row names a table, the version that brings the key, the key and its columns in order.
    // Where the primary key starts with a day, number or id follows to tell rows of the same day
    // apart; steps also get a key on id alone, since a lookup by id cannot use a key that starts
    // with Date.
    const UpgradeKey keys[] = {
        {"task", 22, "patient", "patient,number"},
        {"task", 23, "PRIMARY", "date_send,number"},
        {"task_work", 11, "task", "task,Time_begin"},
        {"task_work", 12, "PRIMARY", "Date,id"},
        {"task_work", 12, "id", "id"},
    };
    EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }), QStringList());
}

TEST(LabQuadrantTokens, DigitsOneToEightOfEachQuadrantBecomeTokens)
{
    struct Case {
        const char *pos[4];
        const char *tokens;
    };
    // A quadrant counts as a whole or not at all: 19 loses its valid 1 as well, and nine digits
    // with a repeated 1 give nothing. A bad quadrant does not affect the others, so x is dropped
    // while 18 and 2 become *11*18*22.
    const Case cases[] = {
        {{"", "345", "", ""}, "*23*24*25"},
        {{"", "", "12", ""}, "*41*42"},
        {{"", "", "", "1"}, "*31"},
        {{"19", "", "", ""}, ""},
        {{"123456781", "", "", ""}, ""},
        {{"18", "2", "", "x"}, "*11*18*22"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LabSchema::QuadrantTokens(c.pos[0], c.pos[1], c.pos[2], c.pos[3]), QString::fromUtf8(c.tokens)) << c.pos[0] << c.pos[1];
}

TEST_F(LabTablesTest, TheMenuFollowsTheRightsAndTheSelfMode)
{
    QStringList entries;
    char groupAnswer = 7;
    bus.AddHandler(PM_UI_ADD_PAGE, [&](intptr_t a, intptr_t b) {
        // The incoming value is noted before it is overwritten with 7. An entry that then shows
        // group 7 proves that the module uses the group number it was given back.
        entries << QStringLiteral("group %1 %2").arg(QString::fromUtf8(BusArgA<PM_UI_ADD_PAGE>(a)->caption)).arg(int(*BusArgB<PM_UI_ADD_PAGE>(b)));
        *BusArgB<PM_UI_ADD_PAGE>(b) = groupAnswer;
    });
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&](intptr_t a, intptr_t) {
        const auto *item = BusArgA<PM_UI_ADD_NAV_ITEM>(a);
        entries << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(item->text)).arg(item->group).arg(item->command);
        // The bitmap is handed over with the item, so the receiver has to free it.
        delete item->bitmap;
    });
    StartModule();
    struct Case {
        QSet<int> rights;
        int32_t selfMode;
        QStringList entries;
    };
    // Entries read text, group, command. With self mode off, right 1 brings a group 加工管理 of its
    // own, whose entry lands in the returned group 7. With self mode on, three entries go into
    // group 1 instead. Without right 941 nothing is added, even though 943 and 947 are held.
    const Case cases[] = {
        {{941, 1}, 0, {"group 加工单区 11", "group 加工管理 1", "加工单 2 1", "加工单 7 1"}},
        {{941}, 1, {"group 加工单区 11", "加工单 2 1", "加工产品管理 1 3", "加工费结算 1 6", "流程统计 1 5"}},
        {{943, 947}, 0, {}},
    };
    for (const Case &c : cases) {
        entries.clear();
        fakes.heldRights = c.rights;
        selfMode = c.selfMode;
        // The module builds its menu at each login, so one start serves all the cases.
        bus.Send(PM_USER_LOGIN);
        EXPECT_EQ(entries, c.entries) << entries.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(LabTablesTest, SettingsReadOnlyTheWordTrueAndTheHeadOfficeAlwaysShowsOtherBranches)
{
    // TRUE in capitals does not count as true, and abc reads as 0. bShowOuter is not written at
    // all, so the true expected below comes from the head office alone.
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Task"), {{"bAutoNumber", "TRUE"}, {"LimitRecent", "abc"},
                                                          {"bShowOldModeType", "true"}, {"nCustomNumber", "2"}}));
    QFile file(ConfigXmlPath());
    headOffice = 1;
    Start(false);
    LabSettings settings;
    settings.Load(&CTestBus::BusSend);
    EXPECT_FALSE(settings.bAutoNumber);
    EXPECT_EQ(settings.LimitRecent, 0);
    EXPECT_EQ(settings.nCustomNumber, 2);
    EXPECT_TRUE(settings.bShowOldModeType);
    EXPECT_TRUE(settings.bShowOuter);
    settings.bAutoNumber = true;
    ASSERT_TRUE(settings.Save(&CTestBus::BusSend));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_TRUE(saved.contains("<bAutoNumber>true</bAutoNumber>")) << saved.constData();
    // At the head office the value is forced, so saving leaves it out of the file.
    EXPECT_FALSE(saved.contains("bShowOuter")) << saved.constData();

    // "1" is no "true" either, and a branch writes its choice.
    headOffice = 0;
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Task"), {{"bAutoNumber", "1"}, {"LimitRecent", "7"}}));
    // A fresh object, so nothing loaded or set at the head office carries over.
    LabSettings branch;
    branch.Load(&CTestBus::BusSend);
    EXPECT_FALSE(branch.bAutoNumber);
    EXPECT_EQ(branch.LimitRecent, 7);
    // A branch without a stored value does not show other branches, and its save writes that false
    // out.
    EXPECT_FALSE(branch.bShowOuter);
    ASSERT_TRUE(branch.Save(&CTestBus::BusSend));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<bShowOuter>false</bShowOuter>"));
}
