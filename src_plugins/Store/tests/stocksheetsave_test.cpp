// A stock sheet's save: batch arithmetic, refusals that leave nothing behind,
// a statement failing part-way, and desks saving at once.
#include "storefixture.h"

#include "patientlock.h"
#include "rescoderecord.h"
#include "stockcompute.h"
#include "stocksheetsave.h"
#include "storecache.h"

#include <thread>

namespace {

using Failure = CStockSheetSave::Failure;

// Tests build a sheet with Sheet() and Line(), save it, and read the tables back over db. A save
// touches up to four tables: the header in store_sheet, a ledger line per sheet line in resInfo,
// the item's total in resCode and, in batch mode, the batch in rescode_mx. In these tests sheet
// types 1 and 3 add stock, while 2 and 4 take it.
class StockSheetSaveTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so its outcome
        // has to be asked for before the tables are created.
        if (!HasFatalFailure())
            CreateAll();
    }

    // Inserts a batch directly, bypassing the save under test. The function returns void because
    // ASSERT_TRUE needs that, and a failure here ends the helper but not the calling test.
    void AddBatch(const QString &id, const QString &item, const QString &no, double quantity, double average)
    {
        // The three strings go in through one arg() call, so a percent sign inside one of them is
        // not taken for a placeholder. The two numbers then fill %4 and %5 in turn.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,quantity,average_price,section) values('%1','%2','%3',%4,%5,'')")
                                .arg(id, item, no).arg(quantity).arg(average)));
    }

    // The number (serial) is a parameter because a second sheet under a used number is refused.
    // Batch mode is the default, and tests of the item total alone pass false.
    static STOCK_SHEET Sheet(int type, const QString &serial, bool batchMode = true)
    {
        STOCK_SHEET sheet;
        sheet.type = type;
        sheet.serial = serial;
        sheet.date = QStringLiteral("20261214");
        sheet.operatorId = QStringLiteral("u1");
        sheet.batchMode = batchMode;
        return sheet;
    }

    // The name matters beyond display: the triggers below refuse a line by it, and the short-stock
    // message begins with it.
    static STOCK_SHEET_LINE Line(const QString &item, const QString &batch, double quantity, double price = 0,
                                 double gift = 0, const QString &name = QStringLiteral("纱布"))
    {
        STOCK_SHEET_LINE line;
        line.itemId = item;
        line.name = name;
        line.batch = batch;
        line.quantity = quantity;
        line.price = price;
        line.gift = gift;
        return line;
    }

    // Takes the sheet by value, so ids that Run() writes into it are lost to the caller. Tests
    // that need the ids, the message or a second run on the same object hold their own
    // CStockSheetSave. A new object per call also lets several threads use this helper without
    // sharing one.
    Failure Save(STOCK_SHEET sheet)
    {
        CStockSheetSave save(&CTestBus::BusSend);
        return save.Run(sheet);
    }

    QString Count(const char *table) { return db.Value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))); }
    // Numbers to four decimals, written shortest.
    QList<QStringList> Rounded(const QString &sql)
    {
        QList<QStringList> rows = db.Rows(sql);
        for (QStringList &row : rows) {
            for (QString &value : row)
                value = QString::number(qRound64(value.toDouble() * 10000) / 10000.0);
        }
        return rows;
    }
    // Gives a batch as "quantity@average". An empty string means that not exactly one row matched,
    // so a missing batch and a duplicated one both fail the comparison. Searching by "resid" finds
    // a batch whose id the test cannot know because the save created it.
    QString Batch(const QString &id, const char *column = "id")
    {
        const QList<QStringList> rows = Rounded(QStringLiteral("select quantity,average_price from rescode_mx where %1='%2'").arg(QLatin1String(column), id));
        return rows.size() == 1 ? rows[0].join(QLatin1Char('@')) : QString();
    }
};

