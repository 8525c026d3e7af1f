// Item and batch totals from the ledger: the full recomputation, the fold of
// one new line, the repair pass, and the category walks of the cache.
#include "storefixture.h"

#include "recordsetlease.h"
#include "rescoderecord.h"
#include "resinforecord.h"
#include "stockcompute.h"
#include "stocksheetsave.h"
#include "storecache.h"
#include "transactionguard.h"

#include <QCoreApplication>

#include <cmath>

#include <thread>

namespace {

// Three tables have to agree here: ledger lines in resInfo, item totals in resCode and batch
// quantities in rescode_mx. A test sets up a state in which they differ, or adds a line, runs one
// of the StockCompute functions and then reads the tables again. ReadItem fetches an item through
// a cache, as the functions under test need a record, while Totals reads the row itself; so the
// record and the stored row can be checked apart. The concurrent tests run the function on a
// second thread and join it before they look at the results.
class StockComputeTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        if (!HasFatalFailure())
            CreateAll();
    }

    StockItem ReadItem(const QString &id)
    {
        // A new cache each time, so the item shows the row as it is now. The cache is gone on
        // return while callers go on using the item, so the StockItem has to keep its record alive
        // by itself.
        CStoreCache cache(&CTestBus::BusSend);
        return cache.FindItem(id);
    }

    // Rows with their numbers to four decimals, written shortest.
    QList<QStringList> Rounded(const QString &sql)
    {
        // 20/12 comes out as 1.6667. QString::number writes six significant digits, so 12344.67
        // would turn into 12344.7; the exact test below reads its figures with db.Rows instead.
        QList<QStringList> rows = db.Rows(sql);
        for (QStringList &row : rows) {
            for (QString &value : row) {
                // Texts that are no numbers, such as batch A, fail the conversion and stay as they
                // are.
                bool number = false;
                const double parsed = value.toDouble(&number);
                if (number)
                    value = QString::number(std::round(parsed * 10000) / 10000);
            }
        }
        return rows;
    }

    QStringList Totals(const QString &id)
    {
        const QList<QStringList> rows = Rounded(QStringLiteral("select quantity,price from resCode where id='%1'").arg(id));
        // An unknown item gives an empty list, which fails the comparison instead of reading a row
        // that is not there.
        return rows.isEmpty() ? QStringList() : rows.first();
    }
};

