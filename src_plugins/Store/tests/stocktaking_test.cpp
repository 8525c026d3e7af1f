// The batch view and stock-taking against the fixture database: what is
// listed, and that every counted difference is written once and only once.
#include "storefixture.h"

#include "logintransaction.h"

#include "cdlgbatchview.h"
#include "cdlgcheck.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "nettleby.h"
#include "storecache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Drives the batch view and the stock-taking window without a user. Message boxes are answered at
// once and their texts collected in boxes, log notes are collected in logs, and cells are filled
// through Type(). Results are read from the database: a counted difference is a resInfo line of
// type 5, holding the new count minus the booked quantity.
class StockTakingTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        // The base class may have failed and merely returned, and the setup below needs its
        // database.
        if (HasFatalFailure())
            return;
        CreateAll();
        // Answering here keeps a modal box from blocking the test. The texts stay in the order in
        // which they were shown, so boxes.last() is the latest message.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("u1"); });
        // A record with token 0 is noted as it is. One with a token counts as logged only if
        // LogLineInTransaction() succeeds for it.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            if (log->token == 0 || LogLineInTransaction(log))
                logs << QString::fromUtf8(log->note);
        });
        // The category that Item() puts its items in.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('c1',5,'耗材','',0)")));
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to be removed before the fixture goes
        // away.
        SetMessageBoxAnswerer(nullptr);
        StoreDatabaseTest::TearDown();
    }

    // Adds an item, then gives it the category and the bShow flag. Its ledger stays empty, so a
    // test whose stock is recomputed has to add matching lines with AddLine().
    void Item(const QString &id, double quantity)
    {
        AddItem(id, QStringLiteral("物品") + id, quantity, 1);
        ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set class='c1', bShow=1 where id='%1'").arg(id)));
    }
    // The id doubles as the batch number, which is why ledger lines refer to the batch as "b1".
    // The selling price is 3, and an empty section marks a local batch.
    void Batch(const QString &id, const QString &item, double quantity, const QString &section = QString())
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,brand,quantity,price,price_out,section) values('%1','%2','%1','牌',%3,2,3,'%4')")
                                .arg(id, item)
                                .arg(quantity)
                                .arg(section)));
    }

    // Without an item the window gets a null pointer and lists the stock in general. Parameters
    // and rows must be in place before the call, as Setup() runs here.
    std::unique_ptr<CDlgCheck> Check(const QString &item = QString())
    {
        auto window = std::make_unique<CDlgCheck>(StoreContext{&CTestBus::BusSend, cache, nullptr},
                                                  item.isEmpty() ? nullptr : cache.FindItem(item));
        window->Setup();
        return window;
    }

    // Types into a cell as the user does.
    static void Type(CDlgCheck &window, int row, int col, const QString &text)
    {
        // The text has to be in the grid first, because OnCellEdited() is told only the position
        // of the cell.
        window.Grid()->SetItemText(row, col, text);
        window.OnCellEdited(row, col);
    }

    // Batch mode, no decimals shown: batch b1 of item i1 holds 2.345, shown "2".
    void BatchOfABookShownRounded()
    {
        parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
        parameters[QStringLiteral("StorePrecision")] = QStringLiteral("0");
        Item(QStringLiteral("i1"), 2.345);
        AddLine(QStringLiteral("l0"), QStringLiteral("i1"), 1, 2.345, 2, 0, QStringLiteral("b1"));
        Batch(QStringLiteral("b1"), QStringLiteral("i1"), 2.345);
    }

    QString Value(const QString &sql) { return db.Value(sql); }
    // The quantity is rounded in SQL to four decimals, so it reads as text such as "-3.0000".
    QList<QStringList> Lines() { return db.Rows(QStringLiteral("select res,type,round(quantity,4),batch from resInfo order by res")); }

    CStoreCache cache{&CTestBus::BusSend};
    QStringList boxes, logs;
};

