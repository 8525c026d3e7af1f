// Card movements: each operation writes its row and the card's balances
// together or not at all; paying a receipt from the card through the bus;
// voiding that receipt gives everything back once.
#include "cardfixture.h"

#include "cardoperation.h"
#include "cdlgoper.h"
#include "cdlgstart.h"
#include "plancache.h"

#include "lockwaitender.h"
#include "recordsetlease.h"
#include "serverwait.h"
#include "sqlquote.h"
#include "systemtexts.h"
#include "transactionguard.h"

#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <thread>

namespace {

// Moves money, bonus and points on card c1 by three ways: CardOperation::Carry called directly,
// the dialogs CDlgOper and CDlgStart, and the bus messages PM_CARD_PAY and PM_CARD_VOID_RECEIPT.
// The cases then read the card's balances and the tessimoroper rows back from the database, so a
// refused movement shows as an unchanged card without a new row. SetUp gives the card 100 balance,
// 20 bonus and 10 points, and stores receipt r1, whose fact_card limits what the card may pay for
// it. Pay drives the dialog through a static runner, which TearDown clears.
class CardOperationsTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // The last argument is the points earned for one unit paid from the balance, with the
        // fraction dropped: 70 x 0.5 gives 35 points, 7.50 x 0.5 = 3.75 gives 3.
        AddPlan("gold", "金卡", 10, 90, 0, 0, QString(), QString(), 0.5);
        AddCard("c1", "001", "p1", "gold", 100, 20, 10, 1, QString(), QStringLiteral("88"));
        // The receipts the card pays, with their card parts.
        ASSERT_TRUE(db.Exec("create table receipt (id char(32) primary key, fact_card double not null default 0)"));
        ASSERT_TRUE(db.Exec("insert into receipt values ('r1', 80)"));
    }

    // An operation on card c1.
    static CardOperation::Request OnCard(int opType, double amount, double bonus = 0, int points = 0)
    {
        CardOperation::Request request;
        request.opType = opType;
        request.cardId = QStringLiteral("c1");
        request.code = QStringLiteral("001");
        request.amount = amount;
        request.bonus = bonus;
        request.points = points;
        return request;
    }

    // Naming a receipt brings its card part in as a limit on amount plus bonus. A consumption
    // built by OnCard alone has no receipt and is checked against the card only.
    static CardOperation::Request Consumption(const char *receipt, double amount, double bonus = 0)
    {
        CardOperation::Request request = OnCard(CARD_OP_CONSUME, amount, bonus);
        request.receipt = QString::fromUtf8(receipt);
        return request;
    }

    // True once another connection's statement waits for a receipt's row
    // (a key lookup waits while the server plans it, not always listed as a
    // lock wait).
    bool ReceiptLockAwaited()
    {
        // The waiting statement is recognised by how it begins, so this pattern has to change
        // together with the select that locks the receipt. The database name keeps out other
        // databases on the same server.
        return AwaitServer([this] {
            return db.Value(QStringLiteral("select count(*) from information_schema.PROCESSLIST where DB='%1' "
                                           "and ID<>CONNECTION_ID() and INFO like 'select fact_card from receipt%'")
                                .arg(db.Name()))
                       .toInt()
                   > 0;
        });
    }

    void TearDown() override
    {
        // The runner set by Pay refers to that call's own arguments and must not run after it has
        // returned.
        CDlgOper::SetRunner({});
        CardTest::TearDown();
    }

    CardOperation::Outcome Carry(int opType, double amount, double bonus = 0, int points = 0)
    {
        CardOperation::Request request = OnCard(opType, amount, bonus, points);
        // The first payment slot is filled for every type, but the stored cash differs: the table
        // below expects 50 for the recharge, 80 for the refund and 0 for the others.
        request.payments[0] = amount;
        return CardOperation::Carry(&CTestBus::BusSend, request);
    }

    // Pays from the card as the charge save does, the cashier typing the password.
    int Pay(CARD_PAYMENT &payment, const QString &password, const QString &cardAmount = QString())
    {
        // Takes the place of the user at the dialog. An empty cardAmount leaves the split the
        // dialog proposes, and reject closes it after a refused click as well as after a stored
        // payment, so success is read from done and not from the dialog's result.
        CDlgOper::SetRunner([&](CDlgOper &dialog) {
            if (!cardAmount.isEmpty()) {
                dialog.Edit(2045)->setText(cardAmount);
                // setText does not emit textEdited, so the signal is sent by hand to make the
                // dialog react as it does to typing.
                emit dialog.Edit(2045)->textEdited(cardAmount);
            }
            dialog.Edit(1017)->setText(password);
            dialog.Button(2069)->click();
            dialog.reject();
            return dialog.result();
        });
        // Starts at 0, so a message that no handler answers counts as not paid.
        int32_t done = 0;
        BusSend<PM_CARD_PAY>(&CTestBus::BusSend, &done, &payment);
        return done;
    }

    int Void(const char *receipt, const char *counter)
    {
        // The first id is the receipt being voided, the second the receipt under which the
        // returning movement is stored.
        const CARD_VOID request{receipt, counter};
        int32_t done = 0;
        BusSend<PM_CARD_VOID_RECEIPT>(&CTestBus::BusSend, &request, &done);
        return done;
    }

    int OperationRows() { return db.Value("select count(*) from tessimoroper").toInt(); }
};

