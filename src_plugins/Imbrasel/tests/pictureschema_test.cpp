// Table picture: a new database gets it whole at the registered version, an
// older one is brought along from where it stands, a current one is left.
#include "bus.h"
#include "tablerecord.h"
#include "testbus.h"
#include "testdatabase.h"
#include "upgradekeys.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Every test works on a database of its own with the real MySQL and Imbrasel modules loaded. SetUp
// collects the table descriptors the module registers, and the tests then ask for upgrades over
// the bus and look at the resulting table in information_schema.
class PictureSchemaTest : public ::testing::Test {
protected:
    // Test name and process id keep runs at the same time apart. The name is cut to 40 characters
    // because MySQL allows 64 for a database: 7 for the prefix, 40, 1 for the underscore, and the
    // rest for the process id.
    PictureSchemaTest()
        : db(QStringLiteral("q8_pic_%1_%2")
                 .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
                 .arg(getpid()))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
        ASSERT_TRUE(db.UseForDatabaseModule());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Imbrasel"))) << bus.LastError().toStdString();
        // Has to be in place before RunHostInit, during which the module registers its table; a
        // later handler would leave the list empty.
        bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
        bus.RunHostInit();
    }

    void TearDown() override
    {
        // The records' code goes with the module.
        for (TABLE_DESC *desc : descriptors) {
            // The fixture owns the registered descriptors and their records, and deletes the
            // record first because it is reached through the descriptor.
            delete desc->record;
            delete desc;
        }
        EXPECT_TRUE(bus.Exit());
    }

    int Upgrade(const char *table, int version)
    {
        // Goes out holding the version asked from and is overwritten by whoever handles the table.
        // If nobody does, the same version comes back, as the disinfection check expects.
        int32_t reached = version;
        BusSend<PM_TABLE_UPGRADE>(CTestBus::BusSend, table, &reached);
        return reached;
    }

    QString Columns()
    {
        // Sorted by name, so the result does not depend on where an upgrade step put a column. The
        // sort ignores case, which is why Path stands between param1 and reference.
        return db.Value(QStringLiteral("select group_concat(column_name order by column_name) from information_schema.columns "
                                       "where table_schema=database() and table_name='picture'"));
    }

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    std::vector<TABLE_DESC *> descriptors;
};

const QString kPictureColumns = QStringLiteral("date,ext,graph,id,note,owner,param1,Path,reference,ref_sort,section,type");

TEST_F(PictureSchemaTest, NewDatabaseGetsTheWholeTable)
{
    // Asserted, since the next lines index the first descriptor.
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_EQ(descriptors[0]->record->GetTableName(), QStringLiteral("picture"));
    EXPECT_STREQ(descriptors[0]->caption, "影像资料记录");
    EXPECT_EQ(descriptors[0]->version, 11);

    EXPECT_EQ(Upgrade("picture", 0), 11);
    EXPECT_EQ(Columns(), kPictureColumns);
    EXPECT_EQ(db.Value("select engine from information_schema.tables where table_schema=database() and table_name='picture'"),
              QStringLiteral("InnoDB"));
    EXPECT_EQ(db.Value("select count(*) from information_schema.statistics where table_schema=database() "
                       "and table_name='picture' and column_name='owner'"),
              QStringLiteral("1"));
    // Every column the record writes is there.
    for (const TABLE_FIELD &field : descriptors[0]->record->GetFieldList())
        EXPECT_TRUE(Columns().split(QLatin1Char(',')).contains(field.name)) << field.name.toStdString();

    // Current: nothing runs; another module's table keeps its version.
    EXPECT_EQ(Upgrade("PICTURE", 11), 11);
    EXPECT_EQ(Upgrade("disinfection", 4), 4);
}

TEST_F(PictureSchemaTest, OlderTableIsBroughtAlong)
{
    // The table as version 8 left it, with a row.
    ASSERT_TRUE(db.Exec("CREATE TABLE picture (id char(32) NOT NULL default '' PRIMARY KEY, owner char(32) NOT NULL default '',"
                        "date char(8) default '',type char(10) default '',note text,ext char(5) NOT NULL default '',"
                        "Path char(255) default '',param1 char(60) default '',param2 char(60) default 'x',"
                        "reference char(32) NOT NULL default '',graph char(255) default '',ref_sort int(11) default '2')"
                        " ENGINE=MyISAM DEFAULT CHARSET=latin1"));
    // Each separator is escaped twice, once for C++ and once for SQL: four backslashes here are
    // two in the statement and one in the stored path.
    ASSERT_TRUE(db.Exec("insert into picture(id,owner,ext,Path,param2) values('p1','o1','jpg','2024\\\\01\\\\02\\\\a.jpg','old')"));
    EXPECT_EQ(Upgrade("picture", 8), 11);
    // The same columns as in a new table: param2, which the old table had, is gone, and section
    // has been added.
    EXPECT_EQ(Columns(), kPictureColumns);
    // The row survives the upgrade. The new section column is empty, hence the two bars side by
    // side.
    EXPECT_EQ(db.Value("select concat(owner,'|',section,'|',Path) from picture"), QStringLiteral("o1||2024\\01\\02\\a.jpg"));
    EXPECT_EQ(db.Value("select count(*) from information_schema.statistics where table_schema=database() "
                       "and table_name='picture' and column_name='owner'"),
              QStringLiteral("1"));
}

// Whether another row still names a file is asked through prefix keys, which
// also fit an older MyISAM table's limit.
TEST_F(PictureSchemaTest, FileNamesAreKeyed)
{
    // In utf8mb4 a character takes up to 4 bytes, so 191 characters make 764 bytes. The whole
    // column of 255 would make 1020, over the 1000 bytes a MyISAM key may have.
    const UpgradeKey keys[] = {
        {"picture", 10, "picture_path", "Path(191)"},
        {"picture", 10, "picture_graph", "graph(191)"},
    };
    // The names of keys that are not there come back, so an empty list means that both exist.
    EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }), QStringList());
    ASSERT_TRUE(db.Exec("DROP TABLE picture"));
    // A version 10 table in MyISAM with utf8mb4, the combination in which a key over the whole
    // column would not fit.
    ASSERT_TRUE(db.Exec("CREATE TABLE picture (id char(32) NOT NULL default '' PRIMARY KEY, owner char(32) NOT NULL default '',"
                        "date char(8) default '',type char(10) default '',note text,ext char(5) NOT NULL default '',"
                        "Path char(255) default '',param1 char(60) default '',section char(32) NOT NULL default '',"
                        "reference char(32) NOT NULL default '',graph char(255) default '',ref_sort int(11) default '2',"
                        "KEY picture_owner (owner)) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4"));
    EXPECT_EQ(Upgrade("picture", 10), 11);
    EXPECT_EQ(db.KeyColumns("picture", "picture_path"), QStringLiteral("Path(191)"));
}

TEST_F(PictureSchemaTest, FailingStepStopsTheChain)
{
    // Steps 4 to 6 only add columns; step 7 needs owner, which this table lacks.
    ASSERT_TRUE(db.Exec("CREATE TABLE picture (id char(20) NOT NULL PRIMARY KEY)"));
    // A step n leads from version n to n + 1. Steps 4, 5 and 6 succeed and reach 7; step 7 fails,
    // so 7 is reported and the later steps do not run.
    EXPECT_EQ(Upgrade("picture", 4), 7);
}

} // namespace
