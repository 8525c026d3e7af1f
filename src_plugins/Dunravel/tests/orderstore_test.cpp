// The order editor's writes: number proposals from the log, a new order's
// row, number and fee as one, and saves judged by what is stored, with the
// test's own connection as the second desk.
#include "deadlockingdesk.h"
#include "labfixture.h"

#include "orderdates.h"
#include "orderfee.h"
#include "orderstore.h"
#include "taskrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QThread>

#include <thread>

namespace {

OrderStore::SaveRequest SaveRequestOf(bool autoNumber, bool writeFee, double fee)
{
    OrderStore::SaveRequest request;
    request.autoNumber = autoNumber;
    request.writeFee = writeFee;
    request.fee = fee;
    return request;
}

class OrderStoreTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        Start(false);
        CreateTables();
    }

    // A fresh order as the editor fills it for the patient p1.
    static void FillNew(CTaskRecord &order)
    {
        order.SetPatient(QStringLiteral("p1"));
        order.SetPatName(QStringLiteral("欧`阳娜"));
        order.SetDoctor(QStringLiteral("d1"));
        order.SetCategory(QStringLiteral("t1"));
        order.SetType(QStringLiteral("p1"));
        order.SetQuantity(2);
        order.SetPos(QStringLiteral("*11*12"));
    }

    // The stored order o1 as the editor loads it.
    void Load(CTaskRecord &order)
    {
        CRecordsetLease rs(&CTestBus::BusSend);
        ASSERT_GT(rs.Query(QStringLiteral("select * from task where id='o1'")), 0);
        order.m_pRecordset = rs.Get();
        order.CopyRow();
        order.m_pRecordset = nullptr;
    }

    QString Row() { return db.Value("select concat_ws(' ',type,quantity,cost,note) from task where id='o1'"); }

    void CreateLog()
    {
        ASSERT_TRUE(db.Exec("CREATE TABLE operlog (id int NOT NULL auto_increment PRIMARY KEY, date varchar(20) NOT NULL default '',"
                            "token int NOT NULL default 0)"));
    }

    // A save numbered by the daily rule at kNumberTime, whose log entry is
    // written on the save's connection, as the log module writes it there.
    // logged: false rolls the save back after the entry was written.
    OrderStore::SaveRequest Numbered(const QString &proposal, bool logged = true)
    {
        OrderStore::SaveRequest request;
        request.numberRule = 1;
        request.proposedNumber = proposal;
        request.now = kNumberTime;
        request.writeLog = [logged](CTaskRecord &, IDbRecordset *connection) {
            return Recordset::Execute(connection, QStringLiteral("INSERT INTO operlog(date,token) VALUES('2026-03-15 10:00:00',%1)")
                                                      .arg(NET_LABORDER_ADDED))
                   && logged;
        };
        return request;
    }

    QString SaveNumbered(const QString &typed, const QString &proposal, OrderStore::SaveOutcome *outcome = nullptr)
    {
        CTaskRecord order;
        FillNew(order);
        order.SetValue(QStringLiteral("jgsid"), typed);
        const OrderStore::SaveOutcome saved = OrderStore::Save(&CTestBus::BusSend, order, Numbered(proposal));
        if (outcome)
            *outcome = saved;
        return saved == OrderStore::SaveOutcome::Saved ? order.GetValue(QStringLiteral("jgsid")) : QString();
    }

    const QDateTime kNumberTime{QDate(2026, 3, 15), QTime(10, 0)};
};

} // namespace

