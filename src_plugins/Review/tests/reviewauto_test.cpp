// Automatic revisits from this workstation's own records: receipts (by rule
// or by the items charged), registrations, plans and treatment records, and
// the removal of a source's revisits, each as the module hears them.
#include "reviewfixture.h"

#include "reviewauto.h"
#include "reviewrules.h"

#include <QDate>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Each test writes its rules and source rows straight into the database, sends the notice the
// module would hear, then reads the review table, the announcements in fakes.sent and the log in
// operlog. Rules are kept in a cache once read, so a test stores its rules before its first
// notice; one stored later needs a rule notice before it counts.
class ReviewAutoTest : public ReviewTest {
protected:
    // Start comes before the tables of the other modules are made. They hold just the columns
    // these tests fill, and each test runs against fresh ones, so ids such as rc1 or tp1 can be
    // used again from test to test.
    void SetUp() override
    {
        ReviewTest::SetUp();
        Start();
        ASSERT_TRUE(db.Exec("CREATE TABLE receipt(id char(32), client char(32), server char(32), date char(8), "
                            "iscancel int NOT NULL default 0, original char(32) NOT NULL default '')"));
        // varchar keeps an item name's trailing blank, which must not match.
        ASSERT_TRUE(db.Exec("CREATE TABLE detail(id char(32), receipt char(32), name varchar(30))"));
        ASSERT_TRUE(db.Exec("CREATE TABLE treat_plan(id char(32), patient char(32), doctor char(32), state int)"));
        ASSERT_TRUE(db.Exec("CREATE TABLE treatment(id char(32), patient char(32), doctor char(32), date char(8))"));
        // Switches off the rules already standing in the table, so the exact lists expected below
        // come from the rules a test adds itself.
        ASSERT_TRUE(db.Exec("UPDATE review_config SET revcheck=0"));
        AddSavedPatients();
    }

    // The kind says which source the rule follows: 0 the items charged, 1 a registration, 2 a
    // receipt, 3 a treatment record, 4 a completed plan. The days are added to the source's date,
    // so 3 days on 20090105 plans 20090108. The detail matters to kind 0 and lists item names,
    // each closed by a semicolon.
    void AddRule(const QString &id, const QString &name, int kind, int days, const QString &detail = QString())
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO review_config VALUES('%1','%2',1,%3,%4,'%5',0)")
                                .arg(id, name)
                                .arg(kind)
                                .arg(days)
                                .arg(detail)));
    }
    // The patient is p1 and the doctor d1 for each receipt, which is why the expected revisits
    // carry those two ids. A non-empty original makes it a refund request of the receipt named
    // there.
    void AddReceipt(const QString &id, const QString &date, const QStringList &items, int cancelled = 0,
                    const QString &original = QString())
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt VALUES('%1','p1','d1','%2',%3,'%4')")
                                .arg(id, date)
                                .arg(cancelled)
                                .arg(original)));
        // One detail row for each item. A uuid without its hyphens is 32 characters long and just
        // fills the id column.
        for (const QString &item : items)
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO detail VALUES(replace(uuid(),'-',''),'%1','%2')").arg(id, item)));
    }
    // The record lives on this stack frame and points into data, so the module must be done with
    // both before Send returns; the tests rely on that by checking the tables on the next line.
    // The last argument is 1 for this workstation's own record come back and 0 for one from
    // another workstation.
    void Hear(uint16_t code, const QByteArray &data, bool echo = true)
    {
        const NET_RECORD record{code, data.constData(), uint32_t(data.size())};
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), echo ? 1 : 0);
    }
    // The registration notice: its id, receiving doctor, patient and start time at their bytes.
    static QByteArray Registration(const QString &id, const QString &start)
    {
        // Four zero-filled fields of 34 bytes, 4 * 34 = 136: id at 0, doctor at 34, patient at 68,
        // and one at 102 left empty here. The start time follows from byte 136 with no fixed
        // length.
        QByteArray data(136, '\0');
        // Replacing as many bytes as are put in keeps the array at 136 and the later fields in
        // place. This holds because the ids are plain ASCII, where the character count equals the
        // byte count.
        data.replace(0, id.size(), id.toUtf8());
        data.replace(34, 2, "d2");
        data.replace(68, 2, "p1");
        return data + start.toUtf8();
    }
    // Tests pick columns by position: 0 the planned date, 3 the rule's text, 4 the rule's id,
    // which the review table keeps in revname. The order by id says nothing about the order of
    // planning, so a test expecting several rows sorts them itself or reads the announcements.
    QList<QStringList> Revisits(const QString &source)
    {
        return db.Rows(QStringLiteral("SELECT review_date, contentment, firstvisit, visitcon, revname, doctor, patient, "
                                      "treatment_date FROM review WHERE treatment_id='%1' ORDER BY id")
                           .arg(source));
    }
    // The codes come in the order sent, so a test can compare the whole course of announcements at
    // once.
    QStringList SentCodes() const
    {
        QStringList codes;
        for (const CTestFakes::SentRecord &sent : fakes.sent)
            codes << QString::number(sent.event);
        return codes;
    }
};