// The item claims 99 while its ledger holds one stock-in of 12. Opening the view has to correct
// the cached record and the table, and to send the new balance.
TEST_F(StockTakingTest, BatchViewListsLocalBatchesAfterCorrectingTheItem)
{
    Item(QStringLiteral("i1"), 99);   // the ledger says 12
    AddLine(QStringLiteral("l1"), QStringLiteral("i1"), 1, 12, 2, 0, QStringLiteral("b1"));
    Batch(QStringLiteral("b1"), QStringLiteral("i1"), 12);
    Batch(QStringLiteral("b2"), QStringLiteral("i1"), 0);
    Batch(QStringLiteral("b3"), QStringLiteral("i1"), -1);
    Batch(QStringLiteral("bx"), QStringLiteral("i1"), 4, QStringLiteral("branch"));
    Item(QStringLiteral("i2"), 0);

    CDlgBatchView view(StoreContext{&CTestBus::BusSend, cache, nullptr}, QStringLiteral("i1"));
    EXPECT_EQ(cache.FindItem(QStringLiteral("i1"))->GetQuantity(), 12);
    EXPECT_EQ(Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("12"));
    ASSERT_FALSE(fakes.sent.isEmpty());
    EXPECT_EQ(fakes.sent.last().event, NET_STOCK_ITEM_BALANCE);
    EXPECT_EQ(view.QuantityLabel()->text(), QStringLiteral("12"));
    // Row 0 is the heading, so 2 rows mean one batch: b1 with 12. The empty b2 and the negative b3
    // are left out until everything is asked for, which makes 1 + 3 = 4 rows.
    ASSERT_EQ(view.Grid()->GetRowCount(), 2);
    EXPECT_EQ(view.Grid()->GetItemText(1, 0), QStringLiteral("b1"));
    EXPECT_EQ(view.Grid()->GetCellName(1, 0), QStringLiteral("b1"));
    view.ShowAll()->setChecked(true);
    view.FillBatches();
    EXPECT_EQ(view.Grid()->GetRowCount(), 4);   // never the branch's batch

    // An item without batches gives the heading row alone.
    CDlgBatchView empty(StoreContext{&CTestBus::BusSend, cache, nullptr}, QStringLiteral("i2"));
    EXPECT_EQ(empty.Grid()->GetRowCount(), 1);
}

TEST_F(StockTakingTest, BatchCountsAgainstTheExactBook)
{
    BatchOfABookShownRounded();
    auto window = Check(QStringLiteral("i1"));
    ASSERT_TRUE(window->BatchMode());
    ASSERT_EQ(window->Grid()->GetRowCount(), 2);
    EXPECT_EQ(window->Grid()->GetItemText(1, CDlgCheck::kQuantity), QStringLiteral("2"));
    // The window is never shown, so isVisible() would be false for any of its children.
    // isVisibleTo() asks whether the button would appear with its window.
    EXPECT_TRUE(window->DetailsButton()->isVisibleTo(window.get()));

    // Only the brand changed: the batch row is updated, the quantity is not touched.
    Type(*window, 1, CDlgCheck::kBrand, QStringLiteral("新牌"));
    EXPECT_TRUE(window->SaveButton()->isEnabled());
    window->OnSave();
    EXPECT_FALSE(window->SaveButton()->isEnabled());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from resInfo where type=5")), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select brand from rescode_mx where id='b1'")), QStringLiteral("新牌"));
    EXPECT_EQ(Value(QStringLiteral("select round(quantity,3) from rescode_mx where id='b1'")), QStringLiteral("2.345"));

    // "2" typed: the loss against the exact book.
    Type(*window, 1, CDlgCheck::kQuantity, QStringLiteral("2"));
    window->OnSave();
    EXPECT_EQ(Value(QStringLiteral("select round(quantity,3) from resInfo where type=5")), QStringLiteral("-0.345"));
    EXPECT_EQ(Value(QStringLiteral("select batch from resInfo where type=5")), QStringLiteral("b1"));
    EXPECT_EQ(Value(QStringLiteral("select round(quantity,3) from rescode_mx where id='b1'")), QStringLiteral("2.000"));
    EXPECT_EQ(Value(QStringLiteral("select round(quantity,3) from resCode where id='i1'")), QStringLiteral("2.000"));
    ASSERT_FALSE(fakes.sent.isEmpty());
    EXPECT_EQ(fakes.sent.last().event, NET_STOCK_LEDGER_ADDED);
    // The earlier save of the brand alone left no log note, so the loss is the first.
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs.first().contains(QStringLiteral("损益量：-0.3"))) << logs.first().toStdString();

    // Counting the row again counts against the first count.
    Type(*window, 1, CDlgCheck::kQuantity, QStringLiteral("3"));
    window->OnSave();
    EXPECT_EQ(Value(QStringLiteral("select round(sum(quantity),3) from resInfo where type=5")), QStringLiteral("0.655"));
    // Also leaves a picture of the window in the build directory.
    EXPECT_TRUE(window->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("stock-taking.png")));
}

