// The operation log: signs and sums as the user reads them, the branch rule,
// writing the sums over a card under its lock while another desk works on
// it, deleting a consumption whose receipt is gone, and the head-office
// refresh that drops other branches' rows only once an answer came.
#include "cardfixture.h"

#include "cardlogrules.h"
#include "cardonlinerefresh.h"
#include "cardoperation.h"
#include "cdlgquery.h"
#include "cview1.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "logintransaction.h"
#include "systemtexts.h"
#include "plancache.h"
#include "recordsetlease.h"
#include "transactionguard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <future>
#include <thread>

namespace {

// Fixture for the log dialog: it answers the bus calls the dialog makes for payment methods,
// settings and branches out of its own members. A test sets those members before it builds the
// dialog, then compares the grid with rows it wrote through AddOp.
class CardLogTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // An operation's receipt id is looked up here. A consumption naming an id without a row is
        // what the dialog treats as abnormal, so tests insert or leave out rows on purpose.
        ASSERT_TRUE(db.Exec("create table receipt (id char(32) primary key, fid varchar(32) not null default '')"));
        AddPlan("gold", "金卡", 10, 90);
        // The card starts at 50 whatever operations a test adds, so the sums of the log differ
        // from the card and there is something to update.
        AddCard("c1", "M0001", "p1", "gold", 50);
        // A line with token 0 is taken as it comes; one with a token counts just when
        // LogLineInTransaction confirms it. A test that finds a token in logs has thereby also
        // checked the transaction.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            LOG_RECORD *record = BusArgA<PM_LOG_WRITE>(a);
            if (record->token == 0 || LogLineInTransaction(record))
                logs << QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(record->oper), QString::fromUtf8(record->note))
                            .arg(record->token);
        });
        bus.AddHandler(PM_CHARGE_LIST_PAYMENT_METHODS, [this](intptr_t, intptr_t b) {
            // Pointers into the fixture's own array are handed out, so the array has to outlive
            // every dialog that asked for it.
            for (PAY_METHOD &method : methods)
                BusArgB<PM_CHARGE_LIST_PAYMENT_METHODS>(b)->push_back(&method);
        });
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            // Other setting names leave the caller's value untouched.
            if (QString::fromUtf8(BusArgA<PM_SETTING_GET>(a)) == QStringLiteral("IsChainMode"))
                *BusArgB<PM_SETTING_GET>(b) = chainMode;
        });
        bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE,
                       [this](intptr_t, intptr_t b) { *BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b) = headOffice; });
        bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) { *BusArgB<PM_ORG_GET_DOMAINS>(b) = &domains; });
        // The enabled method gets a grid column of its own, the disabled one gets none: the title
        // at column 16 is 医保卡 and column 17 is already 操作门店.
        methods[0].name = QStringLiteral("医保卡");
        methods[0].column = QStringLiteral("fact_ybcard");
        methods[0].enabled = true;
        methods[1].name = QStringLiteral("代金券");
        methods[1].column = QStringLiteral("fact_gift");
        methods[1].enabled = false;
    }

    // Writes one log row directly, without touching the card's balances. An empty section stands
    // for the desk's own branch, and an empty receipt for an operation without one.
    void AddOp(const QString &id, int type, double fee, double bonus = 0, int points = 0, const QString &receipt = QString(),
               const QString &section = QString(), const QString &card = QStringLiteral("c1"),
               const QString &code = QStringLiteral("M0001"))
    {
        // Each arg call fills the lowest marker left, in all its places, so the fee goes into both
        // %6: operfee and fact_ybcard. The day is 10 plus the running number, giving 2026-03-11
        // for the first row and 2026-03-12 for the second; this keeps the rows in order and allows
        // 21 of them in March.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into tessimoroper(id,cardid,code,operdate,opertype,operfee,operbonus,points,"
                                           "receipt,section,fact_ybcard) values('%1','%2','%3','2026-03-%4 09:00:00',%5,%6,%7,%8,"
                                           "'%9','%10',%6)")
                                .arg(id, card, code)
                                .arg(10 + (++m_ops), 2, 10, QLatin1Char('0'))
                                .arg(type)
                                .arg(fee)
                                .arg(bonus)
                                .arg(points)
                                .arg(receipt, section)))
            << db.LastError().toStdString();
    }

    // The texts of a grid row from column first on.
    static QStringList RowTexts(CDlgQuery &dialog, int row, int first, int count)
    {
        QStringList texts;
        for (int col = first; col < first + count; ++col)
            texts << dialog.Grid()->GetItemText(row, col);
        return texts;
    }
    // Row 0 holds the titles, so the search starts at 1. The operation id is the name of the cell
    // in column 0, not its text; -1 means the operation is not in the grid.
    static int FindRow(CDlgQuery &dialog, const QString &operationId)
    {
        for (int row = 1; row < dialog.Grid()->GetRowCount(); ++row)
            if (dialog.Grid()->GetCellName(row, 0) == operationId)
                return row;
        return -1;
    }
    // Widgets are found by object name, "button" and the number. A number that does not exist
    // gives null.
    static QPushButton *Button(CDlgQuery &dialog, int id)
    {
        return dialog.findChild<QPushButton *>(QStringLiteral("button%1").arg(id));
    }
    // Runs the event loop for the whole time rather than sleeping, since timers and queued calls
    // for this thread arrive only while events are processed.
    static void Settle(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    CPlanCache cache{&CTestBus::BusSend};
    PAY_METHOD methods[2];
    // Read at each request, as is headOffice below; a test changes it before it builds the dialog.
    QString chainMode = QStringLiteral("0");
    int32_t headOffice = 0;
    // Two branches, a hidden one and a lab: only the branches are offered.
    DOMAIN_ITEM branch1{QStringLiteral("B1"), QString(), QStringLiteral("东店"), 4 << 16, 0, QString()};
    // The fifth value is 2 here, 0 for the first branch and 1 for the hidden one. Of these, 1
    // keeps the item out of the branch list.
    DOMAIN_ITEM branch2{QStringLiteral("B2"), QString(), QStringLiteral("西店"), 4 << 16, 2, QString()};
    DOMAIN_ITEM hidden{QStringLiteral("B3"), QString(), QStringLiteral("旧店"), 4 << 16, 1, QString()};
    DOMAIN_ITEM lab{QStringLiteral("L1"), QString(), QStringLiteral("技工所"), 5 << 16, 0, QString()};
    // Holds the addresses of the four members above, and the bus handler passes on the address of
    // this list.
    DOMAIN_LIST domains{&branch1, &branch2, &hidden, &lab};
    QStringList logs;
    // Number of rows added so far; AddOp derives the date from it.
    int m_ops = 0;
};

