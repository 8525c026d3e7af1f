// The module on the bus: what it registers, what a login adds, the reminder
// tabs, the workstation records it follows up, the staff replacement and the
// settings page.
#include "storefixture.h"

#include "cconfigsys.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "stockcompute.h"
#include "tablerecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

#include <cstring>

namespace {

// Drives the store module only through bus messages and checks what comes back: fake-bus
// recordings, grid rows, or rows read straight from the database. Each test starts with every
// table created, then sets the rights in fakes.heldRights and the entries in parameters that the
// module will see. Receive plays the network side and Tab the reminder window. Several tests
// change a table behind the module's back and then fill a tab, which tells a cached value from a
// freshly read one.
class StoreModuleTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // tables would be created on a database that never opened.
        if (HasFatalFailure())
            return;
        CreateAll();
        AnswerBoxes();
    }

    // Sends a workstation record with a text (or raw) payload.
    void Receive(uint16_t code, const QByteArray &data, bool echo)
    {
        // The record only points into data, so both must live until Send returns. The size leaves
        // out the terminating zero, so the receiver has to go by the length.
        const NET_RECORD record{code, data.constData(), uint32_t(data.size())};
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), echo ? 1 : 0);
    }

    // Fills a grid of its own and returns every row as text. A filled tab begins with two rows
    // that hold no data, the second being the column headings, so a size of 3 means one entry and
    // data starts at index 2. An empty list means that the module added nothing at all.
    QList<QStringList> Tab(const char *name)
    {
        CGridCtrl grid;
        bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&grid), reinterpret_cast<intptr_t>(name));
        QList<QStringList> rows;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            rows << grid.RowTexts(row);
        return rows;
    }
};

TEST_F(StoreModuleTest, RegistersHandlersRightsAndTablesInOrder)
{
    // The comparison is of whole vectors, so a handler added, dropped or moved fails here even if
    // every message still works.
    const std::vector<int> handlers = bus.Registrations(store);
    EXPECT_EQ(handlers, (std::vector<int>{PM_HOST_INIT, PM_NET_RECEIVED, PM_USER_LOGIN, PM_HOST_COMMAND, PM_REMIND_FILL_TAB,
                                          PM_PATIENT_CHANGED, PM_TABLE_UPGRADE, PM_STAFF_REPLACED, PM_TABLE_MAINTAIN}));
    // Stops the test on a wrong count, because fixed positions up to 13 and 14 are read next.
    ASSERT_EQ(rights.size(), 26);
    EXPECT_EQ(rights.first(), QStringLiteral("420 物品设置 4"));
    EXPECT_EQ(rights[13], QStringLiteral("415 库存信息显示金额 4"));
    EXPECT_EQ(rights[14], QStringLiteral("940 处方管理 4"));
    EXPECT_EQ(rights.last(), QStringLiteral("641 供应商统计 4"));
    QStringList tables;
    for (TABLE_DESC *desc : descriptors)
        tables << desc->record->GetTableName();
    EXPECT_EQ(tables, (QStringList{"store_term", "resCode", "resInfo", "store_sheet", "rescode_mx", "prescription",
                                   "prescription_detail", "requisition", "requisition_detail", "resUse", "purchase",
                                   "purchase_detail"}));
}

