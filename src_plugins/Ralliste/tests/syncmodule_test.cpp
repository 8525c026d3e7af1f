// The built module on the bus: what it registers, and the queue table's
// upgrade of an older table holding one record twice.
#include "syncfixture.h"

#include "rallistemodule.h"
#include "rallisteschema.h"

#include "tablerecord.h"

// Loads and unloads the module once per kind of desk. The right and the menu entry appear if chain
// mode is on or the desk is the head office; the three tables are registered in all cases.
TEST_F(SyncTest, ModuleRegistersRightAndMenuEntryOnlyOnTheChainSide)
{
    struct Case {
        const char *chainMode;
        int32_t headOffice;
        bool right;
    };
    // The first two cases each switch on one of the two conditions, which shows that either is
    // enough. The last has neither.
    const Case cases[] = {{"1", 0, true}, {"0", 1, true}, {"0", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chainMode);
        QStringList rights;
        QStringList tables;
        QStringList entries;
        // The handlers are in place before the module is loaded, because it registers and asks its
        // questions while it loads and initialises.
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&entries](intptr_t a, intptr_t b) {
            const NAV_ITEM *item = BusArgA<PM_UI_ADD_NAV_ITEM>(a);
            entries << QStringLiteral("%1 %2 %3 %4").arg(b).arg(item->group).arg(item->command).arg(QString::fromUtf8(item->text));
            // The test stands in for the host, which takes over the bitmap of an entry.
            delete item->bitmap;
        });
        bus.AddHandler(PM_SETTING_GET, [&c](intptr_t a, intptr_t b) {
            if (QByteArray(BusArgA<PM_SETTING_GET>(a)) == "IsChainMode")
                *BusArgB<PM_SETTING_GET>(b) = QString::fromUtf8(c.chainMode);
        });
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [&c](intptr_t, intptr_t b) { *BusArgB<PM_HOST_IS_HEAD_OFFICE>(b) = c.headOffice; });
        bus.AddHandler(PM_RIGHT_REGISTER, [&rights](intptr_t a, intptr_t) {
            const RIGHT_ITEM *right = BusArgA<PM_RIGHT_REGISTER>(a);
            rights << QStringLiteral("%1 %2").arg(right->id).arg(QString::fromUtf8(right->name));
        });
        bus.AddHandler(PM_TABLE_REGISTER, [&tables](intptr_t a, intptr_t) {
            TABLE_DESC *desc = BusArgA<PM_TABLE_REGISTER>(a);
            tables << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(desc->caption)).arg(desc->version).arg(desc->flags);
            // The descriptor and its record pass to whoever handles the registration, so both are
            // freed here, after their values have been written down.
            delete desc->record;
            delete desc;
        });
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Ralliste"))) << bus.LastError().toStdString();
        bus.RunHostInit();
        EXPECT_EQ(rights, c.right ? QStringList({"630 数据同步管理"}) : QStringList());
        // Each line is caption, version and flags in order of registration, so a new schema
        // version of a table has to be entered here as well.
        EXPECT_EQ(tables, QStringList({"数据同步记录 7 8", "传输站 1 8", "传输站文件副本 1 8"}));
        // The menu entry is added at login and not at load, so the entries are compared after this
        // message.
        bus.Send(PM_USER_LOGIN);
        EXPECT_EQ(entries, c.right ? QStringList({"1 3 1 数据同步"}) : QStringList());
        // The module must leave the bus before the next case loads it again under other settings.
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

TEST_F(SyncTest, UpgradeKeepsOneRowPerRecordAndCode)
{
    Start();
    // The older form of the table: MyISAM and without a unique key, so it accepts the same record
    // and code twice.
    ASSERT_TRUE(db.Exec("CREATE TABLE Ralliste(id int(11) NOT NULL auto_increment PRIMARY KEY,appId char(32) NOT NULL default '',"
                        "token int(11) NOT NULL default 0,bOK bool NOT NULL default 0,time char(19) NOT NULL default '',"
                        "count int(11) NOT NULL default 0,bDirect bool NOT NULL default 0,domain char(32) NOT NULL default '')"
                        "ENGINE=MyISAM DEFAULT CHARSET=latin1"));
    // Three rows but two different pairs, (A,1) and (A,2), so the upgrade must leave two.
    ASSERT_TRUE(db.Exec("insert into Ralliste(appId,token) values('A',1),('A',1),('A',2)"));
    // The version travels by pointer and whoever upgrades writes the new one into it. That is how
    // the first send, which nobody handles, can be told from the second.
    int32_t version = 3;
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>("Ralliste"), reinterpret_cast<intptr_t>(&version));
    EXPECT_EQ(version, 3) << "the module is not loaded: nobody upgrades";
    MODULE_HANDLE module = bus.Load(CTestBus::ModulePath("Ralliste"));
    ASSERT_TRUE(module) << bus.LastError().toStdString();
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>("Ralliste"), reinterpret_cast<intptr_t>(&version));
    EXPECT_EQ(version, RallisteSchema::RegisteredVersion("Ralliste"));
    EXPECT_EQ(db.Value("select count(*) from Ralliste"), "2");
    EXPECT_EQ(db.Value("select engine from information_schema.tables where table_schema=database() and table_name='Ralliste'"), "InnoDB");
    // The pair (A,1) is already there, so the upgraded table must refuse it.
    EXPECT_FALSE(db.Exec("insert into Ralliste(appId,token) values('A',1)"));
}

TEST_F(SyncTest, TransferModeOfAnEventCode)
{
    Start(false);
    TABLE_DESC automatic;
    automatic.addCode = 0x4001;
    automatic.deleteCode = 0x4003;
    automatic.syncMode = 1;
    TABLE_DESC customised;
    customised.changeCode = 0x4102;
    customised.syncMode = 0;
    // A code that belongs to neither table leaves the caller's pointer untouched, which is the
    // case of 0x4999.
    bus.AddHandler(PM_TABLE_FIND_BY_CODE, [&](intptr_t a, intptr_t b) {
        for (TABLE_DESC *desc : {&automatic, &customised})
            if (a == desc->addCode || a == desc->changeCode || a == desc->deleteCode)
                *BusArgB<PM_TABLE_FIND_BY_CODE>(b) = desc;
    });
    // 0x4001 is the add code of a table with syncMode 1 and gives 0, while 0x4003, the delete code
    // of the same table, gives 1. 0x4102 belongs to a table with syncMode 0 and gives 2. 0x4999
    // belongs to no table and gives -1.
    const struct {
        uint16_t code;
        int mode;
    } cases[] = {{0x4001, 0}, {0x4003, 1}, {0x4102, 2}, {0x4999, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(CRallisteModule::GetTransferMode(&CTestBus::BusSend, c.code), c.mode) << std::hex << c.code;
}