TEST_F(StockSheetSaveTest, StockInChangesTheBatchFromItsLockedValues)
{
    // First case: 8 at 1.5 is worth 12, 10 bought at 2 adds 20, and the 2 gifts add quantity but
    // no value, so 32 / 20 gives 1.6. Second: 0.0005 received into an empty batch leaves its
    // average at 3, not the line's price 2. Third: a new batch holds 10 + 2 but takes the line's
    // price as its average, rather than 20 / 12.
    const struct {
        double batchQuantity, batchAverage;   // negative: no batch yet
        double quantity, price, gift;
        QString batch;
    } cases[] = {
        {8, 1.5, 10, 2, 2, "20@1.6"},
        {0, 3, 0.0005, 2, 0, "0.0005@3"},
        {-1, 0, 10, 2, 2, "12@2"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The trace shows n before it is raised, so trace 0 belongs to item i1 and trace 2 to item
        // i3.
        SCOPED_TRACE(n);
        const QString item = QStringLiteral("i%1").arg(++n);
        AddItem(item, QStringLiteral("纱布"), 0, 0);
        // Without this row the save has to create batch A itself, which is the third case.
        if (c.batchQuantity >= 0)
            AddBatch(QStringLiteral("b%1").arg(n), item, QStringLiteral("A"), c.batchQuantity, c.batchAverage);
        STOCK_SHEET sheet = Sheet(1, QStringLiteral("S%1").arg(n));
        sheet.lines << Line(item, QStringLiteral("A"), c.quantity, c.price, c.gift);
        ASSERT_EQ(Save(sheet), Failure::None);
        // The batch is looked up by item, since the third case has no id chosen by the test.
        EXPECT_EQ(Batch(item, "resid"), c.batch);
        // The ledger keeps the bought quantity and the gift apart, 10 and 2 in the first case,
        // although the batch grew by their sum of 12.
        EXPECT_EQ(Rounded(QStringLiteral("select quantity,gift,type from resInfo where res='%1'").arg(item)),
                  (QList<QStringList>{{QString::number(c.quantity), QString::number(c.gift), "1"}}));
    }
}

// All cases run against the same stock of 5 in one batch. That works because a refusal must change
// nothing: the checks at the end of each pass also prove the starting state of the next.
TEST_F(StockSheetSaveTest, RefusalsAndFailuresLeaveNothing)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 5, 1);
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("A"), 5, 1);
    // This header occupies the number USED and is the one row that the count of store_sheet finds
    // after each refusal.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,serial,type) values('old','USED',2)")));

    STOCK_SHEET missing = Sheet(2, QStringLiteral("S1"));
    missing.lines << Line(QStringLiteral("i1"), QStringLiteral("GONE"), 1);
    STOCK_SHEET used = Sheet(2, QStringLiteral("USED"));
    used.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 1);
    // Each line of 4 would fit into the stock of 5 by itself. Together they ask for 8, so the
    // second has to be measured against the 1 that the first leaves.
    STOCK_SHEET twice = Sheet(2, QStringLiteral("S2"));
    twice.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 4) << Line(QStringLiteral("i1"), QStringLiteral("A"), 4);
    // Without batch mode the shortage is judged by the item's total: 6 asked, 5 there. The line
    // names no batch.
    STOCK_SHEET plainShort = Sheet(4, QStringLiteral("S3"), false);
    plainShort.lines << Line(QStringLiteral("i1"), QString(), 6);
    // Another desk is deleting the patient the sheet names.
    ASSERT_TRUE(db.Exec(QStringLiteral("update patient set deleting=1 where id='p2'")));
    // The serial and the quantity of this sheet are acceptable, so the patient is the one thing
    // left to refuse it for. The receiver's sheet below is built the same way.
    STOCK_SHEET patientGoing = Sheet(2, QStringLiteral("S4"));
    patientGoing.patient = QStringLiteral("p2");
    patientGoing.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 1);
    // And replacing the receiver the sheet names.
    ASSERT_TRUE(db.Exec(QStringLiteral("update worker set replacing='d2' where id='r1'")));
    STOCK_SHEET receiverGoing = Sheet(2, QStringLiteral("S5"));
    receiverGoing.receiver = QStringLiteral("r1");
    receiverGoing.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 1);
    const std::pair<STOCK_SHEET, Failure> cases[] = {{missing, Failure::BatchMissing}, {used, Failure::NumberUsed},
                                                     {twice, Failure::ShortStock}, {plainShort, Failure::ShortStock},
                                                     {patientGoing, Failure::PatientGone}, {receiverGoing, Failure::WorkerGone}};
    for (const auto &[sheet, failure] : cases) {
        SCOPED_TRACE(sheet.serial.toStdString());
        // The object is kept instead of calling Save(), because Message() is asked afterwards
        // about the run that failed.
        CStockSheetSave save(&CTestBus::BusSend);
        // Run() writes into the sheet it is given, and the table of cases is const. The copy also
        // shows whether an id was left behind after the refusal.
        STOCK_SHEET copy = sheet;
        EXPECT_EQ(save.Run(copy), failure);
        EXPECT_TRUE(copy.id.isEmpty());
        // The message opens with the name of the item that is short, on a line of its own.
        if (failure == Failure::ShortStock) {
            EXPECT_TRUE(save.Message(failure).startsWith(QStringLiteral("纱布\n您填写的数量已大于当前库存量")));
        }
        if (failure == Failure::WorkerGone) {
            EXPECT_EQ(save.Message(failure), QString::fromUtf8(kWorkerGoneText));
        }
        // One header is the seeded USED, and no ledger line may exist. The batch and the item
        // total are read separately, because a save that undid only one of them would leave them
        // disagreeing.
        EXPECT_EQ(Count("store_sheet"), QStringLiteral("1"));
        EXPECT_EQ(Count("resInfo"), QStringLiteral("0"));
        EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("5@1"));
        EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("5"));
    }
}