TEST_F(StockComputeTest, RecomputationRebuildsTotalsAndBatches)
{
    struct Line {
        int type;
        double quantity, price, gift;
        const char *batch;
    };
    struct Case {
        const char *name;
        // What resCode holds before the recomputation; the ledger has to win over it, apart from
        // the small difference in the last case.
        double storedQuantity, storedPrice;
        std::vector<Line> lines;
        // These rows start with quantity 1. Numbers in the ledger without a row here, like A in
        // the first case, must be created by the recomputation.
        std::vector<const char *> batchRows;      // existing batch numbers
        QStringList totals;                       // expected resCode quantity, price
        // False also stands for no write: the stored 1.001 stays although the ledger says 1.
        bool announced;                           // NET_STOCK_ITEM_BALANCE sent
        QList<QStringList> batches;               // expected rescode_mx no, quantity
    };
    // Worked figures: 10 bought at 2 with 2 as a gift make 12 at 20/12=1.6667. In the second case
    // nothing was bought, so the average is 0 and not a division by zero, while type 3 adds its 5.
    // In the third 10-2-3-1=4; types 5 and 7 carry their own sign, type 2 is subtracted and type 9
    // is ignored. In the fourth the empty batch becomes 4, one after 3, the highest number; x does
    // not count as a number.
    const Case cases[] = {
        {"gift counts in the quantity only", 0, 0, {{1, 10, 2, 2, "A"}}, {}, {"12", "1.6667"}, true, {{"A", "12"}}},
        {"stock-in of nothing averages 0", 5, 3, {{1, 0, 5, 0, "A"}, {3, 5, 0, 0, "A"}}, {}, {"5", "0"}, true, {{"A", "5"}}},
        {"signed check and split lines", 0, 0, {{1, 10, 1, 0, "A"}, {5, -2, 0, 0, "A"}, {7, -3, 0, 0, "A"}, {2, 1, 0, 0, "A"}, {9, 50, 0, 0, "A"}},
         {}, {"4", "1"}, true, {{"A", "4"}}},
        {"empty batch numbered after the highest", 0, 0, {{1, 5, 1, 0, ""}, {1, 1, 1, 0, "3"}, {1, 1, 1, 0, "x"}}, {"3", "x"},
         {"7", "1"}, true, {{"3", "1"}, {"4", "5"}, {"x", "1"}}},
        {"a difference of 0.001 writes nothing", 1.001, 0, {{1, 1, 0, 0, "A"}}, {"A"}, {"1.001", "0"}, false, {{"A", "1"}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own item, so lines of earlier cases cannot enter its sums.
        const QString item = QStringLiteral("item%1").arg(++n);
        AddItem(item, QStringLiteral("物品%1").arg(n), c.storedQuantity, c.storedPrice);
        int line = 0;
        for (const Line &l : c.lines)
            AddLine(QStringLiteral("%1_%2").arg(item).arg(++line), item, l.type, l.quantity, l.price, l.gift, QString::fromUtf8(l.batch));
        for (const char *no : c.batchRows) {
            ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,quantity) values('%1_%2','%1','%2',1)").arg(item, QString::fromUtf8(no))));
        }
        // Only messages sent by the recomputation itself may count below.
        fakes.sent.clear();
        const StockItem record = ReadItem(item);
        ASSERT_TRUE(record);
        EXPECT_TRUE(StockCompute::RecomputeItemStock(&CTestBus::BusSend, *record, true));
        EXPECT_EQ(Totals(item), c.totals);
        EXPECT_EQ(!fakes.sent.isEmpty(), c.announced);
        if (c.announced) {
            // One message for the item, however many of its batches changed; asserted because the
            // next lines index the list.
            ASSERT_EQ(fakes.sent.size(), 1);
            EXPECT_EQ(fakes.sent[0].event, NET_STOCK_ITEM_BALANCE);
            EXPECT_EQ(fakes.sent[0].data.size(), 42);
            // The record passed in takes the new total too, not just the row.
            EXPECT_NEAR(record->GetQuantity(), c.totals[0].toDouble(), 0.001);
        }
        EXPECT_EQ(Rounded(QStringLiteral("select no,quantity from rescode_mx where resid='%1' order by no").arg(item)), c.batches);
        // The number given to an empty batch is written back to its ledger lines, or the next
        // recomputation would meet them without a batch again.
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from resInfo where res='%1' and batch=''").arg(item)), QStringLiteral("0"));
    }
}

TEST_F(StockComputeTest, FoldKeepsThePriceOfAZeroStockInAndAveragesOthers)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 10, 2);
    CRecordsetLease recordset(&CTestBus::BusSend);
    ASSERT_TRUE(recordset);
    // The steps build on one another on the same item, so each expected total starts from the one
    // before; a new step in the middle changes those after it.
    const struct {
        int type;
        double quantity, price, gift;
        QStringList totals;
    } steps[] = {
        {1, 0, 9, 0, {"10", "2"}},     // nothing received: the price stays
        {1, 10, 4, 0, {"20", "3"}},    // (10*2 + 10*4) / 20
        {2, 5, 0, 0, {"15", "3"}},
        {8, 5, 0, 0, {"15", "3"}},     // no stock type
    };
    for (const auto &step : steps) {
        CResInfoRecord line;
        line.SetRes(QStringLiteral("i1"));
        line.SetType(step.type);
        line.SetQuantity(step.quantity);
        line.SetPrice(step.price);
        line.SetGift(step.gift);
        // Filled even by a step that changes nothing: type 8 still returns true and reports 15.
        ITEM_BALANCE_DATA balance{};
        ASSERT_TRUE(StockCompute::ApplyLedgerLineToItem(recordset.Get(), line, &balance));
        EXPECT_EQ(Totals(QStringLiteral("i1")), step.totals);
        EXPECT_EQ(QByteArray(balance.id), QByteArray("i1"));
        EXPECT_NEAR(balance.quantity, step.totals[0].toDouble(), 0.001);
    }
    // No resCode row has this id, so there is nothing to fold into and the call reports failure.
    CResInfoRecord orphan;
    orphan.SetRes(QStringLiteral("gone"));
    EXPECT_FALSE(StockCompute::ApplyLedgerLineToItem(recordset.Get(), orphan, nullptr));
}