TEST(CardLogRules, SignsOfAmountsAndPoints)
{
    // Amount and points take their signs separately. A consumption of 100 with 5 points shows
    // -100.00 and 5, while cancelling 20 with 5 points turns both negative. A refund of 0 must
    // read 0.00 and not -0.00, the points of an opening show as 0, and those of an edit as an
    // empty text.
    const struct {
        int type;
        double fee;
        int points;
        const char *amount;
        const char *shownPoints;
    } cases[] = {{CARD_OP_CONSUME, 100, 5, "-100.00", "5"},     {CARD_OP_REFUND, 0, 0, "0.00", "0"},
                 {CARD_OP_RECHARGE, 100, 0, "100.00", "0"},     {CARD_OP_OPEN, 100, 3, "100.00", "0"},
                 {CARD_OP_CANCEL, 20, 5, "-20.00", "-5"},       {CARD_OP_POINTS_EXCHANGE, 10, 8, "10.00", "-8"},
                 {CARD_OP_ADD_POINTS, 0, 2, "0.00", "2"},       {CARD_OP_VOID_REFUND, 30, 5, "30.00", "-5"},
                 {CARD_OP_EDIT, 0, 4, "0.00", ""},              {CARD_OP_REFUND, 15, 0, "-15.00", "0"}};
    for (const auto &c : cases) {
        EXPECT_EQ(CardLogRules::SignedAmount(c.type, c.fee), QString::fromUtf8(c.amount)) << c.type;
        EXPECT_EQ(CardLogRules::SignedPoints(c.type, c.points), QString::fromUtf8(c.shownPoints)) << c.type;
    }
}