// The line names batch A, which exists, yet with batch mode off that batch must stay at 5. Type 3
// adds, so the item goes from 5 to 5 + 2 = 7, and the ledger still gets its line.
TEST_F(StockSheetSaveTest, WithoutBatchModeOnlyTheItemMoves)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 5, 1);
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("A"), 5, 1);
    STOCK_SHEET sheet = Sheet(3, QStringLiteral("S1"), false);
    sheet.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 2);
    ASSERT_EQ(Save(sheet), Failure::None);
    EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("5@1"));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("7"));
    EXPECT_EQ(Count("resInfo"), QStringLiteral("1"));
}

// A statement failing at the second line takes the header and the first line
// back; saved again, each line is stored once.
TEST_F(StockSheetSaveTest, AFailedLineRollsTheWholeSheetBack)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 10, 1);
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("A"), 10, 1);
    // The trigger makes the server reject the insert of a line by its name. The first line is
    // accepted and its stock already taken when the second fails, so there is real work to roll
    // back.
    ASSERT_TRUE(db.Exec(QStringLiteral("create trigger refuse before insert on resInfo for each row "
                                       "begin if NEW.name='坏' then signal sqlstate '45000'; end if; end")))
        << db.LastError().toStdString();
    STOCK_SHEET sheet = Sheet(2, QStringLiteral("S1"));
    sheet.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 1) << Line(QStringLiteral("i1"), QStringLiteral("A"), 2, 0, 0, QStringLiteral("坏"));
    // The same object and the same sheet are used for both runs, as when a user presses save again
    // after an error.
    CStockSheetSave save(&CTestBus::BusSend);
    EXPECT_EQ(save.Run(sheet), Failure::Database);
    // The first line had been inserted before the failure. An id left in the sheet would point to
    // a row that the rollback removed.
    EXPECT_TRUE(sheet.lines[0].id.isEmpty());
    EXPECT_EQ(Count("store_sheet"), QStringLiteral("0"));
    EXPECT_EQ(Count("resInfo"), QStringLiteral("0"));
    EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("10@1"));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("10"));

    ASSERT_TRUE(db.Exec(QStringLiteral("drop trigger refuse")));
    // The retry starts from an untouched 10 and takes 1 + 2, so 7 is left. A remainder of the
    // first run would show as a lower stock, a third ledger line or a refused number.
    ASSERT_EQ(save.Run(sheet), Failure::None);
    EXPECT_EQ(Count("store_sheet"), QStringLiteral("1"));
    EXPECT_EQ(Count("resInfo"), QStringLiteral("2"));
    EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("7@1"));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("7"));
}

