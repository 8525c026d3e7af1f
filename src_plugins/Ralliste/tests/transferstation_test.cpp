// The transfer station between two test databases: the fixture's database
// is the branch, a second one plays the head office, reached through the
// database module's named connection. The station answers the records a
// requester's module sends and carries the branch's queue.
#include "syncfixture.h"

#include "cformquery.h"
#include "refreshforms.h"
#include "stationregistry.h"
#include "syncpacket.h"
#include "syncrequests.h"
#include "serverwait.h"
#include "transferstation.h"

#include "cattachmentclient.h"
#include "configxml.h"
#include "gridctrl.h"
#include "keptrows.h"
#include "keptsummary.h"
#include "kestrovaprocess.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <deque>

namespace {

class CStationReceipt : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("st_receipt"); }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        static TABLE_FIELD_LIST fields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
                                          {QStringLiteral("number"), QStringLiteral("机内号"), FIELD_SKIP},
                                          {QStringLiteral("patient"), QStringLiteral("患者")},
                                          {QStringLiteral("fee"), QStringLiteral("金额")},
                                          {QStringLiteral("paid"), QStringLiteral("实收")},
                                          {QStringLiteral("section"), QStringLiteral("门店")}};
        return fields;
    }
    CTableRecord *CreateNew() override { return new CStationReceipt(m_pRecordset); }
};

class CStationReceiptLine : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("st_receipt_mx"); }
    TABLE_FIELD_LIST &GetFieldList() override
    {
        static TABLE_FIELD_LIST fields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
                                          {QStringLiteral("receipt"), QStringLiteral("收费单")},
                                          {QStringLiteral("item"), QStringLiteral("项目")},
                                          {QStringLiteral("section"), QStringLiteral("门店")}};
        return fields;
    }
    CTableRecord *CreateNew() override { return new CStationReceiptLine(m_pRecordset); }
};

// The charge standards and the appointments as their modules key them: a
// standard by id and section, an appointment by id alone.
class CStationTable : public CTableRecord {
public:
    CStationTable(QString table, TABLE_FIELD_LIST *fields, IDbRecordset *recordset = nullptr)
        : CTableRecord(recordset), m_table(std::move(table)), m_fields(fields)
    {
    }
    QString GetTableName() override { return m_table; }
    TABLE_FIELD_LIST &GetFieldList() override { return *m_fields; }
    CTableRecord *CreateNew() override { return new CStationTable(m_table, m_fields, m_pRecordset); }

private:
    QString m_table;
    TABLE_FIELD_LIST *m_fields;
};

TABLE_FIELD_LIST g_standardFields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
                                     {QStringLiteral("price"), QStringLiteral("价格")},
                                     {QStringLiteral("section"), QStringLiteral("门店")}};
TABLE_FIELD_LIST g_bookingFields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
                                    {QStringLiteral("doctor"), QStringLiteral("医生")},
                                    {QStringLiteral("date"), QStringLiteral("日期")},
                                    {QStringLiteral("time"), QStringLiteral("时间")},
                                    {QStringLiteral("section"), QStringLiteral("门店")}};

TABLE_FIELD_LIST g_patientFields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
                                    {QStringLiteral("name"), QStringLiteral("姓名")},
                                    {QStringLiteral("mobile"), QStringLiteral("手机")},
                                    {QStringLiteral("section"), QStringLiteral("门店")}};
TABLE_FIELD_LIST g_cardFields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
                                 {QStringLiteral("code"), QStringLiteral("卡号")},
                                 {QStringLiteral("patientid"), QStringLiteral("患者")},
                                 {QStringLiteral("password"), QStringLiteral("密码")},
                                 {QStringLiteral("curcurrency"), QStringLiteral("余额")},
                                 {QStringLiteral("bonus"), QStringLiteral("赠金")},
                                 {QStringLiteral("section"), QStringLiteral("门店")}};
TABLE_FIELD_LIST g_cardOperationFields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
                                          {QStringLiteral("cardid"), QStringLiteral("会员卡")},
                                          {QStringLiteral("opertype"), QStringLiteral("操作类型")},
                                          {QStringLiteral("operfee"), QStringLiteral("操作金额")},
                                          {QStringLiteral("section"), QStringLiteral("门店")}};
TABLE_FIELD_LIST g_pictureFields = {{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
                                    {QStringLiteral("owner"), QStringLiteral("患者")},
                                    {QStringLiteral("Path"), QStringLiteral("路径")},
                                    {QStringLiteral("graph"), QStringLiteral("图形")},
                                    {QStringLiteral("section"), QStringLiteral("门店")}};

const char *const kStationTables[] = {
    "CREATE TABLE patient(id char(32) NOT NULL PRIMARY KEY, name char(20) NOT NULL default '', phone char(20) NOT NULL default '', "
    "mobile char(20) NOT NULL default '', str1 char(20) NOT NULL default '', section char(32) NOT NULL default '') ENGINE=InnoDB",
    "CREATE TABLE tessimorbase(id char(32) NOT NULL PRIMARY KEY, code char(20) NOT NULL default '', "
    "patientid char(32) NOT NULL default '', password char(32) NOT NULL default '', curcurrency double NOT NULL default 0, "
    "bonus double NOT NULL default 0, consumeall double NOT NULL default 0, npoints int NOT NULL default 0, "
    "section char(32) NOT NULL default '') ENGINE=InnoDB",
    "CREATE TABLE tessimoroper(id char(32) NOT NULL PRIMARY KEY, cardid char(32) NOT NULL default '', "
    "operdate char(20) NOT NULL default '', opertype int NOT NULL default 0, operfee double NOT NULL default 0, "
    "operbonus double NOT NULL default 0, points int NOT NULL default 0, consumefee double NOT NULL default 0, "
    "section char(32) NOT NULL default '') ENGINE=InnoDB",
    "CREATE TABLE picture(id char(32) NOT NULL PRIMARY KEY, owner char(32) NOT NULL default '', Path char(255) NOT NULL default '', "
    "graph char(255) NOT NULL default '', section char(32) NOT NULL default '') ENGINE=InnoDB",
    "CREATE TABLE standard(id char(32) NOT NULL default '', price double NOT NULL default 0, "
    "section char(32) NOT NULL default '', PRIMARY KEY(id, section)) ENGINE=InnoDB",
    "CREATE TABLE booking(id char(32) NOT NULL PRIMARY KEY, doctor char(32) NOT NULL default '', "
    "date char(10) NOT NULL default '', time int NOT NULL default 0, section char(32) NOT NULL default '') ENGINE=InnoDB",
    // Numbered by each database, the id only a key, as the receipts are.
    "CREATE TABLE st_receipt(number int NOT NULL auto_increment PRIMARY KEY, id char(32) NOT NULL default '', "
    "patient char(32) NOT NULL default '', fee decimal(12,2) NOT NULL default 0, paid decimal(12,2) default NULL, "
    "section char(32) NOT NULL default '', KEY id (id)) ENGINE=InnoDB",
    "CREATE TABLE st_receipt_mx(number int NOT NULL auto_increment PRIMARY KEY, id char(32) NOT NULL default '', "
    "receipt char(32) NOT NULL default '', item char(20) NOT NULL default '', section char(32) NOT NULL default '', "
    "KEY id (id)) ENGINE=InnoDB",
};

// The head office's receipts summed by branch, kept by triggers as the charge summaries are.
#define ST_FEES_ADD(r, sign)                                                                                      \
    "INSERT INTO st_fees(section,fee,receipt_count) VALUES(" r ".section," sign KEPT_DECIMAL(r ".fee") "," sign  \
    "1) ON DUPLICATE KEY UPDATE fee=fee+VALUES(fee),receipt_count=receipt_count+VALUES(receipt_count)"
#define ST_FEES_EMPTIED "DELETE FROM st_fees WHERE section=OLD.section AND receipt_count=0"
const char *const kStationFeesStatements[] = {
    "CREATE TABLE st_fees(section char(32) NOT NULL PRIMARY KEY, fee decimal(18,4) NOT NULL default 0, "
    "receipt_count int NOT NULL default 0) ENGINE=InnoDB",
    "CREATE TRIGGER st_fees_added AFTER INSERT ON st_receipt FOR EACH ROW " KEPT_UNLESS_BULK(ST_FEES_ADD("NEW", "")),
    "CREATE TRIGGER st_fees_deleted AFTER DELETE ON st_receipt FOR EACH ROW "
    KEPT_UNLESS_BULK("BEGIN " ST_FEES_ADD("OLD", "-") "; " ST_FEES_EMPTIED "; END"),
    "CREATE TRIGGER st_fees_changed AFTER UPDATE ON st_receipt FOR EACH ROW "
    KEPT_UNLESS_BULK("BEGIN " ST_FEES_ADD("OLD", "-") "; " ST_FEES_EMPTIED "; " ST_FEES_ADD("NEW", "") "; END"),
};
const KeptSummary::Definition kStationFees = {"st_fees", kStationFeesStatements, 3, "section,fee,receipt_count",
                                              "SELECT r.section,SUM(" KEPT_DECIMAL("r.fee") "),COUNT(*) FROM st_receipt r WHERE TRUE",
                                              1, "", "st_receipt", "section"};
const std::vector<const KeptSummary::Definition *> kStationSummaries = {&kStationFees};

constexpr uint16_t kReceiptAdded = NET_CHARGE_RECEIPT_ADDED;
constexpr uint16_t kStandardAdded = NET_CHARGE_RECEIPT_ADDED + 0x10;

QByteArray LeU16Text(uint16_t value)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
    return bytes;
}

} // namespace