// The details form rewrites the row; its quantity counts as typed.
TEST_F(StockTakingTest, DetailsFormWritesBackIntoTheRow)
{
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    Item(QStringLiteral("i1"), 4);
    AddLine(QStringLiteral("l0"), QStringLiteral("i1"), 1, 4, 2, 0, QStringLiteral("b1"));
    Batch(QStringLiteral("b1"), QStringLiteral("i1"), 4);
    auto window = Check(QStringLiteral("i1"));
    window->OnDetails();   // no row chosen: nothing
    EXPECT_TRUE(boxes.isEmpty());
    // The details form works on the row of the focus cell, so one has to be chosen before the next
    // call.
    window->Grid()->SetFocusCell(1, CDlgCheck::kBrand);
    // The runner stands in for showing the form. It must call Prepare() before it touches the
    // fields, and returns 0, the value of a rejected dialog, if that fails. The returned result
    // decides whether the row is rewritten.
    CDlgCheck::SetFormRunner([](CDlgStoreDetail &form) {
        if (!form.Prepare())
            return 0;
        form.Edit("quantity")->setText(QStringLiteral("6"));
        form.Edit("brand")->setText(QStringLiteral("好牌"));
        form.Edit("validDate")->setText(QStringLiteral("2030-01-01"));
        form.accept();
        return form.result();
    });
    window->OnDetails();
    // The runner is static and would otherwise stay in force for later tests.
    CDlgCheck::SetFormRunner(nullptr);
    EXPECT_EQ(window->Grid()->GetItemText(1, CDlgCheck::kBrand), QStringLiteral("好牌"));
    ASSERT_TRUE(window->SaveButton()->isEnabled()) << boxes.join(QLatin1Char('/')).toStdString();
    window->OnSave();
    // 6 in the form against 4 in the book gives a gain of 2 on batch b1.
    EXPECT_EQ(Lines().last(), (QStringList{"i1", "5", "2.0000", "b1"}));
    EXPECT_EQ(Value(QStringLiteral("select concat(quantity,' ',brand,' ',validdate) from rescode_mx where id='b1'")),
              QStringLiteral("6 好牌 2030-01-01"));

    // A row whose item has gone cannot open the form.
    cache.RemoveItem(cache.FindItem(QStringLiteral("i1")));
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from resCode")));
    window->OnDetails();
    EXPECT_EQ(boxes.last(), QStringLiteral("无法找到对应的物品！"));
}

TEST_F(StockTakingTest, ItemModeGainsLossesAndEqualCounts)
{
    Item(QStringLiteral("i1"), 10);
    Item(QStringLiteral("i2"), 5);
    // A stock this small tests the borderline: i3 still has to be listed as being in stock.
    Item(QStringLiteral("i3"), 0.0001);
    // h2 is not hidden itself, but its parent h1 is, so neither name may be offered.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('h1',9,'停用','',1),('h2',10,'停用子类','h1',0)")));
    auto window = Check();
    ASSERT_FALSE(window->BatchMode());
    // A hidden category is left out with everything below it.
    QStringList offered;
    NettlebyDropList *tree = window->CategoryBox()->GetTree();
    // GetNextItem() starts from null and is given the previous node each time, which walks the
    // tree including its lower levels.
    for (QStandardItem *node = tree->GetNextItem(nullptr); node; node = tree->GetNextItem(node))
        offered << node->text();
    EXPECT_EQ(offered, (QStringList{"全部", "药品", "耗材"}));   // with the schema's top category
    // The heading and three items.
    EXPECT_EQ(window->Grid()->GetRowCount(), 4);   // the stock on hand, listed at once

    // The item with 0.0001 in stock has to be found under both of these choices as well.
    for (int condition : {1, 2}) {
        window->Condition()->setCurrentIndex(condition);
        window->Refill();
        QStringList names;
        for (int row = 1; row < window->Grid()->GetRowCount(); ++row)
            names << window->Grid()->GetItemText(row, CDlgCheck::kItemName);
        EXPECT_TRUE(names.contains(QStringLiteral("物品i3"))) << condition;
    }
    window->Condition()->setCurrentIndex(0);
    window->Refill();
    ASSERT_EQ(window->Grid()->GetRowCount(), 4);
    // 7 counted against 10 gives the one ledger line of -3. The count of i2 equals its book, so it
    // yields no line, yet its new price must still reach the table and the cache.
    Type(*window, 1, CDlgCheck::kItemQuantity, QStringLiteral("7"));   // i1: a loss of 3
    Type(*window, 2, CDlgCheck::kItemQuantity, QStringLiteral("5"));   // i2: as booked
    Type(*window, 2, CDlgCheck::kItemOutPrice, QStringLiteral("4.5"));
    window->OnSave();
    EXPECT_EQ(Lines(), (QList<QStringList>{{"i1", "5", "-3.0000", ""}}));
    EXPECT_EQ(Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("7"));
    EXPECT_EQ(Value(QStringLiteral("select price_out from resCode where id='i2'")), QStringLiteral("4.5"));
    EXPECT_EQ(cache.FindItem(QStringLiteral("i2"))->GetPrice_out(), 4.5);
}

