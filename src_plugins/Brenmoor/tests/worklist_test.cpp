// The work list against a database of its own: waiting colours at the minute
// boundaries, who may act on a registration and what each action writes and
// announces, calls raised by a fake phone box, and registration records from
// another workstation.
#include "patienttestbase.h"
#include "systemtexts.h"

#include "ccallerlist.h"
#include "cphoneboxlibrary.h"
#include "ctodaywork.h"
#include "cworkspace.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patientschema.h"
#include "registrationactions.h"
#include "registrationevent.h"

#include "gridcellcheck.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "logintransaction.h"
#include "patientnotice.h"
#include "messagebox.h"

#include <QColor>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

namespace {

// SetUp logs kDoctor1 in as the user; kDoctor2 is the colleague whose patients he may not accept,
// return or finish.
const QString kDoctor1 = QStringLiteral("d0c0000000000000000000000000d0c1");
const QString kDoctor2 = QStringLiteral("d0c0000000000000000000000000d0c2");
const QString kRegistration = QStringLiteral("aaaa0000000000000000000000000001");

// A phone box whose events the test raises.
class FakePhoneBox : public IPhoneBox {
public:
    // The value 1 lets the box open. A test sets 0 or kPhoneBoxInvalid to bring out one of the two
    // failure messages.
    int openResult = 1;
    PHONE_EVENT_SINK sink = nullptr;
    void *context = nullptr;
    int dialledChannel = -1;
    QString dialled;
    // A flag of the test, reached through a pointer because the box belongs to the work space and
    // is destroyed with it, so it could not be asked afterwards.
    bool *closed = nullptr;

    int Open() override { return openResult; }
    int Query(int channel, int) override { return channel < 0 ? 2 : 1; }
    void Set(int, int, int) override {}
    // Nothing is raised here; the pair is only kept, and Raise hands the context back unchanged
    // with each event.
    void RegisterSink(int, int, PHONE_EVENT_SINK s, void *c) override
    {
        sink = s;
        context = c;
    }
    int Dial(int channel, const QString &number) override
    {
        dialledChannel = channel;
        dialled = number;
        return 1;
    }
    void Close() override
    {
        if (closed)
            *closed = true;
    }
    // Builds the event in a local buffer and delivers it within this call, so the list has already
    // dealt with it when Raise returns. The buffer is gone after that, and a receiver must copy
    // what it wants to keep.
    void Raise(int channel, int type, const char *number = nullptr)
    {
        unsigned char event[kPhoneEventSize];
        MakePhoneEvent(event, channel, type, number);
        // Without a registered sink the test fails here instead of calling through a null pointer.
        // The assertion leaves only Raise, not the test that called it.
        ASSERT_TRUE(sink);
        sink(context, event);
    }
};

class WorkListTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        // The base comes first, since the statements and handlers below already use its database
        // and bus.
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables({"callin", "first_exam"});
        // Only the two columns these tests need: the patient as key and his balance, where a
        // negative balance is a debt.
        ASSERT_TRUE(db.Exec("CREATE TABLE charge_total(client char(32) NOT NULL PRIMARY KEY, balance double NOT NULL "
                            "default 0)"));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO worker(id,name) VALUES('%1','王医生'),('%2','李医生')")
                                .arg(kDoctor1, kDoctor2)));
        fakes.staffNames = {{kDoctor1, QStringLiteral("王医生")}, {kDoctor2, QStringLiteral("李医生")}};
        // Only staff names and network sending are taken from the shared fakes. The log and the
        // notices get handlers of their own below, because the tests must be able to refuse a log
        // line and to read the notice text.
        fakes.Install(bus, CTestFakes::StaffNames | CTestFakes::NetSend);
        // Plays the log module. For the refused token it clears objId, which tells the caller that
        // the line was not written. Any other line is noted only if it was written inside the
        // action's transaction, so an expected entry in logged also proves that line and data are
        // stored together.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            if (log->token == refusedLogToken)
                log->objId = nullptr;
            else if (LogLineInTransaction(log))
                logged.append(QString::fromUtf8(log->note));
        });
        // Joins the two texts of a notice with a bar, so that a test compares both in one string.
        bus.AddHandler(PM_UI_NOTIFY, [this](intptr_t a, intptr_t b) {
            notices.append(QString::fromUtf8(reinterpret_cast<const char *>(a)) + u'|' +
                           QString::fromUtf8(reinterpret_cast<const char *>(b)));
        });
        // Patient 1 has two phone numbers, and the tail of the second, 12345678, is what the phone
        // box test calls with. Patient 2 has none, so no call can match him.
        AddPatient({PatientId(1), QStringLiteral("张三"), {}, QStringLiteral("0001"), QStringLiteral("0571-8888"),
                    QStringLiteral("13912345678")});
        AddPatient({PatientId(2), QStringLiteral("李四"), {}, QStringLiteral("0002")});
        userId = kDoctor1;
    }

    void TearDown() override
    {
        // The work space goes first, while the database, the bus and the phone box it uses are
        // still there. The factory and the options are global and would otherwise reach into the
        // next test.
        workSpace.reset();
        SetPhoneBoxFactory({});
        PatientOptions = PATIENT_OPTIONS();
        PatientTestBase::TearDown();
    }

    // Stores a visit of patient 1. With a doctor the row counts as triaged at once: end_patient is
    // set to start_patient, which makes a wait of zero. Without one end_patient stays empty and
    // the patient is still waiting. An empty startDoctor means not yet accepted, an empty
    // endDoctor not yet finished.
    void AddRegistration(const QString &id, const QString &doctor, const QString &startPatient,
                         const QString &startDoctor = {}, const QString &endDoctor = {}, int state = 0)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,doctor,start_patient,start_doctor,"
                                           "end_doctor,end_patient,state,aim,type) VALUES('%1','%2','%3','%4','%5',"
                                           "'%6','%7',%8,'补牙',0)")
                                .arg(id, PatientId(1), doctor, startPatient, startDoctor, endDoctor,
                                     doctor.isEmpty() ? QString() : startPatient)
                                .arg(state)))
            << db.LastError().toStdString();
    }

    CTodayWork &Today() { return workSpace->TodayWork(); }
    // Gives -1 when the registration is not in the list. Row 0 is the header, so the first
    // registration is row 1.
    int RowOf(const QString &registration) { return Today().FindRow(kHidRegistration, registration); }
    // Reads the stored row, not the list, so a test can tell what an action wrote from what the
    // grid shows. The column name goes into the statement as it is.
    QString Column(const QString &column, const QString &registration = kRegistration)
    {
        return db.Value(QStringLiteral("select %1 from patlog where id='%2'").arg(column, registration));
    }
    // Keeps the order of sending, so comparing with a list of codes also checks which announcement
    // went first.
    QList<int> SentCodes() const
    {
        QList<int> codes;
        for (const CTestFakes::SentRecord &record : sent)
            codes.append(record.event);
        return codes;
    }

    // Assigning a new one builds it before the old one is destroyed, so for a moment both exist.
    std::unique_ptr<CWorkSpace> workSpace;
    QList<CTestFakes::SentRecord> &sent = fakes.sent;
    QStringList logged;   // notes of the lines written inside the action's transaction
    // At -1 it matches none of the tokens used here, and each line is accepted.
    int refusedLogToken = -1;   // the log module fails to write lines of this token
    QStringList notices;
};