TEST_F(OrderStoreTest, NumbersAreProposedFromTheOrdersLoggedThatDayOrMonth)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE operlog (id int NOT NULL auto_increment PRIMARY KEY, date varchar(20) NOT NULL default '',"
                        "token int NOT NULL default 0)"));
    QStringList rows;
    for (int i = 0; i < 5; ++i)
        rows << QStringLiteral("('2026-03-15 0%1:00:00',20528)").arg(i);
    for (int i = 0; i < 7; ++i)
        rows << QStringLiteral("('2026-03-0%1 10:00:00',20528)").arg(i + 1);
    // Another month, another event: never counted.
    rows << QStringLiteral("('2026-04-01 00:00:00',20528)") << QStringLiteral("('2026-03-15 09:00:00',20529)");
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO operlog(date,token) VALUES") + rows.join(QLatin1Char(','))));
    const QDateTime now(QDate(2026, 3, 15), QTime(16, 30));
    struct Case {
        int rule;
        const char *expected;
    };
    for (const Case c : {Case{1, "2026031506"}, Case{2, "202603013"}, Case{0, ""}})
        EXPECT_EQ(OrderStore::ProposeNumber(&CTestBus::BusSend, c.rule, now), QString::fromUtf8(c.expected)) << c.rule;
}

TEST_F(OrderStoreTest, ANewOrderTakesItsRowNumberAndFeeInOneWrite)
{
    ASSERT_TRUE(db.Exec("ALTER TABLE task AUTO_INCREMENT=42"));
    CTaskRecord order;
    FillNew(order);
    order.SetValue(QStringLiteral("jgsid"), QStringLiteral("自动编号"));
    const OrderStore::SaveRequest request = SaveRequestOf(true, true, 600);
    ASSERT_EQ(OrderStore::Save(&CTestBus::BusSend, order, request), OrderStore::SaveOutcome::Saved);
    EXPECT_FALSE(order.GetId().isEmpty());
    EXPECT_EQ(order.GetValue(QStringLiteral("jgsid")), QStringLiteral("000042"));
    EXPECT_EQ(db.Rows("select jgsid, cost, quantity, pos from task"), (QList<QStringList>{{"000042", "600.00", "2", "*11*12"}}));
}

TEST_F(OrderStoreTest, ANewOrderWhoseFeeFailsLeavesNoRowAndIsInsertedOnceLater)
{
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_fee BEFORE UPDATE ON task FOR EACH ROW "
                        "BEGIN IF NEW.cost<>OLD.cost THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END"));
    CTaskRecord order;
    FillNew(order);
    order.SetValue(QStringLiteral("jgsid"), QStringLiteral("A1"));
    const OrderStore::SaveRequest request = SaveRequestOf(false, true, 600);
    EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, request), OrderStore::SaveOutcome::Failed);
    EXPECT_TRUE(order.GetId().isEmpty());
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("0"));
    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_fee"));
    EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, request), OrderStore::SaveOutcome::Saved);
    EXPECT_EQ(db.Rows("select jgsid, cost from task"), (QList<QStringList>{{"A1", "600.00"}}));
}

// Each case: the order loaded unsettled, then settled or reconciled at the
// other desk, then the editor's change saved with a fee of 999.
TEST_F(OrderStoreTest, ASaveIsJudgedByTheSettlementStoredNotTheOneLoaded)
{
    struct Case {
        int clearState;
        const char *type;
        double quantity;
        OrderStore::SaveOutcome expected;
        const char *row;   // type quantity cost note
    };
    const Case cases[] = {
        {2, "p2", 2, OrderStore::SaveOutcome::SettledProduct, "p1 2 600.00 old"},
        {2, "p1", 3, OrderStore::SaveOutcome::SettledQuantity, "p1 2 600.00 old"},
        {2, "p1", 2.005, OrderStore::SaveOutcome::Saved, "p1 2.005 600.00 new"},
        {1, "p2", 2, OrderStore::SaveOutcome::Saved, "p2 2 600.00 new"},
        {0, "p2", 2, OrderStore::SaveOutcome::Saved, "p2 2 999.00 new"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("DELETE FROM task"));
        ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,doctor,type,quantity,cost,note,clearState) "
                            "VALUES('o1','p1','d1','p1',2,600,'old',0)"));
        CTaskRecord order;
        Load(order);
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE task SET clearState=%1 WHERE id='o1'").arg(c.clearState)));
        order.SetType(QString::fromUtf8(c.type));
        order.SetQuantity(c.quantity);
        order.SetValue(QStringLiteral("note"), QStringLiteral("new"));
        EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, SaveRequestOf(false, true, 999)), c.expected) << c.clearState << c.type;
        EXPECT_EQ(Row(), QString::fromUtf8(c.row)) << c.clearState << c.type;
    }
}

