// The lab-fee settlement offscreen: the amounts it shows, settling selected
// orders in one transaction against a second connection, fee and note edits,
// the head-office layout, and the export read back.
#include "labfixture.h"

#include "cdlgclearselect.h"
#include "cformstatcost.h"
#include "labviewbus.h"
#include "settlementstore.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "gridtyping.h"
#include "lockwaitender.h"
#include "qzndatabase.h"
#include "systemtexts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>

#include <memory>
#include <thread>

namespace {

// The day the bus reports as now, and also the day AddOrder writes as sent. OpenAndQuery sets no
// period of its own, so the two should change together.
const QDate kSettlementDay(2026, 3, 10);

// Drives a CFormStatCost over real rows. AddOrder writes orders, OpenAndQuery lists them, and a
// direct statement on db then plays the other desk before the test settles or edits. Results are
// checked twice, in the database through Stored or a select and in the grid through Cell; boxes
// holds the messages shown, so tests clear it before the step they check. Grid row 0 is the
// header, orders start at row 1 and the total row follows the last one.
class SettlementTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        Start(false);
        CreateTables();
        AddLab(QStringLiteral("lab1"), QStringLiteral("义齿厂"));
        domainItems.push_back({QStringLiteral("c1"), QString(), QStringLiteral("东门诊"), 4 << 16, 0, QString()});
        // Points at the element just added. Its id c1 is the hospital AddOrder writes, which lets
        // the head-office list show a clinic name.
        domains.push_back(&domainItems.back());
        AddCatalogue();
        // Right 972 is left out on purpose: tests about changing settled orders add it themselves.
        fakes.heldRights = {941, 947, 995};
        fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("李医生");
        // A fixed clock lets tests compare the settlement time as exact text, 2026-03-10 16:30:05.
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
            *BusArgA<PM_HOST_NOW>(a) = QDateTime(kSettlementDay, QTime(16, 30, 5));
        });
        // The answer is made from the id, so a name looked up over the bus can be told from one
        // stored in the order.
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("name of ") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) { selected << QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a)); });
        // Reads settlers at each message, so a test can empty the list before it opens a dialog.
        bus.AddHandler(PM_STAFF_LIST_WITH_RIGHT, [this](intptr_t, intptr_t b) {
            for (const WORKER_ITEM &settler : settlers)
                BusArgB<PM_STAFF_LIST_WITH_RIGHT>(b)->push_back(settler);
        });
        SetLabViewBus(&CTestBus::BusSend);
    }

    void TearDown() override
    {
        view.reset();
        // The chooser is static and would otherwise stay set for later tests.
        CGridMgr::SetExportFileChooser(nullptr);
        LabTest::TearDown();
    }

    // The id also makes the number and the patient: o1 gives Jo1 and pat-o1, as each %1 is
    // replaced. The teeth are fixed at *11*12, the text the export test reads back.
    void AddOrder(const char *id, const char *product, double quantity, double cost, int clearState = 0,
                  const char *otherItems = "", const char *patName = "欧阳娜")
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO task(id,jgsid,patient,patName,doctor,plant,type,quantity,cost,clearState,"
                                           "date_send,otherItems,pos,hospital) VALUES('%1','J%1','pat-%1','%2','d1','lab1','%3',%4,%5,%6,"
                                           "'20260310','%7','*11*12','c1')")
                                .arg(QLatin1String(id), QString::fromUtf8(patName), QLatin1String(product))
                                .arg(quantity)
                                .arg(cost)
                                .arg(clearState)
                                .arg(QString::fromUtf8(otherItems))));
    }

    void OpenAndQuery()
    {
        // A new view each time, so the rights and the head-office setting in force now apply.
        view = std::make_unique<CFormStatCost>();
        view->resize(1100, 500);
        view->show();
        view->Query();
    }

    // Goes through ColumnOf, so the tests need not know where a layout puts a column.
    int Col(CFormStatCost::Column column) { return view->ColumnOf(column); }
    QString Cell(int row, CFormStatCost::Column column) { return view->Grid()->GetItemText(row, Col(column)); }
    // Both ends are included, over the full width of the grid.
    void SelectRows(int first, int last) { view->Grid()->SetSelectedRange(first, 0, last, view->Grid()->GetColumnCount() - 1); }

    void EditCell(int row, CFormStatCost::Column column, const QString &text)
    {
        // The typed text is in the cell before the view hears of the edit, as the notification
        // carries only the position. A refused edit therefore has to put the old text back.
        view->Grid()->SetItemText(row, Col(column), text);
        emit view->Grid()->notify(NM_GRIDVIEW{1194, LVN_ENDLABELEDIT, row, Col(column)});
    }

    QString Stored(const char *id)
    {
        // concat_ws drops a NULL together with its separator, so "0|||0.00" also proves that
        // settler and time are empty strings and not NULL. An order that is gone gives an empty
        // result.
        return db.Value(QStringLiteral("select concat_ws('|',clearState,clearMan,clearTime,cost) from task where id='%1'").arg(QLatin1String(id)));
    }

    // What the bus offers as possible settlers; settler below is handed straight to
    // SettleSelected, past the dialog.
    std::list<WORKER_ITEM> settlers{{QStringLiteral("u9"), QStringLiteral("张会计")}};
    WORKER_ITEM settler{QStringLiteral("u9"), QStringLiteral("张会计")};
    QStringList selected;
    std::unique_ptr<CFormStatCost> view;
};