// The ledger line's log entry is written on the row's own connection inside
// its transaction: refused, it takes the count back; the next save stores both.
TEST_F(StockTakingTest, ALogEntryRefusedTakesTheCountBack)
{
    Item(QStringLiteral("i1"), 10);
    bool refuse = true;
    QStringList written;
    // Clearing objId is how this handler refuses an entry. The handler returns nothing, so the
    // save has to see the refusal in the record itself.
    bus.AddHandler(PM_LOG_WRITE, [&](intptr_t a, intptr_t) {
        auto *log = reinterpret_cast<LOG_RECORD *>(a);
        if (refuse)
            log->objId = nullptr;
        else if (LogLineInTransaction(log))
            written << QString::fromUtf8(log->note);
    });
    auto window = Check(QStringLiteral("i1"));
    Type(*window, 1, CDlgCheck::kItemQuantity, QStringLiteral("7"));
    window->OnSave();
    // The ledger line and the new quantity must both be gone, and the user must have been told.
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_EQ(Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("10"));
    ASSERT_FALSE(boxes.isEmpty());

    refuse = false;
    // Nothing is typed again: the refused count has stayed pending in the window, so saving once
    // more is enough to store 7 - 10 = -3.
    window->OnSave();
    EXPECT_EQ(Lines(), (QList<QStringList>{{"i1", "5", "-3.0000", ""}}));
    EXPECT_EQ(Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("7"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].contains(QStringLiteral("损益量：-3.0"))) << written[0].toStdString();
}