// A save folding a line while another workstation recomputes the same item:
// the recomputation waits for the save and counts its line.
TEST_F(StockComputeTest, FoldAndRecomputationOfOneItemDoNotLoseTheLine)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 10, 2);
    // This line agrees with the stored 10 at 2, so the race starts from a consistent item.
    AddLine(QStringLiteral("l1"), QStringLiteral("i1"), 1, 10, 2, 0, QStringLiteral("A"));
    const StockItem item = ReadItem(QStringLiteral("i1"));
    ASSERT_TRUE(item);

    CRecordsetLease save(&CTestBus::BusSend);
    ASSERT_TRUE(save);
    CTransactionGuard transaction(save.Get());
    // Written on the connection of the save, inside its transaction, so other connections cannot
    // count the line before the commit.
    ASSERT_TRUE(save.Execute(QStringLiteral("insert into resInfo(id,res,type,quantity,price,batch) values('l2','i1',1,10,4,'A')")));
    CResInfoRecord line;
    line.SetRes(QStringLiteral("i1"));
    line.SetType(1);
    line.SetQuantity(10);
    line.SetPrice(4);
    // The update of the item row keeps it locked until the commit, and the recomputation has to
    // wait there. The balance may be null when the caller does not want it.
    ASSERT_TRUE(StockCompute::ApplyLedgerLineToItem(save.Get(), line, nullptr));

    bool recomputed = false;
    // It works on a connection of its own, like another workstation. The plain bool is enough
    // because it is read only after the join.
    std::thread other([&] { recomputed = StockCompute::RecomputeItemStock(&CTestBus::BusSend, *item, false); });
    // Commit only once the other connection is seen waiting; otherwise the two might simply run
    // one after the other and the test would prove nothing.
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(transaction.Commit());
    other.join();
    EXPECT_TRUE(recomputed);
    // Both lines count: 10+10=20 and (10*2+10*4)/20=3. A recomputation from figures read before
    // the commit would leave 10.
    EXPECT_EQ(Totals(QStringLiteral("i1")), (QStringList{"20", "3"}));
    EXPECT_EQ(db.Rows(QStringLiteral("select no,quantity from rescode_mx where resid='i1'")), (QList<QStringList>{{"A", "20"}}));
}