// Four operations, of which o3 alone belongs to branch B2. With no number typed the desk sees its
// own rows, so o3 is missing; typing M0001 brings it in.
TEST_F(CardLogTest, TypeAndBranchFiltersPickTheRows)
{
    AddOp("o1", CARD_OP_OPEN, 100);
    AddOp("o2", CARD_OP_RECHARGE, 50);
    AddOp("o3", CARD_OP_CONSUME, 30, 0, 0, QString(), QStringLiteral("B2"));
    AddOp("o4", CARD_OP_CONSUME, 20);
    const struct {
        const char *what;
        const char *type;
        const char *code;
        QStringList rows;
    } cases[] = {{"open or recharge", "开卡或充值", "", {"o1", "o2"}},
                 {"branch desk, no number: own rows", "全部", "", {"o1", "o2", "o4"}},
                 {"typed number: every branch", "全部", "M0001", {"o1", "o2", "o3", "o4"}},
                 {"reader sentinels around the number", "消费", "；M0001？", {"o3", "o4"}}};
    for (const auto &c : cases) {
        CDlgQuery dialog(&CTestBus::BusSend, cache, QString());
        dialog.findChild<QRadioButton *>(QStringLiteral("radio2074"))->click();
        auto *type = dialog.findChild<QComboBox *>(QStringLiteral("combo2039"));
        // findText gives -1 for an unknown text, which would clear the selection, so the texts in
        // the table must match the combo's entries exactly.
        type->setCurrentIndex(type->findText(QString::fromUtf8(c.type)));
        auto *code = dialog.findChild<QLineEdit *>(QStringLiteral("edit2042"));
        // setText sends no returnPressed, so the signal is raised by hand, as the Enter at the end
        // of a card reader's input would do.
        code->setText(QString::fromUtf8(c.code));
        emit code->returnPressed();
        dialog.Query();
        QStringList ids;
        // The walk ends at the row headed 合计. The sums below the operations have no operation id
        // and must not get into the list.
        int row = 1;
        for (; row < dialog.Grid()->GetRowCount() && dialog.Grid()->GetItemText(row, 0) != QStringLiteral("合计"); ++row)
            ids << dialog.Grid()->GetCellName(row, 0);
        EXPECT_EQ(ids, c.rows) << c.what;
        EXPECT_EQ(row, int(c.rows.size()) + 1) << c.what;
    }
}

TEST_F(CardLogTest, HeadOfficeChoosesABranch)
{
    // Set before the dialog is built, because the branch combo is checked right after
    // construction.
    headOffice = 1;
    AddOp("o1", CARD_OP_OPEN, 100);
    AddOp("o2", CARD_OP_CONSUME, 30, 0, 0, QString(), QStringLiteral("B2"));
    CDlgQuery dialog(&CTestBus::BusSend, cache, QString());
    auto *branches = dialog.findChild<QComboBox *>(QStringLiteral("combo2041"));
    // isHidden tells whether the widget itself was hidden. isVisible would be false for every
    // child here, since the dialog is not shown.
    ASSERT_FALSE(branches->isHidden());
    QStringList offered;
    for (int i = 0; i < branches->count(); ++i)
        offered << branches->itemText(i);
    EXPECT_EQ(offered, (QStringList{"全部", "东店", "西店"}));
    dialog.findChild<QRadioButton *>(QStringLiteral("radio2074"))->click();
    // The index counts 全部 as 0, so 1 is B1 and 2 is B2. o1 has no section and comes up under 全部
    // alone. The empty B1 is asked last, on the same dialog, so rows left over from the B2 query
    // would show.
    const struct {
        int index;
        QStringList rows;
    } cases[] = {{0, {"o1", "o2"}}, {2, {"o2"}}, {1, {}}};
    for (const auto &c : cases) {
        branches->setCurrentIndex(c.index);
        dialog.Query();
        QStringList ids;
        for (int row = 1; row < dialog.Grid()->GetRowCount() && dialog.Grid()->GetItemText(row, 0) != QStringLiteral("合计"); ++row)
            ids << dialog.Grid()->GetCellName(row, 0);
        EXPECT_EQ(ids, c.rows) << c.index;
    }
}