TEST_F(WorkListTest, WaitingRowsTakeTheirColourByWholeMinutesAndLeaveAfterADay)
{
    now = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));
    AddRegistration(kRegistration, {}, QStringLiteral("2024-03-05 08:00:00"));
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    ASSERT_EQ(RowOf(kRegistration), 1);

    // The colour depends on the whole minutes waited: white up to 30, blue from 31, yellow from
    // 61, red from 91, and the row leaves at 1440. So 30 * 60 + 59 seconds are still 30 minutes
    // and white, while 31 * 60 are the first blue ones. The text shows the seconds all the same.
    const struct {
        int seconds;
        QColor colour;   // invalid: the row is gone
        const char *shown;
    } cases[] = {
        {0, Qt::white, "00:00:00"},
        {30 * 60 + 59, Qt::white, "00:30:59"},
        {31 * 60, QColor(128, 191, 255), "00:31:00"},
        {60 * 60 + 59, QColor(128, 191, 255), "01:00:59"},
        {61 * 60, QColor(230, 220, 130), "01:01:00"},
        {90 * 60, QColor(230, 220, 130), "01:30:00"},
        {91 * 60, QColor(250, 200, 200), "01:31:00"},
        {1439 * 60 + 59, QColor(250, 200, 200), "23:59:59"},
        {1440 * 60, QColor(), ""},
    };
    const QDateTime start = now;
    for (const auto &c : cases) {
        // Counted from the fixed start, not from the case before, so each number of seconds is the
        // full wait.
        now = start.addSecs(c.seconds);
        workSpace->UpdateWaitingTimes();
        if (!c.colour.isValid()) {
            // A row that has left has no cells to look at. This case must stay last, because the
            // following ones would need the row again.
            EXPECT_EQ(RowOf(kRegistration), -1) << c.seconds;
            continue;
        }
        ASSERT_EQ(RowOf(kRegistration), 1) << c.seconds;
        EXPECT_EQ(Today().Grid()->GetItemBkColour(1, 1), c.colour) << c.seconds;
        // Two cells far apart stand for the row: the colour has to reach the finish column as well
        // as the first one.
        EXPECT_EQ(Today().Grid()->GetItemBkColour(1, Today().FinishColumn()), c.colour) << c.seconds;
        EXPECT_EQ(Today().Grid()->GetItemText(1, Today().WaitColumn()), QString::fromUtf8(c.shown)) << c.seconds;
    }
}

TEST_F(WorkListTest, TriagedRowKeepsColouringOnlyInPreciseWaitingMode)
{
    now = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));
    // Having a doctor, the registration is stored with a wait that has already ended. That is why
    // mode 0 shows zero minutes and stays white.
    AddRegistration(kRegistration, kDoctor1, QStringLiteral("2024-03-05 08:00:00"));
    for (int mode : {0, 1}) {
        PatientParameters.patlogMode = mode;
        // The pass before moved the clock on by 45 minutes; without this the second work space
        // would start from the later time.
        now = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));
        workSpace = std::make_unique<CWorkSpace>();
        workSpace->Refresh(true);
        now = now.addSecs(45 * 60);
        workSpace->UpdateWaitingTimes();
        // In mode 1 the clock runs on after triage: 45 minutes fall between 31 and 60 and give
        // blue.
        EXPECT_EQ(Today().Grid()->GetItemBkColour(1, 1), mode ? QColor(128, 191, 255) : QColor(Qt::white)) << mode;
        EXPECT_EQ(Today().Grid()->GetItemText(1, Today().WaitColumn()), mode ? "00:45:00" : "0分") << mode;
    }
}

// One registration per case, shown in today's work with its patient current.
TEST_F(WorkListTest, RegistrationActionsCheckTheDoctorThenWriteAnnounceAndCount)
{
    const QString start = QStringLiteral("2024-03-05 13:07:09");   // an hour before now
    const QString at = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const struct {
        int action;
        QString doctor;
        QString startDoctor;
        QString endDoctor;
        // The text of the one box the action shows. For a deletion that goes through this is the
        // question asked beforehand, so a text here does not by itself mean that nothing was
        // written.
        QString refusal;
        QString doctorAfter;   // "-": the row is gone
        // Starts at 1 in each case: 2 means a patient was added, 0 that one was taken off. Only an
        // accepted patient was ever counted, so returning, referring or finishing one with an
        // empty startDoctor leaves it at 1.
        int busyAfter;         // worker.state of the user
        QList<int> announced;
    } cases[] = {
        {kActionAccept, {}, {}, {}, {}, kDoctor1, 2, {NET_PATIENT_REGISTRATION_CHANGED, NET_STAFF_STATE_CHANGED}},
        // Accepted already: the count stays.
        {kActionAccept, kDoctor1, at, {}, {}, kDoctor1, 1, {NET_PATIENT_REGISTRATION_CHANGED}},
        {kActionAccept, kDoctor2, {}, {}, QStringLiteral("该患者不能被您接诊！"), kDoctor2, 1, {}},
        {kActionAccept, kDoctor1, start, at, QStringLiteral("已完成治疗的患者不允许被接诊！"), kDoctor1, 1, {}},
        {kActionReturn, kDoctor1, at, {}, {}, {}, 0, {NET_PATIENT_REGISTRATION_CHANGED, NET_STAFF_STATE_CHANGED}},
        // Triaged to him but never accepted: nothing to give back.
        {kActionReturn, kDoctor1, {}, {}, {}, {}, 1, {NET_PATIENT_REGISTRATION_CHANGED}},
        {kActionReturn, kDoctor2, at, {}, QStringLiteral("不是自己的患者不允许被退诊！"), kDoctor2, 1, {}},
        {kActionReturn, kDoctor1, start, at, QStringLiteral("已完成治疗的患者不允许被退诊！"), kDoctor1, 1, {}},
        {kActionReferral, kDoctor1, at, {}, {}, {}, 0, {NET_PATIENT_REGISTRATION_CHANGED, NET_STAFF_STATE_CHANGED}},
        {kActionReferral, kDoctor1, {}, {}, {}, {}, 1, {NET_PATIENT_REGISTRATION_CHANGED}},
        {kActionReferral, {}, {}, {}, QStringLiteral("不是自己的患者不允许被转诊！"), {}, 1, {}},
        {kActionFinish, kDoctor1, at, {}, {}, kDoctor1, 0, {NET_PATIENT_REGISTRATION_FINISHED, NET_STAFF_STATE_CHANGED}},
        {kActionFinish, kDoctor1, {}, {}, {}, kDoctor1, 1, {NET_PATIENT_REGISTRATION_FINISHED}},
        {kActionFinish, kDoctor2, at, {}, QStringLiteral("不是自己的患者不允许被标记为完成！"), kDoctor2, 1, {}},
        {kActionFinish, kDoctor1, start, at, QStringLiteral("该患者已完成治疗！"), kDoctor1, 1, {}},
        {kActionDelete, kDoctor2, {}, {}, QStringLiteral("已接诊患者不允许删除挂号记录！"), kDoctor2, 1, {}},
        {kActionDelete, {}, {}, {}, QStringLiteral("的确要删除选中的候诊记录吗？"), QStringLiteral("-"), 1,
         {NET_PATIENT_REGISTRATION_DELETED}},
    };
    PatientParameters.transLog = 1;
    for (const auto &c : cases) {
        const std::string label = std::to_string(c.action) + " " + c.doctor.toStdString() + " " +
                                  c.startDoctor.toStdString() + " " + c.endDoctor.toStdString();
        // All cases share one database, so the row and the count of the case before must go before
        // the next one starts.
        ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM patlog")));
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE worker SET state=1")));
        AddRegistration(kRegistration, c.doctor, start, c.startDoctor, c.endDoctor);
        workSpace = std::make_unique<CWorkSpace>();
        workSpace->Refresh(true);
        // The action needs both: its patient must be the current one, and the focused row names
        // the registration.
        ASSERT_TRUE(workSpace->LoadCurrentPatient(PatientId(1).toUtf8().constData()));
        Today().Grid()->SetFocusCell(RowOf(kRegistration), 0);
        // Cleared only now, so that the comparison below sees what the action itself sent and
        // showed.
        sent.clear();
        capture.Clear();

        workSpace->DoRegistrationAction(c.action);

        EXPECT_EQ(capture.TakeBoxTexts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal}) << label;
        // A referral adds a row of type 1 beside the visit, so only type 0 tells whether the
        // registration itself is gone.
        if (c.doctorAfter == QStringLiteral("-"))
            EXPECT_TRUE(db.Rows(QStringLiteral("select id from patlog where type=0")).isEmpty()) << label;
        else
            EXPECT_EQ(Column(QStringLiteral("doctor")), c.doctorAfter) << label;
        EXPECT_EQ(db.Value(QStringLiteral("select state from worker where id='%1'").arg(kDoctor1)).toInt(), c.busyAfter)
            << label;
        EXPECT_EQ(SentCodes(), c.announced) << label;
        // The current patient is global and outlives the work space; left set, he would still be
        // current while the next case builds its own.
        CurrentPatient.Clear();
    }
}