TEST_F(CardOperationsTest, EachOperationMovesTheCardAndWritesItsRow)
{
    // Adding points ignores the amount of 40, and the exchange ignores 5.5: it takes 5 points from
    // 10 and adds 3 to the bonus. Consuming 60 with 10 bonus raises the consumed total by 60
    // alone. Cancelling is asked for with zeros, yet its row records the 100, 20 and 10 the card
    // held before they were emptied.
    const struct {
        int opType;
        double amount;
        double bonus;
        int points;
        const char *balances;   // after the operation, from 100 | 20 | 0 | 10 | 1
        const char *row;        // operfee|operbonus|points|consumefee|cash
    } cases[] = {
        {CARD_OP_RECHARGE, 50, 5, 0, "150.00|25.00|0.00|10|1", "50|5|0|0|50"},
        {CARD_OP_REFUND, 80, 20, 0, "20.00|0.00|0.00|10|1", "80|20|0|0|80"},
        {CARD_OP_CONSUME, 60, 10, 30, "40.00|10.00|60.00|40|1", "60|10|30|60|0"},
        {CARD_OP_ADD_POINTS, 40, 0, 20, "100.00|20.00|0.00|30|1", "0|0|20|0|0"},
        {CARD_OP_POINTS_EXCHANGE, 5.5, 3, 5, "100.00|23.00|0.00|5|1", "0|3|5|0|0"},
        {CARD_OP_CANCEL, 0, 0, 0, "0.00|0.00|0.00|0|2", "100|20|10|0|0"},
    };
    for (const auto &c : cases) {
        // Resets the card for each case; otherwise the amounts would add up from case to case.
        ASSERT_TRUE(db.Exec("update tessimorbase set curcurrency=100,bonus=20,consumeall=0,npoints=10,state=1"));
        ASSERT_TRUE(db.Exec("delete from tessimoroper"));
        const CardOperation::Outcome outcome = Carry(c.opType, c.amount, c.bonus, c.points);
        ASSERT_EQ(outcome.result, CardOperation::Result::Done) << c.opType;
        EXPECT_EQ(Balances("c1"), QString::fromUtf8(c.balances)) << c.opType;
        // Adding 0 makes the server return the columns as plain numbers, so the table can say 50.
        const QList<QStringList> rows = db.Rows(
            QStringLiteral("select operfee+0,operbonus+0,points,consumefee+0,cash+0,opertype,receiver,operdate from tessimoroper where id='%1'")
                .arg(outcome.rowId));
        ASSERT_EQ(rows.size(), 1) << c.opType;
        EXPECT_EQ(rows[0].mid(0, 5).join(QLatin1Char('|')), QString::fromUtf8(c.row)) << c.opType;
        EXPECT_EQ(rows[0][5].toInt(), c.opType);
        // Neither the operator nor the time is part of the request; Carry gets both elsewhere, and
        // the fixture keeps them fixed.
        EXPECT_EQ(rows[0][6], QStringLiteral("u1"));
        EXPECT_EQ(rows[0][7], QStringLiteral("2026-03-15 10:00:00"));
    }
}

TEST_F(CardOperationsTest, CardThatCannotBeUpdatedKeepsNoOperationRow)
{
    // The card row's columns are gone: its update fails after the row was inserted.
    ASSERT_TRUE(db.Exec("alter table tessimorbase drop column bonus"));
    EXPECT_EQ(Carry(CARD_OP_RECHARGE, 50, 5).result, CardOperation::Result::Failed);
    // The insert had already worked, so the empty table shows that it was rolled back with the
    // failed update.
    EXPECT_EQ(OperationRows(), 0);
}

