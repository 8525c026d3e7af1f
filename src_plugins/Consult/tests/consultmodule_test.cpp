// The consultation module loaded on the test bus with the database module;
// patients, staff, rights and the log answered by the test.
#include "consultfixture.h"

#include "consultrecord.h"
#include "consultstore.h"

#include "patientlock.h"
#include "recordsetlease.h"
#include "replacingdesk.h"

#include "gridctrl.h"
#include "serverwait.h"
#include "testcapture.h"

#include <functional>
#include <thread>

namespace {

// Checks the consultation store two ways, by messages sent on the test bus and by direct calls to
// ConsultStore, and then reads the consult table back through db. What the module told others is
// judged by the fixture's lists: sent announcements, log lines and their notes. Those lists grow
// through a test, so a test that runs several steps clears them before the step it counts.
// ReadConsult gives a record filled from the stored row, which is how the tests stage an edit of
// an existing consultation.
TEST_F(ConsultTest, UpgradeReachesTheLastLayoutAndIsRegistered)
{
    const QList<QStringList> columns = db.Rows(QStringLiteral(
        "select column_name, column_type, column_key from information_schema.columns where table_schema=database() "
        "and table_name='consult' order by ordinal_position"));
    // The names are compared as an ordered list, so a column added in another place fails here
    // even when its name is right.
    QStringList names;
    for (const QStringList &column : columns)
        names << column[0];
    EXPECT_EQ(names, (QStringList{"id", "date", "patient", "doctor", "consult_question", "consult_answer", "result", "reson",
                                  "consulter", "aim", "nextDate", "section"}));
    // An empty list ends the test here, because the next check reads the first column.
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns[0], (QStringList{"id", "char(32)", "PRI"}));
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_EQ(descriptors[0]->version, 4);
    // For a table that is not the module's own, the version passed in comes back unchanged, here
    // 7. The module's table is also recognised in capitals, and at version 4, the last one, there
    // is nothing left to raise.
    EXPECT_EQ(Upgrade("other", 7), 7);
    EXPECT_EQ(Upgrade("CONSULT", 4), 4);
}

TEST_F(ConsultTest, VisitTabListsTheNextThreeDays)
{
    bus.Send(PM_USER_LOGIN, 0, 0);
    EXPECT_EQ(tabs, QStringList{QStringLiteral("拜访咨询")});
    // The fixture's today is 2026-03-15, so the window runs from the 15th to the 17th. c1 and c2
    // sit on its first and last day; c3 on the 18th and c4 on the 14th miss it by one day each. c2
    // also carries a section and must be listed all the same.
    AddConsult("c1", "p1", "2026-03-15");
    AddConsult("c2", "p2", "2026-03-17", QStringLiteral("B2"));
    AddConsult("c3", "p3", "2026-03-18");
    AddConsult("c4", "p4", "2026-03-14");
    CGridCtrl grid;
    bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&grid), reinterpret_cast<intptr_t>("拜访咨询"));
    QStringList shown;
    // The entries start at row 2, and the patient's id is the cell name of column 0, not its text.
    // The list is sorted afterwards because the order of the rows is not under test.
    for (int row = 2; row < grid.GetRowCount(); ++row)
        shown << grid.GetCellName(row, 0) + u'|' + grid.GetItemText(row, 1) + u'|' + grid.GetItemText(row, 2) + u'|'
                     + grid.GetItemText(row, 3);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"p1|患者p1|李医生|赵咨询", "p2|患者p2|李医生|赵咨询"}));

    // The same grid is filled again without the right. It must end up with no rows at all, so that
    // the patients from the first fill do not stay visible.
    fakes.holdsEveryRight = false;
    bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&grid), reinterpret_cast<intptr_t>("拜访咨询"));
    EXPECT_EQ(grid.GetRowCount(), 0);
}

// As the patient form sends them once his row is gone: his name comes with
// the message, then the announcement.
TEST_F(ConsultTest, DeletedPatientTakesEveryRowLoggingEachAndAnnouncingOnlyLocalOnes)
{
    // c1 has no section, x1 belongs to section BX, and c9 is another patient's row that has to
    // survive.
    AddConsult("c1", "p1", "");
    AddConsult("x1", "p1", "", QStringLiteral("BX"));
    AddConsult("c9", "p9", "");
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), reinterpret_cast<intptr_t>(u8"张三"));
    // The announcement follows the deletion message for the same patient. The counts below are
    // taken after both, so the second message must not log or announce anything again.
    const NET_RECORD announced{NET_PATIENT_DELETED, "p1", 2};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&announced), 1);
    EXPECT_EQ(db.Rows("select id from consult"), (QList<QStringList>{{QStringLiteral("c9")}}));
    // Two rows go but only one announcement leaves, the one for c1. x1 is seen in the log alone,
    // where its line ends in 0 instead of 20610.
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_CONSULT_DELETED);
    ASSERT_EQ(logNotes.size(), 2);
    for (const QString &note : logNotes)
        EXPECT_TRUE(note.startsWith(QStringLiteral("患者：张三,"))) << note.toStdString();
    // The order in which the two rows are deleted is not fixed, hence the sort. The notes were
    // checked before it and only for their common beginning, so they need not match the sorted
    // lines.
    logs.sort();
    EXPECT_EQ(logs, (QStringList{"删除|导医咨询|c1|20610", "删除|导医咨询|x1|0"}));
}

