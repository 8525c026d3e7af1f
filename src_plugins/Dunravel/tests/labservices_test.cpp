// What the module does for other modules: a removed patient's orders, the
// yearly lab fees, replaced staff, missing patient names.
#include "labfixture.h"

#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "systemtexts.h"
#include "testcapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabBar>

#include <memory>

namespace {

// Sends the loaded lab module the messages other modules would send and checks the rows, network
// events, log lines and boxes that follow. Several tests make the database refuse or break off a
// change half way, by a trigger or by killing the connection, to show that an order and its steps
// change together or not at all. SetUp loads the module before it creates the tables, and the
// tests add their own orders.
class LabServicesTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        Start(true);
        CreateTables();
    }

    // Each order gets two steps named after it, o1s1 and o1s2 for o1. The default patient name
    // contains an apostrophe, so the module's own quoting is exercised too; it is doubled here for
    // the insert. A section other than the empty one marks an order of another branch.
    void AddOrder(const char *id, const char *patient, const char *section, const char *patName = "欧'阳娜")
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO task(id,patient,patName,section,date_send) VALUES('%1','%2','%3','%4','20261201')")
                                .arg(QLatin1String(id), QLatin1String(patient), QString::fromUtf8(patName).replace(QLatin1Char('\''), QStringLiteral("''")),
                                     QLatin1String(section))));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO task_work(id,task,Stage) VALUES('%1s1','%1','取模'),('%1s2','%1','试戴')").arg(QLatin1String(id))));
    }
};

} // namespace

TEST_F(LabServicesTest, ARemovedPatientsOrdersGoWithTheirStepsAndOnlyLocalOnesAreAnnounced)
{
    AddOrder("o1", "p1", "");
    AddOrder("o2", "p1", "branch2");
    AddOrder("o3", "p2", "");
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), reinterpret_cast<intptr_t>(u8"欧'阳娜"));
    EXPECT_EQ(db.Value("select group_concat(id) from task"), QStringLiteral("o3"));
    EXPECT_EQ(db.Value("select group_concat(id order by id) from task_work"), QStringLiteral("o3s1,o3s2"));
    // Two orders of p1 were removed but only o1 is sent: o2 belongs to section branch2.
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent.first().event, NET_LABORDER_DELETED);
    EXPECT_EQ(fakes.sent.first().data, QByteArray("o1"));
    // The number in the line is the log token; the next test compares the same token with
    // NET_LABORDER_DELETED.
    EXPECT_EQ(logs, QStringList{QStringLiteral("删除 加工单 o1 20530 患者：欧'阳娜 删除患者时被关联删除，其下的加工流程也一并删除")});
}

// The deletion's log line, which the transfer station carries it by, goes in
// the deletion's transaction: a deletion killed at its commit keeps the order
// and leaves no line; committed, the order goes and its line stays.
TEST_F(LabServicesTest, ARemovedOrdersLogLineGoesWithItsDeletion)
{
    AddOrder("o1", "p1", "");
    ASSERT_TRUE(db.Exec("CREATE TABLE logged(line varchar(60))"));
    // Shared, because the handler stays on the bus after the test body has ended and must not
    // point to a local that is gone.
    auto kill = std::make_shared<bool>(true);
    bus.AddHandler(PM_LOG_WRITE, [this, kill](intptr_t a, intptr_t) {
        LOG_RECORD *log = BusArgA<PM_LOG_WRITE>(a);
        const QString line = QStringLiteral("%1 %2").arg(QString::fromUtf8(log->objId)).arg(log->token);
        // The line is written over the deletion's own connection, so it is committed or rolled
        // back together with the deletion. The table logged then shows which of the two happened.
        if (!log->connection
            || !Recordset::Execute(log->connection, QStringLiteral("insert into logged values(%1)").arg(SqlQuote(line)))) {
            log->objId = nullptr;
            return;
        }
        // Killed after its last statement, before COMMIT.
        if (*kill && Recordset::Query(log->connection, QStringLiteral("select connection_id() as id")) > 0)
            db.Exec(QStringLiteral("KILL %1").arg(Recordset::Field(log->connection, "id")));
    });
    const CTestCapture capture;   // the killed deletion is told
    // The killed pass has to come first, as it must leave the order in place for the second pass
    // to delete.
    for (const bool killed : {true, false}) {
        *kill = killed;
        fakes.sent.clear();
        bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), reinterpret_cast<intptr_t>(u8"欧'阳娜"));
        EXPECT_EQ(db.Value("select count(*) from task"), killed ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(db.Value("select count(*) from task_work"), killed ? QStringLiteral("2") : QStringLiteral("0"));
        // group_concat over no rows gives NULL, hence the empty string after the killed pass.
        EXPECT_EQ(db.Value("select group_concat(line) from logged"),
                  killed ? QString() : QStringLiteral("o1 %1").arg(NET_LABORDER_DELETED));
        EXPECT_EQ(fakes.sent.size(), killed ? 0 : 1);
    }
}