TEST_F(CardLogTest, SumsAgainstTheCardAndUpdate)
{
    AddOp("o1", CARD_OP_OPEN, 100, 10);
    AddOp("o2", CARD_OP_CONSUME, 30, 0, 0, QStringLiteral("r1"));
    // Stored before the dialog is built: with its receipt present, o2 is no abnormal row and the
    // delete button stays hidden.
    ASSERT_TRUE(db.Exec("insert into receipt(id,fid) values('r1','F001')"));
    // Given a card id, the dialog has queried by the end of its constructor, so the grid is read
    // without a call to Query.
    CDlgQuery dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    CGridCtrl *grid = dialog.Grid();
    // Titles, two operations, the sums and the card's own figures make five rows.
    ASSERT_EQ(grid->GetRowCount(), 5);
    EXPECT_EQ(grid->GetItemText(0, 16), QStringLiteral("医保卡"));
    EXPECT_EQ(grid->GetItemText(0, 17), QStringLiteral("操作门店"));
    EXPECT_EQ(RowTexts(dialog, 2, 6, 5), (QStringList{"F001", "消费", "-30.00", "0.00", "0"}));
    EXPECT_EQ(grid->GetItemText(2, 1), QStringLiteral("持卡人M0001"));
    // 100 opened less 30 consumed gives 70, and the bonus stays 10. Row 4 shows the stored 50 and
    // 0, and this difference is what enables the update button.
    EXPECT_EQ(RowTexts(dialog, 3, 8, 3), (QStringList{"70.00", "10.00", "0"}));
    // The payment column is summed with the same signs as the amount: 100 - 30 = 70.
    EXPECT_EQ(grid->GetItemText(3, 16), QStringLiteral("70.00"));
    EXPECT_EQ(RowTexts(dialog, 4, 8, 3), (QStringList{"50.00", "0.00", "0"}));
    EXPECT_TRUE(Button(dialog, 2077)->isEnabled());
    EXPECT_TRUE(Button(dialog, 2164)->isHidden());
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(Q8_BUILD_DIR "/card-operation-log.png")));

    dialog.OnUpdateCard();
    // The update writes the consumption too: the third figure, 30.00, is the fee of o2.
    EXPECT_EQ(Balances("c1"), QStringLiteral("70.00|10.00|30.00|0|1"));
    EXPECT_TRUE(dialog.CardDataChanged());
    // Card and sums agree now, so there is nothing left to write.
    EXPECT_FALSE(Button(dialog, 2077)->isEnabled());
    EXPECT_EQ(RowTexts(dialog, 4, 8, 3), (QStringList{"70.00", "10.00", "0"}));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("更新|会员卡号：M0001, 更新前余额：50.00,更新前赠金：0.00， 更新前积分：0, "
                                                  "更新后余额：70.00")))
        << logs[0].toStdString();
}

// Another desk holds the card row: the log stays painted while the update
// waits, shows that it is saving and tells the busy database; the card's
// figures and the log stay as they were. The next update writes.
TEST_F(CardLogTest, UpdateOfAHeldCardIsToldBusyAndTheNextOneWrites)
{
    AddOp("o1", CARD_OP_OPEN, 100, 10);
    CDlgQuery dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    ASSERT_TRUE(Button(dialog, 2077)->isEnabled());
    const QString before = Balances("c1");
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // The row lock lasts until the ROLLBACK below. It stops the dialog only because the dialog
    // writes over another connection; a transaction does not wait for its own locks.
    ASSERT_TRUE(db.Exec("select id from tessimorbase where id='c1' for update"));
    bool noticeSeen = false;
    {
        // Ends the update's wait for the row. Without it the update would sit there until the
        // server's own lock timeout.
        CLockWaitEnder ender(db);
        dialog.OnUpdateCard();
        // At least one ended wait proves that the update really ran into the lock and did not fail
        // for some other reason.
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the update";
        // Copied out because the ender is gone after this block.
        noticeSeen = ender.NoticeSeen();
    }
    // Frees the card row; the second update would otherwise run into the same lock.
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_EQ(Balances("c1"), before);
    EXPECT_FALSE(dialog.CardDataChanged());
    EXPECT_TRUE(logs.isEmpty());

    // Same dialog and no new query: the refused update must have left its sums usable.
    dialog.OnUpdateCard();
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|10.00|0.00|0|1"));
    EXPECT_TRUE(dialog.CardDataChanged());
}