// The list shows the registration as it was; another desk changed it since.
// Each action is judged by the stored row: refused and said, the list read
// again, and nothing written, announced, logged or counted.
TEST_F(WorkListTest, ActionsOnARowChangedAtAnotherDeskAreRefusedAndTheListReread)
{
    const QString start = QStringLiteral("2024-03-05 13:07:09");
    const QString at = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString changed = QString::fromUtf8(SystemText::kChangedElsewhere);
    // Two outcomes are covered. If the stored row still exists, the refusal is the one its new
    // contents call for, as if the list had been up to date. If it was deleted, there is nothing
    // left to judge and the general text about a change elsewhere is shown.
    const struct {
        int action;
        QString shownDoctor;   // as the list shows it
        QString otherDesk;     // the statement of the other desk meanwhile
        QString refusal;
        QString doctorAfter;   // "-": the row is gone
    } cases[] = {
        {kActionAccept, {}, QStringLiteral("UPDATE patlog SET doctor='%1', start_doctor='%2'").arg(kDoctor2, at),
         QStringLiteral("该患者不能被您接诊！"), kDoctor2},
        {kActionAccept, {}, QStringLiteral("DELETE FROM patlog"), changed, QStringLiteral("-")},
        {kActionDelete, {}, QStringLiteral("UPDATE patlog SET doctor='%1', start_doctor='%2'").arg(kDoctor2, at),
         QStringLiteral("已接诊患者不允许删除挂号记录！"), kDoctor2},
        {kActionReturn, kDoctor1, QStringLiteral("UPDATE patlog SET doctor='%1'").arg(kDoctor2),
         QStringLiteral("不是自己的患者不允许被退诊！"), kDoctor2},
        {kActionFinish, kDoctor1, QStringLiteral("UPDATE patlog SET end_doctor='%1'").arg(at),
         QStringLiteral("该患者已完成治疗！"), kDoctor1},
        {kActionReferral, kDoctor1, QStringLiteral("DELETE FROM patlog"), changed, QStringLiteral("-")},
    };
    for (const auto &c : cases) {
        const std::string label = std::to_string(c.action) + " " + c.otherDesk.toStdString();
        ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM patlog")));
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE worker SET state=1")));
        // A row shown with a doctor is also shown as accepted. On what the list displays, each of
        // these actions would therefore be allowed.
        AddRegistration(kRegistration, c.shownDoctor, start, c.shownDoctor.isEmpty() ? QString() : at);
        workSpace = std::make_unique<CWorkSpace>();
        workSpace->Refresh(true);
        ASSERT_TRUE(workSpace->LoadCurrentPatient(PatientId(1).toUtf8().constData()));
        Today().Grid()->SetFocusCell(RowOf(kRegistration), 0);
        // Runs after the refresh and without any network record, so the list has no way of
        // knowing. From here the shown row and the stored row differ.
        ASSERT_TRUE(db.Exec(c.otherDesk)) << label;
        sent.clear();
        logged.clear();
        capture.Clear();

        workSpace->DoRegistrationAction(c.action);

        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{c.refusal}) << label;
        if (c.doctorAfter == QStringLiteral("-")) {
            EXPECT_TRUE(db.Rows(QStringLiteral("select id from patlog")).isEmpty()) << label;
            // The row was still listed before the action, so its absence proves that the refusal
            // also read the list again.
            EXPECT_EQ(RowOf(kRegistration), -1) << label << ": the list shows what is stored";
        } else {
            EXPECT_EQ(Column(QStringLiteral("doctor")), c.doctorAfter) << label;
        }
        // Type 1 is a referral record. A refused referral must not leave one behind for a
        // registration that is no longer there.
        EXPECT_TRUE(db.Rows(QStringLiteral("select id from patlog where type=1")).isEmpty()) << label;
        EXPECT_EQ(db.Value(QStringLiteral("select state from worker where id='%1'").arg(kDoctor1)).toInt(), 1) << label;
        EXPECT_TRUE(sent.isEmpty()) << label;
        EXPECT_TRUE(logged.isEmpty()) << label;
        CurrentPatient.Clear();
    }
}