// The data manager repairs on its own thread while the user-interface thread
// lists the cache; the cache takes the totals on its own thread.
TEST_F(StockComputeTest, RepairOnItsThreadCorrectsTotalsAndMovesOldPurchaseRequests)
{
    // Both totals are wrong on purpose. The ledger gives i1 10-1=9, as type 4 takes away, and i2
    // has no lines at all, so it must fall to 0.
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 99, 2);
    AddItem(QStringLiteral("i2"), QStringLiteral("棉球"), 3, 0);
    AddLine(QStringLiteral("l1"), QStringLiteral("i1"), 1, 10, 2);
    AddLine(QStringLiteral("l2"), QStringLiteral("i1"), 4, 1, 0);
    // r1 has type 1 and must move to purchase; r2 has type 0 and must stay.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition(id,number,type,state,lastdate,note) values('r1','N1',1,2,'2026-01-02 10:00:00','n'),('r2','N2',0,0,'','')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition_detail(id,requisition,codeid,name,quantity) values('d1','r1','i1','纱布',4)")));
    QStringList progress;
    // The first argument points to UTF-8 text, which is copied here and not kept as a pointer.
    bus.AddHandler(PM_TABLE_PROGRESS, [&](intptr_t a, intptr_t) { progress << QString::fromUtf8(reinterpret_cast<const char *>(a)); });

    CStoreCache cache(&CTestBus::BusSend);
    // Taken before the repair and held throughout, as an open window would hold it.
    const StockItem held = cache.FindItem(QStringLiteral("i1"));
    ASSERT_TRUE(held);
    // Written by the repair thread and polled by this one, hence atomic.
    std::atomic<bool> done = false;
    std::thread repair([&] {
        StockCompute::RepairStockQuantities(&CTestBus::BusSend, cache);
        done = true;
    });
    // Reads the cache for as long as the repair runs; how often depends on timing.
    while (!done) {
        for (const StockItem &item : cache.GetItemCache(true))
            EXPECT_FALSE(item->GetName().isEmpty());
        cache.FindItem(QStringLiteral("i2"));
    }
    repair.join();
    // Delivers what the repair queued for the cache on this thread. Without it the held record
    // could still show 99.
    QCoreApplication::processEvents();

    EXPECT_EQ(progress, QStringList{"修复当前库存量......"});
    EXPECT_EQ(Totals(QStringLiteral("i1")), (QStringList{"9", "2"}));
    EXPECT_EQ(Totals(QStringLiteral("i2")), (QStringList{"0", "0"}));
    EXPECT_DOUBLE_EQ(held->GetQuantity(), 9);   // a window's record follows too
    EXPECT_DOUBLE_EQ(cache.FindItem(QStringLiteral("i2"))->GetQuantity(), 0);
    // The moved request keeps its id, number and state, and its last date also serves as the check
    // time.
    EXPECT_EQ(db.Rows(QStringLiteral("select id,number,state,checktime,lastdate from purchase")),
              (QList<QStringList>{{"r1", "N1", "2", "2026-01-02 10:00:00", "2026-01-02 10:00:00"}}));
    EXPECT_EQ(db.Rows(QStringLiteral("select id,purchase,codeid,quantity from purchase_detail")),
              (QList<QStringList>{{"d1", "r1", "i1", "4"}}));
    EXPECT_EQ(db.Rows(QStringLiteral("select id from requisition")), QList<QStringList>{{"r2"}});
    // The detail line was moved, not copied.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from requisition_detail")), QStringLiteral("0"));
}

TEST_F(StockComputeTest, CategoryWalksEndOnLoopsAndFollowTheTree)
{
    // a and b are each other's parent, a loop; c hangs under 0 and d under c.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent) values('a',5,'甲','b'),('b',6,'乙','a'),('c',7,'丙','0'),('d',8,'丁','c')")));
    CStoreCache cache(&CTestBus::BusSend);
    // From a the walk goes to b, back to a and so on without meeting z, so it must stop by itself
    // and say no.
    EXPECT_FALSE(cache.IsSameOrSubCategory(QStringLiteral("a"), QStringLiteral("z")));
    EXPECT_TRUE(cache.IsSameOrSubCategory(QStringLiteral("a"), QStringLiteral("b")));
    // Equal ids count as the same category even when no such category is stored.
    EXPECT_TRUE(cache.IsSameOrSubCategory(QStringLiteral("nothing"), QStringLiteral("nothing")));
    EXPECT_EQ(cache.GetCategoryPath(QStringLiteral("d")), QStringLiteral("药品/丙/丁/"));
    // The path of a looped category is cut off; 31 separators pin where.
    EXPECT_EQ(cache.GetCategoryPath(QStringLiteral("a")).count(QLatin1Char('/')), 31);
    // The category itself comes first, each id quoted, ready for an SQL in list.
    EXPECT_EQ(cache.BuildCategoryIdList(QStringLiteral("c")), QStringLiteral("'c','d'"));
    EXPECT_EQ(cache.GetLastChildCode(QStringLiteral("0")), 7);
    // d has no children, so its own code comes back.
    EXPECT_EQ(cache.GetFirstChildCode(QStringLiteral("d")), 8);
}