TEST_F(CardOperationsTest, ConsumptionChecksTheStoredBalance)
{
    // Another desk spent the money after this one read the card.
    ASSERT_TRUE(db.Exec("update tessimorbase set curcurrency=10"));
    // The request carries no balance, so the refusal comes from the stored figures. 60 is more
    // than the 10 left; next, 5 is covered but the bonus of 30 is more than the stored 20.
    EXPECT_EQ(Carry(CARD_OP_CONSUME, 60).result, CardOperation::Result::ShortOfMoney);
    EXPECT_EQ(Carry(CARD_OP_CONSUME, 5, 30).result, CardOperation::Result::ShortOfBonus);
    EXPECT_EQ(OperationRows(), 0);
    EXPECT_EQ(Balances("c1"), QStringLiteral("10.00|20.00|0.00|10|1"));
}

// What the card pays for a receipt never adds up to more than the receipt's
// stored card part; a receipt not stored takes nothing.
TEST_F(CardOperationsTest, ConsumptionStaysWithinTheReceiptsCardPart)
{
    ASSERT_TRUE(db.Exec("insert into receipt values ('k1', 50)"));
    using CardOperation::Result;
    // The cases build on each other, so their order matters. 30 of 50 leaves 20; 15 + 10 = 25 is
    // too much, 15 + 5 = 20 fits exactly, and after that even 0.01 is refused.
    const struct {
        const char *receipt;
        double amount;
        double bonus;
        Result result;
    } cases[] = {{"k1", 30, 0, Result::Done},          {"k1", 15, 10, Result::BeyondReceipt},
                 {"k1", 15, 5, Result::Done},          {"k1", 0.01, 0, Result::BeyondReceipt},
                 {"gone", 10, 0, Result::BeyondReceipt}};
    for (const auto &c : cases)
        EXPECT_EQ(CardOperation::Carry(&CTestBus::BusSend, Consumption(c.receipt, c.amount, c.bonus)).result, c.result)
            << c.receipt << " " << c.amount << "+" << c.bonus;
    // The columns are summed as floating point numbers, so the total is rounded to the cent before
    // it is compared.
    EXPECT_EQ(db.Value("select round(sum(operfee + operbonus), 2) from tessimoroper where receipt='k1'"), "50.00");
    EXPECT_EQ(OperationRows(), 2);
    // The two stored payments took 45 from the balance and 5 from the bonus. The points stay at 10
    // because Carry books the points of the request, here 0, and does not work them out.
    EXPECT_EQ(Balances("c1"), QStringLiteral("55.00|15.00|45.00|10|1"));
}

// Two desks pay one receipt at once (a save run twice): the second waits for
// the receipt's row, then finds its card part paid and moves nothing.
TEST_F(CardOperationsTest, TwoConsumptionsForOneReceiptDebitOnce)
{
    ASSERT_TRUE(db.Exec("insert into receipt values ('k2', 50)"));
    CRecordsetLease first(&CTestBus::BusSend);
    ASSERT_TRUE(first);
    // Carry is given this connection, so it writes inside this transaction and the receipt's row
    // stays locked until the commit below.
    CTransactionGuard transaction(first.Get());
    ASSERT_EQ(CardOperation::Carry(&CTestBus::BusSend, Consumption("k2", 50), first.Get()).result,
              CardOperation::Result::Done);
    // Starts as Failed, so it cannot pass for the expected BeyondReceipt. The thread writes it and
    // it is read after join, so it needs no lock of its own.
    CardOperation::Result second = CardOperation::Result::Failed;
    std::thread desk([&second] { second = CardOperation::Carry(&CTestBus::BusSend, Consumption("k2", 50)).result; });
    const bool waited = ReceiptLockAwaited();
    // The commit has to come before join: the second desk cannot go on while the row is locked,
    // and joining first would hold both up until the server gives up the wait.
    ASSERT_TRUE(transaction.Commit());
    desk.join();
    EXPECT_TRUE(waited) << "the second desk waits for the first one's locks";
    EXPECT_EQ(second, CardOperation::Result::BeyondReceipt);
    EXPECT_EQ(db.Value("select count(*) from tessimoroper where receipt='k2'"), "1");
    EXPECT_EQ(Balances("c1"), QStringLiteral("50.00|20.00|50.00|10|1"));
}