class TransferStationTest : public SyncTest {
protected:
    TransferStationTest()
        : head(QStringLiteral("q8_sync_head_%1").arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(30)))
    {
    }

    void SetUp() override
    {
        SyncTest::SetUp();
        ASSERT_TRUE(head.IsReady()) << head.LastError().toStdString();
        ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste/HeadOffice"), head.ConnectionValues()));
        Start();
        CreateQueueTable();
        for (const char *sql : kStationTables) {
            ASSERT_TRUE(db.Exec(sql));
            ASSERT_TRUE(head.Exec(sql));
        }
        receipts.record = &receiptRecord;
        receipts.detailRecord = &lineRecord;
        receipts.detailLink = "receipt";
        receipts.patientColumn = "patient";
        receipts.addCode = kReceiptAdded;
        receipts.changeCode = kReceiptAdded + 1;
        receipts.deleteCode = kReceiptAdded + 2;
        standards.record = &standardRecord;
        standards.flags = TABLE_FLAG_BASIC;
        standards.addCode = kStandardAdded;
        standards.changeCode = kStandardAdded + 1;
        bookings.record = &bookingRecord;
        bookings.flags = TABLE_FLAG_BUSINESS;
        for (CStationTable *record : {&patientRecord, &cardRecord, &cardOperationRecord, &pictureRecord}) {
            windowTables.emplace_back();
            windowTables.back().record = record;
        }
        windowTables[1].changeCode = NET_CARD_CHANGED;
        windowTables[2].addCode = NET_CARD_OPERATION_ADDED;
        windowTables[3].addCode = NET_IMAGE_ADDED;
        bus.AddHandler(PM_TABLE_FIND_BY_CODE, [this](intptr_t a, intptr_t b) {
            for (TABLE_DESC *desc : {&receipts, &standards, &windowTables[1], &windowTables[2], &windowTables[3]}) {
                if (a == desc->addCode || a == desc->changeCode || a == desc->deleteCode)
                    *BusArgB<PM_TABLE_FIND_BY_CODE>(b) = desc;
            }
        });
        bus.AddHandler(PM_TABLE_FIND_BY_NAME, [this](intptr_t a, intptr_t b) {
            std::vector<TABLE_DESC *> descs{&receipts, &standards, &bookings};
            for (TABLE_DESC &desc : windowTables)
                descs.push_back(&desc);
            for (TABLE_DESC *desc : descs) {
                if (desc->record->GetTableName().compare(QString::fromUtf8(BusArgA<PM_TABLE_FIND_BY_NAME>(a)), Qt::CaseInsensitive) == 0)
                    *BusArgB<PM_TABLE_FIND_BY_NAME>(b) = desc;
            }
        });
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            if (QByteArray(BusArgA<PM_SETTING_GET>(a)) == "LocalDomainID")
                *BusArgB<PM_SETTING_GET>(b) = atHeadOffice ? QString() : branchId;
        });
        bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) {
            if (!directory.empty())
                *BusArgB<PM_ORG_GET_DOMAINS>(b) = &directory;
        });
        bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) {
            *BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b) = atHeadOffice ? 1 : 0;
        });
        station = std::make_unique<CTransferStation>(&CTestBus::BusSend);
    }

    void TearDown() override
    {
        station.reset();
        SyncTest::TearDown();
    }

    // The head office's card c1, opened with 100.00, and the card module
    // that sums its figures.
    void HeadOfficeCardOpenedWith100()
    {
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Tessimor"))) << bus.LastError().toStdString();
        ASSERT_TRUE(head.Exec("insert into tessimorbase(id,code,curcurrency,section) values('c1','C001',100,'')"));
        ASSERT_TRUE(head.Exec("insert into tessimoroper(id,cardid,opertype,operfee,section) values('o0','c1',1,100,'')"));
    }
    // The branch's copy of c1 left at `figure` by its operation, queued.
    void BranchOperatesTheCard(const QString &operation, int type, const QString &fee, const QString &figure)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into tessimorbase(id,code,curcurrency,section) values('c1','C001',%1,'总部')").arg(figure)));
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into tessimoroper(id,cardid,opertype,operfee,section) values(%1,'c1',%2,%3,'')")
                                .arg(SqlQuote(operation)).arg(type).arg(fee)));
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values(%1,%2)").arg(SqlQuote(operation)).arg(NET_CARD_OPERATION_ADDED)));
    }

    // A request record as a requester's module writes it.
    static QByteArray Texts(std::initializer_list<QByteArray> texts) { return SyncPacket::Texts(texts); }

    CTestDatabase head;
    CStationReceipt receiptRecord;
    CStationReceiptLine lineRecord;
    TABLE_DESC receipts;
    CStationTable standardRecord{QStringLiteral("standard"), &g_standardFields};
    CStationTable bookingRecord{QStringLiteral("booking"), &g_bookingFields};
    TABLE_DESC standards;
    TABLE_DESC bookings;
    // The tables the windows' requests name.
    CStationTable patientRecord{QStringLiteral("patient"), &g_patientFields};
    CStationTable cardRecord{QStringLiteral("tessimorbase"), &g_cardFields};
    CStationTable cardOperationRecord{QStringLiteral("tessimoroper"), &g_cardOperationFields};
    CStationTable pictureRecord{QStringLiteral("picture"), &g_pictureFields};
    std::deque<TABLE_DESC> windowTables;   // stable addresses as it grows
    DOMAIN_LIST directory;   // empty: no directory answers
    bool atHeadOffice = false;   // the fixture's database then the head office's, the second one a branch's
    QString branchId = QStringLiteral("A1");
    std::unique_ptr<CTransferStation> station;
};

TEST(RefreshFormsTest, OnlyTheSendersFormsAreRebuilt)
{
    const struct {
        const char *table;
        const char *where;
        const char *condition;   // null: refused
    } cases[] = {
        {"worker", "select * from worker", ""},
        {"worker", "", ""},
        {"term", "", nullptr},
        {"term", "select * from term where section='B1'", "section='B1'"},
        {"worker", "select * from worker where section='' or instr(binary section,'B1') > 0",
         "section='' or instr(binary section,'B1') > 0"},
        {"patient", "select id,card,name from patient where id='p1'", "id='p1'"},
        {"booking", "select * from booking where section!='' and doctor='d1' and date>='2026-01-01' and date<='2026-01-31'",
         "section!='' and doctor='d1' and date>='2026-01-01' and date<='2026-01-31'"},
        {"purchase", "select * from purchase where id='%2x'", "id='%2x'"},
        {"patient", "select * from patient where 1=1 and instr(binary name,'张') > 0", "1=1 and instr(binary name,'张') > 0"},
        {"patient", "select * from patient where 1=1 and (phone like '%138%' or mobile like '%138%') and str1 = 'K9'",
         "1=1 and (phone like '%138%' or mobile like '%138%') and str1 = 'K9'"},
        {"patient", "select * from patient where 1=1 and (phone like '%1%' or mobile like '%2%')", nullptr},
        {"patient", "select * from patient where 1=1 or 1=1", nullptr},
        {"tessimorbase", "select * from tessimorbase where code='C1'", "code='C1'"},
        {"tessimoroper", "select * from tessimoroper where cardid='c1'", "cardid='c1'"},
        {"tessimoroper", "select * from tessimoroper where cardid='c1' or 1=1", nullptr},
        {"worker", "select * from worker; drop table patient", nullptr},
        {"worker", "select * from patient", nullptr},
        {"term", "select * from term where section='B1' or '1'='1'", nullptr},
        // A quote inside a value stays inside it, as written again here.
        {"term", "select * from term where section='B1\\' or 1=1 -- '", "section='B1\\' or 1=1 -- '"},
        {"patient", "select * from patient where 1=1 and instr(binary name,'O\\'B\\\\r') > 0",
         "1=1 and instr(binary name,'O\\'B\\\\r') > 0"},
        {"term", "select * from term where section='B1\\x'", nullptr},
        // Typed % and _ arrive escaped and stay text; a wildcard of the sender's own is refused.
        {"patient", "select * from patient where 1=1 and (phone like '%\\\\_0\\\\%%' or mobile like '%\\\\_0\\\\%%')",
         "1=1 and (phone like '%\\\\_0\\\\%%' or mobile like '%\\\\_0\\\\%%')"},
        {"patient", "select * from patient where 1=1 and (phone like '%1_3%' or mobile like '%1_3%')", nullptr},
        {"patient", "select * from patient where 1=1 and (phone like '%1%3%' or mobile like '%1%3%')", nullptr},
        {"patient", "select * from patient where 1=1 and (phone like '138%' or mobile like '138%')", nullptr},
        {"patient", "select * from patient where 1=1 and (phone like '%%' or mobile like '%%')", nullptr},
        {"patient", "select * from patient where 1=1 and (phone like '%1\\\\%' or mobile like '%1\\\\%')", nullptr},
        {"purchase", "select * from worker where section='' or instr(binary section,'B1') > 0", nullptr},
        {"x;drop", "select * from x;drop", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const std::optional<QString> condition = CRefreshForms::Condition(QString::fromLatin1(c.table), QString::fromUtf8(c.where));
        ASSERT_EQ(condition.has_value(), c.condition != nullptr);
        if (condition) {
            EXPECT_EQ(*condition, QString::fromUtf8(c.condition));
        }
    }
}

// An add and a change of one receipt leave one row there, by its id and not
// by the branch's number (another branch's receipt holds that number there);
// a NULL stays NULL; lines gone at the branch go there too.
TEST_F(TransferStationTest, QueuedAddChangeAndDeleteReachTheHeadOffice)
{
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,paid,section) values('r1','P',12.50,NULL,'')"));
    ASSERT_TRUE(db.Exec("insert into st_receipt_mx(id,receipt,item,section) values('m1','r1','洗牙',''),('m2','r1','补牙','')"));
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,paid,section) values('x0','Q',3,3,'B2'),"
                          "('r9','Q',1,1,'A1'),('r9b','Q',1,1,'B2')"));
    ASSERT_TRUE(head.Exec("insert into st_receipt_mx(id,receipt,item,section) values('m0','r1','旧项目','A1'),('m9','r9','拔牙','A1')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1),('r1',%2),('r9',%3),('r9b',%3)")
                            .arg(kReceiptAdded).arg(kReceiptAdded + 1).arg(kReceiptAdded + 2)));
    EXPECT_EQ(station->CarryQueue(), 4);
    EXPECT_EQ(head.Rows("select number, id, patient, fee, paid is null, section from st_receipt order by number"),
              (QList<QStringList>{{"1", "x0", "Q", "3.00", "0", "B2"},
                                  {"3", "r9b", "Q", "1.00", "0", "B2"},
                                  {"4", "r1", "P", "12.50", "1", "A1"}}));
    EXPECT_EQ(head.Rows("select id, item, section from st_receipt_mx order by id"),
              (QList<QStringList>{{"m1", "洗牙", "A1"}, {"m2", "补牙", "A1"}}));
    EXPECT_EQ(db.Rows("select appId, bOK, count, time <> '' from Ralliste order by id"),
              (QList<QStringList>{{"r1", "1", "1", "1"}, {"r1", "1", "1", "1"}, {"r9", "1", "1", "1"}, {"r9b", "1", "1", "1"}}));
}