// An action whose log line is not written leaves the registration as it was,
// tells the user and no one else; the next try stores both.
TEST_F(WorkListTest, ActionGoesOnlyWithItsLogLine)
{
    const QString start = QStringLiteral("2024-03-05 13:07:09");
    const QString at = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const struct {
        int action;
        QString doctor;
        QString startDoctor;
        // The one log line that is refused at the first try. Accept and referral log under the
        // same token, deletion under its own.
        int token;
        QString logged;
    } cases[] = {
        {kActionAccept, {}, {}, NET_PATIENT_REGISTRATION_CHANGED, QStringLiteral("【接诊】，患者姓名：张三")},
        {kActionReferral, kDoctor1, at, NET_PATIENT_REGISTRATION_CHANGED, QStringLiteral("【转诊】，患者姓名：张三")},
        {kActionDelete, {}, {}, NET_PATIENT_REGISTRATION_DELETED, QStringLiteral("患者姓名：张三")},
    };
    PatientParameters.transLog = 1;
    for (const auto &c : cases) {
        const std::string label = std::to_string(c.action);
        ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM patlog")));
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE worker SET state=1")));
        AddRegistration(kRegistration, c.doctor, start, c.startDoctor);
        // Taken without a condition on the type, so a leftover referral record would show up as an
        // extra row.
        const QString stored = QStringLiteral("select doctor,start_doctor,type from patlog");
        const QList<QStringList> before = db.Rows(stored);
        workSpace = std::make_unique<CWorkSpace>();
        workSpace->Refresh(true);
        ASSERT_TRUE(workSpace->LoadCurrentPatient(PatientId(1).toUtf8().constData()));
        Today().Grid()->SetFocusCell(RowOf(kRegistration), 0);
        // Set only after the preparations, so that it can strike nothing but the action's own
        // line.
        refusedLogToken = c.token;
        sent.clear();
        logged.clear();
        capture.Clear();

        workSpace->DoRegistrationAction(c.action);

        // Looks for the text among all boxes instead of comparing the list, because a deletion
        // asks its question before it can fail.
        EXPECT_TRUE(capture.TakeBoxTexts().contains(OperationFailedText())) << label;
        EXPECT_EQ(db.Rows(stored), before) << label;
        EXPECT_EQ(db.Value(QStringLiteral("select state from worker where id='%1'").arg(kDoctor1)).toInt(), 1) << label;
        EXPECT_TRUE(sent.isEmpty()) << label;

        // From here the log takes the line again. Nothing else is repaired by hand: the patient is
        // still current, and only the focus is set again before the same action is repeated.
        refusedLogToken = -1;
        Today().Grid()->SetFocusCell(RowOf(kRegistration), 0);
        workSpace->DoRegistrationAction(c.action);
        EXPECT_NE(db.Rows(stored), before) << label;
        // Exactly one line: the refused attempt was never noted by the handler, and the second try
        // may not write its line twice.
        EXPECT_EQ(logged, QStringList{c.logged}) << label;
        CurrentPatient.Clear();
    }
}

TEST_F(WorkListTest, ActionsWriteTheRegistrationsTimesAndEvents)
{
    const QString start = QStringLiteral("2024-03-05 13:07:09");
    const QString at = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    PatientParameters.transLog = 1;
    AddRegistration(kRegistration, {}, start);
    // The doctor stored as favorit must come back in the referral's announcement further down.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patlog SET end_patient='', favorit='%1' where id='%2'")
                            .arg(kDoctor2, kRegistration)));
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    ASSERT_TRUE(workSpace->LoadCurrentPatient(PatientId(1).toUtf8().constData()));
    Today().Grid()->SetFocusCell(1, 0);

    // Accept of an untriaged registration sets the doctor and both waits at once.
    workSpace->DoRegistrationAction(kActionAccept);
    // From 13:07:09 to the accept at 14:07:09 are 60 minutes. Both waits end at the same moment,
    // so both columns get 60 and end_patient equals start_doctor.
    EXPECT_EQ(db.Rows(QStringLiteral("select start_doctor,end_patient,time_wait,time_waitcure from patlog")),
              (QList<QStringList>{{at, at, "60", "60"}}));
    ASSERT_EQ(sent.size(), 2);
    const REGISTRATION_EVENT accepted = REGISTRATION_EVENT::Read(sent[0].data.constData(), sent[0].data.size());
    // An event without an aim is exactly 156 bytes long. The referral below appends the aim in
    // UTF-8, two characters of three bytes each, which makes 162.
    EXPECT_EQ(sent[0].data.size(), 156);
    EXPECT_EQ(accepted.doctor, kDoctor1);
    EXPECT_EQ(accepted.patient, PatientId(1));
    EXPECT_EQ(accepted.time, at);
    EXPECT_EQ(logged.last(), QStringLiteral("【接诊】，患者姓名：张三"));

    // Referral keeps the charge marks, adds bit 8 and a referral record, and
    // announces the row as waiting with its aim.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patlog SET state=4")));
    // The mark was written behind the list's back, so the list is read again before the referral
    // works on that row.
    workSpace->Refresh(true);
    Today().Grid()->SetFocusCell(1, 0);
    sent.clear();
    workSpace->DoRegistrationAction(kActionReferral);
    // The mark 4 set above and the referral bit 8 together give 12; a referral that overwrote the
    // state would leave 8.
    EXPECT_EQ(Column(QStringLiteral("state")), "12");
    EXPECT_EQ(db.Rows(QStringLiteral("select patient,out_doctor,out_time from patlog where type=1")),
              (QList<QStringList>{{PatientId(1), kDoctor1, at}}));
    ASSERT_FALSE(sent.isEmpty());
    const REGISTRATION_EVENT referred = REGISTRATION_EVENT::Read(sent[0].data.constData(), sent[0].data.size());
    // An empty doctor puts the patient back among the waiting, and the time sent is that of his
    // arrival, not of the referral, so that his wait counts from the start on other desks too.
    EXPECT_EQ(referred.doctor, QString());
    EXPECT_EQ(referred.favorit, kDoctor2);
    EXPECT_EQ(referred.time, start);
    EXPECT_EQ(referred.aim, QStringLiteral("补牙"));
    EXPECT_EQ(sent[0].data.size(), 156 + QStringLiteral("补牙").toUtf8().size());

    // The list shows the referral; the next accept takes the referral record over.
    workSpace->Refresh(true);
    EXPECT_EQ(Today().Grid()->GetItemText(1, 5), QStringLiteral("转"));
    EXPECT_EQ(Today().Grid()->GetItemText(1, 3), QStringLiteral("√"));
    // The patient moves on to the colleague: a change of user and a minute later, the same work
    // space accepts him again.
    userId = kDoctor2;
    now = now.addSecs(60);
    Today().Grid()->SetFocusCell(1, 0);
    workSpace->DoRegistrationAction(kActionAccept);
    // The referral record had no receiving doctor until now; the accept fills him in instead of
    // adding another record.
    EXPECT_EQ(db.Value(QStringLiteral("select doctor from patlog where type=1")), kDoctor2);
}

