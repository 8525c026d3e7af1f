// The stock tables from nothing and from the old drug module's tables, and
// what the item record writes.
#include "storefixture.h"

#include "amountroundtrip.h"
#include "rescoderecord.h"
#include "resinforecord.h"
#include "storeviewdata.h"

#include "tablerecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using StoreSchemaTest = StoreDatabaseTest;

TEST_F(StoreSchemaTest, EmptyDatabaseReachesTheLastVersionsWithTheDrugCategory)
{
    const struct {
        const char *table;
        int version;
    } expected[] = {
        {"RESCODE", 21},      {"resInfo", 18},     {"rescode_mx", 12},         {"store_sheet", 7},
        {"store_term", 2},    {"prescription", 3}, {"prescription_detail", 6}, {"requisition", 1},
        {"requisition_detail", 2}, {"resUse", 3},  {"purchase", 2},            {"purchase_detail", 3},
    };
    for (const auto &row : expected)
        EXPECT_EQ(Upgrade(row.table, 0), row.version) << row.table;
    EXPECT_EQ(db.Rows(QStringLiteral("select id,name,code,parent from store_term")),
              (QList<QStringList>{{"0", "药品", "1", ""}}));
    EXPECT_EQ(db.Value(QStringLiteral("select ENGINE from information_schema.TABLES where TABLE_SCHEMA=database() and TABLE_NAME='resinfo'")),
              QStringLiteral("InnoDB"));
    EXPECT_FALSE(db.Value(QStringLiteral("show index from resInfo where Key_name='idx_res_batch'")).isEmpty());
    // Prices, totals and quantities are never single precision.
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(concat(table_name,'.',column_name)) from information_schema.columns "
                                      "where table_schema=database() and data_type='float'")),
              QString());

    // The registry stops asking once a table is past its registered version.
    ASSERT_EQ(descriptors.size(), 12u);
    EXPECT_EQ(QString(descriptors[1]->record->GetTableName()), QStringLiteral("resCode"));
    EXPECT_EQ(descriptors[1]->version, 20);
    EXPECT_EQ(descriptors[2]->version, 17);
    EXPECT_EQ(descriptors[2]->addCode, NET_STOCK_LEDGER_ADDED);
}

// The old drug ledger is only copied once its version is known.
TEST_F(StoreSchemaTest, OldLedgerRowsWaitForTheirVersionAndThenAreCopied)
{
    ASSERT_TRUE(Upgrade("resCode", 0) == 21);
    ASSERT_TRUE(db.Exec(QStringLiteral("create table parameter(name char(50), intValue int)")));
    ASSERT_TRUE(db.Exec(QStringLiteral("create table MedicineInfo(id char(32), resid char(32), name char(100) default '', unit char(20) default '', size char(40) default '', sheet char(32) default '', date char(20) default '', operator char(32) default '', doctor char(32) default '', type int, price float, quantity float, batch char(30) default '', validdate char(8) default '', provider char(20) default '', price_out float default 0, producer char(60) default '', srcBatch char(40) default '', regist char(60) default '', licence char(60) default '')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into MedicineInfo(id,resid,type,price,quantity) values('m1','r1',1,12345.67,5.25)")));

    EXPECT_EQ(Upgrade("resInfo", 0), 13);
    EXPECT_TRUE(db.Rows(QStringLiteral("show columns from resInfo like 'gift'")).isEmpty());

    ASSERT_TRUE(db.Exec(QStringLiteral("insert into parameter values('MedicineInfo', 8)")));
    EXPECT_EQ(Upgrade("resInfo", 13), 18);
    // Copied in single precision, then widened: the cent comes back.
    EXPECT_EQ(db.Rows(QStringLiteral("select id,res,quantity,price from resInfo")),
              (QList<QStringList>{{"m1", "r1", "5.25", "12345.67"}}));
}