// Logs in twice, first without right 1 and then with it and three others, and uses the owner
// handle captured from the buttons to send commands back as the host would.
TEST_F(StoreModuleTest, LoginAddsTheGroupTabsAndButtonsByRight)
{
    QStringList buttons, tabs;
    MODULE_HANDLE owner = nullptr;
    // Answers the page request with 9 through the second argument. That number must come back as
    // the group of the module's buttons, as in "物品入库 4 9", while "处方 11 2" goes to the fixed group
    // 2.
    bus.AddHandler(PM_UI_ADD_PAGE, [](intptr_t a, intptr_t b) {
        EXPECT_STREQ(reinterpret_cast<const PAGE_ITEM *>(a)->caption, "库存/药品");
        *reinterpret_cast<char *>(b) = 9;
    });
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&](intptr_t a, intptr_t) {
        const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
        buttons << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(item->text)).arg(item->command).arg(item->group);
        owner = item->owner;
        // The receiver of the item disposes of its bitmap, so the recording handler has to delete
        // it too or each login would leak one per button.
        delete item->bitmap;
    });
    bus.AddHandler(PM_REMIND_REGISTER_TAB, [&](intptr_t a, intptr_t) { tabs << QString::fromUtf8(reinterpret_cast<const char *>(a)); });

    bus.Send(PM_USER_LOGIN);
    EXPECT_EQ(buttons.size(), 17);   // right 1 not held: every button
    EXPECT_TRUE(tabs.isEmpty());

    buttons.clear();
    fakes.heldRights = {1, 430, 940, 470};
    bus.Send(PM_USER_LOGIN);
    EXPECT_EQ(tabs, QStringList{"有效期提醒"});
    EXPECT_EQ(buttons, (QStringList{"物品入库 4 9", "有效期查询 8 9", "处方管理 11 9", "处方 11 2"}));

    // A null owner would turn the next command into the case of another module's command, which is
    // ignored, and the refusal would never be tested.
    ASSERT_TRUE(owner);
    // Command 5 is not among the buttons the held rights gave, so it is refused even when sent
    // directly.
    bus.Send(PM_HOST_COMMAND, 5, reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(boxes.size(), 1);   // the refusal
    bus.Send(PM_HOST_COMMAND, 5, 0);   // another module's command
    bus.Send(PM_HOST_COMMAND, 11, reinterpret_cast<intptr_t>(owner));   // its view joins later
    EXPECT_EQ(boxes.size(), 1);

    // A stock-in opens its dialog; the user closes it.
    QString title;
    // Queued before the command is sent, since that call does not return until the modal dialog
    // closes. The timer fires inside the dialog's own event loop. If no dialog opens, title stays
    // empty and the last check fails.
    QTimer::singleShot(0, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            title = dialog->windowTitle();
            dialog->close();
        }
    });
    bus.Send(PM_HOST_COMMAND, 4, reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(title, QStringLiteral("库存管理 >> 入库"));
}

// Covers the edges of the window, the fallback for unusable StoreDate values, the order of the
// rows and the right that the tab needs.
TEST_F(StoreModuleTest, ExpiryTabListsBatchesWithinTheWindow)
{
    fakes.heldRights = {470};
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 0, 0);
    // Counted from today, so that the distances to the window's edge stay the same whenever the
    // test runs.
    const QString in10 = QDate::currentDate().addDays(10).toString(QStringLiteral("yyyyMMdd"));
    const QString in11 = QDate::currentDate().addDays(11).toString(QStringLiteral("yyyyMMdd"));
    const QString in31 = QDate::currentDate().addDays(31).toString(QStringLiteral("yyyyMMdd"));
    // B1 and B2 lie on either side of a 10-day window and B5 is 31 days out. B3 has no expiry date
    // and B4 only 0.001 left, so neither may appear in any case.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,validdate,quantity,size,date) values"
                                       "('b1','i1','B1','%1',2,'10ml','20260101'),('b2','i1','B2','%2',2,'',''),"
                                       "('b3','i1','B3','',5,'',''),('b4','i1','B4','%1',0.001,'',''),('b5','i1','B5','%3',1,'','')")
                            .arg(in10, in11, in31)));
    // With 10 the tenth day still counts and the eleventh does not, which leaves B1. Empty, "0"
    // and "abc" all give the default window, which reaches at least 31 days, and the latest expiry
    // comes first.
    const struct {
        const char *storeDate;
        QStringList batches;
    } cases[] = {
        {"10", {"B1"}},
        {"", {"B5", "B2", "B1"}},
        {"0", {"B5", "B2", "B1"}},
        {"abc", {"B5", "B2", "B1"}},
    };
    for (const auto &c : cases) {
        parameters[QStringLiteral("StoreDate")] = QString::fromUtf8(c.storeDate);
        const QList<QStringList> rows = Tab("有效期提醒");
        ASSERT_GE(rows.size(), 2) << c.storeDate;
        EXPECT_EQ(rows[1], (QStringList{"物品", "批次", "规格", "数量", "入库日期", "有效期"}));
        QStringList batches;
        for (int i = 2; i < rows.size(); ++i)
            batches << rows[i][1];
        EXPECT_EQ(batches, c.batches) << c.storeDate;
    }
    parameters[QStringLiteral("StoreDate")] = QStringLiteral("10");
    EXPECT_EQ(Tab("有效期提醒")[2], (QStringList{"纱布", "B1", "10ml", "2.0", "20260101", in10}));

    // Without right 470 even the heading rows are missing.
    fakes.heldRights.clear();
    EXPECT_TRUE(Tab("有效期提醒").isEmpty());
}