// Another desk holds the card row: the dialog stays alive while the recharge
// waits, tells the server busy and moves nothing; the next try, the row
// free again, stores it.
TEST_F(CardOperationsTest, LockedCardRechargeIsToldBusyThenStores)
{
    CPlanCache planCache(&CTestBus::BusSend);
    CDlgOper dialog(&CTestBus::BusSend, planCache, CARD_OP_RECHARGE, QStringLiteral("c1"));
    dialog.Edit(1017)->setText(QStringLiteral("88"));
    dialog.Edit(2998)->setText(QStringLiteral("50"));
    // The lock is held on the fixture's own connection. The dialog saves on another one; on the
    // same connection it would not wait at all.
    ASSERT_TRUE(db.Exec("start transaction"));
    ASSERT_TRUE(db.Exec("select id from tessimorbase where id='c1' for update"));
    boxes.clear();
    {
        // Lives for the blocked try alone, so the second try runs without it.
        CLockWaitEnder ender(db);
        dialog.Operate();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the save";
    }
    // Releases the card row. The password and the 50 are still in the dialog, so the next Operate
    // repeats the same recharge.
    ASSERT_TRUE(db.Exec("rollback"));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    EXPECT_EQ(OperationRows(), 0);
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|20.00|0.00|10|1"));
    // A failed save must not leave an operation id behind that a caller could take for a stored
    // movement.
    EXPECT_TRUE(dialog.LastOperId().isEmpty());

    boxes.clear();
    dialog.Operate();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("操作成功！")});
    EXPECT_EQ(OperationRows(), 1);
    EXPECT_TRUE(Balances("c1").startsWith(QStringLiteral("150.00|"))) << Balances("c1").toStdString();
}

// What is typed in the card dialog is an amount of the field or refused at
// it: no minus, no unit, and a payment's card part and bonus meet the charge.
TEST_F(CardOperationsTest, DialogRefusesWrongAmounts)
{
    const QString wrong = QStringLiteral("请输入正确的金额！");
    CARD_PAYMENT payment;
    payment.amount = 10;
    payment.receiptId = "r1";
    payment.patientId = "p1";
    // With a charge of 10, the 30 is a well-formed number but more than there is to pay; the other
    // two are refused as text or sign.
    for (const char *typed : {"-50", "30", "50元"}) {
        boxes.clear();
        EXPECT_EQ(Pay(payment, QStringLiteral("88"), QString::fromUtf8(typed)), 0) << typed;
        EXPECT_TRUE(boxes.contains(wrong)) << typed;
    }
    const struct {
        int opType;
        int edit;   // 2045 amount, 2047 bonus, 2998 cash of the recharge
        const char *typed;
    } cases[] = {{CARD_OP_CONSUME, 2045, "-50"}, {CARD_OP_CONSUME, 2047, "-5"}, {CARD_OP_CONSUME, 2045, "1,234"},
                 {CARD_OP_RECHARGE, 2047, "-5"}, {CARD_OP_RECHARGE, 2998, "50元"}, {CARD_OP_RECHARGE, 2998, "nan"}};
    CPlanCache planCache(&CTestBus::BusSend);
    for (const auto &c : cases) {
        boxes.clear();
        CDlgOper dialog(&CTestBus::BusSend, planCache, c.opType, QStringLiteral("c1"));
        dialog.Edit(1017)->setText(QStringLiteral("88"));
        // A valid cash amount is filled in first, so in the bonus case the bonus is the one wrong
        // field. Where the case is about the cash itself, the next line overwrites it.
        if (c.opType == CARD_OP_RECHARGE)
            dialog.Edit(2998)->setText(QStringLiteral("50"));
        dialog.Edit(c.edit)->setText(QString::fromUtf8(c.typed));
        dialog.Operate();
        EXPECT_TRUE(boxes.contains(wrong)) << c.opType << " " << c.typed;
    }
    // Covers both loops above: none of the refused entries may have stored a row.
    EXPECT_EQ(OperationRows(), 0);
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|20.00|0.00|10|1"));

    // To the cent: 7.50 from the balance, 2.50 from the bonus money.
    boxes.clear();
    EXPECT_EQ(Pay(payment, QStringLiteral("88"), QStringLiteral("7.5")), 1);
    // The typed 7.5 leaves 2.5 of the charge of 10 for the bonus. The card gains 3 points, 7.5 x
    // 0.5 with the fraction dropped, and so goes from 10 to 13.
    EXPECT_DOUBLE_EQ(payment.bonus, 2.5);
    EXPECT_EQ(Balances("c1"), QStringLiteral("92.50|17.50|7.50|13|1"));
}