TEST_F(ReviewAutoTest, ReceiptOfThisWorkstationPlansOneRevisitByTheRule)
{
    AddRule("r2", "收费后回访", 2, 3);
    AddReceipt("rc1", "20090105", {"补牙"});
    // Sent first without the echo flag: the same receipt must leave no row, so the revisit found
    // after the second notice can come from that one alone.
    Hear(NET_CHARGE_RECEIPT_ADDED, "rc1", false);
    EXPECT_TRUE(Revisits("rc1").isEmpty()) << "another workstation's receipt";

    Hear(NET_CHARGE_RECEIPT_ADDED, "rc1");
    // 20090105 plus the rule's 3 days gives 20090108. The grade 4 is the state of a planned
    // revisit not yet made, and the 2 in firstvisit is the rule's kind.
    EXPECT_EQ(Revisits("rc1"), (QList<QStringList>{{"20090108", "4", "2", "收费后回访", "r2", "d1", "p1", "20090105"}}));
    ASSERT_EQ(fakes.sent.size(), 1);
    const QString id = db.Value("SELECT id FROM review");
    EXPECT_EQ(fakes.sent[0].event, NET_REVIEW_ADDED);
    // The announcement is the revisit's id padded with zero bytes to 34, then the doctor's id with
    // no padding after it. The log line below gives names in place of the patient's and doctor's
    // ids.
    EXPECT_EQ(fakes.sent[0].data, id.toUtf8().leftJustified(34, '\0') + "d1");
    EXPECT_EQ(db.Rows("SELECT oper, obj, obj_id, note FROM operlog"),
              (QList<QStringList>{{"新增", "回访", id, "患者：王小明 日期：20090108,医生：李医生"}}));
}