// A card's operation is queued alone; its card goes along: the head
// office's card as its own again, its password as changed here, the
// operation under A1, the card's balance the sum of its operations there.
// A branch's day of receipts carried into a head office whose summary of
// them is kept: written together with the summary kept set-wise, or one by
// one through its triggers when one of them is not there to read, the
// summary equals its rebuild, the head office's own row stays, and the
// head office's next save goes through the triggers again.
TEST_F(TransferStationTest, CarriedReceiptsKeepTheHeadOfficesSummaryEqualToItsRebuild)
{
    for (const char *sql : kStationFeesStatements)
        ASSERT_TRUE(head.Exec(sql));
    receipts.keptSummaries = &kStationSummaries;
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('d1','P',99,'A1'),('d2','Q',7,''),"
                          "('x1','Q',5,'B2')"));
    const struct {
        const char *ids;        // queued as added at the branch
        const char *missing;    // queued, its save not committed
        int carried;
    } cases[] = {
        {"d1 d2 d3 d4 d5", "", 5},
        {"e1 e2 e3", "e9", 3},
    };
    int next = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids);
        QStringList queued;
        for (const QString &id : QString::fromLatin1(c.ids).split(QLatin1Char(' '))) {
            ASSERT_TRUE(db.Exec(QStringLiteral("insert into st_receipt(id,patient,fee,section) values(%1,'P',%2.25,'')")
                                    .arg(SqlQuote(id)).arg(++next)));
            queued << QStringLiteral("(%1,%2)").arg(SqlQuote(id)).arg(kReceiptAdded);
        }
        if (*c.missing)
            queued.insert(1, QStringLiteral("(%1,%2)").arg(SqlQuote(QLatin1String(c.missing))).arg(kReceiptAdded));
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values%1").arg(queued.join(QLatin1Char(',')))));
        EXPECT_EQ(station->CarryQueue(), c.carried);
        const KeptRows rows = ReadKeptRows(head, kStationFees);
        EXPECT_FALSE(rows.kept.isEmpty());
        EXPECT_EQ(rows.kept, rows.rebuilt);
    }
    EXPECT_EQ(head.Value("select fee from st_receipt where id='d2'"), "7.00");
    EXPECT_EQ(head.Value("select count(*) from st_receipt where id='e9'"), "0");
    CRecordsetLease lease(&CTestBus::BusSend, CTransferStation::kHeadOfficeConnection);
    ASSERT_TRUE(lease && lease.Execute(QStringLiteral("insert into st_receipt(id,patient,fee,section) values('h1','P',3,'')")));
    const KeptRows rows = ReadKeptRows(head, kStationFees);
    EXPECT_EQ(rows.kept, rows.rebuilt);
}

TEST_F(TransferStationTest, CardOperationTakesItsCardAlong)
{
    HeadOfficeCardOpenedWith100();
    BranchOperatesTheCard("o1", 2, "30", "130");
    ASSERT_TRUE(head.Exec("update tessimorbase set password='before'"));
    ASSERT_TRUE(db.Exec("update tessimorbase set password='after'"));
    EXPECT_EQ(station->CarryQueue(), 1) << traces.join('\n').toStdString();
    EXPECT_EQ(head.Rows("select id, password, curcurrency, section from tessimorbase"), (QList<QStringList>{{"c1", "after", "130", ""}}));
    EXPECT_EQ(head.Rows("select id, cardid, section from tessimoroper order by id"),
              (QList<QStringList>{{"o0", "c1", ""}, {"o1", "c1", "A1"}}));
}

// Two branches each charge the head office's card (100.00 when both fetched
// it) before either carries: A1 recharges 30, B2 pays 20. Each carry writes
// its branch's operation and its card, the figures summed at the head
// office, so the later carry never wipes out the earlier one's operation.
// The fixture's database plays A1, then B2.
TEST_F(TransferStationTest, TwoBranchesOperationsOnOneCardBothCount)
{
    HeadOfficeCardOpenedWith100();
    const struct {
        const char *branch;
        const char *operation;
        int type;
        const char *fee;
        const char *left;   // the card at the branch afterwards
        const char *atHead;   // the card at the head office after the carry
    } branches[] = {{"A1", "oA", 2, "30", "130", "130"}, {"B2", "oB", 3, "20", "80", "110"}};
    for (const auto &b : branches) {
        SCOPED_TRACE(b.branch);
        branchId = QString::fromLatin1(b.branch);
        for (const char *table : {"tessimorbase", "tessimoroper", "Ralliste"})
            ASSERT_TRUE(db.Exec(QStringLiteral("delete from %1").arg(QLatin1String(table))));
        BranchOperatesTheCard(b.operation, b.type, b.fee, b.left);
        EXPECT_EQ(station->CarryQueue(), 1) << traces.join('\n').toStdString();
        EXPECT_EQ(head.Value("select curcurrency from tessimorbase where id='c1'").toStdString(), b.atHead);
    }
    EXPECT_EQ(head.Rows("select id, opertype, operfee, section from tessimoroper order by id"),
              (QList<QStringList>{{"o0", "1", "100", ""}, {"oA", "2", "30", "A1"}, {"oB", "3", "20", "B2"}}));
    EXPECT_EQ(head.Rows("select curcurrency, section from tessimorbase"), (QList<QStringList>{{"110", ""}}));
}

// A branch's carry of the card waits on a head-office desk holding the
// card's row; the desk's own operation, committed meanwhile, counts too.
TEST_F(TransferStationTest, CarryOfACardWaitsForTheHeadOfficeDesksOperation)
{
    HeadOfficeCardOpenedWith100();
    BranchOperatesTheCard("oA", 2, "30", "130");
    ASSERT_TRUE(head.Exec("BEGIN"));
    ASSERT_EQ(head.Value("select curcurrency from tessimorbase where id='c1' for update"), "100");
    int carried = -1;
    std::thread carry([this, &carried] { carried = station->CarryQueue(); });
    EXPECT_TRUE(head.AwaitLockWait());
    EXPECT_TRUE(head.Exec("insert into tessimoroper(id,cardid,opertype,operfee,section) values('oH','c1',2,50,'')"));
    EXPECT_TRUE(head.Exec("update tessimorbase set curcurrency=150 where id='c1'"));
    EXPECT_TRUE(head.Exec("COMMIT"));
    carry.join();
    EXPECT_EQ(carried, 1) << traces.join('\n').toStdString();
    EXPECT_EQ(head.Value("select curcurrency from tessimorbase where id='c1'"), "180");
}