// A refund pays out at most the balance and the bonus money the card holds:
// refused at the field, before the question, with what the card holds named.
TEST_F(CardOperationsTest, RefundPaysOutAtMostWhatTheCardHolds)
{
    const QString question = QStringLiteral("您确实要【退款】吗？");
    // The first two cases are one cent above what the card holds; the third takes exactly
    // everything, which is allowed.
    const struct {
        const char *cash;
        const char *bonus;
        const char *box;        // the first box shown
        // The cash is typed in edit 2998, but a refusal for the balance puts the focus on the
        // amount in 2045.
        int focused;            // the field refused; 0 when stored
        const char *balances;   // from 100 | 20 | 0 | 10 | 1
    } cases[] = {
        {"100.01", "0", "退款金额超过会员卡账户余额 100.00，不能退款！", 2045, "100.00|20.00|0.00|10|1"},
        {"50", "20.01", "退款赠金超过会员卡赠金 20.00，不能退款！", 2047, "100.00|20.00|0.00|10|1"},
        {"100", "20", "您确实要【退款】吗？", 0, "0.00|0.00|0.00|10|1"},
    };
    CPlanCache planCache(&CTestBus::BusSend);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cash);
        ASSERT_TRUE(db.Exec("update tessimorbase set curcurrency=100,bonus=20,consumeall=0,npoints=10,state=1"));
        boxes.clear();
        CDlgOper dialog(&CTestBus::BusSend, planCache, CARD_OP_REFUND, QStringLiteral("c1"));
        dialog.Edit(2998)->setText(QString::fromUtf8(c.cash));
        dialog.Edit(2047)->setText(QString::fromUtf8(c.bonus));
        dialog.Operate();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.first(), QString::fromUtf8(c.box));
        // The question may appear in the accepted case alone; a refusal has to come before the
        // user is asked to confirm.
        EXPECT_EQ(boxes.contains(question), c.focused == 0);
        if (c.focused) {
            // focusWidget names the child that last asked for the focus, so this works without an
            // active window.
            EXPECT_EQ(dialog.focusWidget(), dialog.Edit(c.focused));
        }
        EXPECT_EQ(Balances("c1"), QString::fromUtf8(c.balances));
    }
    // The one row belongs to the third case.
    EXPECT_EQ(OperationRows(), 1);

    // Under the card's lock the stored figures hold, whatever the caller passed.
    ASSERT_TRUE(db.Exec("update tessimorbase set curcurrency=30,bonus=5"));
    // Carry is called past the dialog, so this tests its own check: 30.01 against the stored 30,
    // then a bonus of 5.01 against 5. The outcome hands back the stored figure, so that a caller
    // can name it.
    CardOperation::Outcome outcome = Carry(CARD_OP_REFUND, 30.01);
    EXPECT_EQ(outcome.result, CardOperation::Result::RefundAboveMoney);
    EXPECT_DOUBLE_EQ(outcome.storedMoney, 30);
    outcome = Carry(CARD_OP_REFUND, 30, 5.01);
    EXPECT_EQ(outcome.result, CardOperation::Result::RefundAboveBonus);
    EXPECT_DOUBLE_EQ(outcome.storedBonus, 5);
    EXPECT_EQ(OperationRows(), 1);
    EXPECT_EQ(Balances("c1"), QStringLiteral("30.00|5.00|0.00|10|1"));
}

// The locked re-check refuses what a caller passes by the dialog.
TEST_F(CardOperationsTest, LockedCheckRefusesWrongAmounts)
{
    // Amount and bonus are tested apart: first a negative amount without bonus, then a valid
    // amount with a negative bonus. The card covers the 50, so the sign is the reason for the
    // refusal.
    for (int opType : {CARD_OP_RECHARGE, CARD_OP_REFUND, CARD_OP_CONSUME, CARD_OP_POINTS_EXCHANGE}) {
        EXPECT_EQ(Carry(opType, -50).result, CardOperation::Result::WrongAmount) << opType;
        EXPECT_EQ(Carry(opType, 50, -5).result, CardOperation::Result::WrongAmount) << opType;
    }
    CardOperation::Request request;
    request.opType = CARD_OP_CONSUME;
    request.cardId = QStringLiteral("c1");
    request.code = QStringLiteral("001");
    request.amount = 30;
    request.bonus = 0;
    // The charge is what amount and bonus have to come to: 30 + 0 misses 10, while 7.5 + 2.5 meets
    // it and is stored.
    request.charge = 10;
    EXPECT_EQ(CardOperation::Carry(&CTestBus::BusSend, request).result, CardOperation::Result::WrongAmount);
    request.amount = 7.5;
    request.bonus = 2.5;
    EXPECT_EQ(CardOperation::Carry(&CTestBus::BusSend, request).result, CardOperation::Result::Done);
    EXPECT_EQ(OperationRows(), 1);
}