// A patient another desk is deleting, or has deleted, gets no automatic
// revisit: it would outlive him.
TEST_F(ReviewAutoTest, PatientGoingGetsNoPlannedRevisit)
{
    AddRule("r2", "收费后回访", 2, 3);
    AddReceipt("rc1", "20090105", {"补牙"});
    // The changes add up: the row is already marked when the second statement deletes it. The one
    // receipt serves both rounds because neither may store a revisit for it.
    for (const char *change : {"UPDATE patient SET deleting=1 WHERE id='p1'", "DELETE FROM patient WHERE id='p1'"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(db.Exec(change));
        Hear(NET_CHARGE_RECEIPT_ADDED, "rc1");
        EXPECT_TRUE(Revisits("rc1").isEmpty());
        EXPECT_TRUE(fakes.sent.isEmpty());
    }
}

// A revisit no user asked for goes to a doctor who is still there: one whose
// rows are being moved to another is planned on the one who takes them, also
// when the plan waited for the replacement's mark.
TEST_F(ReviewAutoTest, ADoctorBeingReplacedHasHisRevisitPlannedOnHisSuccessor)
{
    AddRule("r2", "收费后回访", 2, 3);
    AddReceipt("rc1", "20090105", {"补牙"});
    const struct {
        const char *label;
        QStringList marks;   // statements on the worker rows before the plan
        const char *doctor;
    } cases[] = {
        {"staying", {}, "d1"},
        {"being replaced", {"UPDATE worker SET replacing='d2' WHERE id='d1'"}, "d2"},
        {"his successor being replaced too",
         {"UPDATE worker SET replacing='d2' WHERE id='d1'", "UPDATE worker SET replacing='u1' WHERE id='d2'"}, "u1"},
    };
    // The marks are followed from doctor to doctor until one without a mark is found: d1 points to
    // d2, d2 to u1, so the third case plans on u1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The revisit of the round before must go, since a receipt that already has one under this
        // rule gets no second. Clearing the marks as well makes each case start with all doctors
        // staying.
        ASSERT_TRUE(db.Exec("DELETE FROM review") && db.Exec("UPDATE worker SET replacing=''"));
        for (const QString &mark : c.marks)
            ASSERT_TRUE(db.Exec(mark));
        Hear(NET_CHARGE_RECEIPT_ADDED, "rc1");
        EXPECT_EQ(db.Rows("SELECT doctor FROM review"), QList<QStringList>{{QString::fromUtf8(c.doctor)}});
    }

    ASSERT_TRUE(db.Exec("DELETE FROM review") && db.Exec("UPDATE worker SET replacing=''"));
    // The open transaction holds the row of d1 while its mark is not yet committed, so a plan that
    // locks the doctor's row has to wait for the outcome.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("SELECT id FROM worker WHERE id='d1' FOR UPDATE"));
    ASSERT_TRUE(db.Exec("UPDATE worker SET replacing='d2' WHERE id='d1'"));
    // The notice needs a thread of its own: it blocks until the commit below, and on this thread
    // that commit would not be reached.
    std::thread planning([this] { Hear(NET_CHARGE_RECEIPT_ADDED, "rc1"); });
    // Committing only after a lock wait was seen proves the plan was already under way when the
    // mark became visible. Without it the plan might start after the commit and the test would
    // pass without any waiting.
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("COMMIT"));
    planning.join();
    EXPECT_EQ(db.Rows("SELECT doctor FROM review"), QList<QStringList>{{"d2"}});
}

TEST_F(ReviewAutoTest, ReceiptsThatGetNoRevisitOrNoDate)
{
    AddRule("r2", "收费后回访", 2, 3);
    // Each receipt shows one case: no items charged, a cancelled receipt, a date of seven
    // characters, and a refund request that names another receipt as its original.
    AddReceipt("none", "20090105", {});
    AddReceipt("void", "20090105", {"补牙"}, 1);
    AddReceipt("short", "2009015", {"补牙"});
    // A refund request repeats the refunded receipt's lines; that receipt planned the revisits.
    AddReceipt("refund", "20090106", {"补牙"}, 0, "short");
    // The refunded receipt comes before its refund, as it would at the desk, so its own revisit is
    // in place when the refund is heard.
    for (const char *id : {"none", "void", "short", "refund"})
        Hear(NET_CHARGE_RECEIPT_ADDED, id);
    EXPECT_TRUE(Revisits("none").isEmpty());
    EXPECT_TRUE(Revisits("void").isEmpty());
    EXPECT_TRUE(Revisits("refund").isEmpty());
    // A date that cannot be read still gives a revisit, but with an empty planned date. The
    // source's date is kept as it was written, 2009015.
    EXPECT_EQ(Revisits("short"), (QList<QStringList>{{"", "4", "2", "收费后回访", "r2", "d1", "p1", "2009015"}}));
}