TEST_F(LabServicesTest, AnOrderWhoseStepsCannotGoStaysWithThem)
{
    AddOrder("o1", "p1", "");
    // The trigger refuses the removal of any step, so a deletion that took the order alone would
    // leave steps without an order.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER keep_steps BEFORE DELETE ON task_work FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='kept'"));
    CTestCapture capture;
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), reinterpret_cast<intptr_t>(u8"欧'阳娜"));
    EXPECT_EQ(db.Value("select count(*) from task"), QStringLiteral("1"));
    EXPECT_EQ(db.Value("select count(*) from task_work"), QStringLiteral("2"));
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({PatientRowsNotDeletedText(
                                          QStringLiteral("欧'阳娜"), "加工单", QString::fromUtf8(SystemText::kOperationFailed))}));
    // A deletion that failed must not be announced, or other desks would drop an order that still
    // exists.
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(LabServicesTest, TheYearsFeesAreSummedByTheMonthTheOrdersWereFinished)
{
    // March 2026 adds up to 301.10 and is shown as 301. Rounding each fee first would give 302 and
    // cutting each one off 300, so the rounding has to follow the sum. Order d lies in 2027,
    // outside both years asked for.
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,date_finish,cost) VALUES('a','20260301',100.60),('b','20260331',200.50),"
                        "('c','20250315',999),('d','20270101',5)"));
    STAT_QUERY query{1, dunravel, {2026, 2025, 0}, 2};
    STAT_MONTH_ROWS rows;
    // This query differs in its first number and must leave the rows empty: the module answers
    // only the query meant for it.
    STAT_QUERY other{2, dunravel, {2026, 0, 0}, 1};
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&other), reinterpret_cast<intptr_t>(&rows));
    EXPECT_TRUE(rows.isEmpty());
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&query), reinterpret_cast<intptr_t>(&rows));
    ASSERT_EQ(rows.size(), 12);
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(rows[m].label, QStringLiteral("%1月").arg(m + 1));
        // Index 2 is March. value[0] belongs to 2026 and value[1] to 2025, in the order in which
        // the query names the years.
        EXPECT_EQ(rows[m].value[0], m == 2 ? 301 : 0) << m;
        EXPECT_EQ(rows[m].value[1], m == 2 ? 999 : 0) << m;
    }
}

TEST_F(LabServicesTest, ReplacedStaffChangeEveryColumnOrNone)
{
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,doctor,salesman,Worker,clearMan,checker) VALUES('o1','old','old','old','old','old')"));
    ASSERT_TRUE(db.Exec("INSERT INTO task_work(id,task,Worker) VALUES('s1','o1','old')"));
    const STAFF_REPLACEMENT replacement{"old", "new"};
    // With 0 as the first argument the message changes nothing; the replacement is carried out
    // when it is 1.
    bus.Send(PM_STAFF_REPLACED, 0, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Value("select doctor from task"), QStringLiteral("old"));

    // The step table refuses its update, so the columns of task must also still read old
    // afterwards: both tables change in one unit.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_worker BEFORE UPDATE ON task_work FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'"));
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Rows("select doctor,salesman,Worker,clearMan from task"), (QList<QStringList>{{"old", "old", "old", "old"}}));

    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_worker"));
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    // checker is not among the replaced columns and keeps the old id.
    EXPECT_EQ(db.Rows("select doctor,salesman,Worker,clearMan,checker from task"), (QList<QStringList>{{"new", "new", "new", "new", "old"}}));
    EXPECT_EQ(db.Value("select Worker from task_work"), QStringLiteral("new"));
}