TEST_F(CardOperationsTest, PaymentFromTheCardNeedsItsPassword)
{
    // The payment names the patient and no card; c1 is found as the card of p1.
    CARD_PAYMENT payment;
    payment.amount = 80;
    payment.receiptId = "r1";
    payment.patientId = "p1";
    EXPECT_EQ(Pay(payment, QStringLiteral("12")), 0);
    EXPECT_TRUE(boxes.contains(QStringLiteral("刷卡密码错误，无法操作!")));
    EXPECT_EQ(OperationRows(), 0);

    // 70 from the balance, the other 10 of the charge from the bonus money.
    EXPECT_EQ(Pay(payment, QStringLiteral("88"), QStringLiteral("70")), 1);
    // paid covers the whole charge of 80, bonus included, while points are earned on the 70 from
    // the balance alone.
    EXPECT_DOUBLE_EQ(payment.paid, 80);
    EXPECT_DOUBLE_EQ(payment.bonus, 10);
    EXPECT_EQ(payment.points, 35);   // 70 x 0.5
    EXPECT_EQ(Balances("c1"), QStringLiteral("30.00|10.00|70.00|45|1"));
    EXPECT_EQ(db.Value("select concat(receipt,'/',patientid,'/',opertype) from tessimoroper"), QStringLiteral("r1/p1/3"));
    // An assertion, because last() below must not be called on an empty list.
    ASSERT_FALSE(fakes.sent.isEmpty());
    EXPECT_EQ(fakes.sent.last().event, NET_CARD_OPERATION_ADDED);
    // The card id follows a first field of fixed size, which is skipped here.
    EXPECT_EQ(fakes.sent.last().data.mid(NET_ID_FIELD_SIZE), QByteArray("c1"));
}

// The charge dialog's payment: the cashier confirms before the charge's
// transaction opens; the movement is written inside it, told of only after
// its commit, and refused there when another desk spent the money meanwhile.
TEST_F(CardOperationsTest, PaymentConfirmedBeforeTheChargeWrites)
{
    CARD_PAYMENT payment;
    payment.amount = 80;
    payment.receiptId = "r1";
    payment.patientId = "p1";
    // With chooseOnly the dialog checks and confirms but writes nothing. It leaves store, to be
    // called inside the charge's transaction, and store in turn sets afterCommit.
    payment.chooseOnly = true;
    ASSERT_EQ(Pay(payment, QStringLiteral("88"), QStringLiteral("70")), 1);
    ASSERT_TRUE(payment.store);
    EXPECT_EQ(OperationRows(), 0);
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|20.00|0.00|10|1"));
    fakes.sent.clear();
    // Plays the charge's save. The guard is declared after the lease, so it is destroyed first and
    // can roll back while the connection is still held. Without commit the function returns what
    // store said, and the guard then undoes the writes.
    const auto charge = [&payment](bool commit) {
        CRecordsetLease rs(&CTestBus::BusSend);
        CTransactionGuard transaction(rs.Get());
        // Cleared on each run, so a callback found later was set by that run's store.
        payment.afterCommit = nullptr;
        const bool stored = payment.store(rs.Get());
        return stored && (!commit || transaction.Commit());
    };
    EXPECT_TRUE(charge(false));   // the charge rolled back
    EXPECT_EQ(OperationRows(), 0);
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|20.00|0.00|10|1"));
    EXPECT_TRUE(fakes.sent.isEmpty());

    ASSERT_TRUE(charge(true));
    // A committed movement is still not announced; that waits until the caller runs afterCommit.
    EXPECT_TRUE(fakes.sent.isEmpty());
    ASSERT_TRUE(payment.afterCommit);
    payment.afterCommit();
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent.last().event, NET_CARD_OPERATION_ADDED);
    EXPECT_EQ(Balances("c1"), QStringLiteral("30.00|10.00|70.00|45|1"));
    EXPECT_DOUBLE_EQ(payment.bonus, 10);
    EXPECT_EQ(payment.points, 35);

    // Another desk leaves 10 on the card, less than the 70 confirmed, so store refuses inside the
    // transaction. The one row counted below is that of the earlier charge.
    ASSERT_TRUE(db.Exec("update tessimorbase set curcurrency=10"));
    EXPECT_FALSE(charge(true));
    EXPECT_EQ(OperationRows(), 1);
}