// A ledger line saved here: the echo announces the committed totals, and every
// workstation's cache takes them (seen on the low-stock tab).
TEST_F(StoreModuleTest, LedgerEchoAnnouncesTotalsThatTheCacheTakes)
{
    fakes.heldRights = {410};
    fakes.echoSent = true;
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 5, 2, 5);
    AddItem(QStringLiteral("i2"), QStringLiteral("棉球"), 1, 1, 3);
    EXPECT_EQ(Tab("库存量偏少").size(), 3);   // min = quantity is not low

    AddLine(QStringLiteral("l1"), QStringLiteral("i1"), 2, 1, 0);
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set quantity=4 where id='i1'")));   // the save's fold
    Receive(NET_STOCK_LEDGER_ADDED, QByteArray("l1"), true);
    ASSERT_EQ(fakes.sent.size(), 1);
    const QByteArray data = fakes.sent[0].data;
    // 34 bytes of zero-padded id, then two 4-byte floats: 34 + 4 + 4 = 42. The check must stop the
    // test, as the copies below read up to the last byte.
    ASSERT_EQ(data.size(), 42);
    EXPECT_EQ(data.left(2), QByteArray("i1"));
    EXPECT_EQ(data.mid(2, 32), QByteArray(32, '\0'));
    float quantity, price;
    // Offset 34 is not a multiple of 4, so the float is copied out rather than read through a cast
    // pointer.
    std::memcpy(&quantity, data.constData() + 34, 4);
    std::memcpy(&price, data.constData() + 38, 4);
    EXPECT_EQ(quantity, 4.0f);
    EXPECT_EQ(price, 2.0f);

    const QList<QStringList> rows = Tab("库存量偏少");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2], (QStringList{"棉球", "", "1.0", "3.0"}));
    // 4 is now below the minimum of 5, so the item joins the list without the test having sent any
    // balance itself.
    EXPECT_EQ(rows[3], (QStringList{"纱布", "", "4.0", "5.0"}));

    // 40 of the 42 bytes end in the middle of the price.
    Receive(NET_STOCK_ITEM_BALANCE, data.left(40), false);   // too short: ignored
    EXPECT_EQ(Tab("库存量偏少").size(), 4);
}

// Two workstations save stock-outs of one item at once: the balance read
// before the other's commit may arrive last. The cache keeps the committed
// totals, not that stale record.
TEST_F(StoreModuleTest, StaleBalanceArrivingLastLeavesTheCommittedTotals)
{
    fakes.heldRights = {410};
    // The minimum of 20 is above every quantity used here, so the item stays on the tab and its
    // figure can be read each time.
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 10, 2, 20);
    EXPECT_EQ(Tab("库存量偏少")[2], (QStringList{"纱布", "", "10.0", "20.0"}));
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set quantity=5 where id='i1'")));   // both saves committed
    for (const float announced : {5.0f, 7.0f}) {                                          // the stale one last
        const ITEM_BALANCE_DATA balance = StockCompute::MakeBalance(QStringLiteral("i1"), announced, 2);
        Receive(NET_STOCK_ITEM_BALANCE, QByteArray(reinterpret_cast<const char *>(&balance), sizeof balance), false);
    }
    // The last record said 7 while the table holds 5, so the figure shown cannot have been taken
    // from the record.
    EXPECT_EQ(Tab("库存量偏少")[2], (QStringList{"纱布", "", "5.0", "20.0"}));
}