TEST_F(OrderStoreTest, AnOrderChangedOrDeletedElsewhereIsNotOverwritten)
{
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,doctor,type,quantity,cost,note) VALUES('o1','p1','d1','p1',2,600,'old')"));
    CTaskRecord order;
    Load(order);
    ASSERT_TRUE(db.Exec("UPDATE task SET note='other desk' WHERE id='o1'"));
    order.SetValue(QStringLiteral("note"), QStringLiteral("mine"));
    EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, {}), OrderStore::SaveOutcome::ChangedElsewhere);
    EXPECT_EQ(Row(), QStringLiteral("p1 2 600.00 other desk"));
    ASSERT_TRUE(db.Exec("DELETE FROM task"));
    EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, {}), OrderStore::SaveOutcome::ChangedElsewhere);
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("0"));
}

// The orders of a patient another desk is deleting, or has deleted, are
// neither added nor changed: the save says why and writes nothing.
TEST_F(OrderStoreTest, APatientGoingGetsNoOrderWritten)
{
    CreateLog();
    for (const char *change : {"UPDATE patient SET deleting=1", "DELETE FROM patient"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(db.Exec("DELETE FROM task"));
        ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,doctor,type,quantity,cost,note) VALUES('o1','p1','d1','p1',2,600,'old')"));
        CTaskRecord existing;
        Load(existing);
        existing.SetValue(QStringLiteral("note"), QStringLiteral("mine"));
        CTaskRecord fresh;
        FillNew(fresh);
        ASSERT_TRUE(db.Exec("INSERT IGNORE INTO patient (id) VALUES ('p1')"));
        ASSERT_TRUE(db.Exec(change));
        EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, existing, {}), OrderStore::SaveOutcome::PatientGone);
        EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, fresh, Numbered(QStringLiteral("2026031501"))),
                  OrderStore::SaveOutcome::PatientGone);
        EXPECT_TRUE(fresh.GetId().isEmpty());
        EXPECT_EQ(db.Value("select group_concat(concat_ws(' ',id,note)) from task"), QStringLiteral("o1 old"));
        EXPECT_EQ(db.Value("select count(*) from operlog"), QStringLiteral("0"));
        ASSERT_TRUE(db.Exec("UPDATE patient SET deleting=0"));
    }
}

// A doctor whose rows another desk is moving to his successor is not written
// into an order anew; an order that keeps him is saved, the move takes it along.
TEST_F(OrderStoreTest, ADoctorBeingReplacedIsNotWrittenAnew)
{
    CreateLog();
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,doctor,type,quantity,cost,note) VALUES('o1','p1','d1','p1',2,600,'old')"));
    CTaskRecord existing;
    Load(existing);
    existing.SetValue(QStringLiteral("note"), QStringLiteral("mine"));
    CTaskRecord fresh;
    FillNew(fresh);
    ASSERT_TRUE(db.Exec("UPDATE worker SET replacing='d2' WHERE id='d1'"));
    EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, fresh, Numbered(QStringLiteral("2026031501"))),
              OrderStore::SaveOutcome::WorkerGone);
    EXPECT_TRUE(fresh.GetId().isEmpty());
    EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, existing, {}), OrderStore::SaveOutcome::Saved);
    EXPECT_EQ(db.Value("select group_concat(concat_ws(' ',id,doctor,note)) from task"), QStringLiteral("o1 d1 mine"));
}