// An order saved without a number is listed by the automatic form of its
// serial; one with a number by that number.
TEST_F(SettlementTest, AnOrderWithoutANumberIsListedByItsSerial)
{
    AddOrder("o1", "p1", 1, 0);
    AddOrder("o2", "p1", 1, 0);
    // AddOrder always writes a number, so it is emptied afterwards.
    ASSERT_TRUE(db.Exec("update task set jgsid='' where id='o2'"));
    const int serial = db.Value("select number from task where id='o2'").toInt();
    ASSERT_GT(serial, 0);
    OpenAndQuery();
    QStringList shown;
    for (int row = 1; row <= 2; ++row)
        shown << Cell(row, CFormStatCost::kNumber);
    // Sorted because the order of the rows is not the point here; digits come before the J.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QString::asprintf("%06d", serial), "Jo1"}));
    EXPECT_EQ(db.Value("select jgsid from task where id='o2'"), QString()) << "the stored number stays empty";
}

// The table is stored by the day sent; either day picks the orders, they come in their numbers.
TEST_F(SettlementTest, OrdersComeInTheirNumbersWhicheverDayPicksThem)
{
    AddOrder("o1", "p1", 1, 0);
    AddOrder("o2", "p1", 1, 0);
    AddOrder("o3", "p1", 1, 0);
    // The days sent run against the numbers: by day the list would be o3, o2, o1. The finish day
    // is the same for all three and gives no order at all, so o1, o2, o3 can only come from
    // sorting.
    ASSERT_TRUE(db.Exec("update task set date_send=case id when 'o1' then '20260312' when 'o2' then '20260311' "
                        "else '20260309' end, date_finish='20260312'"));
    for (const bool byFinishDate : {false, true}) {
        SCOPED_TRACE(byFinishDate ? "by the day finished" : "by the day sent");
        SettlementFilter filter;
        filter.byFinishDate = byFinishDate;
        filter.begin = QDate(2026, 3, 1);
        filter.end = QDate(2026, 3, 31);
        QList<SettlementOrder> orders;
        // Asks the store directly, without a view, so the grid has no part in the order checked.
        ASSERT_TRUE(SettlementStore::Query(&CTestBus::BusSend, filter, orders));
        QStringList ids;
        for (const SettlementOrder &order : orders)
            ids << order.id;
        EXPECT_EQ(ids, (QStringList{"o1", "o2", "o3"}));
    }
}