// The station's row in the registry: there from its start, refreshed by
// its rounds, gone when it ends; a row left behind goes stale.
TEST_F(TransferStationTest, RunningStationIsListedUntilItEnds)
{
    const auto running = [] { return StationRegistry::AnyRunning(&CTestBus::BusSend); };
    EXPECT_FALSE(running());
    station->Start(std::chrono::milliseconds(100));
    EXPECT_TRUE(running());
    ASSERT_TRUE(db.Exec("update RallisteStation set seen = NOW() - INTERVAL 10 MINUTE"));
    EXPECT_TRUE(AwaitServer(running)) << "the next round refreshes the row";
    station.reset();
    EXPECT_FALSE(running());
    ASSERT_TRUE(db.Exec("insert into RallisteStation(id,seen) values('crashed', NOW() - INTERVAL 4 MINUTE)"));
    EXPECT_FALSE(running());
}

// Two carries of one new receipt at once (a head-office desk holding the
// place where it would go until both wait there): the head office ends with
// one row of that id, never two.
TEST_F(TransferStationTest, TwoCarriesOfOneReceiptLeaveOneRow)
{
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',12.50,'')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1)").arg(kReceiptAdded)));
    ASSERT_TRUE(head.Exec("BEGIN"));
    ASSERT_TRUE(head.Rows("select id from st_receipt where id='r1' for update").isEmpty());
    CTransferStation second(&CTestBus::BusSend);
    std::thread first([this] { station->CarryQueue(); });
    std::thread other([&second] { second.CarryQueue(); });
    // Let go once both carries wait for the head office's row.
    EXPECT_TRUE(AwaitServer([this] { return head.LockWaiters() >= 2; }));
    EXPECT_TRUE(head.Exec("COMMIT"));
    first.join();
    other.join();
    EXPECT_EQ(head.Rows("select id, section from st_receipt"), (QList<QStringList>{{"r1", "A1"}}));
    EXPECT_EQ(db.Value("select bOK from Ralliste"), "1");
}

// Add, carry, change, carry, change again, carry: each change reaches the
// head office through the operation log alone, the station turning the
// entries into tasks before it carries.
TEST_F(TransferStationTest, EveryChangeFromTheLogReachesTheHeadOffice)
{
    CreateOperlogTable();
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',1,'')"));
    const struct {
        const char *change;   // null: the add
        const char *fee;
    } steps[] = {{nullptr, "1.00"}, {"update st_receipt set fee=2", "2.00"}, {"update st_receipt set fee=3", "3.00"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.fee);
        if (step.change) {
            ASSERT_TRUE(db.Exec(step.change));
        }
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into operlog(obj_id,note,token) values('r1','',%1)")
                                .arg(step.change ? kReceiptAdded + 1 : kReceiptAdded)));
        EXPECT_EQ(station->CarryQueue(), 1);
        EXPECT_EQ(head.Rows("select fee, section from st_receipt"), (QList<QStringList>{{step.fee, "A1"}}));
    }
    EXPECT_EQ(db.Rows("select token, bOK from Ralliste order by id"),
              (QList<QStringList>{{QString::number(kReceiptAdded), "1"}, {QString::number(kReceiptAdded + 1), "1"}}));
    EXPECT_EQ(db.Value("select count(*) from operlog where SynChecked=0"), "0");
}

// A change queued on another connection while the row is being carried
// (held here between the carry's write and its mark): the row stays waiting
// and the next carry takes the change along.
TEST_F(TransferStationTest, ChangeDuringTheCarryKeepsTheRowWaiting)
{
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',1,'')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1)").arg(kReceiptAdded)));
    ASSERT_TRUE(db.Exec("BEGIN"));
    ASSERT_EQ(db.Value("select changes from Ralliste for update"), "0");
    int carried = -1;
    std::thread carry([this, &carried] { carried = station->CarryQueue(); });
    EXPECT_TRUE(AwaitServer([this] { return head.Value("select fee from st_receipt") == "1.00"; }));
    EXPECT_TRUE(db.Exec("update st_receipt set fee=2"));
    EXPECT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1) "
                                       "on duplicate key update bOK=0,changes=changes+1").arg(kReceiptAdded)));
    EXPECT_TRUE(db.Exec("COMMIT"));
    carry.join();
    EXPECT_EQ(carried, 0);
    EXPECT_EQ(db.Rows("select bOK, count from Ralliste"), (QList<QStringList>{{"0", "1"}}));
    EXPECT_EQ(station->CarryQueue(), 1);
    EXPECT_EQ(head.Value("select fee from st_receipt"), "2.00");
    EXPECT_EQ(db.Value("select bOK from Ralliste"), "1");
}

// The log line of a save written before the save commits: a carry in that
// moment reads no row and carries nothing, so the task stays waiting and the
// next carry takes the row once it is there. An add overtaken by its row's
// delete is done with the delete; a row that never appears is tried
// kMissingPasses times, then left to the view's "重传" with a trace line.
TEST_F(TransferStationTest, ChangeOfARowNotThereYetWaitsForIt)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1),('gone',%1),('gone',%2),('never',%1)")
                            .arg(kReceiptAdded).arg(kReceiptAdded + 2)));
    EXPECT_EQ(station->CarryQueue(), 2) << "the delete and the add it overtook";
    EXPECT_EQ(db.Rows("select appId, token - " + QString::number(kReceiptAdded) + ", bOK, missing from Ralliste order by id"),
              (QList<QStringList>{{"r1", "0", "0", "1"}, {"gone", "0", "1", "0"}, {"gone", "2", "1", "0"}, {"never", "0", "0", "1"}}));
    EXPECT_EQ(head.Value("select count(*) from st_receipt"), "0");

    // The save commits: the next carry takes the receipt with its line.
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',12.50,'')"));
    ASSERT_TRUE(db.Exec("insert into st_receipt_mx(id,receipt,item,section) values('m1','r1','洗牙','')"));
    EXPECT_EQ(station->CarryQueue(), 1);
    EXPECT_EQ(head.Rows("select id, fee, section from st_receipt"), (QList<QStringList>{{"r1", "12.50", "A1"}}));
    EXPECT_EQ(head.Rows("select id, section from st_receipt_mx"), (QList<QStringList>{{"m1", "A1"}}));
    EXPECT_EQ(db.Value("select bOK from Ralliste where appId='r1'"), "1");

    // A row that never appears: tried until the limit, then no more by the
    // minute's carry, told once; still waiting in the view, with why.
    traces.clear();
    for (int pass = 2; pass <= CTransferStation::kMissingPasses + 2; ++pass)
        EXPECT_EQ(station->CarryQueue(), 0);
    EXPECT_EQ(db.Rows("select bOK, missing, count, error from Ralliste where appId='never'"),
              (QList<QStringList>{{"0", QString::number(CTransferStation::kMissingPasses),
                                   QString::number(CTransferStation::kMissingPasses),
                                   QStringLiteral("本店读不到该记录（%1次）").arg(CTransferStation::kMissingPasses)}}));
    EXPECT_EQ(traces.filter(QStringLiteral("传输站放弃传送never")).size(), 1) << traces.join('\n').toStdString();
    // The view's "重传" of every waiting row tries it again.
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('never','P',1,'')"));
    EXPECT_EQ(station->CarryQueue(), 0);
    EXPECT_EQ(station->CarryQueue(QString(), 0, true), 1);
    EXPECT_EQ(head.Value("select count(*) from st_receipt where id='never'"), "1");
}

TEST_F(TransferStationTest, UnreachableHeadOfficeLeavesTheRowWaiting)
{
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste/HeadOffice"), {{QStringLiteral("dbname"), QStringLiteral("q8_no_such_db")}}));
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',12.50,'')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1)").arg(kReceiptAdded)));
    for (const char *count : {"1", "2"}) {
        EXPECT_EQ(station->CarryQueue(), 0);
        EXPECT_EQ(db.Rows("select bOK, count from Ralliste"), (QList<QStringList>{{"0", count}}));
    }
}

// A card opened here, with its opening operation, reaches a head office that
// has never seen it: every column of the branch's row travels, also one the
// card's record does not list and the table requires (no default), and one
// the record does not list at all.
TEST_F(TransferStationTest, CardOpenedHereReachesAnEmptyHeadOfficeWhole)
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Tessimor"))) << bus.LastError().toStdString();
    for (CTestDatabase *side : {&db, &head})
        ASSERT_TRUE(side->Exec("alter table tessimorbase add cardid char(32) NOT NULL, add note varchar(20) default NULL"));
    ASSERT_TRUE(db.Exec("insert into tessimorbase(id,cardid,code,curcurrency,note,section) values('c7','c7','C007',50,'老卡换新','')"));
    ASSERT_TRUE(db.Exec("insert into tessimoroper(id,cardid,opertype,operfee,section) values('o7','c7',1,50,'')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('c7',%1),('o7',%2)")
                            .arg(NET_CARD_CHANGED)
                            .arg(NET_CARD_OPERATION_ADDED)));
    EXPECT_EQ(station->CarryQueue(), 2) << traces.join(u'\n').toStdString();
    EXPECT_EQ(head.Rows("select id, cardid, code, curcurrency, note, section from tessimorbase"),
              (QList<QStringList>{{"c7", "c7", "C007", "50", "老卡换新", "A1"}}));
    EXPECT_EQ(head.Rows("select id, cardid, operfee, section from tessimoroper"), (QList<QStringList>{{"o7", "c7", "50", "A1"}}));
}