TEST_F(ReviewAutoTest, ItemRuleMatchesOnlyANameFollowedByASemicolon)
{
    // A name is looked up together with a semicolon. 补牙 gives 补牙; which stands in the first list
    // but not in the second, whose text ends without one, so k2 matches nothing. 补 gives 补; which
    // stands in neither.
    AddRule("k1", "项目回访", 0, 1, "洗牙;补牙;");
    AddRule("k2", "单项回访", 0, 1, "补牙");
    const struct {
        const char *receipt;
        const char *item;
        QStringList rules;
    } cases[] = {
        {"rc1", "补牙", {"k1"}},
        {"rc2", "补牙 ", {}},
        {"rc3", "补", {}},
        {"rc4", "洗牙", {"k1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // The registration fee comes first and matches no rule, so a revisit also shows that the
        // search goes on past an item that does not match.
        AddReceipt(c.receipt, "20090105", {"挂号费", QString::fromUtf8(c.item)});
        Hear(NET_CHARGE_RECEIPT_ADDED, c.receipt);
        QStringList rules;
        for (const QStringList &row : Revisits(c.receipt))
            rules << row[4];
        EXPECT_EQ(rules, c.rules);
    }
}

TEST_F(ReviewAutoTest, TwoReceiptRulesPlanTwoRevisitsInCacheOrderBeforeItemRules)
{
    // The item rule is stored first and has the lowest id, yet its revisit is expected last. The
    // receipt rules are therefore taken in a pass of their own before the item rules.
    AddRule("a0", "项目回访", 0, 5, "补牙;");
    AddRule("b2", "三天回访", 2, 3);
    AddRule("c2", "一周回访", 2, 7);
    AddReceipt("rc1", "20090105", {"补牙"});
    Hear(NET_CHARGE_RECEIPT_ADDED, "rc1");
    QStringList order;
    // The order is read from the announcements, because the review rows keep none. The first 34
    // bytes hold the padded id, which is cut at its first zero byte before the lookup.
    for (const CTestFakes::SentRecord &sent : fakes.sent)
        order << db.Value(QStringLiteral("SELECT revname FROM review WHERE id='%1'")
                              .arg(QString::fromUtf8(sent.data.left(34)).section(QChar(0), 0, 0)));
    EXPECT_EQ(order, (QStringList{"b2", "c2", "a0"}));
}

// A revisit already made (graded, unreachable, given up) keeps its grade and
// notes when its receipt is voided; only the open ones go.
TEST_F(ReviewAutoTest, VoidingRemovesTheOpenRevisitsOfTheReceiptUnlessTheDeleteFails)
{
    AddRule("r2", "收费后回访", 2, 3);
    AddReceipt("rc1", "20090105", {"补牙"});
    Hear(NET_CHARGE_RECEIPT_ADDED, "rc1");
    // With grade -1 this row counts as open, like the planned one with 4, and goes with the
    // receipt although no rule made it. The next row belongs to another source and must stay.
    ASSERT_TRUE(db.Exec("INSERT INTO review(id,patient,treatment_id,contentment) VALUES('byhand','p1','rc1',-1)"));
    ASSERT_TRUE(db.Exec("INSERT INTO review(id,patient,treatment_id) VALUES('kept','p1','rcX')"));
    ASSERT_TRUE(db.Exec("INSERT INTO review(id,patient,treatment_id,contentment,note) VALUES"
                        "('graded','p1','rc1',0,'很满意'),('unreached','p1','rc1',3,'电话未接'),('given','p1','rc1',5,'')"));

    // The trigger makes each delete on the table fail, so the first voiding cannot remove
    // anything.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER review_kept BEFORE DELETE ON review FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='locked'"));
    fakes.sent.clear();
    // Planning has already written to the log, so the count is compared with this start value and
    // not with zero.
    const int logged = LogRows();
    Hear(NET_CHARGE_RECEIPT_VOIDED, "rc1");
    // All five rows of rc1 are still there: the planned one, byhand, graded, unreached and given.
    // The removal is neither announced nor logged when it fails.
    EXPECT_EQ(Revisits("rc1").size(), 5);
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_EQ(LogRows(), logged);

    ASSERT_TRUE(db.Exec("DROP TRIGGER review_kept"));
    // The same notice heard again does the whole removal, so the failed attempt left nothing
    // behind that stands in its way.
    Hear(NET_CHARGE_RECEIPT_VOIDED, "rc1");
    EXPECT_EQ(db.Rows("SELECT id, contentment, note FROM review ORDER BY id"),
              (QList<QStringList>{{"given", "5", ""}, {"graded", "0", "很满意"}, {"kept", "-1", ""},
                                  {"unreached", "3", "电话未接"}}));
    // Two open rows went, so there are two announcements and two log lines. The row entered by
    // hand is logged under its own id.
    EXPECT_EQ(SentCodes(), QStringList(2, QString::number(NET_REVIEW_DELETED)));
    EXPECT_EQ(LogRows("oper='删除' AND note='id=byhand' AND obj_id='byhand'"), 1);
    EXPECT_EQ(LogRows("oper='删除'"), 2);
}

// The reviewer at another desk grades the revisit in a transaction still open
// while the plan is reopened here: the deletion waits for the grade and then
// keeps the revisit, announcing and logging nothing.
TEST_F(ReviewAutoTest, RevisitGradedAtAnotherDeskWhileItsPlanIsReopenedIsKept)
{
    AddRule("p4", "计划完成回访", 4, 2);
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan VALUES('tp1','p1','d1',2)"));
    Hear(NET_CHARGE_PLAN_STATE_CHANGED, "tp1");
    ASSERT_EQ(Revisits("tp1").size(), 1);
    // The reopening is committed before the transaction starts, so the notice below sees state 1
    // and sets out to delete. Only the grade is still uncommitted.
    ASSERT_TRUE(db.Exec("UPDATE treat_plan SET state=1"));
    fakes.sent.clear();
    const int logged = LogRows();

    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // The update holds the revisit's row lock. Until the commit another connection still reads
    // grade 4, so a deletion that trusted an earlier plain read would take a revisit that has just
    // been made.
    ASSERT_TRUE(db.Exec("UPDATE review SET contentment=1, note='复诊正常' WHERE treatment_id='tp1'"));
    // Runs beside this thread because the deletion waits for the row lock, which the commit below
    // gives up.
    std::thread desk([&] { Hear(NET_CHARGE_PLAN_STATE_CHANGED, "tp1"); });
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("COMMIT"));
    desk.join();
    EXPECT_EQ(db.Rows("SELECT contentment, note FROM review WHERE treatment_id='tp1'"),
              (QList<QStringList>{{"1", "复诊正常"}}));
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_EQ(LogRows(), logged);
}

// A revisit already made keeps its grade and date; the open one is planned again.
TEST_F(ReviewAutoTest, RegistrationChangedTwiceKeepsOneRevisitPerRuleReplanned)
{
    AddRule("g1", "挂号后回访", 1, 1);
    AddRule("g2", "挂号一周回访", 1, 7);
    // The first notice plans both rules. g1 falls on 20090106 and g2 on 20090112, before the
    // second start time moves the one still open.
    Hear(NET_PATIENT_REGISTRATION_CHANGED, Registration("reg1", "2009-01-05 09:30:00"));
    ASSERT_TRUE(db.Exec("UPDATE review SET contentment=0, note='很满意' WHERE revname='g1'"));
    Hear(NET_PATIENT_REGISTRATION_CHANGED, Registration("reg1", "2009-02-10 10:00:00"));
    QList<QStringList> rows = Revisits("reg1");
    // Sorted by rule id, because the rows come back in the order of their own ids, which has no
    // link to the rules.
    std::sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) { return a[4] < b[4]; });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].mid(0, 5), (QStringList{"20090106", "0", "1", "挂号后回访", "g1"}));
    // The open revisit follows the new start: 20090210 plus 7 days is 20090217. The graded one
    // above keeps 20090106 from the first start.
    EXPECT_EQ(rows[1], (QStringList{"20090217", "4", "1", "挂号一周回访", "g2", "d2", "p1", "20090210"}));
    EXPECT_EQ(db.Value("SELECT note FROM review WHERE revname='g1'"), "很满意");
    // Two revisits added by the first notice and one changed by the second. The graded revisit is
    // left alone and so is not announced again.
    EXPECT_EQ(SentCodes(), (QStringList{QString::number(NET_REVIEW_ADDED), QString::number(NET_REVIEW_ADDED),
                                        QString::number(NET_REVIEW_CHANGED)}));

    // A start time that does not parse leaves the open revisit's dates empty.
    Hear(NET_PATIENT_REGISTRATION_CHANGED, Registration("reg1", "soon"));
    EXPECT_EQ(db.Rows("SELECT review_date, treatment_date FROM review WHERE revname='g2'"),
              (QList<QStringList>{{"", ""}}));
    // Deleting the registration takes the open revisit; the one made stays.
    Hear(NET_PATIENT_REGISTRATION_DELETED, "reg1");
    EXPECT_EQ(db.Rows("SELECT revname, note FROM review WHERE treatment_id='reg1'"), (QList<QStringList>{{"g1", "很满意"}}));
}

