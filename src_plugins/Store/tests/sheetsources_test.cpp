// The reads behind the stock operation dialog and its line form: batches by
// number and by scanned code, the documents a sheet serves and their lines,
// against the fixture server.
#include "storefixture.h"

#include "sheetsources.h"
#include "storeitemdata.h"

namespace {

// Rows are written straight into the tables with db.Exec, then read back through the static
// functions of StoreItemData and SheetSources, which reach the database by way of
// CTestBus::BusSend. A test thus checks both what a function returns and what it leaves in its out
// parameter. Rows inserted early in a test stay for its later checks, so their order matters.
class SheetSourcesTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check CreateAll would run on a connection that was not made.
        if (HasFatalFailure())
            return;
        CreateAll();
    }
    // Item i1, the brand and the selling price 3.5 are fixed, and the first test reads them back.
    // A section left out is written as '' and not as NULL, since Quoted adds its quotes to a null
    // string too.
    void Batch(const QString &id, const QString &no, double quantity, const QString &card, const QString &section = QString())
    {
        // The two-string arg fills %1 and %2 in one pass, and the calls after it take the lowest
        // place left: quantity goes to %3, card to %4 and section to %5.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,quantity,card,brand,price_out,section) "
                                           "values(%1,'i1',%2,%3,%4,'牌',3.5,%5)")
                                .arg(Quoted(id), Quoted(no))
                                .arg(quantity)
                                .arg(Quoted(card), Quoted(section))))
            << db.LastError().toStdString();
    }
    // Doubles each quote inside the text, so 690'12 becomes '690''12' in the statement. The text
    // is taken by value because replace changes it in place.
    static QString Quoted(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
};

// Codes and numbers are compared as typed, quotes included; batches of other
// branches and, where stock must be there, empty batches are not found.
TEST_F(SheetSourcesTest, BatchLookupsCompareTheTypedTextAndKeepToTheMainBranch)
{
    // The batches differ from a plain one in chosen points: b1 has a quote in its card, b2 a quote
    // in its number and no stock, b3 another section.
    Batch(QStringLiteral("b1"), QStringLiteral("A"), 5, QStringLiteral("690'12"));
    Batch(QStringLiteral("b2"), QStringLiteral("B'1"), 0, QStringLiteral("690-empty"));
    Batch(QStringLiteral("b3"), QStringLiteral("C"), 4, QStringLiteral("690-branch"), QStringLiteral("x"));
    const struct {
        const char *card;
        bool inStock;
        int found;
        // Null where no batch is expected; the id check is then skipped. The last two rows would
        // find something if the text were pasted in raw or its backslash taken as an escape, for
        // 690\'12 would then equal the card of b1.
        const char *id;
    } cards[] = {
        {"690'12", true, 1, "b1"},
        {"690-empty", false, 1, "b2"},
        {"690-empty", true, 0, nullptr},
        {"690-branch", false, 0, nullptr},
        {"x' or '1'='1", false, 0, nullptr},
        {"690\\'12", false, 0, nullptr},
    };
    for (const auto &c : cards) {
        // A new handle for each case, so that a batch found by the case before cannot pass for
        // this one.
        StockBatch batch;
        EXPECT_EQ(StoreItemData::FindCardBatch(&CTestBus::BusSend, QString::fromUtf8(c.card), c.inStock, &batch), c.found) << c.card;
        if (c.id && batch) {
            EXPECT_EQ(batch->GetId(), QString::fromUtf8(c.id)) << c.card;
        }
    }
    StockBatch batch;
    // ASSERT, because the lines below dereference the batch.
    ASSERT_EQ(StoreItemData::FindCardBatch(&CTestBus::BusSend, QStringLiteral("690'12"), true, &batch), 1);
    EXPECT_EQ(batch->GetBrand(), QStringLiteral("牌"));
    EXPECT_DOUBLE_EQ(batch->GetPrice_out(), 3.5);
    EXPECT_DOUBLE_EQ(batch->GetQuantity(), 5);

    // B'1 has quantity 0 and is still found, so the lookup by number does not ask for stock; C
    // exists for i1 but lies in section x.
    const struct {
        const char *no;
        int found;
    } numbers[] = {{"B'1", 1}, {"C", 0}, {"A' or '1'='1", 0}};
    for (const auto &n : numbers) {
        StockBatch found;
        EXPECT_EQ(StoreItemData::FindItemBatch(&CTestBus::BusSend, QStringLiteral("i1"), QString::fromUtf8(n.no), &found), n.found) << n.no;
    }
}