// A task the head office refuses the same way at every carry (its table
// lacks a column the branch's row has) keeps the server's words and its
// count; the view "数据同步" shows both and how many tasks fail. The carry
// that gets through clears the words.
TEST_F(TransferStationTest, TaskFailingAtEveryCarryIsShownWithItsError)
{
    ASSERT_TRUE(head.Exec("alter table st_receipt drop column paid"));
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,paid,section) values('r1','P',12.50,12.50,'')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1)").arg(kReceiptAdded)));
    for (const char *count : {"1", "2"}) {
        EXPECT_EQ(station->CarryQueue(), 0);
        EXPECT_EQ(db.Rows("select bOK, count from Ralliste"), (QList<QStringList>{{"0", count}}));
    }
    const QString error = db.Value("select error from Ralliste");
    EXPECT_TRUE(error.startsWith("1054 ") && error.contains("'paid'")) << error.toStdString();
    const QStringList told = traces.filter(QStringLiteral("传输站未能传送r1"));
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(told.filter(error).size(), told.size()) << told.join(u'\n').toStdString();
    {
        CFormQuery view(&CTestBus::BusSend, nullptr);
        EXPECT_EQ(view.Grid()->GetItemText(1, 0), "r1");
        EXPECT_EQ(view.Grid()->GetItemText(1, 4), "2");
        EXPECT_EQ(view.Grid()->GetItemText(1, 6), error);
        EXPECT_FALSE(view.Failures()->isHidden());
        EXPECT_TRUE(view.Failures()->text().contains("有1条传送任务传送失败")) << view.Failures()->text().toStdString();
    }
    ASSERT_TRUE(head.Exec("alter table st_receipt add paid decimal(12,2) default NULL after fee"));
    EXPECT_EQ(station->CarryQueue(), 1);
    EXPECT_EQ(db.Rows("select bOK, error from Ralliste"), (QList<QStringList>{{"1", ""}}));
    EXPECT_EQ(head.Rows("select id, paid, section from st_receipt"), (QList<QStringList>{{"r1", "12.50", "A1"}}));
}

TEST_F(TransferStationTest, QueryCopiesThePatientsRowsOfOtherBranches)
{
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('x1','P',30,'X'),('own','P',5,'A1'),('q1','Q',7,'X')"));
    ASSERT_TRUE(head.Exec("insert into st_receipt_mx(id,receipt,item,section) values('xm','x1','种植','X'),('om','own','拔牙','A1')"));
    const QByteArray request = SyncPacket::Query("P", kReceiptAdded);
    const std::optional<QByteArray> reply = station->Answer(NET_FLAG_REQUEST | NET_SYNC_QUERY, request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, request + LeU16Text(1));
    EXPECT_EQ(db.Rows("select id, fee, section from st_receipt"), (QList<QStringList>{{"x1", "30.00", "X"}}));
    EXPECT_EQ(db.Rows("select id, section from st_receipt_mx"), (QList<QStringList>{{"xm", "X"}}));
}

TEST_F(TransferStationTest, RefreshRunsOnlyKnownForms)
{
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('x1','P',30,'X'),('x2','Q',1,'')"));
    const struct {
        const char *key;
        const char *where;
        bool answered;
    } cases[] = {
        {"st_receipt", "select * from st_receipt; drop table st_receipt_mx", false},
        {"patient_unknown", "select * from patient_unknown", false},
        {"st_receipt", "select * from st_receipt", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        traces.clear();
        const QByteArray request = Texts({"id1", c.key, c.where, ""});
        const std::optional<QByteArray> reply = station->Answer(NET_FLAG_REQUEST | NET_SYNC_REFRESH, request);
        EXPECT_EQ(reply.has_value(), c.answered);
        if (reply)
            EXPECT_EQ(*reply, QByteArray("id1") + '\0' + LeU16Text(1));
        else
            EXPECT_FALSE(traces.filter(QStringLiteral("传输站未应答")).isEmpty()) << traces.join('\n').toStdString();
    }
    EXPECT_EQ(head.Value("select count(*) from information_schema.tables where table_schema=database() and table_name='st_receipt_mx'"), "1");
    EXPECT_EQ(db.Rows("select id, section from st_receipt order by id"), (QList<QStringList>{{"x1", "X"}, {"x2", "总部"}}));
}

// The branch's own rows (section '') against the head office's copies of
// them (section A1), another branch's rows and the head office's own (''):
// a query or a business refresh leaves the branch's own as they are, a
// base-data refresh writes the head office's copy as the branch's own; the
// head office's own rows arrive under its name, never as the branch's.
TEST_F(TransferStationTest, RefreshKeepsTheBranchsOwnRows)
{
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',20,'')"));
    ASSERT_TRUE(db.Exec("insert into standard(id,price,section) values('s1',5,''),('s2',1,'')"));
    ASSERT_TRUE(db.Exec("insert into booking(id,doctor,date,time,section) values('b1','d1','2026-03-02',900,'')"));
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',10,'A1'),('x1','P',30,'X'),('h1','P',7,'')"));
    ASSERT_TRUE(head.Exec("insert into standard(id,price,section) values('s1',6,'A1'),('s1',8,''),('s1',9,'B2')"));
    ASSERT_TRUE(head.Exec("insert into booking(id,doctor,date,time,section) values('b1','d1','2026-03-02',800,'A1'),"
                          "('b2','d1','2026-03-03',1000,'B2')"));
    const struct {
        const char *table;
        const char *where;
        const char *rows;   // id:value:section of the branch's table afterwards
    } cases[] = {
        {"st_receipt", "select * from st_receipt where section='A1'", "r1:20.00:"},
        {"st_receipt", "select * from st_receipt", "h1:7.00:总部 r1:20.00: x1:30.00:X"},
        {"booking", "select * from booking where section!='' and doctor='d1' and date>='2026-03-01' and date<='2026-03-31'",
         "b1:900: b2:1000:B2"},
        {"standard", "select * from standard where section='A1'", "s1:6: s2:1:"},
        {"standard", "select * from standard", "s1:6: s1:9:B2 s1:8:总部 s2:1:"},
    };
    const QMap<QString, QString> read = {{"st_receipt", "select concat_ws(':',id,fee,section) from st_receipt order by id"},
                                         {"booking", "select concat_ws(':',id,time,section) from booking order by id"},
                                         {"standard", "select concat_ws(':',id,price,section) from standard order by id, section"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const std::optional<QByteArray> reply = station->Answer(NET_FLAG_REQUEST | NET_SYNC_REFRESH, Texts({"k", c.table, c.where, ""}));
        ASSERT_TRUE(reply) << traces.join('\n').toStdString();
        QStringList rows;
        for (const QStringList &row : db.Rows(read.value(c.table)))
            rows << row.value(0);
        EXPECT_EQ(rows.join(QLatin1Char(' ')).toStdString(), c.rows);
    }
    // A query brings the patient's rows of other branches, never its own.
    const std::optional<QByteArray> reply = station->Answer(NET_FLAG_REQUEST | NET_SYNC_QUERY, SyncPacket::Query("P", kReceiptAdded));
    ASSERT_TRUE(reply);
    EXPECT_EQ(db.Value("select concat_ws(':',fee,section) from st_receipt where id='r1'"), "20.00:");
}

// The head office's own rows arrive under the directory's chain head office.
TEST_F(TransferStationTest, HeadOfficesOwnRowsCarryItsDirectoryId)
{
    DOMAIN_ITEM clinic{QStringLiteral("B2"), QString(), QStringLiteral("西城店"), 4 << 16, 0, QString()};
    DOMAIN_ITEM chain{QStringLiteral("HQ1"), QString(), QStringLiteral("连锁总部"), 5 << 16, 0, QString()};
    directory = {&clinic, &chain};
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('h1','P',7,''),('x1','P',30,'B2')"));
    ASSERT_TRUE(station->Answer(NET_FLAG_REQUEST | NET_SYNC_REFRESH, Texts({"k", "st_receipt", "select * from st_receipt", ""})));
    EXPECT_EQ(db.Rows("select id, section from st_receipt order by id"), (QList<QStringList>{{"h1", "HQ1"}, {"x1", "B2"}}));
}

// A carry writes the branch's own rows under its id and a copy of another's
// row changed here back under its owner: the head office's own as its own,
// another branch's as that branch's. Where the branch holds an id under two
// sections (a standard of its own beside its copy of the head office's),
// only its own travels: the stale copy never overwrites the head office's.
TEST_F(TransferStationTest, CarryWritesEachRowBackUnderItsOwner)
{
    ASSERT_TRUE(db.Exec("insert into standard(id,price,section) values('s1',8,'总部'),('s2',3,''),('s2',4,'总部')"));
    ASSERT_TRUE(head.Exec("insert into standard(id,price,section) values('s1',7,''),('s2',9,'')"));
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('h1','P',5,'总部'),('x1','P',6,'B2')"));
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('h1','P',1,''),('x1','P',2,'B2')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('s1',%1),('s2',%1),('h1',%2),('x1',%2)")
                            .arg(kStandardAdded + 1).arg(kReceiptAdded + 1)));
    EXPECT_EQ(station->CarryQueue(), 4);
    EXPECT_EQ(head.Rows("select id, price, section from standard order by id, section"),
              (QList<QStringList>{{"s1", "8", ""}, {"s2", "9", ""}, {"s2", "3", "A1"}}));
    EXPECT_EQ(head.Rows("select id, fee, section from st_receipt order by id"),
              (QList<QStringList>{{"h1", "5.00", ""}, {"x1", "6.00", "B2"}}));
}