TEST_F(ReviewAutoTest, CompletedPlanGetsOneRevisitPerRuleAndLosesItWhenReopened)
{
    AddRule("p4", "计划完成回访", 4, 2);
    // State 2 is a completed plan and state 1 a reopened one. The row has no date, so the revisit
    // counts from the day the notice is heard.
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan VALUES('tp1','p1','d1',2)"));
    Hear(NET_CHARGE_PLAN_STATE_CHANGED, "tp1");
    // The note marks the stored row. It is still there after the second notice, which shows that
    // the row was left in place and not deleted and planned anew.
    ASSERT_TRUE(db.Exec("UPDATE review SET note='called'"));
    Hear(NET_CHARGE_PLAN_STATE_CHANGED, "tp1");
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    const QString planned = QDate::currentDate().addDays(2).toString("yyyyMMdd");
    EXPECT_EQ(Revisits("tp1"), (QList<QStringList>{{planned, "4", "4", "计划完成回访", "p4", "d1", "p1", today}}));
    EXPECT_EQ(db.Value("SELECT note FROM review"), "called");
    ASSERT_TRUE(db.Exec("UPDATE treat_plan SET state=1"));
    Hear(NET_CHARGE_PLAN_STATE_CHANGED, "tp1");
    EXPECT_TRUE(Revisits("tp1").isEmpty());
}