TEST_F(OrderStoreTest, AnotherBranchsOrderGoesWithItsStepsOrNotAtAll)
{
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,section) VALUES('o1','p1','B2')"));
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task) VALUES('w1','o1'),('w2','o1')"));
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_step BEFORE DELETE ON task_work FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'"));
    EXPECT_FALSE(OrderStore::DeleteOtherBranchOrder(&CTestBus::BusSend, QStringLiteral("o1")));
    EXPECT_EQ(db.Value("select concat((select count(*) from task),(select count(*) from task_work))"), QStringLiteral("12"));
    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_step"));
    EXPECT_TRUE(OrderStore::DeleteOtherBranchOrder(&CTestBus::BusSend, QStringLiteral("o1")));
    EXPECT_EQ(db.Value("select concat((select count(*) from task),(select count(*) from task_work))"), QStringLiteral("00"));
}

TEST(OrderDates, TimeLeftOrPastInDaysMonthsAndYears)
{
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    struct Case {
        qint64 seconds;   // target minus now
        const char *expected;
    };
    const Case cases[] = {
        {qint64(2.5 * 86400), "剩余 2.5 天"},
        {-10 * 86400, "已过10天"},
        {-45 * 86400, "已过45天(1.5月)"},
        {-380 * 86400, "已过380天(1年零15天)"},
        {-430 * 86400, "已过430天(1年零2月)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OrderDates::ElapsedText(now.addSecs(c.seconds), now), QString::fromUtf8(c.expected)) << c.seconds;
}

TEST_F(OrderStoreTest, TheFeeIsTheProductTimesQuantityPlusTheRestorationsThatCount)
{
    ASSERT_TRUE(db.Exec("INSERT INTO task_term(id,code,class,name,parent,domain,bShow,price) VALUES"
                        "('t1',1,0,'烤瓷冠','','',1,0),('p1',2,1,'全瓷冠','t1','',1,100),('p2',3,1,'贴面','t1','',1,50)"));
    struct Case {
        const char *product;
        double quantity;
        std::vector<OrderFee::Restoration> restorations;
        double expected;
    };
    const Case cases[] = {
        {"p1", 3, {}, 300},
        {"p1", 2, {{QStringLiteral("p2"), 2}}, 300},
        {"p1", 2, {{QStringLiteral("p2"), 0.0005}}, 200},
        {"", 2, {{QStringLiteral("p2"), 1}}, 50},
        {"gone", 2, {{QStringLiteral("gone"), 1}}, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(OrderFee::Compute(QString::fromUtf8(c.product), c.quantity, c.restorations), c.expected)
            << c.product << " " << c.quantity;
}

// Both desks were offered 2026031501; each save numbers again under the lock
// and counts the other's log entry. A number typed by hand that another
// order holds is refused, and a proposal passes over it.
TEST_F(OrderStoreTest, TwoDesksNeverStoreOneNumberTwice)
{
    CreateLog();
    const QString offered = OrderStore::ProposeNumber(&CTestBus::BusSend, 1, kNumberTime);
    ASSERT_EQ(offered, QStringLiteral("2026031501"));
    struct Case {
        const char *typed;   // "" keeps the offered number
        const char *stored;  // "" when refused
    };
    const Case cases[] = {
        {"", "2026031501"},
        {"", "2026031502"},
        {"2026031502", ""},
        {"2026031504", "2026031504"},
        {"", "2026031505"},   // the log counts 3; 04 was typed
        {"A'7", "A`7"},
        {"A'7", ""},
    };
    for (const Case &c : cases) {
        const QString typed = *c.typed ? QString::fromUtf8(c.typed) : offered;
        OrderStore::SaveOutcome outcome = OrderStore::SaveOutcome::Failed;
        EXPECT_EQ(SaveNumbered(typed, offered, &outcome), QString::fromUtf8(c.stored)) << c.typed;
        if (!*c.stored) {
            EXPECT_EQ(outcome, OrderStore::SaveOutcome::NumberTaken) << c.typed;
        }
    }
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("5"));
}

// The other desk holds the numbering lock while it stores 2026031501 and its
// log entry; this desk's save waits for it and takes the next number.
TEST_F(OrderStoreTest, ANumberIsMadeOnlyAfterTheOtherDesksLogEntry)
{
    CreateLog();
    ASSERT_TRUE(db.Exec("SELECT GET_LOCK(CONCAT('q8_task_no_', DATABASE()), 10)"));
    QString stored;
    std::thread desk([&] { stored = SaveNumbered(QStringLiteral("2026031501"), QStringLiteral("2026031501")); });
    EXPECT_TRUE(db.AwaitLockWait()) << "this desk waits for the numbering lock";
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,jgsid,patient) VALUES('other','2026031501','p2')"));
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO operlog(date,token) VALUES('2026-03-15 09:59:00',%1)").arg(NET_LABORDER_ADDED)));
    ASSERT_TRUE(db.Exec("SELECT RELEASE_LOCK(CONCAT('q8_task_no_', DATABASE()))"));
    desk.join();
    EXPECT_EQ(stored, QStringLiteral("2026031502"));
}

// A save that fails after its log entry was written takes the entry with
// it: no entry of an order that never existed, and the next order is given
// the number the failed one was proposed, not the one after it.
TEST_F(OrderStoreTest, ARolledBackSaveLeavesNoLogEntryAndNoSkippedNumber)
{
    CreateLog();
    CTaskRecord failed;
    FillNew(failed);
    failed.SetValue(QStringLiteral("jgsid"), QStringLiteral("2026031501"));
    EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, failed, Numbered(QStringLiteral("2026031501"), false)),
              OrderStore::SaveOutcome::Failed);
    EXPECT_EQ(db.Value("select count(*) from operlog"), QStringLiteral("0"));
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("0"));
    EXPECT_EQ(OrderStore::ProposeNumber(&CTestBus::BusSend, 1, kNumberTime), QStringLiteral("2026031501"));
    EXPECT_EQ(SaveNumbered(QStringLiteral("2026031501"), QStringLiteral("2026031501")), QStringLiteral("2026031501"));
    EXPECT_EQ(db.Value("select count(*) from operlog"), QStringLiteral("1"));
}