// The station knows no branch databases: a head office's push and its paged
// data push get no answer, so the head office shows its own time-out; nor
// does a restore of another branch's rows.
TEST_F(TransferStationTest, HeadOfficePushesAndOtherBranchesRestoresAreNotAnswered)
{
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('x1','P',30,'A1'),('x2','P',30,'B2')"));
    const struct {
        uint32_t flags;
        QByteArray data;
    } cases[] = {
        {NET_FLAG_ALERT | NET_SYNC_PUSH, Texts({"id1", "st_receipt", "select * from st_receipt", "A1"})},
        {0x4000000 | NET_FLAG_ALERT | NET_FLAG_PUSH | NET_SYNC_PUSH_DATA, SyncPacket::PushData("id2", "st_receipt", 1, "A1")},
        // another branch's rows asked back as this branch's own
        {NET_FLAG_REQUEST | NET_FLAG_PUSH | NET_SYNC_PUSH_DATA, SyncPacket::PushData("id3", "st_receipt", 1, "B2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        traces.clear();
        EXPECT_FALSE(station->Answer(c.flags, c.data));
        EXPECT_FALSE(traces.filter(QStringLiteral("传输站未应答")).isEmpty()) << traces.join('\n').toStdString();
    }
    EXPECT_EQ(db.Value("select count(*) from st_receipt"), "0");
}

TEST_F(TransferStationTest, RestoreAnswersPageByPage)
{
    QStringList values;
    for (int i = 0; i < 1200; ++i)
        values << QStringLiteral("('r%1','P',1,'A1')").arg(i, 4, 10, QLatin1Char('0'));
    ASSERT_TRUE(head.Exec(QStringLiteral("insert into st_receipt(id,patient,fee,section) values ") + values.join(',')));
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('other','P',1,'B2')"));
    ASSERT_TRUE(head.Exec("insert into st_receipt_mx(id,receipt,item,section) values('l0','r0000','洗牙','A1'),('l9','r1199','补牙','A1')"));
    QList<int> results;
    for (int page = 1; page <= 3; ++page) {
        const std::optional<QByteArray> reply =
            station->Answer(NET_FLAG_REQUEST | NET_FLAG_PUSH | NET_SYNC_PUSH_DATA, SyncPacket::PushData("id7", "st_receipt", page, "A1"));
        ASSERT_TRUE(reply) << page;
        ASSERT_EQ(reply->size(), 6);
        results << static_cast<uint8_t>(reply->at(4));
    }
    EXPECT_EQ(results, (QList<int>{2, 2, 1}));
    EXPECT_EQ(db.Rows("select count(*), min(section), max(section) from st_receipt"), (QList<QStringList>{{"1200", "", ""}}));
    EXPECT_EQ(db.Rows("select id, receipt, section from st_receipt_mx order by id"),
              (QList<QStringList>{{"l0", "r0000", ""}, {"l9", "r1199", ""}}));
}

TEST_F(TransferStationTest, ResendCarriesOnlyThatRow)
{
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',1,''),('r2','P',2,'')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1),('r2',%1)").arg(kReceiptAdded)));
    station->Start(std::chrono::minutes(10));
    const QByteArray data = SyncPacket::Resend(kReceiptAdded, "r2");
    NET_RECORD record{NET_SYNC_RESEND, data.constData(), static_cast<uint32_t>(data.size())};
    station->Take(&record);
    ASSERT_TRUE(AwaitServer([this] { return head.Value("select count(*) from st_receipt") == "1"; }));
    EXPECT_EQ(head.Value("select id from st_receipt"), "r2");
    // the queue row is marked after the head office has the row
    EXPECT_TRUE(AwaitServer([this] { return db.Value("select bOK from Ralliste where appId='r2'") == "1"; }));
    EXPECT_EQ(db.Rows("select appId, bOK from Ralliste order by id"), (QList<QStringList>{{"r1", "0"}, {"r2", "1"}}));
}

// A carry held on the queue's row does not hold up a request: the refresh
// is answered while the carry waits.
TEST_F(TransferStationTest, RequestIsAnsweredDuringALongCarry)
{
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',1,'')"));
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('x1','P',30,'X')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('r1',%1)").arg(kReceiptAdded)));
    ASSERT_TRUE(db.Exec("BEGIN"));
    ASSERT_EQ(db.Value("select changes from Ralliste for update"), "0");
    station->Start(std::chrono::minutes(10));
    NET_RECORD retry{NET_SYNC_RETRY_FAILED, nullptr, 0};
    station->Take(&retry);
    EXPECT_TRUE(AwaitServer([this] { return head.Value("select count(*) from st_receipt where id='r1'") == "1"; }));
    const QByteArray request = Texts({"id1", "st_receipt", "select * from st_receipt where section='X'", ""});
    NET_RECORD refresh{NET_FLAG_REQUEST | NET_SYNC_REFRESH, request.constData(), static_cast<uint32_t>(request.size())};
    station->Take(&refresh);
    const auto answered = [this] {
        for (const SentRecord &sent : Sent()) {
            if (sent.flags == (NET_FLAG_REPLY | NET_SYNC_REFRESH))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(AwaitServer(answered));
    EXPECT_EQ(db.Value("select bOK from Ralliste"), "0") << "the carry is still waiting";
    EXPECT_TRUE(db.Exec("COMMIT"));
    EXPECT_TRUE(AwaitServer([this] { return db.Value("select bOK from Ralliste") == "1"; }));
}

// The built module on a desk that Config.xml makes the station: another
// module's refresh goes out, the station sees its echo and answers, and the
// requester hears result 1 with the rows in place.
TEST_F(TransferStationTest, StationOnTheBusAnswersAnotherModulesRefresh)
{
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste"), {{QStringLiteral("bTransfer"), QStringLiteral("true")}}));
    ASSERT_TRUE(head.Exec("insert into st_receipt(id,patient,fee,section) values('x1','P',30,'X')"));
    headOffice = [](const SentRecord &sent) -> std::optional<SentRecord> { return sent; };   // every record's echo
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Ralliste"))) << bus.LastError().toStdString();
    bus.Start();
    const SYNC_REQUEST request{"st_receipt", "select * from st_receipt", 0, &probe};
    bus.Send(PM_SYNC_REFRESH, reinterpret_cast<intptr_t>(&request), 0);
    ASSERT_TRUE(WaitForCalls(1)) << traces.join('\n').toStdString();
    EXPECT_EQ(probe.calls, QStringList({"refresh st_receipt 1"}));
    EXPECT_EQ(db.Rows("select id, section from st_receipt"), (QList<QStringList>{{"x1", "X"}}));
}

// Each request as the windows send it, through the built module and the
// station it runs: the quick search's remote patient query, the member
// cards' refreshes and the clearing of a card's password at the head office,
// the pictures of a patient at other branches. Every one is answered, the
// rows in place, none of the branch's own rows touched.
TEST_F(TransferStationTest, EveryRequestOfTheWindowsIsAnswered)
{
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste"), {{QStringLiteral("bTransfer"), QStringLiteral("true")}}));
    ASSERT_TRUE(head.Exec("insert into patient(id,name,mobile,str1,section) values('p1','张三','13800001111','K9','X'),"
                          "('p2','李四','13900002222','K8','X'),('own','张五','','','A1'),"
                          "('p3','王六','8_0%1','','X'),('p4','赵七','18001','','X')"));
    ASSERT_TRUE(db.Exec("insert into patient(id,name,section) values('own','张五本店','')"));
    ASSERT_TRUE(head.Exec("insert into tessimorbase(id,code,patientid,password,section) values('c1','C001','p1','secret',''),"
                          "('c2','C002','p2','x','X')"));
    ASSERT_TRUE(head.Exec("insert into tessimoroper(id,cardid,section) values('o1','c1',''),('o2','c2','X')"));
    ASSERT_TRUE(head.Exec("insert into picture(id,owner,Path,section) values('g1','p1','key-g1','X'),('g2','p1','key-g2','A1'),"
                          "('g3','p2','key-g3','X')"));
    headOffice = [](const SentRecord &sent) -> std::optional<SentRecord> { return sent; };   // every record's echo
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Ralliste"))) << bus.LastError().toStdString();
    bus.Start();
    const struct {
        const char *key;
        const char *where;
        uint32_t flags;
        const char *check;   // read at the branch afterwards
        const char *rows;
    } requests[] = {
        {"patient", "select * from patient where 1=1 and instr(binary name,'张') > 0", 0x40000000,
         "select group_concat(concat(id,':',name,':',section) order by id) from patient", "own:张五本店:,p1:张三:X"},
        {"patient", "select * from patient where 1=1 and (phone like '%2222%' or mobile like '%2222%') and str1 = 'K8'", 0x40000000,
         "select group_concat(id order by id) from patient", "own,p1,p2"},
        // "_0%" typed: the escaped pattern finds 8_0%1, never 18001 by wildcards.
        {"patient", "select * from patient where 1=1 and (phone like '%\\\\_0\\\\%%' or mobile like '%\\\\_0\\\\%%')",
         0x40000000, "select group_concat(id order by id) from patient", "own,p1,p2,p3"},
        {"tessimorbase", "select * from tessimorbase where patientid='p1'", 0,
         "select group_concat(concat(id,':',section) order by id) from tessimorbase", "c1:总部"},
        {"tessimorbase", "select * from tessimorbase where code='C002'", 0x80000,
         "select group_concat(id order by id) from tessimorbase", "c1,c2"},
        {"tessimorbase", "select * from tessimorbase where id='c1'", 0x80000,
         "select password from tessimorbase where id='c1'", "secret"},
        {"tessimoroper", "select * from tessimoroper where cardid='c1'", 0x80480000,
         "select group_concat(id order by id) from tessimoroper", "o1"},
        {"tessimorbase:clearpassword", "c1", 0x80000, "select 1", "1"},
    };
    int calls = 0;
    for (const auto &r : requests) {
        SCOPED_TRACE(r.where);
        const SYNC_REQUEST request{r.key, r.where, r.flags, &probe};
        bus.Send(PM_SYNC_REFRESH, reinterpret_cast<intptr_t>(&request), 0);
        ASSERT_TRUE(WaitForCalls(++calls)) << traces.join('\n').toStdString();
        EXPECT_EQ(probe.calls.last().toStdString(), QStringLiteral("refresh %1 1").arg(QString::fromUtf8(r.key)).toStdString());
        EXPECT_EQ(db.Value(r.check).toStdString(), r.rows);
    }
    EXPECT_EQ(head.Value("select password from tessimorbase where id='c1'"), "");

    // The picture view asks with the ids it shows already after the patient's.
    QByteArray picture("p1");
    picture.append(QByteArray(NET_ID_FIELD_SIZE - picture.size(), '\0'));
    picture.append("'g0'");
    NET_RECORD record{NET_FLAG_REQUEST | NET_IMAGE_REFRESH, picture.constData(), static_cast<uint32_t>(picture.size())};
    bus.Send(PM_NET_SEND, reinterpret_cast<intptr_t>(&record), 0);
    const auto sentOf = [this](uint32_t flags) {
        QList<QByteArray> data;
        for (const SentRecord &sent : Sent()) {
            if (sent.flags == flags)
                data << sent.data;
        }
        return data;
    };
    ASSERT_TRUE(AwaitServer([&] { return !sentOf(NET_FLAG_REPLY | NET_IMAGE_REFRESH).isEmpty(); })) << traces.join('\n').toStdString();
    EXPECT_EQ(sentOf(NET_FLAG_REPLY | NET_IMAGE_REFRESH), QList<QByteArray>{"p1"});
    const QList<QByteArray> added = sentOf(NET_IMAGE_ADDED);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(QByteArray(added[0].constData()), "g1");
    EXPECT_EQ(added[0].mid(NET_ID_FIELD_SIZE), "p1");
    EXPECT_EQ(db.Rows("select id, Path, section from picture"), (QList<QStringList>{{"g1", "key-g1", "X"}}));
}

// The head office's station given branch B2's database (the second test
// database here): a push of the standards and a restore of B2's receipts
// reach it as a branch's own refresh and restore would write them; a branch
// it is not given is told at once, with result 0.
TEST_F(TransferStationTest, HeadOfficeStationCarriesPushesAndRestoresIntoTheBranchesItIsGiven)
{
    atHeadOffice = true;
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste/Branch_B2"), head.ConnectionValues()));
    ASSERT_TRUE(db.Exec("insert into standard(id,price,section) values('s1',8,''),('s1',6,'B2'),('s9',1,'B3')"));
    ASSERT_TRUE(db.Exec("insert into st_receipt(id,patient,fee,section) values('r1','P',10,'B2'),('r2','P',20,'B3')"));
    ASSERT_TRUE(head.Exec("insert into standard(id,price,section) values('s1',5,'')"));
    const struct {
        uint32_t flags;
        QByteArray data;
        int result;
    } cases[] = {
        {NET_FLAG_ALERT | NET_SYNC_PUSH, Texts({"p1", "standard", "select * from standard", "B2"}), 1},
        {0x4000000 | NET_FLAG_ALERT | NET_SYNC_PUSH_DATA, SyncPacket::PushData("p2", "st_receipt", 1, "B2"), 1},
        {NET_FLAG_ALERT | NET_SYNC_PUSH, Texts({"p3", "standard", "select * from standard", "B3"}), 0},
        {0x4000000 | NET_FLAG_ALERT | NET_SYNC_PUSH_DATA, SyncPacket::PushData("p4", "st_receipt", 1, "B3"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.constData());
        const std::optional<QByteArray> reply = station->Answer(c.flags, c.data);
        ASSERT_TRUE(reply) << traces.join('\n').toStdString();
        EXPECT_EQ(*reply, QByteArray(c.data.constData()) + '\0' + LeU16Text(c.result));
    }
    EXPECT_EQ(head.Rows("select id, price, section from standard order by id, section"),
              (QList<QStringList>{{"s1", "6", ""}, {"s1", "8", "总部"}, {"s9", "1", "B3"}}));
    EXPECT_EQ(head.Rows("select id, fee, section from st_receipt"), (QList<QStringList>{{"r1", "10.00", ""}}));
    // A branch's own requests are not the head office station's to answer.
    EXPECT_FALSE(station->Answer(NET_FLAG_REQUEST | NET_SYNC_REFRESH, Texts({"k", "standard", "select * from standard", ""})));
}

// The head office keeps its files in an attachment service of its own, the
// branch in another, both running on loopback: a remote picture arrives
// with its file and drawing stored in the branch's service under keys the
// branch's store picked. A copy the branch holds keeps its key while the
// file is the same and gets a new one when it changed; a row whose file the
// head office's service does not give (missing, a key leaving its store,
// the service stopped) is left out and tried again at the next refresh.
TEST_F(TransferStationTest, RemotePicturesBringTheirFilesIntoTheBranchsStore)
{
    QTemporaryDir stores;
    ASSERT_TRUE(stores.isValid());
    auto headService = std::make_unique<KestrovaProcess>(stores.filePath("head"));
    KestrovaProcess branchService(stores.filePath("branch"));
    ASSERT_TRUE(headService->Serving() && branchService.Serving());
    // Beside the head office's store: a key climbing out of it must not reach this.
    QFile outside(stores.filePath("secret.jpg"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly) && outside.write("not for branches") > 0);
    outside.close();

    const auto storeIn = [](const QString &endpoint, const QByteArray &bytes, const QString &name) {
        CAttachmentClient client(endpoint);
        QList<StoredAttachment> stored;
        return client.Store({bytes}, name, &stored) && stored.size() == 1 ? stored[0].name : QString();
    };
    const auto bytesIn = [](const QString &endpoint, const QString &key) {
        CAttachmentClient client(endpoint);
        QList<QByteArray> files;
        return client.Fetch({key}, &files) && files.size() == 1 ? files[0] : QByteArray();
    };
    const QByteArray photo("\xff\xd8\xff\xe0 a photo", 13), drawing("a drawing"), kept("\xff\xd8 kept"),
        rotated("\xff\xd8 rotated"), before("\xff\xd8 before");
    const QString photoKey = storeIn(headService->Endpoint(), photo, "x.jpg");
    const QString drawingKey = storeIn(headService->Endpoint(), drawing, "x.gph");
    const QString keptKey = storeIn(headService->Endpoint(), kept, "x.jpg");
    const QString rotatedKey = storeIn(headService->Endpoint(), rotated, "x.png");
    const QString heldKeptKey = storeIn(branchService.Endpoint(), kept, "x.jpg");
    const QString heldBeforeKey = storeIn(branchService.Endpoint(), before, "x.png");
    for (const QString &key : {photoKey, drawingKey, keptKey, rotatedKey, heldKeptKey, heldBeforeKey})
        ASSERT_FALSE(key.isEmpty());

    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste"),
                                  {{QStringLiteral("HeadOfficeOFS"), QStringLiteral("127.0.0.1:%1").arg(headService->Port())}}));
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("OFS"), {{QStringLiteral("IP"), QStringLiteral("127.0.0.1:%1").arg(branchService.Port())},
                                                          {QStringLiteral("CacheFolder"), stores.filePath("cache")}}));
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("FileStore"))) << bus.LastError().toStdString();

    const auto row = [](const QString &id, const QString &path, const QString &graph) {
        return QStringLiteral("(%1,'p1',%2,%3,'X')").arg(SqlQuote(id), SqlQuote(path), SqlQuote(graph));
    };
    ASSERT_TRUE(head.Exec(QStringLiteral("insert into picture(id,owner,Path,graph,section) values %1")
                              .arg(QStringList{row("g1", photoKey, drawingKey),
                                               row("missing", "2026\\12\\16\\0123456789ABCDEF0123456789ABCDEF.jpg", ""),
                                               row("climbing", "..\\secret.jpg", ""), row("kept", keptKey, ""),
                                               row("rotated", rotatedKey, ""), row("nofile", "", "")}
                                       .join(','))));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into picture(id,owner,Path,graph,section) values %1")
                            .arg(QStringList{row("kept", heldKeptKey, ""), row("rotated", heldBeforeKey, "")}.join(','))));

    QByteArray request("p1");
    request.append(QByteArray(NET_ID_FIELD_SIZE - request.size(), '\0'));
    EXPECT_EQ(station->Answer(NET_FLAG_REQUEST | NET_IMAGE_REFRESH, request), QByteArray("p1"));

    const QList<QStringList> rows = db.Rows("select id, Path, graph from picture order by id");
    ASSERT_EQ(rows.size(), 4) << traces.join('\n').toStdString();
    const QStringList ids{rows[0][0], rows[1][0], rows[2][0], rows[3][0]};
    EXPECT_EQ(ids, (QStringList{"g1", "kept", "nofile", "rotated"}));
    const QStringList &g1 = rows[0];
    EXPECT_NE(g1[1].toStdString(), photoKey.toStdString());
    EXPECT_NE(g1[2].toStdString(), drawingKey.toStdString());
    EXPECT_EQ(bytesIn(branchService.Endpoint(), g1[1]), photo);
    EXPECT_EQ(bytesIn(branchService.Endpoint(), g1[2]), drawing);
    EXPECT_TRUE(g1[1].endsWith(".jpg") && g1[2].endsWith(".gph")) << g1.join(' ').toStdString();
    EXPECT_EQ(rows[1][1].toStdString(), heldKeptKey.toStdString());
    EXPECT_EQ(rows[2][1].toStdString(), "");
    EXPECT_NE(rows[3][1].toStdString(), heldBeforeKey.toStdString());
    EXPECT_EQ(bytesIn(branchService.Endpoint(), rows[3][1]), rotated);
    for (const char *leftOut : {"missing", "climbing"})
        EXPECT_TRUE(traces.join('\n').contains(leftOut)) << traces.join('\n').toStdString();

    // The head office's service stopped: what the branch has stays, the new row waits.
    headService.reset();
    ASSERT_TRUE(head.Exec("insert into picture(id,owner,Path,section) values('later','p1','2026\\\\12\\\\16\\\\later.jpg','X')"));
    EXPECT_EQ(station->Answer(NET_FLAG_REQUEST | NET_IMAGE_REFRESH, request), QByteArray("p1"));
    EXPECT_EQ(db.Rows("select id, Path, graph from picture order by id"), rows);
}