// The catalogue's fee is price times quantity plus the other items: p1 costs 300, so two give
// 600.00, and one p2 at 100 makes 700.00. Stored fees of 0.005 and 0.01 still show the
// catalogue's; 0.02 is shown as stored. A product not in the catalogue counts as 0.00.
TEST_F(SettlementTest, TheAmountIsTheStoredFeeFromOneCentOnElseTheCataloguesFee)
{
    struct Case {
        const char *product;
        double cost;
        const char *otherItems;
        const char *shown;
    };
    const Case cases[] = {
        {"p1", 0, "", "600.00"},
        {"p1", 0.005, "", "600.00"},
        {"p1", 0.01, "p2\r*21\r1\r\r\r\n", "700.00"},
        {"p1", 0.02, "", "0.02"},
        {"gone", 0, "", "0.00"},
    };
    for (const Case &c : cases) {
        // Each case uses the id o1 again, so the last case's row has to go first.
        ASSERT_TRUE(db.Exec("delete from task"));
        AddOrder("o1", c.product, 2, c.cost, 0, c.otherItems);
        OpenAndQuery();
        EXPECT_EQ(Cell(1, CFormStatCost::kAmount), QString::fromLatin1(c.shown)) << c.product << " " << c.cost;
    }
}

TEST_F(SettlementTest, TotalsAddTheShownTextsAndHiddenAmountsStayHidden)
{
    // An empty patient name makes the list ask the bus for it, while o2 keeps its stored one.
    AddOrder("o1", "p2", 1.4, 0, 0, "", "");
    AddOrder("o2", "p2", 1.4, 0);
    OpenAndQuery();
    ASSERT_EQ(view->TotalRow(), 3);
    EXPECT_EQ(Cell(1, CFormStatCost::kPatient), QStringLiteral("name of pat-o1"));
    // 1.4 is shown as 1, and the total is 1 + 1 = 2, not 2.8 rounded to 3. The amounts use the
    // full quantity: 1.4 times 100 is 140.00 each, 280.00 together.
    EXPECT_EQ((QStringList{Cell(1, CFormStatCost::kQuantity), Cell(2, CFormStatCost::kQuantity), Cell(3, CFormStatCost::kQuantity)}),
              (QStringList{"1", "1", "2"}));
    EXPECT_EQ(Cell(3, CFormStatCost::kAmount), QStringLiteral("280.00"));
    EXPECT_EQ(Cell(3, CFormStatCost::kNumber), QStringLiteral("合计"));

    // Without right 947 the amounts are masked, the total included, since it would give them away.
    fakes.heldRights.remove(947);
    OpenAndQuery();
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(Cell(row, CFormStatCost::kAmount), QStringLiteral("***")) << row;
}

TEST_F(SettlementTest, SettlingWritesStateSettlerTimeAndTheShownFee)
{
    struct Case {
        int state;
        const char *stored;
        const char *shownState;
    };
    // State 1 fixes the fee shown, 2 times 300. State 0 records settler and time as well, but the
    // fee stays 0.00.
    const Case cases[] = {
        {1, "1|u9|2026-03-10 16:30:05|600.00", "已对账"},
        {0, "0|u9|2026-03-10 16:30:05|0.00", "未结算"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("delete from task"));
        AddOrder("o1", "p1", 2, 0);
        OpenAndQuery();
        SelectRows(1, 1);
        view->SettleSelected(c.state, settler);
        EXPECT_EQ(Stored("o1"), QString::fromLatin1(c.stored)) << c.state;
        // Read without a new query by the test: the view itself brings the row up to date.
        EXPECT_EQ(Cell(1, CFormStatCost::kState), QString::fromUtf8(c.shownState));
        EXPECT_EQ(Cell(1, CFormStatCost::kClearMan), QStringLiteral("张会计"));
        EXPECT_EQ(Cell(1, CFormStatCost::kClearTime), QStringLiteral("2026-03-10 16:30:05"));
    }
}