// First an added and a renamed item must show up, then a rename that arrives while right 410 is
// not held must not.
TEST_F(StoreModuleTest, RemoteItemChangesReachTheCacheOnlyWithTheStockRight)
{
    AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 1, 0, 5);
    fakes.heldRights = {410};
    EXPECT_EQ(Tab("库存量偏少").size(), 3);
    AddItem(QStringLiteral("i2"), QStringLiteral("棉球"), 1, 0, 5);
    Receive(NET_STOCK_ITEM_ADDED, QByteArray("i2"), false);
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set name='新纱布' where id='i1'")));
    Receive(NET_STOCK_ITEM_CHANGED, QByteArray("i1"), false);
    QStringList names;
    for (const QStringList &row : Tab("库存量偏少").mid(2))
        names << row[0];
    EXPECT_EQ(names, (QStringList{"新纱布", "棉球"}));

    fakes.heldRights = {};
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set name='旧纱布' where id='i1'")));
    Receive(NET_STOCK_ITEM_CHANGED, QByteArray("i1"), false);
    fakes.heldRights = {410};
    // The table already says "旧纱布", yet the tab keeps the earlier name: the record was passed
    // over, and filling the tab does not read the items again.
    EXPECT_EQ(Tab("库存量偏少")[2][0], QStringLiteral("新纱布"));
}

// Each record names a row by id, and the follow-up is written only by the workstation that gets
// its own record back. The final rows show which records had an effect.
TEST_F(StoreModuleTest, OwnEchoesFollowUpPrescriptionsRequisitionsAndPurchases)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription(id,receipt) values('p1',''),('p2','old')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition(id,note) values('q1','')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into purchase(id,note) values('u1',''),('u2','')")));
    QByteArray billed("rc1");
    // The receipt id fills a 34-byte field and the prescription id follows: 3 bytes of "rc1", 31
    // zeros, then "p1".
    billed.append(QByteArray(34 - billed.size(), '\0')).append("p1");
    Receive(NET_CHARGE_PRESCRIPTION_BILLED, billed, true);
    Receive(NET_PRESCRIPTION_DISPENSED, QByteArray("p1"), true);
    // Names the receipt, not the prescription: p2 is found through its stored receipt "old", which
    // is then emptied.
    Receive(NET_CHARGE_RECEIPT_VOIDED, QByteArray("old"), true);
    Receive(NET_STOCK_REQUISITION_ISSUED, QByteArray("q1"), true);
    Receive(NET_STOCK_PURCHASE_RECEIVED, QByteArray("u1"), true);
    Receive(NET_STOCK_PURCHASE_SHIPPED, QByteArray("u2"), true);
    Receive(NET_PRESCRIPTION_DISPENSED, QByteArray("p2"), false);   // another workstation's: its own echo did it
    Receive(NET_CHARGE_PRESCRIPTION_BILLED, QByteArray("short"), true);

    EXPECT_EQ(db.Rows(QStringLiteral("select id,receipt,isGive from prescription order by id")),
              (QList<QStringList>{{"p1", "rc1", "1"}, {"p2", "", "0"}}));
    EXPECT_EQ(db.Value(QStringLiteral("select state from requisition")), QStringLiteral("3"));
    // The time written depends on the clock, so only its length is compared; 19 characters is what
    // a form like 2026-01-02 10:20:30 takes.
    const QList<QStringList> purchases = db.Rows(QStringLiteral("select id,state,length(lastdate) from purchase order by id"));
    EXPECT_EQ(purchases, (QList<QStringList>{{"u1", "3", "19"}, {"u2", "4", "19"}}));
}