// Another desk holds the registration: the list stays painted while the
// accept waits, shows that it is saving and tells the busy database; the
// row, the announcements and the log stay as they were. The next accept writes.
TEST_F(WorkListTest, AcceptOfAHeldRegistrationIsToldBusyAndTheNextOneWrites)
{
    AddRegistration(kRegistration, {}, QStringLiteral("2024-03-05 13:07:09"));
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    ASSERT_TRUE(workSpace->LoadCurrentPatient(PatientId(1).toUtf8().constData()));
    Today().Grid()->SetFocusCell(1, 0);
    QStringList boxes;
    // Takes the boxes over for this test, notes each text and answers OK, so no box can stop the
    // run.
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Ok;
    });
    // The answerer refers to the local list of texts, so it is removed before that list goes. As a
    // guard it also works when an assertion leaves the test early.
    const auto answererGone = qScopeGuard([] { SetMessageBoxAnswerer({}); });
    // The test's own connection plays the other desk: select for update inside an open transaction
    // locks the row until the ROLLBACK, and the accept on the module's connection has to wait.
    ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
    ASSERT_TRUE(db.Exec(QStringLiteral("select id from patlog where id='%1' for update").arg(kRegistration)));
    bool noticeSeen = false;
    {
        // Lives just as long as the accept. Its counters show that at least one wait was ended and
        // that the interface thread kept ticking; the sight of the notice is copied out because
        // the object ends with the block.
        CLockWaitEnder ender(db);
        workSpace->DoRegistrationAction(kActionAccept);
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the accept";
        noticeSeen = ender.NoticeSeen();
    }
    // Frees the row. Without it the second accept would run into the same lock.
    ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    EXPECT_EQ(Column(QStringLiteral("doctor")), QString());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(logged.isEmpty());

    // Neither the row nor the patient is chosen again: a refusal for a busy database must leave
    // both as they were, so that the user simply repeats the action.
    workSpace->DoRegistrationAction(kActionAccept);
    EXPECT_EQ(Column(QStringLiteral("doctor")), kDoctor1);
    EXPECT_FALSE(sent.isEmpty());
}

// Another client holds the patient table: switching to a patient waits off
// the interface thread with the saving notice and tells the busy database;
// the current patient stays and nothing is told to the other modules. The
// next choice switches.
TEST_F(WorkListTest, SwitchingPatientsBehindAHeldTableShowsTheNoticeAndKeepsTheCurrentOne)
{
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    // The work space takes plain pointers, so both ids are held here for the length of the test.
    const QByteArray first = PatientId(1).toUtf8(), second = PatientId(2).toUtf8();
    workSpace->SelectPatient(first.constData(), 99);
    ASSERT_EQ(CurrentPatient.GetId(), PatientId(1));
    // Selecting the first patient has already been counted, so only the growth from here matters.
    const int changedBefore = patientChanged;
    QStringList boxes;
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Ok;
    });
    const auto answererGone = qScopeGuard([] { SetMessageBoxAnswerer({}); });
    // A write lock on the table also holds up readers on other connections, so merely loading the
    // second patient is enough to make the switch wait.
    ASSERT_TRUE(db.Exec(QStringLiteral("LOCK TABLES patient WRITE")));
    bool noticeSeen = false;
    {
        CLockWaitEnder ender(db);
        workSpace->SelectPatient(second.constData(), 99);
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the switch";
        noticeSeen = ender.NoticeSeen();
    }
    ASSERT_TRUE(db.Exec(QStringLiteral("UNLOCK TABLES")));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    // Id and name are both checked, since a switch broken off halfway could leave one patient's id
    // with the other's name.
    EXPECT_EQ(CurrentPatient.GetId(), PatientId(1));
    EXPECT_EQ(CurrentPatient.GetName(), QStringLiteral("张三"));
    EXPECT_EQ(patientChanged, changedBefore);

    workSpace->SelectPatient(second.constData(), 99);
    EXPECT_EQ(CurrentPatient.GetId(), PatientId(2));
    EXPECT_EQ(CurrentPatient.GetName(), QStringLiteral("李四"));
    EXPECT_EQ(patientChanged, changedBefore + 1);
    // Still the one box from before: the second switch went through without a word.
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(WorkListTest, ReferralWhoseRecordCannotBeWrittenChangesNothing)
{
    // Accepted by the user himself, so the referral is allowed and can only fail at writing its
    // record.
    AddRegistration(kRegistration, kDoctor1, QStringLiteral("2024-03-05 13:07:09"), QStringLiteral("2024-03-05 13:30:00"));
    // Every new id collides with the registration, so the referral record fails.
    bus.AddHandler(PM_DB_NEW_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = kRegistration; });
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    ASSERT_TRUE(workSpace->LoadCurrentPatient(PatientId(1).toUtf8().constData()));
    Today().Grid()->SetFocusCell(1, 0);

    workSpace->DoRegistrationAction(kActionReferral);
    // Nothing may stay pending on the module's connection either.
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    ASSERT_TRUE(rs);
    // Commits on the module's own connection. If the failed referral had left its update in an
    // open transaction, the test's connection could not see it; after this it would, and the
    // checks below would fail.
    rs->Execute("COMMIT");

    // The update of the registration must be undone along with the failed record: the doctor is
    // still there and the state has no bit 8.
    EXPECT_EQ(Column(QStringLiteral("doctor")), kDoctor1);
    EXPECT_EQ(Column(QStringLiteral("state")), "0");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(WorkListTest, ChargeMarkReplacesTheOtherMarkAndKeepsTheReferral)
{
    // The marks 2 and 4 exclude each other, while bit 8 belongs to the referral and is kept. So 8
    // | 2 with mark 4 gives 8 + 4 = 12, and 8 | 4 with mark 2 gives 8 + 2 = 10.
    const struct {
        int before;
        int mark;
        int after;
    } cases[] = {{0, 2, 2}, {2, 4, 4}, {4, 2, 2}, {8, 4, 12}, {8 | 2, 4, 12}, {8 | 4, 2, 10}};
    AddRegistration(kRegistration, kDoctor1, QStringLiteral("2024-03-05 13:07:09"));
    for (const auto &c : cases) {
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patlog SET state=%1").arg(c.before)));
        // Runs the statement directly, without a work space, since the whole rule lies in its SQL.
        ASSERT_TRUE(db.Exec(ChargeMarkStatement(kRegistration, c.mark)));
        EXPECT_EQ(Column(QStringLiteral("state")).toInt(), c.after) << c.before << " " << c.mark;
    }
}

