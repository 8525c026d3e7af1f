// Table worker: its upgrade from nothing and from older releases, and the
// record class the staff editor writes rows with.
#include "stafffixture.h"
#include "workerrecord.h"

namespace {

QStringList Columns(CTestDatabase &db)
{
    QStringList columns;
    for (const QStringList &row : db.Rows("SHOW COLUMNS FROM worker"))
        columns.append(row.value(0) + QLatin1Char(' ') + row.value(1) + (row.value(3) == "PRI" ? " key" : ""));
    return columns;
}

} // namespace

TEST_F(StaffTest, EmptyDatabaseGetsTheLastFormAndTheDepartments)
{
    Start();
    ASSERT_EQ(Upgrade("term", 0), 6);
    EXPECT_EQ(Upgrade("worker", 0), 16);
    EXPECT_EQ(Columns(*db), (QStringList{
        "id char(32) key", "name char(20)", "sex char(2)", "birthday char(8)", "origin char(30)", "type int(11)",
        "branch char(20)", "position char(20)", "PID char(20)", "education char(20)", "college char(20)",
        "address char(40)", "zip char(6)", "phone char(40)", "email char(30)", "note text", "bActive tinyint(1)",
        "date_come char(20)", "sort int(11)", "mobile char(20)", "section text", "time_mark char(19)", "state int(11)",
        "sequence int(11)", "no char(20)", "replacing varchar(32)"}));
    EXPECT_EQ(db->Rows("select id,name,code,class from term where class=45 order by id"),
              (QList<QStringList>{{"xfk", "修复科", "1", "45"}, {"zjk", "正畸科", "1", "45"}}));

    // Up to date, or not ours: nothing runs and the version comes back.
    const struct {
        const char *table;
        int version;
    } untouched[] = {{"worker", 16}, {"WORKER", 17}, {"worker", 1}, {"worker", 2}, {"patient", 3}};
    for (const auto &c : untouched)
        EXPECT_EQ(Upgrade(c.table, c.version), c.version) << c.table << c.version;
    EXPECT_EQ(db->Value("select count(*) from term where class=45"), QStringLiteral("2"));
}

// In load order the term table is there before the staff table's upgrade
// seeds the departments into it.
TEST_F(StaffTest, FirstStartBuildsBothTablesThroughTheRegistry)
{
    Start(true);
    ASSERT_EQ(bus.Start(), 1);
    EXPECT_EQ(db->Rows("select name,intValue from parameter where type=0 and name in ('term','worker') order by name"),
              (QList<QStringList>{{"term", "6"}, {"worker", "16"}}));
    EXPECT_EQ(db->Value("select group_concat(name order by id) from term where class=45"), QStringLiteral("修复科,正畸科"));
    EXPECT_TRUE(capture.HasLine(QStringLiteral("_DB_: 员工信息(worker)表的升级操作结果:从0到16")));
}

TEST_F(StaffTest, OlderReleasesAreConvertedStepByStep)
{
    Start();
    ASSERT_EQ(Upgrade("term", 0), 6);
    // The table as release 8 left it.
    ASSERT_TRUE(db->Exec("CREATE TABLE worker(id char(20) NOT NULL default '', number int(11) NOT NULL auto_increment "
                         "PRIMARY KEY, name char(20) default '', type char(10) default '', note text, bActive bool "
                         "default '1', sort int default 1, mobile char(20) default '', section char(20) default '', "
                         "hospital char(20) default '', "
                         "KEY `id` (`id`))"));
    ASSERT_TRUE(db->Exec("INSERT INTO worker(id,name,type,sort,section) VALUES('w1','甲','',3,'B1;'),"
                         "('w2','乙','1',5,''),('w3','丙','0',1,'B2;')"));
    // Asked from too low a version, step 5 fails on the existing column mobile and the run stops.
    EXPECT_EQ(Upgrade("worker", 5), 5);

    EXPECT_EQ(Upgrade("Worker", 8), 16);
    EXPECT_EQ(db->Rows("select id,sort,type,section,sequence from worker order by id"),
              (QList<QStringList>{{"w1", "512", "0", "", "1"}, {"w2", "16", "1", "", "2"}, {"w3", "1", "0", "", "3"}}));
    EXPECT_FALSE(Columns(*db).join(',').contains("number"));
    EXPECT_FALSE(Columns(*db).join(',').contains("hospital"));

    // From 14 only the last steps run.
    ASSERT_TRUE(db->Exec("ALTER TABLE worker DROP COLUMN no"));
    ASSERT_TRUE(db->Exec("UPDATE worker SET section='B1;'"));
    EXPECT_EQ(Upgrade("worker", 14), 16);
    EXPECT_EQ(db->Value("select count(*) from worker where section='B1;' and no=''"), QStringLiteral("3"));
}

// The editor writes rows through the record: the busy columns and the
// display order are never part of its statements.
TEST_F(StaffTest, RecordWritesEverythingButTheColumnsOthersOwn)
{
    StartWithStaff();
    IDbRecordset *recordset = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
    ASSERT_NE(recordset, nullptr);

    CWorkerRecord record;
    record.SetId(QStringLiteral("w'9"));
    record.SetName(QStringLiteral("孙八"));
    record.SetSort(WORKER_SORT_DOCTOR | WORKER_SORT_COUNSELLOR);
    record.SetActive(1);
    record.SetType(0);
    record.SetNote(QStringLiteral("it's"));
    record.SetDateCome(QStringLiteral("20240301"));
    record.SetValue(QStringLiteral("sequence"), QStringLiteral("9"));
    record.SetValue(QStringLiteral("state"), QStringLiteral("3"));
    record.SetValue(QStringLiteral("time_mark"), QStringLiteral("2024-03-05 10:00:00"));
    EXPECT_FALSE(record.Insert());   // detached
    record.m_pRecordset = recordset;
    ASSERT_TRUE(record.Insert());
    EXPECT_EQ(db->Rows("select name,sort,bActive,type,note,date_come,sequence,state,time_mark from worker where id='w''9'"),
              (QList<QStringList>{{"孙八", "129", "1", "0", "it`s", "20240301", "0", "0", ""}}));

    record.SetName(QStringLiteral("孙九"));
    ASSERT_EQ(record.Update(), CTableRecord::WriteResult::Done);
    EXPECT_EQ(db->Value("select name from worker where id='w''9'"), QStringLiteral("孙九"));
    ASSERT_GT(recordset->Query("select * from worker where id='d1'"), 0);
    EXPECT_EQ(record.GetName(), QStringLiteral("张三"));   // a bound record reads the row
    EXPECT_EQ(record.GetSort(), 1);
    ASSERT_EQ(record.Delete(), CTableRecord::WriteResult::Done);
    EXPECT_EQ(db->Value("select count(*) from worker where id='w''9'"), QStringLiteral("0"));
    recordset->Release();
}
