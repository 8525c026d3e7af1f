// The module's start-up registrations, its menu entries and commands, and
// the upgrades of tables disinfection and device_maintenance.
#include "registerfixture.h"

#include "amountroundtrip.h"
#include "devicemaintenancerecord.h"
#include "tablerecord.h"

namespace {

// Plays the host's registries: it collects the descriptors and notes term classes and rights as
// short texts in their order of arrival.
class RegisterTablesTest : public RegisterTest {
protected:
    // The handlers go in before Start, because the start-up it runs is what sends the
    // registrations.
    void StartModule()
    {
        bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
        bus.AddHandler(PM_TERM_REGISTER_CLASS, [this](intptr_t a, intptr_t) {
            registered << QStringLiteral("term %1 %2").arg(BusArgA<PM_TERM_REGISTER_CLASS>(a)->classId).arg(QString::fromUtf8(BusArgA<PM_TERM_REGISTER_CLASS>(a)->caption));
        });
        bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
            const auto *right = BusArgA<PM_RIGHT_REGISTER>(a);
            registered << QStringLiteral("right %1 %2 %3").arg(right->id).arg(QString::fromUtf8(right->name)).arg(right->group);
        });
        Start(true);
    }

    void TearDown() override
    {
        // With no registry on the bus, the test owns the descriptors. The record goes first, since
        // the pointer to it lies in the descriptor, and the base class ends the bus afterwards.
        for (TABLE_DESC *desc : descriptors) {
            delete desc->record;
            delete desc;
        }
        RegisterTest::TearDown();
    }

    // Reads the type from the server's own catalogue; a missing column gives an empty text, which
    // the column check below relies on.
    QString ColumnType(const char *table, const char *column)
    {
        return db.Value(QStringLiteral("select column_type from information_schema.columns where table_schema=database() "
                                       "and table_name='%1' and column_name='%2'").arg(QLatin1String(table), QLatin1String(column)));
    }

    std::vector<TABLE_DESC *> descriptors;
    QStringList registered;
};

} // namespace

// Follows an installation from nothing: what start-up registers, what the upgrades from version 0
// create, and that asking again changes nothing.
TEST_F(RegisterTablesTest, EmptyDatabaseGetsBothTablesAtTheLastVersionAndTheSeedTerms)
{
    // Made by hand because the creation of disinfection inserts its terms here, while the module
    // itself has no step that creates this table.
    ASSERT_TRUE(db.Exec("CREATE TABLE term (id char(32) NOT NULL PRIMARY KEY, code int, name char(255) default '',"
                        "spell char(20) default '', class int)"));
    StartModule();
    // An ASSERT, since the loop below indexes two-element arrays by descriptor.
    ASSERT_EQ(descriptors.size(), 2u);
    const char *tables[] = {"device_maintenance", "disinfection"};
    const char *captions[] = {"器械维修", "消毒登记"};
    for (size_t i = 0; i < descriptors.size(); ++i) {
        EXPECT_EQ(descriptors[i]->record->GetTableName(), QString::fromUtf8(tables[i]));
        EXPECT_STREQ(descriptors[i]->caption, captions[i]);
        // The registry asks again of a table found below this.
        EXPECT_EQ(descriptors[i]->version, i == 0 ? 3 : 2);
        EXPECT_STREQ(descriptors[i]->dateColumn, "date_regist");
        EXPECT_EQ(descriptors[i]->dateFormat, 2);
    }
    EXPECT_EQ(registered, (QStringList{"term 32 消毒类别", "term 33 消毒方法", "right 682 器械维修 6", "right 683 消毒登记 6"}));

    EXPECT_EQ(Upgrade("disinfection", 0), 2);
    // Upper case on purpose: the table must be recognised whatever the case of its name.
    EXPECT_EQ(Upgrade("DEVICE_MAINTENANCE", 0), 3);
    // Ordering by id puts the five categories, ending in 005, before the four methods, 011 to 014.
    EXPECT_EQ(db.Value("select group_concat(concat(class,':',name) order by id) from term"),
              QStringLiteral("32:小型器械,32:大型设备消毒,32:拔牙器械,32:棉花敷料,32:其它,33:消毒液浸泡,33:高温高压灭菌,33:紫外线照射消毒,33:其它"));
    // Every column the records write is there, and the ids take a new id.
    for (TABLE_DESC *desc : descriptors) {
        // Walks the records' own field lists, so a field added to a record without a matching
        // upgrade step fails here.
        for (const TABLE_FIELD &field : desc->record->GetFieldList())
            EXPECT_FALSE(ColumnType(desc->record->GetTableName().toUtf8().constData(), field.name.toUtf8().constData()).isEmpty())
                << field.name.toStdString();
    }
    // Created as char(20); the wider type proves that the second step ran after the creation.
    EXPECT_EQ(ColumnType("disinfection", "id"), QStringLiteral("char(32)"));
    EXPECT_EQ(ColumnType("device_maintenance", "register"), QStringLiteral("char(32)"));
    EXPECT_EQ(ColumnType("device_maintenance", "cost"), QStringLiteral("double"));

    // Done tables stay; another module's table keeps its version.
    EXPECT_EQ(Upgrade("disinfection", 2), 2);
    // The module does not own term, so the 5 must come back although its own tables end at 2 and
    // 3.
    EXPECT_EQ(Upgrade("term", 5), 5);
    // Still 9: the repeated upgrade at version 2 did not insert the terms again.
    EXPECT_EQ(db.Value("select count(*) from term"), QStringLiteral("9"));
}