// The ledger lines' log entries, which the branch queue is made from, are
// written by the log module inside the sheet's transaction: an entry refused
// takes the sheet back, and a stored sheet has an entry per line.
TEST_F(StockSheetSaveTest, LedgerLogEntriesGoWithTheSheet)
{
    // The real log module is loaded so that its own insert takes part in the transaction. The
    // operlog table has to be in place before a trigger can be created on it.
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Log"))) << bus.LastError().toStdString();
    ASSERT_GT(Upgrade("operlog", 0), 0);
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 10, 1);
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("A"), 10, 1);
    // The note of a log entry carries the item's name, so the second line's entry is refused after
    // the first line's entry has been written. That the count of operlog is 0 afterwards shows
    // that the first entry was rolled back too.
    ASSERT_TRUE(db.Exec(QStringLiteral("create trigger refuse before insert on operlog for each row "
                                       "begin if NEW.note like '%坏%' then signal sqlstate '45000'; end if; end")))
        << db.LastError().toStdString();
    STOCK_SHEET sheet = Sheet(2, QStringLiteral("S1"));
    sheet.operatorName = QStringLiteral("张三");
    sheet.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 1) << Line(QStringLiteral("i1"), QStringLiteral("A"), 2, 0, 0, QStringLiteral("坏"));
    CStockSheetSave save(&CTestBus::BusSend);
    EXPECT_EQ(save.Run(sheet), Failure::Database);
    EXPECT_EQ(Count("store_sheet"), QStringLiteral("0"));
    EXPECT_EQ(Count("resInfo"), QStringLiteral("0"));
    EXPECT_EQ(Count("operlog"), QStringLiteral("0"));
    EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("10@1"));

    ASSERT_TRUE(db.Exec(QStringLiteral("drop trigger refuse")));
    ASSERT_EQ(save.Run(sheet), Failure::None);
    // The order of the generated ids need not follow the order of the lines, so the expected rows
    // are sorted with min and max to match the query's order by obj_id.
    EXPECT_EQ(db.Rows(QStringLiteral("select obj_id,token,SynChecked from operlog order by obj_id")),
              (QList<QStringList>{{std::min(sheet.lines[0].id, sheet.lines[1].id), QString::number(NET_STOCK_LEDGER_ADDED), QStringLiteral("0")},
                                  {std::max(sheet.lines[0].id, sheet.lines[1].id), QString::number(NET_STOCK_LEDGER_ADDED), QStringLiteral("0")}}));
    // The operator's name set on the sheet has to reach both notes.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from operlog where note like '%经办人：张三%'")), QStringLiteral("2"));
    EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("7@1"));
}

// A document is served once; a stock-in of what the head office shipped is
// queued for the branch link after the commit.
TEST_F(StockSheetSaveTest, ServedDocumentsAreMarkedOnce)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 0, 0);
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into purchase(id,number,state,note) values('p1','P1',4,'')")));
    QStringList queued;
    // The handler reads the two pointers during the call: a is the document's id as UTF-8 text, b
    // points to the event number. Each call becomes one string such as "p1 <event>".
    bus.AddHandler(PM_SYNC_QUEUE_SILENT, [&](intptr_t a, intptr_t b) {
        queued << QString::fromUtf8(reinterpret_cast<const char *>(a)) + QLatin1Char(' ') + QString::number(*reinterpret_cast<int *>(b));
    });
    STOCK_SHEET sheet = Sheet(1, QStringLiteral("S1"));
    sheet.purchaseId = QStringLiteral("p1");
    sheet.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 3, 2);
    CStockSheetSave save(&CTestBus::BusSend);
    ASSERT_EQ(save.Run(sheet), Failure::None);
    // Announce() is a separate step after a successful Run(). It needs the sheet that Run() filled
    // in, as the first event carries the id of the stored line.
    save.Announce(sheet);
    EXPECT_EQ(queued, QStringList{QStringLiteral("p1 %1").arg(NET_STOCK_PURCHASE_RECEIVED)});
    // One event for the single ledger line comes first, then one for the purchase, whose state the
    // save has moved from 4 to 3.
    ASSERT_EQ(fakes.sent.size(), 2);
    EXPECT_EQ(fakes.sent[0].event, NET_STOCK_LEDGER_ADDED);
    EXPECT_EQ(fakes.sent[0].data, sheet.lines[0].id.toUtf8());
    EXPECT_EQ(fakes.sent[1].event, NET_STOCK_PURCHASE_RECEIVED);
    EXPECT_EQ(fakes.sent[1].data, QByteArray("p1"));
    EXPECT_EQ(db.Value(QStringLiteral("select state from purchase where id='p1'")), QStringLiteral("3"));

    // The number S2 is unused, so the refusal can only come from the purchase already having been
    // received.
    STOCK_SHEET again = Sheet(1, QStringLiteral("S2"));
    again.purchaseId = QStringLiteral("p1");
    again.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 3, 2);
    EXPECT_EQ(Save(again), Failure::AlreadyServed);
    EXPECT_EQ(Count("store_sheet"), QStringLiteral("1"));
}