TEST_F(WorkListTest, FakePhoneBoxCallIsListedMatchedStoredAndMarkedMissed)
{
    PatientOptions.bCaller = true;
    FakePhoneBox *box = nullptr;
    bool closed = false;
    // The work space becomes the owner of the box; the test keeps a plain pointer to raise events.
    // That pointer is good only as long as the work space it was made for.
    SetPhoneBoxFactory([&] {
        auto fake = std::make_unique<FakePhoneBox>();
        fake->closed = &closed;
        box = fake.get();
        return fake;
    });
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(false);
    ASSERT_TRUE(box);
    CGridCtrl *calls = workSpace->List(CWorkSpace::kCalls);
    ASSERT_TRUE(calls);

    box->Raise(1, PHONE_CALL_ID, "12345678");
    ASSERT_EQ(calls->GetRowCount(), 2);
    EXPECT_EQ(calls->GetItemText(1, 0), "12345678");
    EXPECT_EQ(calls->GetItemText(1, 1), QStringLiteral("张三"));
    EXPECT_EQ(calls->GetItemText(1, 2), "0001");
    EXPECT_EQ(calls->GetItemText(1, 3), "14:07:09");
    EXPECT_EQ(calls->GetItemText(1, 5), QStringLiteral("2线"));
    // The stored row repeats what the list shows, with an empty state as long as the call has not
    // been marked.
    EXPECT_EQ(db.Rows(QStringLiteral("select date,calltime,patient,name,number,phone,state,channel from callin")),
              (QList<QStringList>{{"2024-03-05", "14:07:09", PatientId(1), QStringLiteral("张三"), "0001", "12345678",
                                   "", QStringLiteral("2线")}}));
    EXPECT_EQ(notices, QStringList{QStringLiteral("来电提醒|来电号码：12345678   来电通道： 2线 来电患者：张三    "
                                                  "病历号：0001")});

    // A missed call marks the channel's last call; a line beyond those kept marks nothing.
    box->Raise(1, PHONE_MISSED_CALL);
    box->Raise(7, PHONE_MISSED_CALL);
    EXPECT_EQ(calls->GetItemText(1, 4), QStringLiteral("未接"));
    EXPECT_EQ(db.Value(QStringLiteral("select state from callin")), QStringLiteral("未接"));

    // Wildcards in a number stand for themselves, and a withheld number
    // matches nobody; both calls are still stored.
    box->Raise(5, PHONE_CALL_ID, "%");
    // If the percent sign reached the search as a wildcard, it would match a patient with a phone
    // number and his name would stand here.
    EXPECT_EQ(calls->GetItemText(2, 1), QString());
    box->Raise(2, PHONE_CALL_ID, "");
    EXPECT_EQ(calls->GetItemText(3, 1), QString());
    // The two calls that matched nobody; the first one belongs to patient 1.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from callin where patient=''")), "2");

    // A caller who is not a patient is booked by his number.
    QByteArray bookedNumber;
    bus.AddHandler(PM_BOOKING_NEW, [&](intptr_t a, intptr_t b) {
        // Tells a missing number from an empty one, so that the comparison below could not pass by
        // accident.
        bookedNumber = a ? QByteArray(reinterpret_cast<const char *>(a)) : QByteArray("null");
        *reinterpret_cast<QString *>(b) = QStringLiteral("王先生");
    });
    // The booking takes its number from the focused row of the current tab. Row 2 is the call from
    // "%", which has no patient.
    workSpace->SetCurrentTab(CWorkSpace::kCalls);
    calls->SetFocusCell(2, 0);
    workSpace->NewBooking();
    EXPECT_EQ(bookedNumber, "%");
    // The name handed back by the booking is entered in the row of the call, and the row is marked
    // as booked.
    EXPECT_EQ(calls->GetItemText(2, 1), QStringLiteral("王先生"));
    EXPECT_EQ(calls->GetItemText(2, 4), QStringLiteral("已预约"));

    // Dialling needs a handset off the hook.
    workSpace->Dial("88886666");
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("请拿起电话/免提，再拨号!")});
    // Lifting the handset on channel 0 makes that channel the one to dial on. The same request was
    // turned down just before.
    box->Raise(0, PHONE_OFF_HOOK);
    workSpace->Dial("88886666");
    EXPECT_EQ(box->dialledChannel, 0);
    EXPECT_EQ(box->dialled, "88886666");

    // A new workspace lists the day's calls from the table.
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(false);
    // Replacing the work space destroyed the old one, which closed its box. The list then has the
    // three stored calls and the header, four rows in all.
    EXPECT_TRUE(closed);
    EXPECT_EQ(workSpace->List(CWorkSpace::kCalls)->GetRowCount(), 4);
}

// A caller another desk is deleting, or has deleted, is not named on his
// call: the call is kept as one of an unknown number.
TEST_F(WorkListTest, ACallerGoingIsNotNamedOnHisCall)
{
    PatientOptions.bCaller = true;
    FakePhoneBox *box = nullptr;
    SetPhoneBoxFactory([&] {
        auto fake = std::make_unique<FakePhoneBox>();
        box = fake.get();
        return fake;
    });
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(false);
    ASSERT_TRUE(box);
    // The first case changes nothing and shows that the number is normally matched. The others
    // build on each other: the patient is first marked as being deleted and then removed, so the
    // removal must come last.
    const struct {
        const char *change;   // of the caller's row, before the call
        QStringList stored;   // patient, name, number of the call
    } cases[] = {
        {"", {PatientId(1), QStringLiteral("张三"), "0001"}},
        {"UPDATE patient SET deleting=1 WHERE id='%1'", {"", "", ""}},
        {"DELETE FROM patient WHERE id='%1'", {"", "", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        if (*c.change) {
            ASSERT_TRUE(db.Exec(QString::fromUtf8(c.change).arg(PatientId(1))));
        }
        // Leaves only the call raised next, so that the single row can be compared as a whole.
        ASSERT_TRUE(db.Exec("DELETE FROM callin"));
        box->Raise(1, PHONE_CALL_ID, "13912345678");
        EXPECT_EQ(db.Rows(QStringLiteral("select patient,name,number from callin")), QList<QStringList>{c.stored});
    }
}

TEST_F(WorkListTest, PhoneBoxThatCannotBeOpenedIsToldAndLeavesTheListEmpty)
{
    PatientOptions.bCaller = true;
    // A call of today is in the table, so an empty list below comes from the box that failed and
    // not from a lack of calls.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO callin(id,date,phone) VALUES('c1','2024-03-05','123')")));
    const QString notOpened =
        QStringLiteral("打开电话盒失败,请检查电话盒设备是否已经插入并安装了驱动,并且没有被其它程序打开！");
    // The fakes return the two failing results directly. The real library class is then given a
    // path that does not exist, which counts as not opened, and the C library, which does load but
    // is no phone box library and so counts as invalid.
    const struct {
        std::function<std::unique_ptr<IPhoneBox>()> factory;
        QString message;
    } cases[] = {
        {[] {
             auto box = std::make_unique<FakePhoneBox>();
             box->openResult = kPhoneBoxInvalid;
             return box;
         },
         QStringLiteral("电话盒DLL不合法!")},
        {[] {
             auto box = std::make_unique<FakePhoneBox>();
             box->openResult = 0;
             return box;
         },
         notOpened},
        {[] { return std::make_unique<CPhoneBoxLibrary>(QStringLiteral("/nonexistent/qnviccub.so")); }, notOpened},
        {[] { return std::make_unique<CPhoneBoxLibrary>(QStringLiteral("libc.so.6")); },
         QStringLiteral("电话盒DLL不合法!")},
    };
    for (const auto &c : cases) {
        SetPhoneBoxFactory(c.factory);
        capture.Clear();
        workSpace = std::make_unique<CWorkSpace>();
        // Refreshed twice on purpose: the failure may be told only once per work space, which the
        // single expected text checks.
        workSpace->Refresh(false);
        workSpace->Refresh(false);
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{c.message});
        // Only the header; the stored call is not listed.
        EXPECT_EQ(workSpace->List(CWorkSpace::kCalls)->GetRowCount(), 1);
        // Without an open box no handset can be off the hook, so dialling ends in the usual
        // request and not in a crash.
        workSpace->Dial("123");
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("请拿起电话/免提，再拨号!")});
    }
}