TEST_F(StoreSchemaTest, AmountsKeepTheirCentsThroughTheItemAndLedgerRecords)
{
    CreateAll();
    IDbRecordset *rs = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&rs));
    ASSERT_NE(rs, nullptr);
    // The item's stock and average cost are the ledger's to write.
    using I = CResCodeRecord;
    const AmountColumn<I> item[] = {
        {"price_in", &I::SetPrice_in, &I::GetPrice_in}, {"price_out", &I::SetPrice_out, &I::GetPrice_out},
        {"min", &I::SetMin, &I::GetMin},
    };
    EXPECT_EQ(AmountRoundTrip<I>(rs, item), QStringList());
    using L = CResInfoRecord;
    const AmountColumn<L> ledger[] = {
        {"price", &L::SetPrice, &L::GetPrice}, {"price_out", &L::SetPrice_out, &L::GetPrice_out},
        {"quantity", &L::SetQuantity, &L::GetQuantity}, {"gift", &L::SetGift, &L::GetGift},
    };
    EXPECT_EQ(AmountRoundTrip<L>(rs, ledger, [](L &line) { line.SetValue(QStringLiteral("res"), QStringLiteral("i1")); }),
              QStringList());
    rs->Release();
}

TEST_F(StoreSchemaTest, ItemRecordNeverWritesTheTotals)
{
    CreateAll();
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 7, 3);
    CResCodeRecord item;
    item.SetId(QStringLiteral("i2"));
    item.SetName(QStringLiteral("棉球"));
    item.SetQuantity(99);
    item.SetPrice(99);
    ASSERT_TRUE(item.m_pRecordset == nullptr);
    // Written through a connection of the database module.
    IDbRecordset *recordset = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
    ASSERT_NE(recordset, nullptr);
    item.m_pRecordset = recordset;
    EXPECT_TRUE(item.Insert());
    item.SetId(QStringLiteral("i1"));
    EXPECT_EQ(item.Update(), CTableRecord::WriteResult::Done);
    recordset->Release();
    EXPECT_EQ(db.Rows(QStringLiteral("select id,quantity,price from resCode order by id")),
              (QList<QStringList>{{"i1", "7", "3"}, {"i2", "0", "0"}}));
}

// How a plan reads the ledger table: the object naming it, found anywhere.
QJsonObject LedgerAccess(const QJsonValue &node)
{
    if (node.isObject()) {
        const QJsonObject object = node.toObject();
        if (object.value(QStringLiteral("table_name")).toString().compare(QLatin1String("resinfo"), Qt::CaseInsensitive) == 0)
            return object;
        for (const QJsonValue &child : object)
            if (QJsonObject found = LedgerAccess(child); !found.isEmpty())
                return found;
    } else if (node.isArray()) {
        for (const QJsonValue &child : node.toArray())
            if (QJsonObject found = LedgerAccess(child); !found.isEmpty())
                return found;
    }
    return {};
}

// The period statistic over a year of the whole ledger: each of its reads
// must be answered from the statistic key in its order, as reading the rows
// of a large ledger takes seconds. Checked on the statements the view sends,
// over a ledger of a year's lines with the period its second half.
TEST_F(StoreSchemaTest, WholeLedgerStatisticReadsOnlyTheStatisticKey)
{
    CreateAll();
    ASSERT_TRUE(db.Exec(QStringLiteral(
        "insert into resInfo(id,res,name,size,type,quantity,price,price_out,date) select concat('l',seq), concat('i',seq%7), "
        "concat('纱布',seq%7), '10cm', 1+seq%7, 2, 1.5, 2, date_format(date_add('2025-01-01', interval seq day),'%Y%m%d') "
        "from seq_0_to_364")));
    ASSERT_TRUE(db.Exec(QStringLiteral("analyze table resInfo")));
    const StoreViewData::Filter everything;
    const QString statements[] = {
        StoreViewData::PeriodAndOpeningSumsSql(QStringLiteral("20250701"), QStringLiteral("20251231"), everything),
        StoreViewData::LedgerTotalsSql(everything),
    };
    for (const QString &sql : statements) {
        const QString json = db.Value(QStringLiteral("explain format=json ") + sql);
        const QJsonObject ledger = LedgerAccess(QJsonDocument::fromJson(json.toUtf8()).object());
        EXPECT_TRUE(ledger.value(QStringLiteral("key")).toString().startsWith(QLatin1String("idx_statistic"))) << sql.toStdString() << "\n" << json.toStdString();
        EXPECT_TRUE(ledger.value(QStringLiteral("using_index")).toBool()) << sql.toStdString() << "\n" << json.toStdString();
    }
}

} // namespace
