// The five tables from nothing and from an older release, and the repair of
// card balances from their operations.
#include "cardfixture.h"

#include "amountroundtrip.h"
#include "tablerecord.h"
#include "tessimorbaserecord.h"
#include "tessimoroperrecord.h"
#include "upgradekeys.h"

namespace {

class CardTablesTest : public CardTest {
protected:
    CardTablesTest() { makeTables = false; }
};

TEST_F(CardTablesTest, NewTablesReachTheirLastVersionAsRegistered)
{
    const struct {
        const char *table;
        int version;
    } cases[] = {{"tessimorbase", 13}, {"TESSIMOROPER", 15}, {"membercat", 6}, {"discount_item", 3}, {"item_times", 3}};
    for (const auto &c : cases) {
        EXPECT_EQ(Upgrade(c.table, 0), c.version) << c.table;
        const QString name = QString::fromUtf8(c.table).toLower();
        const auto desc = std::find_if(descriptors.begin(), descriptors.end(),
                                       [&](TABLE_DESC *d) { return d->record->GetTableName() == name; });
        ASSERT_NE(desc, descriptors.end()) << c.table;
        EXPECT_EQ((*desc)->version, c.version) << c.table;
    }
    EXPECT_EQ(Upgrade("patient", 4), 4);
    // A password hash fits, and a card is found by its number through an index.
    EXPECT_EQ(db.Value("select column_type from information_schema.columns where table_schema=database() "
                       "and table_name='tessimorbase' and column_name='password'"),
              QStringLiteral("varchar(128)"));
    EXPECT_EQ(db.Value("select group_concat(column_name) from information_schema.statistics where "
                       "table_schema=database() and table_name='tessimorbase' and index_name='code'"),
              QStringLiteral("code"));
    // Every column the record classes write exists.
    EXPECT_TRUE(db.Exec("insert into tessimoroper(id,cardid,section,fact_ybcard,other5,receiver) values('o','c','','1','2','u')"));
    EXPECT_TRUE(db.Exec("insert into tessimorbase(id,cardid,code,enddate,password,bonus,section) values('c','','1','','',0,'')"));
    EXPECT_TRUE(db.Exec("insert into membercat(id,max,bRound,used_times) values('p',0,0,0)"));
    EXPECT_EQ(db.Value("select group_concat(concat(table_name,'.',column_name)) from information_schema.columns "
                       "where table_schema=database() and data_type='float'"),
              QString());
}

// The operation log's span of dates is read through a key, whether the table
// was made now or comes from the release before.
TEST_F(CardTablesTest, OperationDatesAreKeyed)
{
    const QString keyed = QStringLiteral("select group_concat(column_name) from information_schema.statistics where "
                                         "table_schema=database() and table_name='tessimoroper' and index_name='operdate'");
    ASSERT_EQ(Upgrade("tessimorbase", 0), 13);
    ASSERT_EQ(Upgrade("tessimoroper", 0), 15);
    EXPECT_EQ(db.Value(keyed), QStringLiteral("operdate"));
    ASSERT_TRUE(db.Exec("ALTER TABLE tessimoroper DROP KEY operdate"));
    ASSERT_TRUE(db.Exec("insert into tessimoroper(id,cardid,operdate) values('o1','c1','2026-03-01 09:00:00')"));
    EXPECT_EQ(Upgrade("tessimoroper", 13), 15);
    EXPECT_EQ(db.Value(keyed), QStringLiteral("operdate"));
    EXPECT_EQ(db.Value("select operdate from tessimoroper where id='o1'"), QStringLiteral("2026-03-01 09:00:00"));
}

// A patient's cards in use, the cards used in the last days, a receipt's
// card operations and discount uses, and one card's uses of an item in a
// span, are found through keys.
TEST_F(CardTablesTest, ReceiptLookupsAreKeyed)
{
    // The cards' table first: the operations' upgrade reads it.
    const UpgradeKey keys[] = {
        {"tessimorbase", 11, "patientid", "patientid,state"},
        {"tessimorbase", 12, "lastdate", "lastdate"},
        {"tessimoroper", 14, "receipt", "receipt"},
        {"item_times", 2, "receipt", "receipt"},
        {"item_times", 2, "item_card_span", "item,card,span"},
    };
    EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }),
              QStringList());
}

TEST_F(CardTablesTest, OlderSinglePrecisionAmountsGetTheirCentsBack)
{
    ASSERT_EQ(Upgrade("membercat", 0), 6);
    ASSERT_TRUE(db.Exec("ALTER TABLE membercat MODIFY max float NOT NULL DEFAULT 0"));
    ASSERT_TRUE(db.Exec("insert into membercat(id,max) values('p',12345.67)"));
    EXPECT_EQ(Upgrade("membercat", 5), 6);
    EXPECT_EQ(db.Rows("select max, column_type from membercat, information_schema.columns where table_schema=database() "
                      "and table_name='membercat' and column_name='max'"),
              (QList<QStringList>{{"12345.67", "double"}}));
}