TEST_F(WorkListTest, ChoosingATodaysRowMakesThePatientCurrentAndListsHim)
{
    AddRegistration(kRegistration, {}, QStringLiteral("2024-03-05 13:07:09"));
    // Names the colleague as the wished doctor while no doctor has been assigned, which makes this
    // another doctor's patient who is still untriaged.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patlog SET favorit='%1'").arg(kDoctor2)));
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    NM_GRIDVIEW chosen;
    chosen.code = GVN_SELCHANGED;
    chosen.iRow = 1;

    // A doctor who sees only his own patients may not take another's untriaged
    // patient: he is told why, and the row does not stay lit.
    rights.insert(1861);
    capture.Clear();
    // The focus is set as a click would leave it, and the notification is then delivered by hand.
    // The refusal has to move this focus away again.
    workSpace->List(CWorkSpace::kTodayWork)->SetFocusCell(1, 1);
    workSpace->OnGridNotify(CWorkSpace::kTodayWork, chosen);
    EXPECT_TRUE(CurrentPatient.IsEmpty());
    EXPECT_EQ(patientChanged, 0);
    const QStringList told = capture.TakeBoxTexts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("因为权限原因，您无法切换到该患者！")));
    EXPECT_TRUE(told[0].contains(QStringLiteral("还没有就诊医生")));
    EXPECT_NE(workSpace->List(CWorkSpace::kTodayWork)->GetFocusCell().row, 1);

    // With the restriction lifted, the very same notification goes through, so the right alone
    // made the difference.
    rights.clear();
    workSpace->OnGridNotify(CWorkSpace::kTodayWork, chosen);
    EXPECT_EQ(CurrentPatient.GetId(), PatientId(1));
    EXPECT_EQ(patientChanged, 1);
    // The patient list was not filled beforehand; choosing him has to add him, and he becomes its
    // first row.
    const int row = workSpace->PatientList().FindRow(PatientId(1));
    ASSERT_EQ(row, 1);
    EXPECT_EQ(workSpace->List(CWorkSpace::kPatientList)->GetFocusCell().row, row);
    EXPECT_EQ(workSpace->List(CWorkSpace::kPatientList)->GetItemText(row, 2), QStringLiteral("张三"));
}

TEST_F(WorkListTest, MessagesGoToTickedPatientsWithAMobileWhoAcceptThem)
{
    // Patient 3 has no mobile; patient 2 refuses messages.
    const QMap<QString, QString> mobiles{{PatientId(1), QStringLiteral("13900000001")},
                                         {PatientId(2), QStringLiteral("13900000002")},
                                         {PatientId(4), QStringLiteral("13900000004")}};
    // An unknown patient gets an empty text from the map, which is how patient 3 comes to have no
    // mobile.
    bus.AddHandler(PM_PATIENT_GET_MOBILE, [mobiles](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = mobiles.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
    });
    bus.AddHandler(PM_PATIENT_REFUSES_SMS, [](intptr_t a, intptr_t b) {
        *reinterpret_cast<bool *>(b) = QByteArray(reinterpret_cast<const char *>(a)) == PatientId(2).toUtf8();
    });
    bus.AddHandler(PM_PATIENT_GET_SALUTATION,
                   [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("先生"); });
    QStringList composed;
    bus.AddHandler(PM_SMS_COMPOSE, [&](intptr_t a, intptr_t b) {
        // The recipient is only read during the call, so name and mobile are copied into strings
        // at once.
        const auto *to = reinterpret_cast<const SMS_RECIPIENT *>(a);
        composed.append(QString::fromUtf8(to->name) + u'|' + QString::fromUtf8(to->mobile) + u'|' +
                        QString::fromUtf8(reinterpret_cast<const char *>(b)));
    });
    workSpace = std::make_unique<CWorkSpace>();
    const struct {
        int patient;
        const char *name;
        bool ticked;
    } rows[] = {{1, "张三", true}, {2, "李四", true}, {3, "王五", true}, {4, "赵六", false}};
    for (const auto &r : rows) {
        PATIENT_LIST_ROW patient;
        patient.id = PatientId(r.patient);
        patient.name = QString::fromUtf8(r.name);
        const int row = workSpace->AddPatientRow(patient);
        // The tick sits in column 0 and is set per row; patient 4 is listed and has a mobile but
        // stays unticked.
        workSpace->List(CWorkSpace::kPatientList)->GetCellAs<CGridCellCheck>(row, 0)->SetCheck(r.ticked);
    }
    workSpace->SendSmsToMarked();
    // Only patient 1 meets every condition: 2 refuses messages, 3 has no mobile and 4 is not
    // ticked. One message to the right person also shows that a patient passed over does not stop
    // the others.
    EXPECT_EQ(composed, QStringList{QStringLiteral("张三|13900000001|先生")});
}

TEST_F(WorkListTest, LostConnectionIsAskedAgainUntilTheUserCancels)
{
    workSpace = std::make_unique<CWorkSpace>();
    // Without table parameter the watch's query fails as on a lost connection.
    QList<QMessageBox::StandardButton> answers{QMessageBox::Ok, QMessageBox::Cancel};
    int asked = 0;
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        EXPECT_TRUE(request.text.startsWith(QStringLiteral("数据库连接失败！")));
        ++asked;
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    });
    // The first check is answered with OK and so the second asks again; that one is cancelled and
    // the third stays silent. Three checks make two questions.
    for (int tick = 0; tick < 3; ++tick)
        workSpace->CheckConnection();
    EXPECT_EQ(asked, 2);

    // Nobody logged in: no watch at all.
    workSpace = std::make_unique<CWorkSpace>();
    // A new work space is needed for this, because the old one had stopped asking after the cancel
    // and would prove nothing.
    userId.clear();
    workSpace->CheckConnection();
    EXPECT_EQ(asked, 2);
}