// The second connection changes o2 after this desk's query: a change of what
// the shown amount or state rests on settles nothing and the list is queried
// again; another column's change does not count.
TEST_F(SettlementTest, AnOrderChangedElsewhereAfterTheQuerySettlesNothing)
{
    struct Case {
        const char *elsewhere;   // statement of the second desk
        const char *o1;          // stored afterwards
        const char *box;
    };
    // o1 itself is never changed elsewhere, so finding it untouched shows that one stale order
    // stops the whole selection.
    const char *kUntouched = "0|||0.00";
    const char *kSettled = "1|u9|2026-03-10 16:30:05|300.00";
    const char *kChanged = "该记录已被其他工作站修改或删除，请刷新后重试！";
    // The first six touch the state, the fee, what the fee is worked out from, or the order's
    // existence. The note is none of these, so in the last case both orders are settled.
    const Case cases[] = {
        {"update task set clearState=2,clearMan='other' where id='o2'", kUntouched, kChanged},
        {"update task set cost=250 where id='o2'", kUntouched, kChanged},
        {"update task set quantity=2 where id='o2'", kUntouched, kChanged},
        {"update task set type='p2' where id='o2'", kUntouched, kChanged},
        {"update task set otherItems='p2\r*21\r1\r\r\r\n' where id='o2'", kUntouched, kChanged},
        {"delete from task where id='o2'", kUntouched, kChanged},
        {"update task set note='other desk' where id='o2'", kSettled, ""},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("delete from task"));
        AddOrder("o1", "p1", 1, 0);
        AddOrder("o2", "p1", 1, 0);
        OpenAndQuery();
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.elsewhere)));
        // Read after the other desk's statement, so the later comparison shows only what settling
        // did. For the deleted order both readings are empty.
        const QString o2Before = Stored("o2");
        boxes.clear();
        SelectRows(1, 2);
        view->SettleSelected(1, settler);
        EXPECT_EQ(Stored("o1"), QString::fromUtf8(c.o1)) << c.elsewhere;
        // value(0) gives an empty string when no box was shown, so "" in a case stands for no
        // message.
        EXPECT_EQ(boxes.value(0), QString::fromUtf8(c.box)) << c.elsewhere;
        // Only for refused cases: in the last one o2 is settled too and differs from o2Before.
        if (*c.box) {
            EXPECT_EQ(Stored("o2"), o2Before) << c.elsewhere;
            // Queried again: the list shows what is stored now.
            EXPECT_EQ(Cell(1, CFormStatCost::kState), QStringLiteral("未结算")) << c.elsewhere;
        }
    }
}

// Listed as settled to a desk without the right to change settled orders:
// skipped, the others settled.
TEST_F(SettlementTest, AnOrderListedSettledIsSkippedWithoutTheRight)
{
    // False has to come first, because the right added for true stays held.
    for (bool mayChangeSettled : {false, true}) {
        ASSERT_TRUE(db.Exec("delete from task"));
        AddOrder("o1", "p1", 1, 0);
        // The fee of 250 differs from the catalogue's 300, so the result shows that settling again
        // keeps the stored fee.
        AddOrder("o2", "p1", 1, 250, 2);
        if (mayChangeSettled)
            fakes.heldRights << 972;
        OpenAndQuery();
        SelectRows(1, 2);
        view->SettleSelected(1, settler);
        EXPECT_EQ(Stored("o1"), QStringLiteral("1|u9|2026-03-10 16:30:05|300.00"));
        EXPECT_EQ(Stored("o2"), mayChangeSettled ? QStringLiteral("1|u9|2026-03-10 16:30:05|250.00")
                                                 : QStringLiteral("2|||250.00"));
    }
}

TEST_F(SettlementTest, AFailingRowLeavesEveryRowAsItWas)
{
    AddOrder("o1", "p1", 1, 0);
    AddOrder("o2", "p1", 1, 0);
    // The trigger lets o1 pass and fails the update of o2, so a change already made to o1 has to
    // be rolled back with it.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_o2 BEFORE UPDATE ON task FOR EACH ROW "
                        "BEGIN IF NEW.id='o2' THEN SIGNAL SQLSTATE '45000'; END IF; END"));
    OpenAndQuery();
    SelectRows(1, 2);
    view->SettleSelected(2, settler);
    EXPECT_EQ(db.Value("select group_concat(clearState) from task"), QStringLiteral("0,0"));
    EXPECT_EQ(boxes.value(0), QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！"));
    // The list must not show a state that was never stored.
    EXPECT_EQ(Cell(1, CFormStatCost::kState), QStringLiteral("未结算"));
}