TEST_F(StockTakingTest, AStaleRowIsRefusedAndNothingIsWritten)
{
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    Item(QStringLiteral("i1"), 10);
    AddLine(QStringLiteral("l0"), QStringLiteral("i1"), 1, 10, 2, 0, QStringLiteral("b1"));
    Batch(QStringLiteral("b1"), QStringLiteral("i1"), 10);
    // Both windows read a book of 10 before either saves.
    auto first = Check(QStringLiteral("i1"));
    auto second = Check(QStringLiteral("i1"));
    Type(*first, 1, CDlgCheck::kQuantity, QStringLiteral("8"));
    Type(*second, 1, CDlgCheck::kQuantity, QStringLiteral("8"));
    first->OnSave();
    // The first save has brought the book to 8. A second window still reckoning from 10 would
    // write another -2 and end at 6, so its row has to be refused and its button stays enabled for
    // the unsaved count.
    second->OnSave();
    EXPECT_EQ(Lines(), (QList<QStringList>{{"i1", "1", "10.0000", "b1"}, {"i1", "5", "-2.0000", "b1"}}));
    EXPECT_EQ(Value(QStringLiteral("select quantity from rescode_mx where id='b1'")), QStringLiteral("8"));
    EXPECT_EQ(Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("8"));
    EXPECT_TRUE(second->SaveButton()->isEnabled());
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("8"))) << boxes.last().toStdString();

    // A stock-out of 3 after the list was filled.
    auto third = Check(QStringLiteral("i1"));
    // The ledger line and both stored quantities are changed together: 10 - 2 - 3 = 5. The window
    // still holds 8, so its count of 7 must be refused, and the first window's line remains the
    // only one of type 5.
    AddLine(QStringLiteral("l9"), QStringLiteral("i1"), 2, 3, 2, 0, QStringLiteral("b1"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update rescode_mx set quantity=5 where id='b1'")));
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set quantity=5 where id='i1'")));
    Type(*third, 1, CDlgCheck::kQuantity, QStringLiteral("7"));
    third->OnSave();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from resInfo where type=5")), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("select quantity from rescode_mx where id='b1'")), QStringLiteral("5"));
    EXPECT_EQ(Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("5"));
}

// A count that is no number of at least 0, or a price that is no number, is
// refused before anything is written; a details form opened only for the
// expiry counts nothing.
TEST_F(StockTakingTest, CountsAreNumbersAndAnUnchangedFormCountsNothing)
{
    BatchOfABookShownRounded();
    // The inputs are a number with text after it, an empty cell, a negative number, and a price
    // with text after it. The refusal names the item and whether its quantity or its price is at
    // fault.
    const struct {
        int col;
        const char *text, *refusal;
    } cases[] = {
        {CDlgCheck::kQuantity, "9个", "“物品i1”的盘点数量必须是不小于零的数字，请重新填写！"},
        {CDlgCheck::kQuantity, "", "“物品i1”的盘点数量必须是不小于零的数字，请重新填写！"},
        {CDlgCheck::kQuantity, "-1", "“物品i1”的盘点数量必须是不小于零的数字，请重新填写！"},
        {CDlgCheck::kOutPrice, "12元", "“物品i1”的单价必须是数字，请重新填写！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a new window, since a refused edit stays pending in the old one.
        auto window = Check(QStringLiteral("i1"));
        Type(*window, 1, c.col, QString::fromUtf8(c.text));
        window->OnSave();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.last(), QString::fromUtf8(c.refusal));
        EXPECT_TRUE(window->SaveButton()->isEnabled());
        EXPECT_EQ(Value(QStringLiteral("select count(*) from resInfo where type=5")), QStringLiteral("0"));
        // 2.345 and 3 are the batch's original quantity and selling price.
        EXPECT_EQ(Value(QStringLiteral("select concat(round(quantity,3),' ',price_out) from rescode_mx where id='b1'")),
                  QStringLiteral("2.345 3"));
    }

    auto window = Check(QStringLiteral("i1"));
    window->Grid()->SetFocusCell(1, CDlgCheck::kValid);
    QString preset;
    CDlgCheck::SetFormRunner([&](CDlgStoreDetail &form) {
        if (!form.Prepare())
            return 0;
        // The form has to start from the exact 2.345. If it took over the rounded "2" from the
        // cell, accepting it with only the expiry changed would look like a loss of 0.345.
        preset = form.Edit("quantity")->text();
        form.Edit("validDate")->setText(QStringLiteral("20301231"));
        form.accept();
        return form.result();
    });
    window->OnDetails();
    CDlgCheck::SetFormRunner(nullptr);
    EXPECT_EQ(preset, QStringLiteral("2.345"));
    // After the form closes the cell is still shown rounded, and this must not turn into a count
    // when the row is saved.
    EXPECT_EQ(window->Grid()->GetItemText(1, CDlgCheck::kQuantity), QStringLiteral("2"));
    window->OnSave();
    EXPECT_FALSE(window->SaveButton()->isEnabled());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from resInfo where type=5")), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select concat(round(quantity,3),' ',validdate) from rescode_mx where id='b1'")),
              QStringLiteral("2.345 20301231"));
}

// A row refused because the stock moved meanwhile leaves the stored figure in
// the cache: listed again, it counts against the current stock.
TEST_F(StockTakingTest, AStaleItemRowListedAgainCountsAgainstTheStock)
{
    Item(QStringLiteral("i1"), 10);
    auto window = Check();
    window->Condition()->setCurrentIndex(0);
    window->Refill();
    ASSERT_EQ(window->Grid()->GetRowCount(), 2);
    // A stock-out of 3 recorded behind the window's back: the window still holds 10 while the
    // table now says 7.
    AddLine(QStringLiteral("l1"), QStringLiteral("i1"), 2, 3, 1);
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set quantity=7 where id='i1'")));
    Type(*window, 1, CDlgCheck::kItemQuantity, QStringLiteral("5"));
    window->OnSave();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("请重新列出后再盘点"))) << boxes.last().toStdString();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from resInfo where type=5")), QStringLiteral("0"));

    window->SaveButton()->setEnabled(false);   // the user drops the refused count
    window->Refill();
    // Listing again has to show 7. With the old 10 left in the cache, the row would be refused
    // again and again.
    EXPECT_EQ(window->Grid()->GetItemText(1, CDlgCheck::kItemQuantity), QStringLiteral("7"));
    Type(*window, 1, CDlgCheck::kItemQuantity, QStringLiteral("5"));
    window->OnSave();
    EXPECT_FALSE(window->SaveButton()->isEnabled()) << boxes.last().toStdString();
    // 5 counted against the current 7 is a loss of 2. Reckoned from the 10 first listed it would
    // have been 5.
    EXPECT_EQ(Value(QStringLiteral("select round(quantity,4) from resInfo where type=5")), QStringLiteral("-2.0000"));
    EXPECT_EQ(Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("5"));
}

} // namespace