TEST_F(LabServicesTest, MissingPatientNamesAreFilledOutsideTheHeadOffice)
{
    // CreateTables has already put in a p1 without a name, which would clash with the insert
    // below.
    ASSERT_TRUE(db.Exec("DELETE FROM patient"));
    ASSERT_TRUE(db.Exec("INSERT INTO patient(id,name) VALUES('p1','王晓梅')"));
    // Only o1 can be filled: o2 belongs to another section and o3 names a patient who has no row.
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,patName,section) VALUES('o1','p1','',''),('o2','p1','','b2'),('o3','p9','','')"));
    headOffice = 1;
    // At the head office the same message fills no name at all.
    bus.Send(PM_TABLE_MAINTAIN);
    EXPECT_EQ(db.Value("select count(*) from task where patName!=''"), QStringLiteral("0"));
    headOffice = 0;
    bus.Send(PM_TABLE_MAINTAIN);
    EXPECT_EQ(db.Rows("select id,patName from task order by id"), (QList<QStringList>{{"o1", "王晓梅"}, {"o2", ""}, {"o3", ""}}));
}

// The module reads the catalogue again when another desk announces a change,
// not on its own echo: the open order view's tabs name the types as now stored.
TEST_F(LabServicesTest, AnotherDesksCatalogueChangeIsReadInWithoutARestart)
{
    AddCatalogue();
    ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,patName,category,type) VALUES('o1','pat1','欧阳娜','t1','p1')"));
    fakes.heldRights = {941};
    const PATIENT_ID_NAME patient{QStringLiteral("pat1"), QStringLiteral("欧阳娜")};
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [&patient](intptr_t, intptr_t b) { *BusArgB<PM_PATIENT_GET_CURRENT>(b) = patient; });
    std::unique_ptr<QWidget> view;
    bus.AddHandler(PM_VIEW_OPEN, [&view](intptr_t a, intptr_t) {
        // The module passes a meta object, not a widget; the test creates the view from it and
        // owns it.
        view.reset(qobject_cast<QWidget *>(BusArgA<PM_VIEW_OPEN>(a)->newInstance(Q_ARG(QWidget *, nullptr))));
        view->show();
    });
    bus.AddHandler(PM_VIEW_FIND, [&view](intptr_t, intptr_t b) { *BusArgB<PM_VIEW_FIND>(b) = view.get(); });
    // Command 1 is the one the module's 加工单 menu entry carries.
    bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(dunravel));
    ASSERT_TRUE(view);
    auto *tabs = view->findChild<QTabBar *>(QStringLiteral("2035"));
    ASSERT_TRUE(tabs);
    // The view is the loaded module's: its orders arrive from its worker.
    const auto orderShown = [tabs] {
        QElapsedTimer clock;
        clock.start();
        while (tabs->count() == 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return tabs->count() == 1;
    };
    ASSERT_TRUE(orderShown());
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("烤瓷冠"));

    ASSERT_TRUE(db.Exec("UPDATE task_term SET name='烤瓷冠（新）' WHERE id='t1'"));
    const NET_RECORD change{NET_LABCATALOGUE_CHANGED, "t1", 2};
    // The echo has to come first: it must leave the old name although the table already holds the
    // new one. Once the other desk's message has been read in, the old name could no longer be
    // told apart from a missed change.
    for (const auto &[echo, name] : {std::pair{1, "烤瓷冠"}, std::pair{0, "烤瓷冠（新）"}}) {
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&change), echo);
        // The patient change makes the view build its tabs again, so they show whatever names the
        // catalogue now holds.
        bus.Send(PM_PATIENT_CHANGED);
        ASSERT_TRUE(orderShown());
        EXPECT_EQ(tabs->tabText(0), QString::fromUtf8(name)) << echo;
    }
    // The view's code belongs to the loaded module, so the view must be gone before TearDown
    // unloads it.
    view.reset();
}
