// Tables domain and plant: registered, created on an empty database with the
// root, and brought up from an older release whose partners lived in the
// term dictionary and in plant.
#include "directoryfixture.h"

#include "tablerecord.h"

TEST_F(DirectoryTest, EmptyDatabaseGetsRootCodeColumnAndBothTables)
{
    Start();
    ASSERT_EQ(descriptors.size(), 2u);
    struct Expected {
        const char *table;
        int version;
        const char *caption;
    };
    const Expected expected[] = {{"domain", 3, "域"}, {"plant", 7, "机构"}};
    for (size_t i = 0; i < descriptors.size(); ++i) {
        EXPECT_EQ(descriptors[i]->record->GetTableName(), QString::fromUtf8(expected[i].table));
        EXPECT_EQ(descriptors[i]->version, expected[i].version);
        EXPECT_STREQ(descriptors[i]->caption, expected[i].caption);
        EXPECT_EQ(descriptors[i]->flags, TABLE_FLAG_BASIC);
    }

    UpgradeBoth();
    EXPECT_EQ(DomainRows(), QStringList({"1||本地|1|1|"}));
    // Every column the records write is there, and the key is wide enough for a new id.
    for (TABLE_DESC *desc : descriptors) {
        for (const TABLE_FIELD &field : desc->record->GetFieldList()) {
            EXPECT_FALSE(db.Rows(QStringLiteral("SHOW COLUMNS FROM %1 LIKE '%2'")
                                     .arg(desc->record->GetTableName(), field.name))
                             .isEmpty())
                << field.name.toStdString();
        }
    }
    EXPECT_EQ(db.Value("select column_type from information_schema.columns where table_schema=database() and "
                       "table_name='plant' and column_name='id'"),
              QStringLiteral("char(32)"));
    // Done tables stay; other tables are not ours.
    EXPECT_EQ(Upgrade("DOMAIN", 4), 4);
    EXPECT_EQ(Upgrade("plant", 8), 8);
    EXPECT_EQ(Upgrade("term", 2), 2);
    EXPECT_EQ(DomainRows().size(), 1);
}

TEST_F(DirectoryTest, OlderPartnersBecomeOrganisationsUnderTheRootOnce)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE term (id char(32) NOT NULL PRIMARY KEY, code int, name char(255) default '',"
                        "spell char(20) default '', class int)"));
    ASSERT_TRUE(db.Exec("INSERT INTO term(id,name,class) VALUES('t1','华美加工所',24),('t2','O''Neil\\\\齿科',24),"
                        "('t3','洁治',16)"));
    // plant as release 6 left it: the organisation type already there.
    ASSERT_TRUE(db.Exec("CREATE TABLE plant(id char(20) NOT NULL PRIMARY KEY, name char(40) default '',"
                        "bank char(30) default '',account char(32) default '',address char(40) default '',"
                        "zip char(6) default '',phone char(40) default '',contact char(20) default '',"
                        "email char(30) default '',website char(20) default '',note text,"
                        "mobile char(20) default '',class int(11) default '1')"));
    ASSERT_TRUE(db.Exec("INSERT INTO plant(id,name,class) VALUES('p1','老供应商',3)"));
    Start();

    EXPECT_EQ(Upgrade("domain", 0), 4);
    EXPECT_EQ(Upgrade("plant", 6), 8);
    const QString dentalLab = QString::number((1 << 16) | 2);
    EXPECT_EQ(DomainRows(), QStringList({"1||本地|1|1|", "p1|1|老供应商|" + QString::number((3 << 16) | 2) + "|0|",
                                         "t1|1|华美加工所|" + dentalLab + "|0|", "t2|1|O'Neil\\齿科|" + dentalLab + "|0|"}));
    EXPECT_EQ(db.Value("select group_concat(concat(id,':',class) order by id) from plant"),
              QStringLiteral("p1:3,t1:1,t2:1"));

    // Asked again from the version it reached, nothing is copied twice.
    EXPECT_EQ(Upgrade("domain", 4), 4);
    EXPECT_EQ(DomainRows().size(), 4);
}

TEST_F(DirectoryTest, FailedStepKeepsTheVersionReached)
{
    // A domain table without code yet and a code column in the way.
    ASSERT_TRUE(db.Exec("CREATE TABLE domain(id char(40) NOT NULL PRIMARY KEY,parent char(40) default '',"
                        "name char(40) default '',class int(11) default 0,attribute int(11) default 0,"
                        "code char(3) NOT NULL default '')"));
    Start();
    EXPECT_EQ(Upgrade("domain", 2), 2);
}