// The card debit's log line, which the transfer station carries it by, is
// written on the charge's connection: a charge rolled back leaves no line,
// a committed one its line, and a line the log refuses stores nothing.
TEST_F(CardOperationsTest, TheDebitsLogLineGoesWithTheChargesTransaction)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE logged(note varchar(200))"));
    // Writes the line on the connection that comes with the record, so it shares the fate of the
    // charge. A missing connection or a failed insert is reported by setting objId to null, which
    // makes store fail.
    bus.AddHandler(PM_LOG_WRITE, [](intptr_t a, intptr_t) {
        LOG_RECORD *record = BusArgA<PM_LOG_WRITE>(a);
        const QString note = QString::fromUtf8(record->oper) + QLatin1Char('|') + QString::fromUtf8(record->note);
        if (!record->connection
            || !Recordset::Execute(record->connection, QStringLiteral("insert into logged values(%1)").arg(SqlQuote(note))))
            record->objId = nullptr;
    });
    CARD_PAYMENT payment;
    payment.amount = 80;
    payment.receiptId = "r1";
    payment.patientId = "p1";
    payment.chooseOnly = true;
    ASSERT_EQ(Pay(payment, QStringLiteral("88"), QStringLiteral("70")), 1);
    const auto charge = [&payment](bool commit) {
        CRecordsetLease rs(&CTestBus::BusSend);
        CTransactionGuard transaction(rs.Get());
        const bool stored = payment.store(rs.Get());
        return stored && (!commit || transaction.Commit());
    };
    // true means that store worked and the line was inserted; the count of 0 afterwards shows that
    // the rollback took it away.
    EXPECT_TRUE(charge(false));
    EXPECT_EQ(db.Value("select count(*) from logged"), QStringLiteral("0"));

    // Makes inserts into logged fail, so the handler reports a refusal and the debit has to be
    // given up with its line.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER log_refused BEFORE INSERT ON logged FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'"));
    EXPECT_FALSE(charge(true));
    EXPECT_EQ(OperationRows(), 0);
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|20.00|0.00|10|1"));

    ASSERT_TRUE(db.Exec("DROP TRIGGER log_refused"));
    // The same store is called a third time: neither a rollback nor a refusal uses up the
    // confirmed payment.
    ASSERT_TRUE(charge(true));
    EXPECT_EQ(OperationRows(), 1);
    // Comparing the whole list also proves that the two earlier tries left no line. The name is
    // read from the card because the fixture chooses it.
    EXPECT_EQ(db.Rows("select note from logged"),
              (QList<QStringList>{{QStringLiteral("消费|会员卡号：001, 持卡人：%1, 操作金额：70.00, 操作赠金：10.00, 操作积分：35")
                                       .arg(db.Value("select name from tessimorbase where id='c1'"))}}));
}

TEST_F(CardOperationsTest, VoidGivesTheCardBackOnce)
{
    AddPlan("promo", "促销", 11, 100, 5, 1);
    CARD_PAYMENT payment;
    // This payment names the card directly and no amount is typed, so the 60 comes from the
    // balance and earns 30 points.
    payment.amount = 60;
    payment.receiptId = "r1";
    payment.cardId = "c1";
    ASSERT_EQ(Pay(payment, QStringLiteral("88")), 1);
    ASSERT_EQ(Balances("c1"), QStringLiteral("40.00|20.00|60.00|40|1"));
    // Both rows belong to r1, but the void removes u1, with its item and 2 times, and keeps u0,
    // which has neither.
    ASSERT_TRUE(db.Exec("insert into item_times(id,plan,item,card,receipt,times,span) values"
                        "('u0','promo','','c1','r1',0,'0'),('u1','promo','i1','c1','r1',2,'2026')"));

    // The second round voids the same receipt again. It still answers 1, but the card, the single
    // returning row and the plan's used_times stay as the first round left them.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Void("r1", "v1"), 1);
        EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|20.00|0.00|10|1")) << round;
        EXPECT_EQ(db.Value("select count(*) from tessimoroper where receipt='v1' and opertype=9 and receiver='u1'"),
                  QStringLiteral("1"));
        EXPECT_EQ(db.Value("select used_times from membercat where id='promo'"), QStringLiteral("0")) << round;
        EXPECT_EQ(db.Value("select group_concat(id) from item_times"), QStringLiteral("u0"));
    }
    // A receipt the card never paid changes nothing.
    EXPECT_EQ(Void("r9", "v9"), 1);
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|20.00|0.00|10|1"));
}