TEST_F(CardTablesTest, AmountsKeepTheirCentsThroughTheRecords)
{
    // The card's balances are written only by the card module's own locked
    // statements (the record class skips them); its operations go through
    // the record class.
    for (const char *table : {"tessimorbase", "tessimoroper"})
        Upgrade(table, 0);
    IDbRecordset *rs = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&rs));
    ASSERT_NE(rs, nullptr);
    using O = CTessimoroperRecord;
    const AmountColumn<O> operation[] = {
        {"operfee", &O::SetOperFee, &O::GetOperFee}, {"consumefee", &O::SetConsumeFee, &O::GetConsumeFee},
        {"operbonus", &O::SetOperBonus, &O::GetOperBonus},
    };
    EXPECT_EQ(AmountRoundTrip<O>(rs, operation, [](O &row) { row.SetValue(QStringLiteral("cardid"), QStringLiteral("c1")); }),
              QStringList());
    rs->Release();
}

TEST_F(CardTablesTest, OlderCardsGetCleanNumbersAndDashedDates)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE tessimorbase (id char(20) NOT NULL,patientid char(20) DEFAULT '',name char(20) DEFAULT '',card char(20) DEFAULT '',phone char(20) DEFAULT '',address char(50) DEFAULT '',cardmaterial char(20) DEFAULT '',membercat char(20) DEFAULT '',startdate char(20) DEFAULT '',cardid char(32) NOT NULL,code char(20) NOT NULL,subagen char(20) DEFAULT '',curcurrency double DEFAULT 0,consumeall double DEFAULT 0,state int(11) DEFAULT 0,lastdate char(20) DEFAULT '',birthday char(20) DEFAULT '',npoints int(11) DEFAULT 0, PRIMARY KEY (id),KEY cardid (cardid))"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into tessimorbase(id,cardid,code,lastdate) values"
                                       "('1','','A？B；C','20150731'),('2','','a\\\\b''c?;','2015'),('3','','X＝1','201507')")));
    EXPECT_EQ(Upgrade("tessimorbase", 3), 13);
    const QList<QStringList> rows = db.Rows("select code,lastdate,section from tessimorbase order by id");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("ABC"), QStringLiteral("2015-07-31"), QString()}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("a/b`c"), QStringLiteral("2015"), QString()}));
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("X=1"), QStringLiteral("2015-07"), QString()}));
}

TEST_F(CardTablesTest, RepairRecomputesEveryCardFromItsOperations)
{
    for (const char *table : {"tessimorbase", "tessimoroper"})
        Upgrade(table, 0);
    // Opening a card names cardid in its own statement; the record class
    // does not carry the column, so the rows written here take an empty one.
    ASSERT_TRUE(db.Exec("ALTER TABLE tessimorbase MODIFY cardid char(32) NOT NULL default ''"));
    AddCard("c1", "001", "p1", "", 999, 999, 999);
    AddCard("c2", "002", "p2", "", 5, 1, 2);   // no operations: all back to 0
    AddCard("c3", "003", "p3", "", 70, 10, 30, 2);   // cancelled: its row took what it had
    ASSERT_TRUE(db.Exec("insert into tessimoroper(id,cardid,operdate,opertype,operfee,operbonus,points,consumefee) values"
                        "('o1','c1','2026-01-01 08:00:00',1,100,10,0,0),"
                        "('o2','c1','2026-01-02 08:00:00',2,50,5,0,0),"
                        "('o3','c1','2026-01-03 08:00:00',3,30,2,32,32),"
                        "('o4','c1','2026-01-04 08:00:00',7,0,4,8,0),"
                        "('o5','c1','2026-01-05 08:00:00',8,0,0,10,0),"
                        "('o6','c1','2026-01-06 08:00:00',9,30,2,32,32),"
                        "('o7','c1','2026-01-07 08:00:00',10,20,1,0,0),"
                        "('p1','c3','2026-01-01 08:00:00',1,100,10,0,0),"
                        "('p2','c3','2026-01-02 08:00:00',3,30,0,30,30),"
                        "('p3','c3','2026-01-03 08:00:00',4,70,10,30,0)"));
    bus.Send(PM_TABLE_MAINTAIN);
    // money 100+50-30+0+30-20, bonus 10+5-2+4+2-1, consumption 32-32, points 32-8+10-32
    EXPECT_EQ(Balances("c1"), QStringLiteral("130.00|18.00|0.00|2|1"));
    EXPECT_EQ(Balances("c2"), QStringLiteral("0.00|0.00|0.00|0|1"));
    EXPECT_EQ(Balances("c3"), QStringLiteral("0.00|0.00|30.00|0|2"));
}

} // namespace