// A change's entry goes with the change: a change rolled back after it leaves none.
TEST_F(OrderStoreTest, AChangesLogEntryGoesWithItsTransaction)
{
    CreateLog();
    ASSERT_TRUE(SaveNumbered(QStringLiteral("2026031501"), QStringLiteral("2026031501")).size() > 0);
    const QString id = db.Value("select id from task");
    for (const bool logged : {false, true}) {
        CTaskRecord order;
        {
            CRecordsetLease rs(&CTestBus::BusSend);
            ASSERT_GT(rs.Query(QStringLiteral("select * from task where id='%1'").arg(id)), 0);
            order.m_pRecordset = rs.Get();
            order.CopyRow();
            order.m_pRecordset = nullptr;
        }
        order.SetValue(QStringLiteral("note"), logged ? QStringLiteral("kept") : QStringLiteral("rolled back"));
        OrderStore::SaveRequest request;
        request.writeLog = [logged](CTaskRecord &, IDbRecordset *connection) {
            return Recordset::Execute(connection, QStringLiteral("INSERT INTO operlog(date,token) VALUES('2026-03-15 11:00:00',%1)")
                                                      .arg(NET_LABORDER_CHANGED))
                   && logged;
        };
        EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, request),
                  logged ? OrderStore::SaveOutcome::Saved : OrderStore::SaveOutcome::Failed);
    }
    EXPECT_EQ(db.Value("select note from task"), QStringLiteral("kept"));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from operlog where token=%1").arg(NET_LABORDER_CHANGED)), QStringLiteral("1"));
}