TEST_F(CardOperationsTest, OpeningStoresTheCardWithItsFirstMoneyOnce)
{
    CPlanCache cache(&CTestBus::BusSend);
    // The spaces around the first number are not stored, so the second try meets the same M9 and
    // is refused.
    for (const char *code : {" M9 ", "M9"}) {
        CDlgStart dialog(&CTestBus::BusSend, cache);
        dialog.Edit(1013)->setText(QString::fromUtf8(code));
        dialog.Edit(2998)->setText(QStringLiteral("150"));
        dialog.Edit(3000)->setText(QStringLiteral("50"));
        dialog.Edit(1015)->setText(QStringLiteral("20"));
        dialog.Save();
    }
    // The full list is compared, so each save shows exactly one box.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("开卡成功！"), QStringLiteral("已经存在卡号为: M9 的会员卡了，请重新输入卡号!")}));
    const QString card = db.Value("select id from tessimorbase where code='M9'");
    ASSERT_FALSE(card.isEmpty());
    // Cash 150 and bank 50 together make the balance of 200, the 20 is bonus, and opening earns no
    // points.
    EXPECT_EQ(Balances(card), QStringLiteral("200.00|20.00|0.00|0|1"));
    EXPECT_EQ(db.Value("select concat(patientid,'/',membercat,'/',startdate) from tessimorbase where code='M9'"),
              QStringLiteral("/gold/2026-03-15 10:00:00"));
    // A single row, with cash and bank kept apart, shows that the refused second save wrote no
    // operation.
    EXPECT_EQ(db.Rows("select opertype,operfee+0,operbonus+0,cash+0,bank+0,code from tessimoroper"),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("200"), QStringLiteral("20"), QStringLiteral("150"),
                                   QStringLiteral("50"), QStringLiteral("M9")}}));
}

TEST_F(CardOperationsTest, TypedNumberStaysAsTypedWhenOpening)
{
    CPlanCache cache(&CTestBus::BusSend);
    CDlgStart dialog(&CTestBus::BusSend, cache);
    // %10 and %11 look like place markers to QString::arg. If the statement were built by chained
    // arg calls, later values would land inside the number.
    dialog.Edit(1013)->setText(QStringLiteral("M%10%11"));
    dialog.Save();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("开卡成功！")});
    EXPECT_EQ(db.Value("select count(*) from tessimorbase where code='M%10%11' and enddate=''"), QStringLiteral("1"));
}

TEST_F(CardOperationsTest, NewNumberFollowsIntoTheCardsEarlierOperations)
{
    // An operation stored under the old number, to show that a change of number reaches back to
    // it.
    ASSERT_TRUE(db.Exec("insert into tessimoroper(id,cardid,code,opertype) values('o1','c1','001',2)"));
    AddCard("c2", "002", "p2", "gold", 0);
    CPlanCache cache(&CTestBus::BusSend);
    CDlgStart taken(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    taken.Edit(1013)->setText(QStringLiteral("002"));
    taken.Save();
    // value(0) gives an empty text when no box was shown, so the check fails cleanly instead of
    // reading past the list.
    EXPECT_EQ(boxes.value(0), QStringLiteral("已经存在卡号为: 002 的会员卡了，请重新输入卡号!"));

    CDlgStart dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    dialog.Edit(1013)->setText(QStringLiteral("003"));
    dialog.Save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Sorting by type puts the earlier operation first. It now carries 003, while the row for the
    // change keeps 001 and notes old and new number.
    EXPECT_EQ(db.Rows("select code,opertype,note from tessimoroper order by opertype"),
              (QList<QStringList>{{QStringLiteral("003"), QStringLiteral("2"), QString()},
                                  {QStringLiteral("001"), QStringLiteral("11"), QStringLiteral("会员卡卡号：001->003")}}));
    // The change of number must leave the password and the patient as they were.
    EXPECT_EQ(db.Value("select concat(code,'/',password,'/',patientid) from tessimorbase where id='c1'"),
              QStringLiteral("003/88/p1"));
}

} // namespace