TEST_F(ConsultTest, ReplacedStaffRewritesDoctorsOnly)
{
    // The two ids change places between the rows. After d1 is replaced by d2, c1 has doctor d2,
    // while c2 still has d1 as its consulter; a replacement that looked at both columns would
    // change c2 as well.
    AddConsult("c1", "p1", "", QString(), QStringLiteral("d1"), QStringLiteral("k1"));
    AddConsult("c2", "p2", "", QString(), QStringLiteral("k1"), QStringLiteral("d1"));
    const STAFF_REPLACEMENT replacement{"d1", "d2"};
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Rows("select id, doctor, consulter from consult order by id"),
              (QList<QStringList>{{"c1", "d2", "k1"}, {"c2", "k1", "d1"}}));
}

// A doctor replaced while another desk saves his consultation: a save that
// comes after the replacement's mark waits for it and is refused; a save
// under way holds the mark off until its commit, and the replacement then
// moves its row with the others.
TEST_F(ConsultTest, ReplacementAndSaveAtOnceLeaveNoRowOnTheDoctorWhoLeft)
{
    // Looks for another connection whose running statement matches the pattern. The asking
    // connection is left out because its own query contains the pattern and would always be found.
    const auto waiting = [this](const char *statement) {
        return AwaitServer([&] {
            return db.Value(QStringLiteral("select count(*) from information_schema.processlist where "
                                           "id<>connection_id() and info like '%1'")
                                .arg(QLatin1String(statement))) != "0";
        });
    };
    const auto consultation = [](const char *id) {
        CConsultRecord fresh;
        fresh.SetId(QString::fromLatin1(id));
        fresh.SetPatient(QStringLiteral("p1"));
        fresh.SetDate(QStringLiteral("20260315"));
        fresh.SetDoctor(QStringLiteral("d1"));
        fresh.SetConsulter(QStringLiteral("k1"));
        return fresh;
    };

    // The test's connection plays the replacing desk: it locks the worker's row and sets the mark,
    // but does not commit yet, so a save that reads this row with a lock has to wait.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("SELECT id FROM worker WHERE id='d1' FOR UPDATE"));
    ASSERT_TRUE(db.Exec("UPDATE worker SET replacing='d2' WHERE id='d1'"));
    // The record and the result are declared before the thread that uses them by reference, and
    // the result is read only after the join.
    CConsultRecord late = consultation("late");
    ConsultStore::Saved lateSaved = ConsultStore::Saved::Done;
    std::thread lateDesk([&] { lateSaved = ConsultStore::Write(&CTestBus::BusSend, late, true, QStringLiteral("x")); });
    // The commit must not come before the save is seen waiting. Otherwise the save could start
    // after the mark was already visible, and the waiting itself would go untested.
    EXPECT_TRUE(waiting("%LOCK IN SHARE MODE"));
    ASSERT_TRUE(db.Exec("COMMIT"));
    lateDesk.join();
    EXPECT_EQ(lateSaved, ConsultStore::Saved::WorkerGone);
    EXPECT_EQ(db.Value("select count(*) from consult"), "0");

    // The mark is taken off again, or the second save would be refused like the first.
    ASSERT_TRUE(db.Exec("UPDATE worker SET replacing=''"));
    CReplacingDesk replacing(bus, db, QStringLiteral("d1"), QStringLiteral("d2"));
    CConsultRecord early = consultation("early");
    EXPECT_EQ(ConsultStore::Write(&CTestBus::BusSend, early, true, QStringLiteral("x")), ConsultStore::Saved::Done);
    EXPECT_TRUE(replacing.MarkedAfterTheSave());
    // The early row was stored with d1 before the mark was set, so it is the replacement that has
    // to move it to d2.
    ASSERT_TRUE(ConsultStore::ReplaceDoctor(&CTestBus::BusSend, QStringLiteral("d1"), QStringLiteral("d2")));
    EXPECT_EQ(db.Rows("select id, doctor from consult"), (QList<QStringList>{{"early", "d2"}}));
}

} // namespace