TEST_F(RegisterTablesTest, OlderTablesAreWidenedAndAFailedStepKeepsTheVersion)
{
    // device_maintenance as version 1 left it, with a row; disinfection made
    // by hand, which the creation step then cannot make.
    ASSERT_TRUE(db.Exec("CREATE TABLE device_maintenance(id char(20) NOT NULL PRIMARY KEY, title char(40) default '',"
                        "level int(11) default '-1',principal char(20) default '',date_send char(10) default '',"
                        "date_regist char(10) default '',date_finish char(10) default '',approver char(20) default '',"
                        "register char(20) default '',result char(100) default '',state int(11) default '-1',"
                        "cost float default '0',description text)"));
    // A float cannot hold this amount; the nearest one is 12345.669921875, which a plain change to
    // double would bring to light.
    ASSERT_TRUE(db.Exec("INSERT INTO device_maintenance(id,title,cost) VALUES('r1','牙椅',12345.67)"));
    ASSERT_TRUE(db.Exec("CREATE TABLE disinfection(id char(20) NOT NULL PRIMARY KEY)"));
    StartModule();
    // Starting at 1 leaves out the creation and runs the widening and the change to double.
    EXPECT_EQ(Upgrade("device_maintenance", 1), 3);
    EXPECT_EQ(ColumnType("device_maintenance", "id"), QStringLiteral("char(32)"));
    // The repair cost single precision blurred gets its cent back.
    EXPECT_EQ(db.Rows("select title, cost from device_maintenance where id='r1'"),
              (QList<QStringList>{{"牙椅", "12345.67"}}));
    // The table exists already, so CREATE TABLE fails and the version must not move on.
    EXPECT_EQ(Upgrade("disinfection", 0), 0);
}

// Sends amounts through the record's setter and getter against the upgraded table, where the cost
// column is a double.
TEST_F(RegisterTablesTest, RepairCostsKeepTheirCentsThroughTheRecord)
{
    StartModule();
    // The table must exist in its last version before the record can use it.
    ASSERT_EQ(Upgrade("device_maintenance", 0), 3);
    IDbRecordset *rs = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&rs));
    ASSERT_NE(rs, nullptr);
    using M = CDeviceMaintenanceRecord;
    const AmountColumn<M> cost[] = {{"cost", &M::SetCost, &M::GetCost}};
    EXPECT_EQ(AmountRoundTrip<M>(rs, cost), QStringList());
    // The recordset came straight from the bus without a lease, so the test gives it back itself,
    // before TearDown ends the bus.
    rs->Release();
}

// The login adds both buttons though no right is held yet; only the commands sent afterwards meet
// the check.
TEST_F(RegisterTablesTest, EntriesAreOfferedToAllAndTheRightIsAskedOnUse)
{
    QStringList entries, opened;
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&](intptr_t a, intptr_t b) {
        const auto *item = BusArgA<PM_UI_ADD_NAV_ITEM>(a);
        entries << QStringLiteral("%1 %2 %3 %4").arg(QString::fromUtf8(item->text)).arg(item->command).arg(item->group).arg(b);
        // The picture passes to whoever handles the message, here the test.
        delete item->bitmap;
    });
    bus.AddHandler(PM_VIEW_OPEN, [&](intptr_t, intptr_t b) { opened << QString::fromUtf8(BusArgB<PM_VIEW_OPEN>(b)); });
    StartModule();
    bus.Send(PM_USER_LOGIN);
    // Text, command, menu group and the message's second argument, in the order of the entry
    // table.
    EXPECT_EQ(entries, (QStringList{"器械维修 1 3 1", "消毒登记 2 3 1"}));

    bus.Send(PM_HOST_COMMAND, 2, reinterpret_cast<intptr_t>(wendric));
    // The refusal shows one box and opens nothing; the final list of opened views would show an
    // extra entry otherwise.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("对不起，您无此权限!")});
    fakes.heldRights = {682, 683};
    // Both rights are held by now, so only the foreign owner can keep this command from opening a
    // view.
    bus.Send(PM_HOST_COMMAND, 1, 0);   // another module's command 1
    bus.Send(PM_HOST_COMMAND, 2, reinterpret_cast<intptr_t>(wendric));
    bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(wendric));
    // Disinfection comes first because its command was sent first; three commands were sent and
    // two views opened.
    EXPECT_EQ(opened, (QStringList{"消毒登记", "器械维修"}));
}