// The marks of a patient's debt, reminder and first examination today come
// with the rows of a refresh and with a row another workstation registered.
TEST_F(WorkListTest, TodaysRowsCarryTheirPatientsDebtReminderAndFirstExamination)
{
    PatientParameters.firstExam = 1;
    // The parameters are global, so the switch is put back even when an assertion ends the test
    // early.
    const auto restore = qScopeGuard([] { PatientParameters.firstExam = 0; });
    // Minus 50 is a debt and 10 a credit, so only patient 1 may be marked.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO charge_total VALUES('%1',-50),('%2',10)").arg(PatientId(1), PatientId(2))));
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patient SET remind='带上片子' WHERE id='%1'").arg(PatientId(1))));
    // The first examination of patient 1 is today, that of patient 2 was yesterday and no longer
    // counts.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO first_exam(id,patient,date) VALUES('e1','%1','2024-03-05 09:00:00'),"
                                       "('e2','%2','2024-03-04 09:00:00')")
                            .arg(PatientId(1), PatientId(2))));
    const auto registerVisit = [&](const QString &id, int patient, const char *time) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,doctor,start_patient,state,aim,type) "
                                           "VALUES('%1','%2','','%3',0,'补牙',0)")
                                .arg(id, PatientId(patient), QString::fromLatin1(time))));
    };
    const QString later[] = {QStringLiteral("bbbb0000000000000000000000000001"),
                             QStringLiteral("bbbb0000000000000000000000000002")};
    registerVisit(kRegistration, 1, "2024-03-05 08:00:00");
    registerVisit(QStringLiteral("aaaa0000000000000000000000000002"), 2, "2024-03-05 08:10:00");
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    ASSERT_EQ(Today().RowCount(), 3);

    // Stored after the refresh, so the list learns of these two visits only through the network
    // records below.
    registerVisit(later[0], 1, "2024-03-05 09:00:00");
    registerVisit(later[1], 2, "2024-03-05 09:10:00");
    for (const QString &id : later) {
        REGISTRATION_EVENT event;
        event.registration = id;
        event.patient = db.Value(QStringLiteral("select patient from patlog where id='%1'").arg(id));
        event.time = QStringLiteral("2024-03-05 09:00:00");
        // The record merely points into this array, which therefore has to live until OnNetRecord
        // has returned.
        const QByteArray data = event.Bytes(RegEventLength::NoAim);
        const NET_RECORD record{NET_PATIENT_REGISTRATION_CHANGED, data.constData(), uint32_t(data.size())};
        workSpace->OnNetRecord(&record, false);
    }
    // Four visits and the header. Rows 1 and 2 came from the refresh, 3 and 4 from the records.
    ASSERT_EQ(Today().RowCount(), 5);

    const QColor blue(0, 120, 255);
    for (int row = 1; row < 5; ++row) {
        // Each mark is expected exactly on the rows of patient 1. Comparing truth values checks
        // both directions: a mark missing on his rows fails, and so does one on the rows of
        // patient 2.
        const bool first = Today().Hidden(row, kHidPatient) == PatientId(1);
        CGridCtrl *grid = Today().Grid();
        EXPECT_EQ(grid->GetItemFgColour(row, 2) == QColor(Qt::red), first) << row;
        EXPECT_EQ(grid->GetItemMemo(row, 2) == QStringLiteral("带上片子"), first) << row;
        EXPECT_EQ(grid->GetItemFgColour(row, 4) == blue, first) << row;
    }
}

TEST_F(WorkListTest, RegistrationRecordFromAnotherWorkstationUpdatesTodaysWork)
{
    AddRegistration(kRegistration, {}, QStringLiteral("2024-03-05 13:07:09"));
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    ASSERT_EQ(RowOf(kRegistration), 1);
    // The doctor's column is found by its distance from the finish column, five to the left, so it
    // follows when columns are added in front of it.
    const int doctorColumn = Today().FinishColumn() - 5;

    // Another workstation accepted it: the row shows the doctor and stops waiting.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patlog SET doctor='%1', start_doctor='2024-03-05 14:00:00'")
                            .arg(kDoctor2)));
    REGISTRATION_EVENT event;
    event.registration = kRegistration;
    event.doctor = kDoctor2;
    event.patient = PatientId(1);
    event.time = QStringLiteral("2024-03-05 14:00:00");
    QByteArray data = event.Bytes(RegEventLength::NoAim);
    NET_RECORD record{NET_PATIENT_REGISTRATION_CHANGED, data.constData(), uint32_t(data.size())};
    // Bytes makes a new array each time, so after any change of the event the pointer and the
    // length in the record must be renewed with it.
    const auto rewrite = [&] {
        data = event.Bytes(RegEventLength::NoAim);
        record.data = data.constData();
        record.len = uint32_t(data.size());
    };
    workSpace->OnNetRecord(&record, false);
    EXPECT_EQ(Today().Grid()->GetItemText(1, doctorColumn), QStringLiteral("李医生"));
    // The hidden fields must follow along with the visible name, since they hold the doctor's id
    // and the time of his accept.
    EXPECT_EQ(Today().Hidden(1, kHidDoctor), kDoctor2);
    EXPECT_EQ(Today().Hidden(1, kHidStartDoctor), "2024-03-05 14:00:00");

    // A new registration of another workstation is appended.
    const QString second = QStringLiteral("aaaa0000000000000000000000000002");
    // The record tells only that something changed; the row is stored first so that the list can
    // find the visit.
    AddRegistration(second, {}, QStringLiteral("2024-03-05 14:05:00"));
    event.registration = second;
    event.doctor.clear();
    rewrite();
    workSpace->OnNetRecord(&record, false);
    EXPECT_EQ(RowOf(second), 2);
    EXPECT_EQ(Today().Grid()->GetItemText(2, 1), QStringLiteral("张三"));

    // A doctor who sees only his own patients loses the row given to another doctor.
    rights.insert(1861);
    // The row goes although the registration still exists: with this right the user may not see a
    // patient of kDoctor2.
    event.registration = kRegistration;
    event.doctor = kDoctor2;
    rewrite();
    workSpace->OnNetRecord(&record, false);
    EXPECT_EQ(RowOf(kRegistration), -1);

    // Deleted elsewhere: the row goes.
    const QByteArray id = second.toUtf8();
    // A deletion carries just the id of the registration as its data, not a whole event.
    NET_RECORD deleted{NET_PATIENT_REGISTRATION_DELETED, id.constData(), uint32_t(id.size())};
    workSpace->OnNetRecord(&deleted, false);
    EXPECT_EQ(RowOf(second), -1);
}

} // namespace

// Another module makes a patient current (the cash desk choosing a row of
// its own list): each list of the work space highlights his row whole, and
// no longer the row chosen before.
TEST_F(WorkListTest, PatientMadeCurrentElsewhereIsTheHighlightedOne)
{
    const auto registerVisit = [&](const char *id, int patient, const char *time) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,doctor,start_patient,state,aim,type) "
                                           "VALUES('%1','%2','','%3',0,'补牙',0)")
                                .arg(QString::fromLatin1(id), PatientId(patient), QString::fromLatin1(time))));
    };
    registerVisit("aaaa0000000000000000000000000001", 1, "2024-03-05 08:00:00");
    registerVisit("aaaa0000000000000000000000000002", 2, "2024-03-05 08:10:00");
    workSpace = std::make_unique<CWorkSpace>();
    workSpace->Refresh(true);
    ASSERT_EQ(Today().RowCount(), 3);
    // Returns to patient 1 at the end, so the highlight has to move down and up again, and each
    // step must clear the row before.
    for (int patient : {1, 2, 1}) {
        SCOPED_TRACE(patient);
        const QByteArray id = PatientId(patient).toUtf8();
        workSpace->SelectPatient(id.constData(), 99);
        ASSERT_EQ(CurrentPatient.GetId(), PatientId(patient));
        for (int list : {CWorkSpace::kTodayWork, CWorkSpace::kPatientList}) {
            CGridCtrl *grid = workSpace->List(list);
            // The two lists are searched separately, since the same patient may stand at a
            // different row in each.
            const int his = list == CWorkSpace::kTodayWork ? Today().FindRow(kHidPatient, PatientId(patient))
                                                           : workSpace->PatientList().FindRow(PatientId(patient));
            ASSERT_GT(his, 0) << list;
            EXPECT_EQ(grid->FocusRow(), his) << list;
            // The last column stands for the whole width: it is selected only if the highlight
            // covers the full row. All rows are checked, so a highlight left on the earlier
            // patient fails as well.
            for (int row = 1; row < grid->GetRowCount(); ++row)
                EXPECT_EQ(grid->IsCellSelected(row, grid->GetColumnCount() - 1), row == his) << list << " " << row;
        }
    }
}