TEST_F(SettlementTest, SettlingAsksForRowsStateAndSettler)
{
    AddOrder("o1", "p1", 1, 0);
    OpenAndQuery();
    // With one order, row 2 is the total row; selecting it counts as selecting no order.
    SelectRows(2, 2);
    view->Settle();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请用鼠标选中一行或多行，再点击“结算”！"));

    boxes.clear();
    // A new dialog has no state chosen, so accept() stops at that question first.
    CDlgClearSelect dialog(&CTestBus::BusSend);
    dialog.accept();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选择结算状态！"));
    // Emptied before the second dialog is built, so it has nobody to offer. A state is then chosen
    // to get past the first question.
    settlers.clear();
    CDlgClearSelect nobody(&CTestBus::BusSend);
    nobody.States()->setCurrentIndex(2);
    nobody.accept();
    // Index 1, since boxes still holds the message of the first dialog.
    EXPECT_EQ(boxes.value(1), QStringLiteral("请选择结算人！"));
    EXPECT_NE(nobody.result(), QDialog::Accepted);
}

TEST_F(SettlementTest, FeeEditsAreNumbersAndKeepAnOrderChangedMeanwhile)
{
    AddOrder("o1", "p1", 1, 0);
    AddOrder("o2", "p1", 1, 0);
    OpenAndQuery();
    struct Case {
        int row;
        const char *typed;
        const char *stored;   // o1|o2
        const char *box;
    };
    // The cases build on each other, as the rows are not reset: 123.50 stays stored while the edit
    // of o2 is refused. Signs, thousands separators and units are refused, while blanks around a
    // number are accepted.
    const Case cases[] = {
        {1, "abc", "0.00|0.00", "请输入正确的金额！"},
        {1, "1,000", "0.00|0.00", "请输入正确的金额！"},
        {1, "-5", "0.00|0.00", "请输入正确的金额！"},
        {1, "50元", "0.00|0.00", "请输入正确的金额！"},
        {1, " 123.5 ", "123.50|0.00", ""},
        {2, "99", "123.50|0.00", "该记录已被其他工作站修改或删除，请刷新后重试！"},
        {1, "130", "130.00|0.00", ""},   // its own write is the listed basis now
    };
    // Runs after the query, so the list still shows o2 as open when its fee is edited.
    ASSERT_TRUE(db.Exec("update task set clearState=2 where id='o2'"));
    for (const Case &c : cases) {
        boxes.clear();
        EditCell(c.row, CFormStatCost::kAmount, QString::fromLatin1(c.typed));
        // Ordered by id, so the text is o1's fee, then o2's.
        EXPECT_EQ(db.Value("select group_concat(cost order by id separator '|') from task"), QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_EQ(boxes.value(0), QString::fromUtf8(c.box)) << c.typed;
    }
    // The apostrophe shows that a note reaches the database unharmed by SQL quoting.
    EditCell(1, CFormStatCost::kClearNote, QStringLiteral("月底'结"));
    EXPECT_EQ(db.Value("select clearNote from task where id='o1'"), QStringLiteral("月底'结"));
}

// The settlement note goes by the fee's rule: a note another desk wrote since
// the query, an order gone, or one settled meanwhile (without the right to
// change settled orders) keeps what is stored, and the cell shows it again.
TEST_F(SettlementTest, NoteEditsKeepWhatAnotherDeskStoredAndSettledOrders)
{
    struct Case {
        const char *elsewhere;   // statement of the second desk after the query
        bool mayChangeSettled;
        const char *stored;      // o1's note afterwards; null: the order is gone
        const char *box;
    };
    const char *kChanged = "该记录已被其他工作站修改或删除，请刷新后重试！";
    // A change of the column note does not stop the edit, but a change of clearNote does. An order
    // settled meanwhile refuses the note without right 972 and takes it with the right.
    const Case cases[] = {
        {"update task set note='x' where id='o1'", false, "新备注", ""},
        {"update task set clearNote='对方备注' where id='o1'", false, "对方备注", kChanged},
        {"update task set clearState=2 where id='o1'", false, "", kChanged},
        {"update task set clearState=2 where id='o1'", true, "新备注", ""},
        {"delete from task where id='o1'", false, nullptr, kChanged},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("delete from task"));
        AddOrder("o1", "p1", 1, 0);
        // Set anew for each case, as the fourth one adds 972 and the last must run without it.
        fakes.heldRights = {941, 947, 995};
        if (c.mayChangeSettled)
            fakes.heldRights << 972;
        OpenAndQuery();
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.elsewhere)));
        boxes.clear();
        EditCell(1, CFormStatCost::kClearNote, QStringLiteral("新备注"));
        // A deleted order gives an empty value, which is what the null in its case is compared as.
        EXPECT_EQ(db.Value("select clearNote from task where id='o1'"), c.stored ? QString::fromUtf8(c.stored) : QString())
            << c.elsewhere;
        EXPECT_EQ(boxes.value(0), QString::fromUtf8(c.box)) << c.elsewhere;
        // The deleted order is left out, as there is no stored note its cell could go back to.
        if (*c.box && c.stored) {
            EXPECT_NE(Cell(1, CFormStatCost::kClearNote), QStringLiteral("新备注")) << c.elsewhere;
        }
    }
}