TEST_F(SheetSourcesTest, DocumentsAndTheirLines)
{
    EXPECT_EQ(SheetSources::NextSheetNumber(&CTestBus::BusSend), 1);
    // The highest figure counts, not the last row: 000041 gives 42 although two lower sheets
    // follow it, one with a serial that is no number.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,number,serial) values('s1',41,'000041'),('s2',7,'000007'),"
                                       "('s3',8,'入库-3')")));
    EXPECT_EQ(SheetSources::NextSheetNumber(&CTestBus::BusSend), 42);
    // A sheet rolled back took the row counter's 42; the next sheet shows
    // 000042 and stores it under 43, and the one after shows 000043.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // The number column is left out so that the row counter assigns it; InnoDB does not hand such
    // a value back on rollback.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,serial) values('gone','000042')")));
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_EQ(SheetSources::NextSheetNumber(&CTestBus::BusSend), 42);
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,serial) values('s4','000042')")));
    EXPECT_EQ(db.Value("select number from store_sheet where id='s4'"), QStringLiteral("43"));
    // The serial decides, not the number: s4 holds number 43 and serial 000042, and the expected
    // 43 is the serial plus one.
    EXPECT_EQ(SheetSources::NextSheetNumber(&CTestBus::BusSend), 43);

    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition(id,claimant,note) values('r1','d1','')")));
    QString claimant;
    EXPECT_EQ(SheetSources::RequisitionClaimant(&CTestBus::BusSend, QStringLiteral("r1"), &claimant), SheetSources::Lookup::Found);
    EXPECT_EQ(claimant, QStringLiteral("d1"));
    // Pasted in raw, this id would match r1 and give Found.
    EXPECT_EQ(SheetSources::RequisitionClaimant(&CTestBus::BusSend, QStringLiteral("r1' or '1'='1"), &claimant),
              SheetSources::Lookup::NotFound);

    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription(id,patient,doctor,date,note,receipt) values('p1','pt','d2','20140601','饭后','')")));
    SheetSources::PrescriptionHeader header;
    ASSERT_EQ(SheetSources::FindPrescription(&CTestBus::BusSend, QStringLiteral("p1"), &header), SheetSources::Lookup::Found);
    // A null QString equals an empty one, so this does not tell a missing receipt from an empty
    // one.
    EXPECT_EQ(QStringList({header.doctor, header.date, header.note, header.receipt}),
              (QStringList{"d2", "20140601", "饭后", ""}));
    EXPECT_EQ(SheetSources::FindPrescription(&CTestBus::BusSend, QStringLiteral("p2"), &header), SheetSources::Lookup::NotFound);

    // Dispensing takes the public store's lines only; the prescription dialog all of them.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription_detail(id,prescription,resid,name,quantity,price,type,batch,package,useid,HowUse) values"
                                       "('l1','p1','i1','纱布',2,1.5,0,'A','牌','','外用'),('l2','p1','t1','洗牙',1,80,1,'','','',''),"
                                       "('l3','p1','i2','手套',1,2,2,'B','','u9','')")));
    const struct {
        bool storeOnly;
        // The first text is item i1, kind 0, batch A, its brand, no use id, the usage and 2*1.5=3.
        // With storeOnly the lines of kind 1 and 2 drop out.
        QStringList lines;   // item/kind/batch/brand/use/usage/quantity*price
    } cases[] = {
        {true, {"i1/0/A/牌//外用/3"}},
        {false, {"i1/0/A/牌//外用/3", "t1/1/////80", "i2/2/B//u9//2"}},
    };
    for (const auto &c : cases) {
        QList<SheetSources::SourceLine> lines;
        ASSERT_TRUE(SheetSources::PrescriptionLines(&CTestBus::BusSend, QStringLiteral("p1"), c.storeOnly, &lines));
        QStringList texts;
        for (const SheetSources::SourceLine &l : lines)
            texts << QStringList{l.itemId, QString::number(l.kind), l.batch, l.brand, l.useId, l.usage,
                                 QString::number(l.quantity * l.price)}
                         .join(QLatin1Char('/'));
        // Both sides are sorted, as the order of the lines is not part of the check.
        texts.sort();
        QStringList expected = c.lines;
        expected.sort();
        EXPECT_EQ(texts, expected) << c.storeOnly;
    }

    // No purchase o1 is inserted, so the lines must be found by the purchase id in the detail
    // table alone.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into purchase_detail(id,purchase,codeid,name,size,unit,quantity,price) values('d1','o1','i1','纱布','大','包',3,2.5)")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition_detail(id,requisition,codeid,name,quantity) values('d1','r1','i2','手套',4)")));
    QList<SheetSources::SourceLine> purchase, requisition;
    ASSERT_TRUE(SheetSources::PurchaseLines(&CTestBus::BusSend, QStringLiteral("o1"), &purchase));
    ASSERT_TRUE(SheetSources::RequisitionLines(&CTestBus::BusSend, QStringLiteral("r1"), &requisition));
    // The size is asserted first because the next lines index the list.
    ASSERT_EQ(purchase.size(), 1);
    EXPECT_EQ(QStringList({purchase[0].itemId, purchase[0].size, purchase[0].unit}), (QStringList{"i1", "大", "包"}));
    EXPECT_DOUBLE_EQ(purchase[0].price * purchase[0].quantity, 7.5);
    ASSERT_EQ(requisition.size(), 1);
    EXPECT_EQ(requisition[0].itemId, QStringLiteral("i2"));
    EXPECT_DOUBLE_EQ(requisition[0].quantity, 4);
}

} // namespace