TEST_F(ReviewAutoTest, TreatmentRecordPlansByItsDateAndItsDeletionRemoves)
{
    AddRule("t3", "病历回访", 3, 10);
    ASSERT_TRUE(db.Exec("INSERT INTO treatment VALUES('tr1','p1','d2','20090125')"));
    Hear(NET_TREAT_ADDED, "tr1");
    // The days run over the end of the month: 25 January plus 10 days is 4 February.
    EXPECT_EQ(Revisits("tr1"), (QList<QStringList>{{"20090204", "4", "3", "病历回访", "t3", "d2", "p1", "20090125"}}));
    Hear(NET_TREAT_DELETED, "tr1");
    EXPECT_TRUE(Revisits("tr1").isEmpty());
}

// Two desks announce the same registration's change at once (each its own
// echo on its own thread): each rule plans one revisit of it.
TEST_F(ReviewAutoTest, TwoDesksPlanningOneSourceAtOnceStoreOneRevisitPerRule)
{
    AddRule("g1", "挂号后回访", 1, 1);
    AddRule("g2", "挂号一周回访", 1, 7);
    AddRule("r2", "收费回访", 2, 3);
    // Whether the two threads really meet is a matter of timing, so the race is run ten times,
    // each round with its own registration and receipt.
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        const QString id = QStringLiteral("reg%1").arg(round);
        const QByteArray registration = Registration(id, "2009-01-05 09:30:00");
        const QString receipt = QStringLiteral("rc%1").arg(round);
        AddReceipt(receipt, "20090105", {"补牙"});
        const QByteArray receiptId = receipt.toUtf8();
        // Each thread counts itself in and spins until both are there, so the two start planning
        // as close together as possible.
        std::atomic<int> ready{0};
        auto desk = [&] {
            ++ready;
            while (ready < 2) {
            }
            // Calls the module's entry directly on the calling thread instead of going over the
            // bus. Both threads only read the two byte arrays, which outlive them thanks to the
            // joins below.
            ReviewAuto::Apply(CTestBus::BusSend, {NET_PATIENT_REGISTRATION_CHANGED, registration.constData(), uint32_t(registration.size())});
            ReviewAuto::Apply(CTestBus::BusSend, {NET_CHARGE_RECEIPT_ADDED, receiptId.constData(), uint32_t(receiptId.size())});
        };
        std::thread first(desk), second(desk);
        first.join();
        second.join();
        // A rule planned twice would show up as a repeated name, for example g1,g1,g2.
        EXPECT_EQ(db.Value(QStringLiteral("SELECT group_concat(revname ORDER BY revname) FROM review WHERE treatment_id='%1'").arg(id)),
                  "g1,g2")
            << id.toStdString();
        EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM review WHERE treatment_id='%1'").arg(receipt)), "1")
            << receipt.toStdString();
    }
}