// The other desk consumes on its own connection after the query and holds
// its transaction open while the update runs: the update waits for it, then
// finds the sums moved and writes nothing.
TEST_F(CardLogTest, UpdateAfterAnotherDesksConsumptionWritesNothing)
{
    AddOp("o1", CARD_OP_OPEN, 100, 10);
    CDlgQuery dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    ASSERT_TRUE(Button(dialog, 2077)->isEnabled());
    // The dialog still shows 50 and keeps its button enabled. From 100 and 10 the consumption of
    // 10 leads to 90, a figure that the dialog's own sums of 100 and 10 would overwrite.
    ASSERT_TRUE(db.Exec("update tessimorbase set curcurrency=100, bonus=10 where id='c1'"));   // consistent before the other desk

    // Tells the main thread that the consumption is written but not yet committed.
    std::promise<void> written;
    std::future<void> ready = written.get_future();
    bool committed = false;
    CTestDatabase watcher(db.Name(), true);
    // The thread works on locals of the test by reference, so it is joined before the first ASSERT
    // that could leave the test.
    std::thread otherDesk([&] {
        CRecordsetLease rs(&CTestBus::BusSend);
        CTransactionGuard transaction(rs.Get());
        CardOperation::Request request;
        request.opType = CARD_OP_CONSUME;
        request.cardId = QStringLiteral("c1");
        request.code = QStringLiteral("M0001");
        request.amount = 10;
        const bool done = CardOperation::Carry(&CTestBus::BusSend, request, rs.Get()).result == CardOperation::Result::Done;
        // Set whether or not the consumption succeeded; otherwise the main thread would wait
        // forever after a failure.
        written.set_value();
        // Committed once this desk's update is seen waiting for the card.
        EXPECT_TRUE(watcher.AwaitLockWait());
        committed = done && transaction.Commit();
    });
    // The update may start only when the other desk holds the card; earlier it could win the race
    // and write.
    ready.wait();
    dialog.OnUpdateCard();
    otherDesk.join();
    ASSERT_TRUE(committed);
    EXPECT_EQ(Balances("c1"), QStringLiteral("90.00|10.00|10.00|0|1"));   // the other desk's change, nothing over it
    EXPECT_TRUE(boxes.contains(QStringLiteral("会员卡已有新的操作，请重新查询！")));
    EXPECT_FALSE(dialog.CardDataChanged());
    // The last two rows are the sums and the card, so the sums stand second from the end.
    const int sumRow = dialog.Grid()->GetRowCount() - 2;
    EXPECT_EQ(dialog.Grid()->GetItemText(sumRow, 8), QStringLiteral("90.00"));   // the query ran again
    // Filtered by kind, because the other desk's consumption may leave lines of its own in logs.
    EXPECT_TRUE(logs.filter(QStringLiteral("更新|")).isEmpty());
}

TEST_F(CardLogTest, AbnormalRowGoesWhileReceiptGone)
{
    // At query time neither "gone" nor "late" has a receipt row, so o2 and o3 both count as
    // abnormal; o1 names no receipt at all.
    AddOp("o1", CARD_OP_OPEN, 100);
    AddOp("o2", CARD_OP_CONSUME, 30, 0, 0, QStringLiteral("gone"));
    AddOp("o3", CARD_OP_CONSUME, 20, 0, 0, QStringLiteral("late"));
    CDlgQuery dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    CGridCtrl *grid = dialog.Grid();
    EXPECT_FALSE(Button(dialog, 2164)->isHidden());
    EXPECT_EQ(grid->GetItemBkColour(FindRow(dialog, "o2"), 5), QColor(255, 210, 255));
    EXPECT_NE(grid->GetItemBkColour(FindRow(dialog, "o1"), 5), QColor(255, 210, 255));

    const struct {
        const char *what;
        const char *row;
        bool deleted;
    } cases[] = {{"the opening row", "o1", false}, {"receipt stored after the query", "o3", false}, {"receipt gone", "o2", true}};
    // Stored after the query: the grid still holds o3 as it was read, so the refusal has to come
    // from a fresh look at the database.
    ASSERT_TRUE(db.Exec("insert into receipt(id,fid) values('late','F9')"));
    for (const auto &c : cases) {
        boxes.clear();
        fakes.sent.clear();
        logs.clear();
        // OnDeleteAbnormal works on the row with the focus cell. The row is looked up anew for
        // each case.
        grid->SetFocusCell(FindRow(dialog, c.row), 1);
        dialog.OnDeleteAbnormal();
        const bool gone = db.Rows(QStringLiteral("select id from tessimoroper where id='%1'").arg(c.row)).isEmpty();
        EXPECT_EQ(gone, c.deleted) << c.what;
        EXPECT_EQ(boxes.contains(QStringLiteral("该操作记录没有异常，无法删除！")), !c.deleted) << c.what;
        // Other desks are told of a deletion and hear nothing of a refusal.
        EXPECT_EQ(fakes.sent.size(), c.deleted ? 1 : 0) << c.what;
        if (c.deleted) {
            EXPECT_EQ(fakes.sent[0].event, NET_CARD_OPERATION_DELETED);
            // The token is not 0, so the line is here only because it was written within the
            // deletion's transaction.
            EXPECT_EQ(logs, QStringList{QStringLiteral("删除|删除异常会员卡操作，操作id：o2|20617")});
            EXPECT_EQ(FindRow(dialog, "o2"), -1);
        }
    }
}