// A note typed into the list and confirmed with Return, as the user does:
// stored as typed; while another client holds the order the write is told
// busy and the cell shows the stored note again.
TEST_F(SettlementTest, ANoteTypedWithReturnShowsWhatIsStored)
{
    AddOrder("o1", "p1", 1, 0);
    OpenAndQuery();
    const struct {
        const char *typed;
        bool held;
        const char *stored;
    } cases[] = {{"月底结", false, "月底结"}, {"下月结", true, "月底结"}, {"已对账", false, "已对账"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        // When held, another client holds the row while the edit is stored.
        const QString hold = c.held ? QStringLiteral("select id from task where id='o1' for update") : QString();
        ASSERT_TRUE(CLockWaitEnder::WhileHeld(db, hold, [&] { KeyIntoGridCell(view->Grid(), 1, Col(CFormStatCost::kClearNote), QString::fromUtf8(c.typed)); }));
        // Compares the whole list, so a second message would fail as well.
        EXPECT_EQ(boxes, c.held ? QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)} : QStringList{});
        EXPECT_EQ(db.Value("select clearNote from task where id='o1'"), QString::fromUtf8(c.stored));
        EXPECT_EQ(Cell(1, CFormStatCost::kClearNote), QString::fromUtf8(c.stored));
    }
}

// The other desk settles the order in a transaction still open: the note's
// write waits for its lock and then finds the order settled.
TEST_F(SettlementTest, NoteWaitsForTheOtherDesksSettlementAndIsRefusedByIt)
{
    AddOrder("o1", "p1", 1, 0);
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // Left uncommitted, so this connection keeps the row locked while the other thread writes.
    ASSERT_TRUE(db.Exec("update task set clearState=2, clearNote='已结' where id='o1'"));
    // Starts as the outcome the test rules out, so a result that was never set fails it.
    SettlementStore::FeeWrite written = SettlementStore::FeeWrite::Written;
    std::thread desk([&] {
        QString listed;
        written = SettlementStore::WriteNote(&CTestBus::BusSend, QStringLiteral("o1"), QStringLiteral("补记"), false, listed);
    });
    // The commit waits until the write is seen blocked; a write that started after the commit
    // would pass without testing the wait.
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("COMMIT"));
    // written belongs to the thread until it is joined, so it is read only afterwards.
    desk.join();
    EXPECT_NE(written, SettlementStore::FeeWrite::Written);
    EXPECT_EQ(db.Value("select clearNote from task where id='o1'"), QStringLiteral("已结"));
}

// A note longer than the column holds is refused at the cell and said.
TEST_F(SettlementTest, NoteLongerThanTheColumnIsRefused)
{
    AddOrder("o1", "p1", 1, 0);
    OpenAndQuery();
    // Taken from the schema, so the test follows the column's real width. A missing column would
    // give 0, which the assertion below catches.
    const int length = db.Value("select character_maximum_length from information_schema.columns where "
                                "table_schema=database() and table_name='task' and column_name='clearNote'").toInt();
    ASSERT_GT(length, 0);
    // One character over the limit, and not an ASCII one, so a limit counted in characters is what
    // gets tested.
    EditCell(1, CFormStatCost::kClearNote, QString(length + 1, QChar(0x6ce8)));
    EXPECT_EQ(boxes.value(0), QStringLiteral("内容过长：结算备注"));
    EXPECT_EQ(db.Value("select clearNote from task where id='o1'"), QString());
    EXPECT_EQ(Cell(1, CFormStatCost::kClearNote), QString());
}