// A picture taken at branch A, each site's files in an attachment service of
// its own on loopback: A's carry stores its photo and drawing in the head
// office's service and writes the row with their keys there; branch B's
// "远程刷新" brings the row with both files into B's store. Each copy is
// remembered: with the head office's service stopped, A's next carry of the
// unchanged picture and B's next refresh still succeed, fetching and
// storing nothing.
TEST_F(TransferStationTest, BranchPictureReachesAnotherBranchWithItsFilesOnce)
{
    QTemporaryDir stores;
    ASSERT_TRUE(stores.isValid());
    auto headService = std::make_unique<KestrovaProcess>(stores.filePath("head"));
    KestrovaProcess aService(stores.filePath("a")), bService(stores.filePath("b"));
    ASSERT_TRUE(headService->Serving() && aService.Serving() && bService.Serving());
    const int headPort = headService->Port();
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste"),
                                  {{QStringLiteral("HeadOfficeOFS"), QStringLiteral("127.0.0.1:%1").arg(headPort)}}));

    // The site's file store as the file module serves it: the branch's own service.
    QString siteStore = aService.Endpoint();
    int fetched = 0;
    bus.AddHandler(PM_FILE_STORE, [&siteStore](intptr_t a, intptr_t b) {
        const FILE_BLOB *blob = BusArgA<PM_FILE_STORE>(a);
        CAttachmentClient client(siteStore);
        QList<StoredAttachment> stored;
        if (client.Store({QByteArray(static_cast<const char *>(blob->data), blob->length)},
                         QStringLiteral("file.") + QString::fromUtf8(blob->extension), &stored)
            && stored.size() == 1)
            *BusArgB<PM_FILE_STORE>(b) = stored[0].name;
    });
    bus.AddHandler(PM_FILE_FETCH, [&siteStore, &stores, &fetched](intptr_t a, intptr_t b) {
        CAttachmentClient client(siteStore);
        QList<QByteArray> files;
        QFile copy(stores.filePath(QStringLiteral("fetched%1").arg(++fetched)));
        if (client.Fetch({QString::fromUtf8(BusArgA<PM_FILE_FETCH>(a))}, &files) && files.size() == 1
            && copy.open(QIODevice::WriteOnly) && copy.write(files[0]) == files[0].size())
            *BusArgB<PM_FILE_FETCH>(b) = copy.fileName();
    });
    const auto bytesIn = [](const QString &endpoint, const QString &key) {
        CAttachmentClient client(endpoint);
        QList<QByteArray> files;
        return client.Fetch({key}, &files) && files.size() == 1 ? files[0] : QByteArray();
    };
    const QByteArray photo("\xff\xd8\xff\xe0 taken at A", 15), drawing("drawn at A");
    QString photoKey, drawingKey;
    {
        const FILE_BLOB photoBlob{photo.constData(), static_cast<uint32_t>(photo.size()), "jpg"};
        const FILE_BLOB drawingBlob{drawing.constData(), static_cast<uint32_t>(drawing.size()), "gph"};
        BusSend<PM_FILE_STORE>(&CTestBus::BusSend, &photoBlob, &photoKey);
        BusSend<PM_FILE_STORE>(&CTestBus::BusSend, &drawingBlob, &drawingKey);
    }
    ASSERT_FALSE(photoKey.isEmpty() || drawingKey.isEmpty());
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into picture(id,owner,Path,graph,section) values('g1','p1',%1,%2,'')")
                            .arg(SqlQuote(photoKey), SqlQuote(drawingKey))));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into Ralliste(appId,token) values('g1',%1)").arg(NET_IMAGE_ADDED)));

    // At A: the row reaches the head office under keys of its own service.
    ASSERT_EQ(station->CarryQueue(), 1) << traces.join('\n').toStdString();
    const QList<QStringList> atHead = head.Rows("select id, Path, graph, section from picture");
    ASSERT_EQ(atHead.size(), 1);
    EXPECT_EQ(atHead[0][3].toStdString(), "A1");
    EXPECT_EQ(bytesIn(headService->Endpoint(), atHead[0][1]), photo);
    EXPECT_EQ(bytesIn(headService->Endpoint(), atHead[0][2]), drawing);

    // The unchanged picture carried again stores nothing there.
    headService.reset();
    ASSERT_TRUE(db.Exec("update Ralliste set bOK=0"));
    EXPECT_EQ(station->CarryQueue(), 1) << traces.join('\n').toStdString();
    EXPECT_EQ(head.Rows("select id, Path, graph, section from picture"), atHead);
    headService = std::make_unique<KestrovaProcess>(stores.filePath("head"), QStringList(), headPort);
    ASSERT_TRUE(headService->Serving());

    // At B: its own database and store.
    ASSERT_TRUE(db.Exec("delete from picture"));
    ASSERT_TRUE(db.Exec("delete from RallisteFile"));
    branchId = QStringLiteral("B1");
    siteStore = bService.Endpoint();
    QByteArray request("p1");
    request.append(QByteArray(NET_ID_FIELD_SIZE - request.size(), '\0'));
    EXPECT_EQ(station->Answer(NET_FLAG_REQUEST | NET_IMAGE_REFRESH, request), QByteArray("p1"));
    const QList<QStringList> atB = db.Rows("select id, Path, graph, section from picture");
    ASSERT_EQ(atB.size(), 1) << traces.join('\n').toStdString();
    EXPECT_EQ(atB[0][3].toStdString(), "A1");
    EXPECT_EQ(bytesIn(bService.Endpoint(), atB[0][1]), photo);
    EXPECT_EQ(bytesIn(bService.Endpoint(), atB[0][2]), drawing);

    // The second refresh fetches nothing: the head office's service stopped, the copy stays.
    headService.reset();
    const qsizetype tracedBefore = traces.size();
    EXPECT_EQ(station->Answer(NET_FLAG_REQUEST | NET_IMAGE_REFRESH, request), QByteArray("p1"));
    EXPECT_EQ(db.Rows("select id, Path, graph, section from picture"), atB);
    EXPECT_EQ(traces.mid(tracedBefore).filter(QStringLiteral("Error:")).join('\n').toStdString(), "");
}