// A save whose log entry is refused stores nothing and leaves the order as
// it was, so the next save writes it rather than finding nothing changed.
TEST_F(OrderStoreTest, AnOrderWhoseLogEntryFailsIsWrittenByTheNextSave)
{
    const struct {
        const char *label;
        bool stored;   // loaded from its row, else new
    } cases[] = {{"new", false}, {"changed", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(db.Exec("DELETE FROM task"));
        CTaskRecord order;
        if (c.stored) {
            ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,doctor,type,quantity,cost,note) VALUES('o1','p1','d1','p1',2,600,'old')"));
            Load(order);
        } else {
            FillNew(order);
        }
        order.SetValue(QStringLiteral("note"), QStringLiteral("mine"));
        OrderStore::SaveRequest request;
        request.writeLog = [](CTaskRecord &, IDbRecordset *) { return false; };
        EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, request), OrderStore::SaveOutcome::Failed);
        EXPECT_EQ(order.GetId(), c.stored ? QStringLiteral("o1") : QString());
        EXPECT_EQ(db.Rows("select note from task"), c.stored ? QList<QStringList>{{"old"}} : QList<QStringList>{});
        EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, {}), OrderStore::SaveOutcome::Saved);
        EXPECT_EQ(db.Rows("select note from task"), QList<QStringList>{{"mine"}});
    }
}

// The server ends the save's transaction for a deadlock with another desk:
// it runs once more from the order as loaded, so the change is written.
TEST_F(OrderStoreTest, ASaveEndedByADeadlockRunsOnceMore)
{
    CDeadlockingDesk otherDesk(db);
    ASSERT_TRUE(otherDesk.IsReady());
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,doctor,type,quantity,cost,note) VALUES('o1','p1','d1','p1',2,600,'old')"));
    CTaskRecord order;
    Load(order);
    order.SetValue(QStringLiteral("note"), QStringLiteral("mine"));
    int runs = 0;
    OrderStore::SaveRequest request;
    request.writeLog = [&](CTaskRecord &, IDbRecordset *connection) { return ++runs > 1 || otherDesk.Cross(connection); };
    EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, request), OrderStore::SaveOutcome::Saved);
    EXPECT_TRUE(otherDesk.Committed()) << otherDesk.Error().toStdString();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Row(), QStringLiteral("p1 2 600.00 mine"));
}

// Loaded at quantity 2 and fee 600; the other desk then stores its own
// change; this desk saves its note and its fee box.
TEST_F(OrderStoreTest, TheFeeBoxIsWrittenOnlyWhenChangedAndOnCondition)
{
    struct Case {
        const char *elsewhere;   // SET clause of the other desk, "" for none
        double fee;              // this desk's fee box
        OrderStore::SaveOutcome expected;
        const char *row;         // type quantity cost note
    };
    const Case cases[] = {
        {"quantity=3,cost=900", 600, OrderStore::SaveOutcome::Saved, "p1 3 900.00 mine"},
        {"cost=550", 600, OrderStore::SaveOutcome::Saved, "p1 2 550.00 mine"},
        {"cost=550", 650, OrderStore::SaveOutcome::ChangedElsewhere, "p1 2 550.00 old"},
        {"", 650, OrderStore::SaveOutcome::Saved, "p1 2 650.00 mine"},
        {"", 600.004, OrderStore::SaveOutcome::Saved, "p1 2 600.00 mine"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("DELETE FROM task"));
        ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,doctor,type,quantity,cost,note) VALUES('o1','p1','d1','p1',2,600,'old')"));
        CTaskRecord order;
        Load(order);
        if (*c.elsewhere) {
            ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE task SET %1 WHERE id='o1'").arg(QLatin1String(c.elsewhere))));
        }
        order.SetValue(QStringLiteral("note"), QStringLiteral("mine"));
        EXPECT_EQ(OrderStore::Save(&CTestBus::BusSend, order, SaveRequestOf(false, true, c.fee)), c.expected) << c.elsewhere << c.fee;
        EXPECT_EQ(Row(), QString::fromUtf8(c.row)) << c.elsewhere << c.fee;
    }
}