// Another desk changes, adds or deletes a rule and tells: this desk's next
// automatic revisit follows the rule as stored, not as it was first read.
TEST_F(ReviewAutoTest, AnotherDesksRuleIsReadAgainWhenItIsTold)
{
    AddRule("r2", "三天回访", 2, 3);
    AddReceipt("rc0", "20090105", {"补牙"});
    // This receipt makes the module read the rules with 3 days, so a stale cache would show in the
    // cases that follow.
    Hear(NET_CHARGE_RECEIPT_ADDED, "rc0");
    struct Case {
        const char *elsewhere;
        uint16_t told;
        const char *planned;   // review_date of the next receipt's revisits
    };
    // The cases build on each other. First r2 has 7 days and gives 20090112, then r9 with 2 days
    // adds 20090107, and once r2 is deleted only 20090107 is left. Changing their order changes
    // the dates expected.
    const Case cases[] = {
        {"UPDATE review_config SET revspantime=7 WHERE id='r2'", NET_REVIEW_RULE_CHANGED, "20090112"},
        {"INSERT INTO review_config VALUES('r9','两天回访',1,2,2,'',0)", NET_REVIEW_RULE_ADDED, "20090107,20090112"},
        {"DELETE FROM review_config WHERE id='r2'", NET_REVIEW_RULE_DELETED, "20090107"},
    };
    int receipt = 1;
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.elsewhere)));
        // Told without the echo flag, as from another workstation. The id sent is r2 even when r9
        // was added, and r9 must take effect all the same.
        Hear(c.told, "r2", false);
        const QString id = QStringLiteral("rc%1").arg(receipt++);
        AddReceipt(id, "20090105", {"补牙"});
        Hear(NET_CHARGE_RECEIPT_ADDED, id.toUtf8());
        EXPECT_EQ(db.Value(QStringLiteral("SELECT group_concat(review_date ORDER BY review_date) FROM review WHERE treatment_id='%1'").arg(id)),
                  QString::fromUtf8(c.planned))
            << c.elsewhere;
    }
}

} // namespace

namespace {

// A receipt's echo may come on the charge module's worker thread while the
// rule editor's save replaces the cached rule on the interface thread: each
// revisit takes one whole version of the rule, its text and its days together.
TEST_F(ReviewAutoTest, EchoOnAWorkerThreadTakesTheRuleWholeWhileItIsSaved)
{
    AddRule("r2", "三天回访", 2, 3);
    constexpr int kReceipts = 20;
    for (int i = 0; i < kReceipts; ++i)
        AddReceipt(QStringLiteral("rc%1").arg(i), "20090105", {"补牙"});
    // Plans one receipt after another while the loop below keeps swapping the rule. The lambda
    // needs no capture, as the count is a compile-time constant.
    std::thread worker([] {
        for (int i = 0; i < kReceipts; ++i) {
            const QByteArray id = QStringLiteral("rc%1").arg(i).toUtf8();
            const NET_RECORD record{NET_CHARGE_RECEIPT_ADDED, id.constData(), uint32_t(id.size())};
            ReviewAuto::Apply(CTestBus::BusSend, record);
        }
    });
    for (int i = 0; i < kReceipts; ++i) {
        // Works on a copy of the cached rule, so the text and the days are both changed before
        // Store puts the new version in place.
        ReviewRules::Rule original;
        for (const ReviewRules::Rule &rule : ReviewRules::GetRuleCache(CTestBus::BusSend))
            if (rule.value("id") == "r2")
                original = rule;
        ReviewRules::Rule edited = original;
        // Switches between two versions on each pass, 3 days with its text and 7 days with its
        // own, so a revisit may meet either one.
        const bool week = original.value("revspantime") == "3";
        edited.insert("revname", week ? "七天回访" : "三天回访");
        edited.insert("revspantime", week ? "7" : "3");
        ReviewRules::Store(edited);
    }
    worker.join();
    EXPECT_EQ(db.Value("SELECT count(*) FROM review"), QString::number(kReceipts));
    // In the rule the text is called revname, in the review table visitcon. Only the pairs 三天 with
    // 20090108 and 七天 with 20090112 are counted, so a revisit that mixed one version's text with
    // the other's days would leave the count short of 20.
    EXPECT_EQ(db.Value("SELECT count(*) FROM review WHERE (visitcon='三天回访' AND review_date='20090108') "
                       "OR (visitcon='七天回访' AND review_date='20090112')"),
              QString::number(kReceipts));
}

} // namespace