// Two desks on two connections: nothing lost, nothing doubled, one sheet per number.
TEST_F(StockSheetSaveTest, DesksSavingAtOnce)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 100, 1);
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("A"), 100, 1);
    // An opening ledger line for the 100 in stock. Without it the recomputation further down would
    // start from nothing and not come to 0.
    AddLine(QStringLiteral("l0"), QStringLiteral("i1"), 1, 100, 1, 0, QStringLiteral("A"));
    std::atomic<int> failures = 0;
    auto desk = [&](int desk) {
        for (int i = 0; i < 50; ++i) {
            // The desk is part of the number, for example D1-0 and D2-0, so the two desks never
            // compete for one here.
            STOCK_SHEET sheet = Sheet(2, QStringLiteral("D%1-%2").arg(desk).arg(i));
            sheet.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 1);
            if (Save(sheet) != Failure::None)
                ++failures;
        }
    };
    std::thread first(desk, 1), second(desk, 2);
    first.join();
    second.join();
    // 2 desks * 50 sheets * 1 piece use up exactly the 100 in stock. A lost update would leave
    // something over, and a doubled one would make a later sheet fail as short.
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("0@1"));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("0"));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from resInfo where type=2")), QStringLiteral("100"));
    CStoreCache cache(&CTestBus::BusSend);
    CResCodeRecord item = *cache.FindItem(QStringLiteral("i1"));
    // Rebuilding the stock from the ledger must agree with the totals the saves kept: 100 in, 100
    // times 1 out, 0 left.
    ASSERT_TRUE(StockCompute::RecomputeItemStock(&CTestBus::BusSend, item, false));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("0"));
    EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("0@1"));

    // Five left: two sheets of four at once, and two of one number at once.
    ASSERT_TRUE(db.Exec(QStringLiteral("update rescode_mx set quantity=5 where id='b1'")));
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set quantity=5 where id='i1'")));
    // The passes build on each other. In the first, one sheet takes 4 of 5 and leaves 1, too
    // little for the other. In the second, type 3 adds, so stock cannot be the reason for a
    // refusal, and the one accepted sheet brings 1 + 4 = 5, the figure checked at the end.
    for (const bool sameNumber : {false, true}) {
        SCOPED_TRACE(sameNumber);
        std::atomic<int> saved = 0;
        // Each thread writes its own element, so no lock is needed, while the shared counter is
        // atomic.
        std::vector<Failure> refused(2, Failure::None);
        auto save = [&](int desk) {
            STOCK_SHEET sheet = Sheet(sameNumber ? 3 : 2, sameNumber ? QStringLiteral("SAME") : QStringLiteral("F%1").arg(desk));
            sheet.lines << Line(QStringLiteral("i1"), QStringLiteral("A"), 4);
            const Failure failure = Save(sheet);
            if (failure == Failure::None)
                ++saved;
            else
                refused[desk] = failure;
        };
        std::thread a(save, 0), b(save, 1);
        a.join();
        b.join();
        EXPECT_EQ(saved, 1);
        // Which desk loses depends on timing, so either may hold the refusal. Together with saved
        // being 1 this settles both outcomes.
        EXPECT_TRUE(refused[0] == (sameNumber ? Failure::NumberUsed : Failure::ShortStock)
                    || refused[1] == (sameNumber ? Failure::NumberUsed : Failure::ShortStock));
    }
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from store_sheet where serial='SAME'")), QStringLiteral("1"));
    EXPECT_EQ(Batch(QStringLiteral("b1")), QStringLiteral("5@1"));
}