TEST_F(StoreModuleTest, StaffReplacementMovesEveryStockRowOfTheWorker)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,receiver) values('s1','old')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,receiver,operator) values('l1','old','old')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resUse(id,receiver,operator) values('u1','old','x')")));
    const STAFF_REPLACEMENT replacement{"old", "new"};
    // The same replacement sent with 2 must change nothing; only the call with 1 below moves the
    // rows.
    bus.Send(PM_STAFF_REPLACED, 2, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Value(QStringLiteral("select receiver from store_sheet")), QStringLiteral("old"));
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Value(QStringLiteral("select receiver from store_sheet")), QStringLiteral("new"));
    EXPECT_EQ(db.Rows(QStringLiteral("select receiver,operator from resInfo")), (QList<QStringList>{{"new", "new"}}));
    // The operator "x" stays, so each column is matched against the old worker on its own.
    EXPECT_EQ(db.Rows(QStringLiteral("select receiver,operator from resUse")), (QList<QStringList>{{"new", "x"}}));
}

TEST_F(StoreModuleTest, SettingsPageShowsAndWritesTheParameters)
{
    CConfigSys page(&CTestBus::BusSend);
    page.Load();
    EXPECT_EQ(page.precision()->currentText(), QStringLiteral("1"));
    for (QCheckBox *box : {page.batchMode(), page.standard(), page.charge(), page.smallStore()})
        EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(page.storeDate()->text().isEmpty());
    ASSERT_TRUE(page.OnApply());
    // StoreDate is missing from the writes because its field was left empty; the other five are
    // written with the values the page shows.
    EXPECT_EQ(parameterWrites, (QStringList{"StorePrecision=1", "StoreBatchMode=0", "StoreStandard=0", "StoreCharge=0", "UseSmallInPres=0"}));

    parameterWrites.clear();
    // Only shown as unticked: "true" does not count as set, and applying replaces it with 0.
    parameters[QStringLiteral("UseSmallInPres")] = QStringLiteral("true");
    parameters[QStringLiteral("StorePrecision")] = QStringLiteral("3");
    page.Load();
    EXPECT_FALSE(page.smallStore()->isChecked());
    EXPECT_EQ(page.precision()->currentText(), QStringLiteral("3"));
    page.storeDate()->setText(QStringLiteral("abc"));
    page.batchMode()->setChecked(true);
    ASSERT_TRUE(page.OnApply());
    // StorePrecision is written again although it already was 3, while the untouched StoreStandard
    // and StoreCharge are left out. "abc" is stored as typed, and the expiry tab uses its default
    // window for it.
    EXPECT_EQ(parameterWrites, (QStringList{"StorePrecision=3", "StoreBatchMode=1", "UseSmallInPres=0", "StoreDate=abc"}));
}

// The settings page shows 1 decimal while the parameter is empty: a new
// database stores it; a set parameter and an upgraded table are left alone.
TEST_F(StoreModuleTest, ANewDatabaseStoresThePrecisionThePageShows)
{
    const struct {
        const char *stored;
        int from;
        QStringList writes;
    } cases[] = {{"", 0, {"StorePrecision=1"}}, {"3", 0, {}}, {"", 1, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        parameters[QStringLiteral("StorePrecision")] = QString::fromUtf8(c.stored);
        parameterWrites.clear();
        // SetUp has already created the table, so the upgrade from version 0 needs it gone to
        // build it from nothing. From version 1 the table has to be there.
        if (c.from == 0) {
            ASSERT_TRUE(db.Exec(QStringLiteral("drop table resCode")));
        }
        EXPECT_GT(Upgrade("resCode", c.from), 0);
        EXPECT_EQ(parameterWrites, c.writes);
    }
}

} // namespace