TEST_F(CardLogTest, ForcedRefreshKeepsOtherBranchesRowsWithoutAnAnswer)
{
    chainMode = QStringLiteral("1");
    AddOp("o1", CARD_OP_OPEN, 100);
    AddOp("o2", CARD_OP_CONSUME, 30, 0, 0, QString(), QStringLiteral("B2"));
    // Below 0 the handler records the request and stays silent; from 0 on the value goes back as
    // the result.
    int answer = -1;
    QStringList requests;
    bus.AddHandler(PM_SYNC_REFRESH, [&](intptr_t a, intptr_t) {
        const SYNC_REQUEST *request = BusArgA<PM_SYNC_REFRESH>(a);
        const QString key = QString::fromUtf8(request->key);
        requests << QStringLiteral("%1|%2").arg(key).arg(request->flags, 0, 16);
        // Queued, so the answer arrives through the event loop after the request has returned, as
        // one from the network would. Settle lets it in.
        if (answer >= 0)
            QMetaObject::invokeMethod(request->notify, "syncRefreshDone", Qt::QueuedConnection, Q_ARG(QString, key),
                                      Q_ARG(int, answer));
    });
    // Shorter than the 150 ms of Settle, so an unanswered request times out within one call of it.
    CCardOnlineRefresh::SetWait(50);
    {
        CDlgQuery dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
        auto *status = dialog.findChild<QLabel *>(QStringLiteral("static2146"));
        EXPECT_FALSE(Button(dialog, 2178)->isHidden());
        // The dialog asks for the card once on opening; that request runs into its timeout before
        // the forced one starts.
        Settle(150);
        dialog.OnForceSync();
        Settle(150);
        EXPECT_EQ(status->text(), QStringLiteral("连接超时，无法更新会员卡数据！"));
        EXPECT_EQ(db.Rows("select id from tessimoroper where section='B2'").size(), 1);
        // One request from opening and one from OnForceSync, both for the card. Without an answer
        // the log itself is not requested and the row of B2 stays.
        EXPECT_EQ(requests, (QStringList{"tessimorbase|0", "tessimorbase|0"}));

        requests.clear();
        answer = 1;
        dialog.OnForceSync();
        Settle(150);
        // The answer for the card lets the second request follow, for the operations. The handler
        // stores no rows, so o2 stays away once it is dropped.
        EXPECT_EQ(requests, (QStringList{"tessimorbase|0", "tessimoroper|80400000"}));
        EXPECT_TRUE(db.Rows("select id from tessimoroper where section='B2'").isEmpty());
        EXPECT_EQ(status->text(), QStringLiteral("会员卡联网更新成功！"));
    }
    // The wait is static and would otherwise stay at 50 for the tests that follow.
    CCardOnlineRefresh::SetWait(30000);
}

TEST_F(CardLogTest, CardListOpensItsLogAndFollowsAnUpdate)
{
    AddOp("o1", CARD_OP_OPEN, 100);
    CView1 view(&CTestBus::BusSend, cache);
    EXPECT_FALSE(view.findChild<QPushButton *>(QStringLiteral("button2165"))->isHidden());
    const int row = view.FindRow(QStringLiteral("c1"));
    ASSERT_GE(row, 1);
    QStringList seen;
    // Takes the place of the modal run, which would wait for a user. The lambda holds a reference
    // to seen, so it is removed again before the test ends.
    CDlgQuery::Runner() = [&seen](CDlgQuery &dialog) {
        const int cardRow = dialog.Grid()->GetRowCount() - 1;
        seen << dialog.Grid()->GetItemText(1, 0) + u' ' + dialog.Grid()->GetItemText(cardRow, 8);
        // The sums are 100 against the stored 50, so the update has something to write and the
        // list behind the dialog something to follow.
        dialog.OnUpdateCard();
        return int(QDialog::Accepted);
    };
    // A double click on the card's row, sent as the grid would report it.
    NM_GRIDVIEW nm{};
    nm.code = NM_DBLCLK;
    nm.iRow = row;
    emit view.Grid()->notify(nm);
    CDlgQuery::Runner() = {};
    EXPECT_EQ(seen, QStringList{QStringLiteral("M0001 50.00")});
    EXPECT_EQ(view.Grid()->GetItemText(view.FindRow(QStringLiteral("c1")), 6), QStringLiteral("100.00"));

    // Set before the second view is built, whose constructor decides on the button.
    fakes.deniedRights = {1016};
    CView1 limited(&CTestBus::BusSend, cache);
    EXPECT_TRUE(limited.findChild<QPushButton *>(QStringLiteral("button2165"))->isHidden());
}

} // namespace