// Quantities as typed, through the save with its fold, the recomputation and
// the repair: ledger, batch and item end at the same exact figure, and a
// recomputation that finds nothing to change writes and announces nothing.
TEST_F(StockComputeTest, LedgerBatchAndItemKeepTheExactFigure)
{
    // The figures are compared as exact texts below, which asks for DOUBLE columns.
    if (db.Value(QStringLiteral("select data_type from information_schema.columns where table_schema=database() "
                                "and table_name='rescode' and column_name='quantity'")) != QStringLiteral("double"))
        GTEST_SKIP() << "the stock quantities are not DOUBLE columns yet";
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    const struct {
        double in, price, out;
        // What must remain, as the database prints it: 12345.67-1, 2.345-1 and 2.345-2.345. Binary
        // subtraction can leave a stray last digit, which would show up here.
        const char *left;
    } cases[] = {{12345.67, 12345.67, 1, "12344.67"}, {2.345, 2, 1, "1.345"}, {2.345, 2, 2.345, "0"}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        const QString item = QStringLiteral("i%1").arg(++n);
        AddItem(item, QStringLiteral("印模材料"), 0, 0);
        // Stock in first, then out, since the second sheet takes from batch A, which the first one
        // fills.
        for (const int type : {1, 2}) {
            STOCK_SHEET sheet;
            sheet.type = type;
            sheet.serial = QStringLiteral("S%1-%2").arg(n).arg(type);
            sheet.batchMode = true;
            STOCK_SHEET_LINE line;
            line.itemId = item;
            line.name = QStringLiteral("印模材料");
            line.batch = QStringLiteral("A");
            line.quantity = type == 1 ? c.in : c.out;
            line.price = c.price;
            sheet.lines << line;
            CStockSheetSave save(&CTestBus::BusSend);
            ASSERT_EQ(save.Run(sheet), CStockSheetSave::Failure::None);
        }
        // One row with ledger, batch and item side by side. The ledger sum subtracts whatever is
        // not type 1, which is right only because this test saves types 1 and 2; rounding and the
        // cast give it the same form as the columns. One arg fills all three %1.
        const QString figures = QStringLiteral("select (select cast(round(sum(if(type=1,quantity,-quantity)),4) as double) from resInfo where res='%1'),"
                                               "(select quantity from rescode_mx where resid='%1'),"
                                               "(select quantity from resCode where id='%1')")
                                    .arg(item);
        const QString left = QString::fromUtf8(c.left);
        EXPECT_EQ(db.Rows(figures), (QList<QStringList>{{left, left, left}}));

        // Nothing to change: any write would be refused.
        ASSERT_TRUE(db.Exec(QStringLiteral("create trigger frozen_item before update on resCode for each row signal sqlstate '45000'")));
        // A before update trigger fires even for a row set to the values it already has, so a
        // needless update fails as well.
        ASSERT_TRUE(db.Exec(QStringLiteral("create trigger frozen_batch before update on rescode_mx for each row signal sqlstate '45000'")));
        fakes.sent.clear();
        StockItem record = ReadItem(item);
        EXPECT_TRUE(StockCompute::RecomputeItemStock(&CTestBus::BusSend, *record, true));
        EXPECT_TRUE(fakes.sent.isEmpty());
        // The triggers must go before the next step, whose updates they would refuse too.
        ASSERT_TRUE(db.Exec(QStringLiteral("drop trigger frozen_item")));
        ASSERT_TRUE(db.Exec(QStringLiteral("drop trigger frozen_batch")));

        // Totals and batch set wrong: the repair takes both from the ledger.
        ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set quantity=99 where id='%1'").arg(item)));
        // 98 and not 99, so that copying one wrong total to the other table could not go
        // unnoticed.
        ASSERT_TRUE(db.Exec(QStringLiteral("update rescode_mx set quantity=98 where resid='%1'").arg(item)));
        CStoreCache cache(&CTestBus::BusSend);
        StockCompute::RepairStockQuantities(&CTestBus::BusSend, cache);
        QCoreApplication::processEvents();
        EXPECT_EQ(db.Rows(figures), (QList<QStringList>{{left, left, left}}));
        // Stock out leaves the average at the price paid, even for the batch emptied to 0. Both
        // sides have six significant digits, so 12345.67 is compared as 12345.7.
        EXPECT_EQ(Rounded(QStringLiteral("select average_price from rescode_mx where resid='%1'").arg(item)),
                  (QList<QStringList>{{QString::number(c.price)}}));
    }
}

} // namespace