namespace {

// A consultation as the view reads it before a change.
std::unique_ptr<CConsultRecord> ReadConsult(const QString &id)
{
    auto record = std::make_unique<CConsultRecord>();
    CRecordsetLease rs(&CTestBus::BusSend);
    // A result of zero or less gives no record, so callers have to check the pointer before they
    // change anything.
    if (rs.Query(QStringLiteral("select * from consult where id='%1'").arg(id)) <= 0)
        return nullptr;
    // The recordset is only borrowed for the copy. It is taken out again before the return because
    // the record outlives the lease.
    record->m_pRecordset = rs.Get();
    record->CopyRow();
    record->m_pRecordset = nullptr;
    return record;
}

TEST_F(ConsultTest, SaveAnnouncesAndLogsOnlyWhatWasWritten)
{
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString patient = QStringLiteral("fedcba9876543210fedcba9876543210");
    CConsultRecord fresh;
    fresh.SetId(id);
    fresh.SetPatient(patient);
    fresh.SetDate(QStringLiteral("20260315"));
    fresh.SetConsulter(QStringLiteral("k1"));
    fresh.SetQuestion(QStringLiteral("种植多少钱"));
    fresh.SetResult(CConsultRecord::kNeedsAttention);
    fresh.SetNextDate(QStringLiteral("2026-03-17"));
    ASSERT_EQ(ConsultStore::Save(&CTestBus::BusSend, fresh, true), ConsultStore::Saved::Done);

    // Only the answer is set on the record read back. The last check of the row shows that the
    // next date from the first save is still there.
    auto changed = ReadConsult(id);
    ASSERT_TRUE(changed);
    changed->SetAnswer(QStringLiteral("约下周面诊"));
    ASSERT_EQ(ConsultStore::Save(&CTestBus::BusSend, *changed, false), ConsultStore::Saved::Done);
    ASSERT_EQ(fakes.sent.size(), 2);
    const uint16_t events[] = {NET_CONSULT_ADDED, NET_CONSULT_CHANGED};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fakes.sent[i].event, events[i]);
        // The id takes 32 bytes and a NUL, and the patient starts at offset 34, so 34 + 32 = 66
        // bytes with no NUL after the patient.
        ASSERT_EQ(fakes.sent[i].data.size(), 66);
        EXPECT_EQ(fakes.sent[i].data.left(33), id.toUtf8() + '\0');
        EXPECT_EQ(fakes.sent[i].data.mid(34), patient.toUtf8());
    }
    EXPECT_EQ(logs, (QStringList{"新增|导医咨询|" + id + "|20608", "修改|导医咨询|" + id + "|20609"}));
    EXPECT_EQ(db.Rows("select consult_answer, nextDate from consult"), (QList<QStringList>{{"约下周面诊", "2026-03-17"}}));

    // Refused or overtaken saves write, announce and log nothing.
    AddConsult("x1", "p1", "", QStringLiteral("BX"));
    auto remote = ReadConsult("x1");
    remote->SetAnswer(QStringLiteral("改"));
    // This record is read while its row still exists, and the row is deleted afterwards. That is
    // how the save comes to find it gone.
    auto gone = ReadConsult(id);
    gone->SetAnswer(QStringLiteral("再改"));
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from consult where id='%1'").arg(id)));
    fakes.sent.clear();
    logs.clear();
    EXPECT_EQ(ConsultStore::Save(&CTestBus::BusSend, *remote, false), ConsultStore::Saved::NotOurs);
    EXPECT_EQ(ConsultStore::Save(&CTestBus::BusSend, *gone, false), ConsultStore::Saved::Gone);
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_EQ(db.Rows("select consult_answer from consult where id='x1'"), (QList<QStringList>{{"看情况"}}));
}

// The branch queue is made from the log: a change whose line cannot be
// written is not stored, and the next try stores both.
TEST_F(ConsultTest, AChangeWhoseLogLineIsRefusedIsNotStored)
{
    CConsultRecord fresh;
    fresh.SetId(QStringLiteral("n1"));
    fresh.SetPatient(QStringLiteral("p2"));
    fresh.SetDate(QStringLiteral("20260315"));
    fresh.SetConsulter(QStringLiteral("k1"));
    struct Case {
        const char *name;
        std::function<void()> run;
        const char *stored;
    };
    // The last string lists the ids expected once the log accepts the line: the new n1 joins c1,
    // or the deletion of p1 leaves nothing.
    const Case cases[] = {
        {"new consultation", [&] { ConsultStore::Save(&CTestBus::BusSend, fresh, true); }, "c1,n1"},
        {"patient deleted", [&] { bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), 0); }, ""},
    };
    const CTestCapture capture;   // the deletion's failure is told
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.Exec("delete from consult"));
        AddConsult("c1", "p1", "");
        // group_concat gives NULL when there are no rows; ifnull turns that into an empty text
        // that can be compared.
        const auto stored = [&] { return db.Value("select ifnull(group_concat(id order by id),'') from consult"); };
        fakes.sent.clear();
        logs.clear();
        refuseLog = true;
        c.run();
        EXPECT_EQ(stored(), QStringLiteral("c1"));
        EXPECT_TRUE(fakes.sent.isEmpty());
        refuseLog = false;
        // The very same action is repeated, with the same record in the first case, and must now
        // take full effect with one log line and one announcement.
        c.run();
        EXPECT_EQ(stored(), QString::fromLatin1(c.stored));
        EXPECT_EQ(logs.size(), 1);
        EXPECT_EQ(fakes.sent.size(), 1);
    }
}

} // namespace