TEST_F(SettlementTest, TheHeadOfficeSeesClinicsAndFiltersByThem)
{
    // Set before the view is built, which is when the columns and filters are checked below.
    headOffice = 1;
    AddOrder("o1", "p1", 1, 0);
    // This order belongs to c2, so it must drop out once the list is filtered by c1.
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,jgsid,patient,doctor,type,quantity,date_send,hospital) "
                        "VALUES('o2','Jo2','pat-o2','d1','p1',1,'20260310','c2')"));
    // Built by hand instead of through OpenAndQuery, because the clinic has to be chosen before
    // the query runs.
    view = std::make_unique<CFormStatCost>();
    view->show();
    EXPECT_EQ(view->Grid()->GetColumnCount(), 16);
    EXPECT_EQ(view->Grid()->GetItemText(0, 1), QStringLiteral("医院/门诊"));
    EXPECT_TRUE(view->Control(1098)->isVisible());
    EXPECT_FALSE(view->Control(1106)->isVisible());
    auto *clinics = static_cast<QComboBox *>(view->Control(1098));
    clinics->setCurrentIndex(clinics->findData(QStringLiteral("c1")));
    view->Query();
    // One order and then the total: o2 has been filtered out.
    ASSERT_EQ(view->TotalRow(), 2);
    EXPECT_EQ(view->Grid()->GetItemText(1, 1), QStringLiteral("东门诊"));
    SelectRows(1, 1);
    view->SettleSelected(2, settler);
    // Plain column numbers here, to pin the head-office layout itself: state, time and settler
    // stand at 12 to 14.
    EXPECT_EQ(view->Grid()->GetItemText(1, 12), QStringLiteral("结算完毕"));
    EXPECT_EQ(view->Grid()->GetItemText(1, 13), QStringLiteral("2026-03-10 16:30:05"));
    EXPECT_EQ(view->Grid()->GetItemText(1, 14), QStringLiteral("张会计"));
}

TEST_F(SettlementTest, ChoosingAnOrderRowShowsItsPatient)
{
    AddOrder("o1", "p1", 1, 0);
    OpenAndQuery();
    // Header, order and total row in turn; only the order may select a patient.
    for (int row : {0, 1, 2})
        emit view->Grid()->notify(NM_GRIDVIEW{1194, LVN_ITEMCHANGED, row, 0});
    EXPECT_EQ(selected, QStringList{"pat-o1"});
    // Saves a picture to look at; whether saving worked is not checked.
    view->grab().save(QStringLiteral(Q8_BUILD_DIR "/lab-settlement.png"));
}

TEST_F(SettlementTest, TheExportCarriesTheTeethAsTextAndTheGridKeepsDrawingThem)
{
    AddOrder("o1", "p1", 2, 0);
    OpenAndQuery();
    // Declared before sheet, so the file is closed again before the directory is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settlement.xlsx"));
    // Answers in place of the file dialog, which would wait for a user. The path is captured by
    // value, and TearDown removes the chooser.
    CGridMgr::SetExportFileChooser([path] { return path; });
    view->ExportExcel();
    CQZNDataBase sheet;
    ASSERT_TRUE(sheet.Open(QStringLiteral("Data Source=%1;").arg(path)));
    // Uses the name of the first sheet, whatever the export called it.
    ASSERT_TRUE(sheet.Query(QStringLiteral("select * from [%1$]").arg(CQZNDataBase::SheetNames(path).value(0))));
    QString teeth;
    ASSERT_TRUE(sheet.GetRs(QStringLiteral("牙位"), teeth));
    // Each star of the stored *11*12 becomes a blank in the exported text.
    EXPECT_EQ(teeth, QStringLiteral(" 11 12"));
    // The teeth are kept as the cell's name and its text stays empty. Text left behind by the
    // export would show up here.
    EXPECT_EQ(Cell(1, CFormStatCost::kTeeth), QString());
    EXPECT_EQ(view->Grid()->GetCellName(1, Col(CFormStatCost::kTeeth)), QStringLiteral("*11*12"));
}

} // namespace