// The two sheets have different numbers and the stock of 10 would cover both, which leaves the
// prescription as the only thing they compete for. One stock-out of 2 must remain, so 8 are left
// and isGive is set.
TEST_F(StockSheetSaveTest, OnePrescriptionDispensedTwiceAtOnceGivesOneStockOut)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 10, 1);
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription(id,doctor,isGive) values('rx1','d1',0)")));
    std::atomic<int> saved = 0;
    std::vector<Failure> outcome(2, Failure::None);
    auto dispense = [&](int desk) {
        STOCK_SHEET sheet = Sheet(2, QStringLiteral("R%1").arg(desk), false);
        sheet.prescriptionId = QStringLiteral("rx1");
        sheet.lines << Line(QStringLiteral("i1"), QString(), 2);
        outcome[desk] = Save(sheet);
        if (outcome[desk] == Failure::None)
            ++saved;
    };
    std::thread a(dispense, 0), b(dispense, 1);
    a.join();
    b.join();
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(outcome[0] == Failure::AlreadyServed || outcome[1] == Failure::AlreadyServed);
    EXPECT_EQ(Count("store_sheet"), QStringLiteral("1"));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from resInfo where type=2")), QStringLiteral("1"));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("8"));
    EXPECT_EQ(db.Value(QStringLiteral("select isGive from prescription where id='rx1'")), QStringLiteral("1"));
}

// A taking line may exceed what is left by the line form's tolerance, no more.
TEST_F(StockSheetSaveTest, ShortStockUsesTheLineFormsTolerance)
{
    // Both quantities exceed the stock of 5: by 0.00005, which is accepted, and by 0.0005, which
    // is refused.
    const struct {
        double quantity;
        Failure failure;
    } cases[] = {{5.00005, Failure::None}, {5.0005, Failure::ShortStock}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quantity);
        const QString item = QStringLiteral("i%1").arg(++n);
        AddItem(item, QStringLiteral("纱布"), 5, 1);
        AddBatch(QStringLiteral("b%1").arg(n), item, QStringLiteral("A"), 5, 1);
        for (const bool batchMode : {true, false}) {
            STOCK_SHEET sheet = Sheet(2, QStringLiteral("S%1%2").arg(n).arg(batchMode), batchMode);
            sheet.lines << Line(item, QStringLiteral("A"), c.quantity);
            EXPECT_EQ(Save(sheet), c.failure) << batchMode;
            // An accepted save has used up the item's stock, so the other mode could no longer be
            // tried on it. The refused quantity changes nothing and runs in both modes.
            if (c.failure == Failure::None)
                break;
        }
    }
}

// The other desk takes the rows in the opposite order: the server ends the
// save's transaction as the deadlock's victim, and the save runs once more.
TEST_F(StockSheetSaveTest, ADeadlockedSaveRunsOnceMore)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 10, 1);
    AddItem(QStringLiteral("i2"), QStringLiteral("棉签"), 10, 1);
    STOCK_SHEET sheet = Sheet(2, QStringLiteral("S1"), false);
    sheet.lines << Line(QStringLiteral("i1"), QString(), 1) << Line(QStringLiteral("i2"), QString(), 1, 0, 0, QStringLiteral("棉签"));
    // The other desk has written more, so the server picks the save as victim.
    ASSERT_TRUE(db.Exec(QStringLiteral("create table other_desk (n int) engine=InnoDB")));
    ASSERT_TRUE(db.Exec(QStringLiteral("start transaction")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into other_desk select seq from seq_1_to_500")));
    // Locks i2 on the test's connection until the commit. The min column is changed so that the
    // final check also shows that the repeated save keeps the other desk's values.
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set min=1 where id='i2'")));
    // Starts as a failure, so a save that never reported success cannot pass the check.
    Failure failure = Failure::Database;
    std::thread desk([&] { failure = Save(sheet); });
    // The save holds i1 and waits for i2.
    EXPECT_TRUE(db.AwaitLockWait());
    // Only the save's rollback lets this through.
    const bool through = db.Exec(QStringLiteral("update resCode set min=1 where id='i1'"));
    EXPECT_TRUE(through) << db.LastError().toStdString();
    // Either way the transaction ends before join(). While it held i2 the save could not finish,
    // and join() would wait for it.
    ASSERT_TRUE(db.Exec(through ? QStringLiteral("commit") : QStringLiteral("rollback")));
    desk.join();
    EXPECT_EQ(failure, Failure::None);
    EXPECT_EQ(Count("store_sheet"), QStringLiteral("1"));
    // Each item fell by 1 exactly once, from 10 to 9, so the first attempt left nothing behind.
    EXPECT_EQ(db.Rows(QStringLiteral("select id,quantity,min from resCode order by id")),
              (QList<QStringList>{{"i1", "9", "1"}, {"i2", "9", "1"}}));
    EXPECT_EQ(Count("resInfo"), QStringLiteral("2"));
}

} // namespace
