// The registration dialog and the introducer dialogs, driven offscreen
// against the module's tables: saving a registration and what it announces,
// a new patient's checks and row, and picking an introducer.
#include "patienttestbase.h"
#include "logintransaction.h"
#include "systemtexts.h"

#include "cdlg_newpatient.h"
#include "cdlgintroducer.h"
#include "cdlgsetintroducer.h"
#include "editdate.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "patientbus.h"
#include "patientglobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QPushButton>

#include <cstring>

namespace {

// Expected from three places: a registration, a new patient and the introducer dialog all show
// this text when their statement fails. The tests bring that about by renaming a table away or by
// adding a unique key.
const QString kSaveFailed = QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
// The same text as kAgeRangeText further down. It is kept as a QString for the typed-birthday
// test, while AgeCase holds plain char pointers and takes the array.
const QString kAgeRange = QStringLiteral("年龄范围只允许在0-120岁之间！");
// Doctors 1 and 2 get a row in worker. Doctor 3 is known only to the staff list, in the department
// 首诊科, so that the combo tests can show he is left out. Each id is 32 characters long and so fits
// a 34-byte slot of the network records.
const QString kDoctor1 = QStringLiteral("d0c00000000000000000000000000001");
const QString kDoctor2 = QStringLiteral("d0c00000000000000000000000000002");
const QString kDoctor3 = QStringLiteral("d0c00000000000000000000000000003");

using SentRecord = CTestFakes::SentRecord;

// A field of a fixed-slot record: the text up to its NUL.
QString Slot(const QByteArray &data, int offset)
{
    // Reads up to the first NUL. A last slot may come without one of its own, as the 8-digit date
    // at offset 68 of a 76-byte record does; the NUL that QByteArray keeps behind its data then
    // ends the text. The offset must lie inside the data.
    return QString::fromUtf8(data.constData() + offset);
}

// Runs the real dialogs against real tables, while the other services they ask are handlers on the
// bus. Such a handler gets its question in the first argument and writes its answer through the
// pointer in the second. What the dialogs send out gathers in sent and logs, which the tests
// compare with the rows stored.
class RegistrationTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        // The dates expected below hang on this moment: record number 2015081701, first visit
        // 20150817, and ages counted from 2015. Changing it means recalculating those values.
        now = QDateTime(QDate(2015, 8, 17), QTime(14, 7, 9));
        StartDatabaseModule();
        CreateTables();
        // The rights a full save needs. Single tests take one away to see the refusal: without 175
        // no registration is made, without 170 no new patient is stored, and without 174 a
        // proposed record number is read-only.
        rights = {170, 174, 175};
        AddStaffAndTerms();
        fakes.Install(bus, CTestFakes::NetSend);
        // The patient service's local echo: the visit's doctor becomes the last doctor.
        bus.AddHandler(PM_NET_SEND, [](intptr_t a, intptr_t) {
            // Runs besides the recording fake installed above, so a record is both kept in sent
            // and echoed. Only the CurrentPatient object changes here, not the patient row, which
            // is why last_doctor is still empty in the table after a save.
            const auto *record = reinterpret_cast<const NET_RECORD *>(a);
            if (NetEventCode(record->flags) != NET_PATIENT_REGISTRATION_CHANGED)
                return;
            // The copy gets a terminating NUL, so Slot cannot run past the record's end. The
            // doctor stands at offset 34, behind the registration id; a visit without triage has
            // an empty slot there and hands on an empty doctor.
            const QByteArray data(static_cast<const char *>(record->data), int(record->len));
            CurrentPatient.SetLastDoctor(Slot(data, 34));
        });
        // Kept only when handed over inside the save's transaction.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            // Setting objId to null tells the sender that the line was not written, and the save
            // must then store nothing. A line that comes outside a transaction is not refused but
            // merely missing from logs, so the checks on the size of logs show it.
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            if (log->token == refusedLogToken)
                log->objId = nullptr;
            else if (LogLineInTransaction(log))
                logs.append({QString::fromUtf8(log->oper), QString::fromUtf8(log->obj), QString::fromUtf8(log->note),
                             QString::number(log->token)});
        });
        // Off unless a test sets priceLevels, so that most dialogs are built for a practice
        // without price levels.
        bus.AddHandler(PM_CHARGE_HAS_PRICE_LEVELS,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<bool *>(b) = priceLevels; });
        // The number is the value stored, not the position in the list: 会员 comes second here, yet
        // a visit with that level has feeType 2.
        bus.AddHandler(PM_CHARGE_LIST_PRICE_LEVELS, [](intptr_t, intptr_t b) {
            *reinterpret_cast<PRICE_LEVEL_LIST *>(b) = {{0, QStringLiteral("普通")}, {2, QStringLiteral("会员")}};
        });
        // An id missing from names gives an empty string, which the introducer dialogs take as a
        // patient not found.
        bus.AddHandler(PM_PATIENT_GET_NAME, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = names.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        });
        // Triage sets the doctor's state in this table, so the doctors chosen in the tests need a
        // row to be updated.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO worker(id,name) VALUES('%1','李医生'),('%2','王医生')")
                                .arg(kDoctor1, kDoctor2)));
        // The options are global and outlive a test. Without the reset, a bNotifyDoc or
        // bLastDocEmpty set by one test would change the next.
        PatientOptions = PATIENT_OPTIONS();
    }

    void TearDown() override
    {
        // The picker belongs to the class, not to a dialog, and would otherwise stay in place for
        // the tests that follow.
        CDlg_NewPatient::SetDoctorListPicker({});
        PatientTestBase::TearDown();
    }

    void AddStaffAndTerms()
    {
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            list->push_back({kDoctor1, QStringLiteral("李医生")});
            list->push_back({kDoctor2, QStringLiteral("王医生")});
            list->push_back({kDoctor3, QStringLiteral("赵医生")});
        });
        // An id other than the first two doctors' falls to 首诊科, which is how doctor 3 gets there.
        bus.AddHandler(PM_STAFF_GET_BRANCH, [](intptr_t a, intptr_t b) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
            *reinterpret_cast<QString *>(b) = id == kDoctor1   ? QStringLiteral("修复科")
                                              : id == kDoctor2 ? QStringLiteral("种植科")
                                                               : QStringLiteral("首诊科");
        });
        fakes.staffNames = {{kDoctor1, QStringLiteral("李医生")}};
        fakes.Install(bus, CTestFakes::StaffNames);
        // Class 9 supplies the purposes, for which the dialog makes check boxes, and class 45 the
        // departments. The order within class 9 matters: the stored purposes are joined in the
        // order the boxes were created, not in the order they were checked.
        for (const auto &[termClass, list] : std::initializer_list<std::pair<int, QStringList>>{
                 {9, {QStringLiteral("洗牙"), QStringLiteral("补牙"), QStringLiteral("拔牙")}},
                 {45, {QStringLiteral("修复科"), QStringLiteral("首诊科"), QStringLiteral("种植科")}}}) {
            for (const QString &name : list)
                terms[termClass].push_back(std::make_unique<TERM_ITEM>(TERM_ITEM{name, name, {}, termClass, 0}));
        }
        // Hands out bare pointers to terms the fixture owns. A class without terms yields an empty
        // list. The terms are read from the map at each request, so a test may add some before it
        // builds its dialog.
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
            for (const auto &term : terms[int(a)])
                reinterpret_cast<TERM_LIST *>(b)->push_back(term.get());
        });
    }

    // Stores the patient and fills the global CurrentPatient to match, without going through
    // PM_PATIENT_SELECT. The object is cleared first so that nothing of an earlier patient shows
    // through. Sex and favorit are set on the object only, not in the row.
    void MakeCurrent(const QString &id, const QString &name, const QString &lastDoctor = {},
                     const QString &favorit = {})
    {
        AddPatient({id, name, {}, QStringLiteral("000001"), {}, {}, {}, lastDoctor});
        CurrentPatient.Clear();
        CurrentPatient.SetId(id);
        CurrentPatient.SetName(name);
        CurrentPatient.SetSex(QStringLiteral("女"));
        CurrentPatient.SetLastDoctor(lastDoctor);
        CurrentPatient.SetFavorit(favorit);
    }

    // findText gives -1 for a text not in the list, and the last assertion then fails. An ASSERT
    // in here leaves only this helper: the test is marked as failed but runs on.
    static void Select(QDialog &dialog, const char *combo, const QString &text)
    {
        auto *box = dialog.findChild<QComboBox *>(QLatin1String(combo));
        ASSERT_TRUE(box);
        box->setCurrentIndex(box->findText(text));
        ASSERT_GE(box->currentIndex(), 0) << text.toStdString();
    }

    // A purpose without a box changes nothing here and shows up later, when the stored or
    // announced purposes are compared.
    static void Check(QDialog &dialog, const QString &purpose)
    {
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
            if (box->text() == purpose)
                box->setChecked(true);
        }
    }

    // Filters by the bare event code and keeps the order of sending. The flags of a record can
    // hold more than that code, so the tests compare them separately.
    QList<SentRecord> Sent(uint16_t code) const
    {
        QList<SentRecord> found;
        for (const SentRecord &record : sent) {
            if (record.event == code)
                found.append(record);
        }
        return found;
    }

    // Gives the row only if the table holds exactly one. No row and several rows both yield an
    // empty list, so a comparison with the expected values also proves that nothing was inserted
    // twice.
    QStringList PatlogRow(const QString &columns)
    {
        const QList<QStringList> rows = db.Rows(QStringLiteral("SELECT %1 FROM patlog").arg(columns));
        return rows.size() == 1 ? rows.first() : QStringList();
    }

    // Each term has its own allocation because the dialogs receive its address: the vectors may
    // grow and move their elements, but the terms stay where they are.
    std::map<int, std::vector<std::unique_ptr<TERM_ITEM>>> terms;
    // Another name for the list in fakes, so clearing it here empties what the fake has recorded.
    QList<SentRecord> &sent = fakes.sent;
    QList<QStringList> logs;   // oper, object, note, token
    int refusedLogToken = -1;  // a log line of this token is not written
    QMap<QString, QString> names;
    bool priceLevels = false;
};

// ---- saving a registration ------------------------------------------------------

struct RegistrationCase {
    // Becomes part of the test's name, where googletest allows only letters, digits and
    // underscores, and no two cases may share one.
    const char *label;
    int secondsBefore;   // -1: a new registration; else triage of one made that long ago
    const char *doctor;  // triage combo text
    bool firstVisit;
    bool notify;
    // To be listed in the order of the check boxes, since the expected text is joined from this
    // list as it stands: 洗牙 and 拔牙 give "洗牙;拔牙;".
    QStringList purposes;
    // expected
    const char *timeWait;
    // The operation the log line names: 新增 for a registration made now, 修改 for the triage of an
    // older one.
    const char *oper;
    // True where the registration is created by this save. A later triage must not ask for the
    // charge a second time.
    bool chargeSent;
};

class RegistrationCases : public RegistrationTest, public ::testing::WithParamInterface<RegistrationCase> {};

// Saves one visit and then follows it through all its traces: the patlog row, the announcements,
// the notice to the doctor, the doctor's state, the log line and the first doctor in the patient
// row. A case is either a new registration or the triage of a row inserted beforehand.
TEST_P(RegistrationCases, SavesRowAnnouncesAndCounts)
{
    const RegistrationCase &c = GetParam();
    const QString patient = PatientId(7);
    MakeCurrent(patient, QStringLiteral("陈七"), kDoctor2);
    const bool triage = c.secondsBefore >= 0;
    const QString registrationId = QStringLiteral("ab000000000000000000000000000001");
    if (triage) {
        // For 90 seconds this gives 14:05:39 against a clock of 14:07:09. The save is expected to
        // turn the difference into minutes, 90 / 60, and store "1.5" as the waiting time.
        const QString start = now.addSecs(-c.secondsBefore).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,start_patient,bOrigin) VALUES('%1','%2','%3',%4)")
                                .arg(registrationId, patient, start)
                                .arg(c.firstVisit ? 1 : 0)));
    }
    PatientOptions.bNotifyDoc = c.notify;
    // A registration id opens an existing visit for triage. The form with the flags starts a new
    // visit, here for the current patient, since the first flag asks for a new patient and is
    // false.
    auto dialog = triage ? std::make_unique<CDlg_NewPatient>(registrationId, nullptr)
                         : std::make_unique<CDlg_NewPatient>(false, true, nullptr);
    Select(*dialog, "triageDoctor", QString::fromUtf8(c.doctor));
    dialog->findChild<QRadioButton *>(c.firstVisit ? "firstVisit" : "returnVisit")->setChecked(true);
    for (const QString &purpose : c.purposes)
        Check(*dialog, purpose);
    dialog->OnConfirm();

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
    const QStringList row = PatlogRow(QStringLiteral("id,doctor,start_patient,end_patient,time_wait,aim,bOrigin,favorit"));
    ASSERT_EQ(row.size(), 8) << "exactly one registration row";
    // The entry 未分诊 stands for no doctor. The line below takes doctor 1 for anything else, so a
    // case with another doctor would need his id worked out here.
    const bool triaged = QString::fromUtf8(c.doctor) != QStringLiteral("未分诊");
    const QString doctorId = triaged ? kDoctor1 : QString();
    EXPECT_EQ(row[1], doctorId);
    // Sending the patient to a doctor ends the wait, so end_patient is the time of the save.
    // Without a doctor it stays empty, since the patient is still waiting.
    EXPECT_EQ(row[3], triaged ? now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
    EXPECT_EQ(row[4], QString::fromUtf8(c.timeWait));
    EXPECT_EQ(row[5], c.purposes.isEmpty() ? QString() : c.purposes.join(u';') + u';');
    EXPECT_EQ(row[6], c.firstVisit ? "1" : "0");
    EXPECT_EQ(row[7], QString());
    if (triage) {
        EXPECT_EQ(row[0], registrationId);
    }

    ASSERT_EQ(Sent(NET_PATIENT_REGISTRATION_CHANGED).size(), 1);
    EXPECT_EQ(Sent(NET_PATIENT_REGISTRATION_CHARGE).size(), c.chargeSent ? 1 : 0);
    const QList<SentRecord> notices = Sent(NET_CHAT_TEXT);
    // Takes both the option and a doctor: the untriaged case has the option on and still sends no
    // notice, because nobody could receive it.
    ASSERT_EQ(notices.size(), c.notify && triaged ? 1 : 0);
    if (!notices.isEmpty()) {
        EXPECT_EQ(notices[0].flags, 0xD5007u);
        // The doctor addressed stands in the first slot and the sending user in the second. The
        // text runs from offset 68 to the end of the record, and comparing the whole remainder
        // also proves that no NUL follows it.
        EXPECT_EQ(Slot(notices[0].data, 0), kDoctor1);
        EXPECT_EQ(Slot(notices[0].data, 34), userId);
        EXPECT_EQ(notices[0].data.mid(68), QStringLiteral("请注意接诊患者：陈七").toUtf8());
    }
    // The worker rows are inserted without a state and read "0". Triage sets the chosen doctor to
    // 1 and announces the change once; an untriaged visit must touch neither.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT state FROM worker WHERE id='%1'").arg(kDoctor1)), triaged ? "1" : "0");
    EXPECT_EQ(Sent(NET_STAFF_STATE_CHANGED).size(), triaged ? 1 : 0);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0][0], QString::fromUtf8(c.oper));
    EXPECT_EQ(logs[0][1], QStringLiteral("挂号"));
    // The start time comes from the stored row, so the log and the table have to agree. The first
    // comma is a half-width one and the second full-width, and the comparison is exact.
    EXPECT_EQ(logs[0][2], QStringLiteral("姓名：陈七,开始时间：%1，接诊医生：%2")
                              .arg(row[2], triaged ? QStringLiteral("李医生") : QString()));
    // The same number ALogLineNotWrittenStoresNothingOfItsSave uses, as
    // NET_PATIENT_REGISTRATION_CHANGED, to refuse the visit's line.
    EXPECT_EQ(logs[0][3], "20503");

    // The visit goes to doctor 1 or to nobody, but the first doctor must be doctor 2. By now the
    // echo in SetUp has replaced the last doctor in CurrentPatient, so the dialog has to use the
    // old value and not the echoed one. A return visit leaves the column empty.
    const QString firstDoctor = db.Value(QStringLiteral("SELECT first_doctor FROM patient WHERE id='%1'").arg(patient));
    EXPECT_EQ(firstDoctor, c.firstVisit ? kDoctor2 : QString()) << "first doctor = last doctor before the visit";
    EXPECT_EQ(Sent(NET_PATIENT_FIRST_VISIT_CHANGED).size(), c.firstVisit ? 1 : 0);
}

// The three cases differ in more than triage. The first has notices on but no doctor, the second
// has everything at once, and the third has a doctor but notices off, so each condition for a
// notice fails once on its own.
INSTANTIATE_TEST_SUITE_P(
    Visits, RegistrationCases,
    ::testing::Values(
        RegistrationCase{"NotTriaged", -1, "未分诊", false, true, {}, "0", "新增", true},
        RegistrationCase{"TriagedAtOnce", -1, "李医生", true, true,
                         {QStringLiteral("洗牙"), QStringLiteral("拔牙")}, "0", "新增", true},
        RegistrationCase{"TriageNinetySecondsLater", 90, "李医生", false, false, {QStringLiteral("补牙")}, "1.5",
                         "修改", false}),
    [](const ::testing::TestParamInfo<RegistrationCase> &info) { return std::string(info.param.label); });

// Three rounds on one registration id, each changing the row behind an open dialog. Only a change
// the dialog has no say in may pass; a vanished row or another doctor has to stop the save.
TEST_F(RegistrationTest, TriageWritesOnlyItsChoicesAndNeedsTheRow)
{
    const QString patient = PatientId(7);
    MakeCurrent(patient, QStringLiteral("陈七"), kDoctor2);
    const QString registrationId = QStringLiteral("ab000000000000000000000000000002");
    const QString start = now.addSecs(-600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,start_patient) VALUES('%1','%2','%3')")
                            .arg(registrationId, patient, start)));
    {
        // Has to be built before the UPDATE below. It then holds the visit as not yet accepted,
        // and a save that wrote the whole row back would wipe out start_doctor and state 8.
        CDlg_NewPatient dialog(registrationId, nullptr);
        // The doctor accepts the visit while the front desk has it open.
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patlog SET start_doctor='%1',state=8 WHERE id='%2'")
                                .arg(start, registrationId)));
        Select(dialog, "triageDoctor", QStringLiteral("李医生"));
        dialog.OnConfirm();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(PatlogRow(QStringLiteral("doctor,start_doctor,state")), (QStringList{kDoctor1, start, "8"}));
    }
    {
        CDlg_NewPatient dialog(registrationId, nullptr);
        ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM patlog WHERE id='%1'").arg(registrationId)));
        // The round before left an announcement here, which would spoil the check that this
        // refused save sends none.
        sent.clear();
        Select(dialog, "triageDoctor", QStringLiteral("李医生"));
        dialog.OnConfirm();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
        EXPECT_TRUE(Sent(NET_PATIENT_REGISTRATION_CHANGED).isEmpty());
    }
    {
        // Another desk sends the visit to another doctor meanwhile: kept, and said.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,start_patient) VALUES('%1','%2','%3')")
                                .arg(registrationId, patient, start)));
        // Opened while the visit has no doctor; the UPDATE gives it doctor 2 afterwards. The save
        // must notice that the doctor is no longer the one it started from, leave him in place and
        // keep the dialog open.
        CDlg_NewPatient dialog(registrationId, nullptr);
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patlog SET doctor='%1' WHERE id='%2'").arg(kDoctor2, registrationId)));
        sent.clear();
        Select(dialog, "triageDoctor", QStringLiteral("李医生"));
        dialog.OnConfirm();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
        EXPECT_EQ(PatlogRow(QStringLiteral("doctor")), QStringList{kDoctor2});
        EXPECT_TRUE(Sent(NET_PATIENT_REGISTRATION_CHANGED).isEmpty());
    }
}

TEST_F(RegistrationTest, AnnouncementHasFixedSlots)
{
    // The stored favorit is doctor 1, while the test picks doctor 2 as the wished doctor. The slot
    // at 102 therefore shows whether the choice or the old value was sent.
    MakeCurrent(PatientId(8), QStringLiteral("周八"), {}, kDoctor1);
    CDlg_NewPatient dialog(false, true, nullptr);
    Select(dialog, "triageDoctor", QStringLiteral("李医生"));
    dialog.findChild<QRadioButton *>("firstVisit")->setChecked(true);
    // Called by hand because setChecked emits no click. It has to come before the wished doctor is
    // chosen, since going to a first visit sets that combo itself.
    dialog.OnFirstVisit();
    Select(dialog, "wishedDoctor", QStringLiteral("王医生"));
    Check(dialog, QStringLiteral("补牙"));
    Check(dialog, QStringLiteral("洗牙"));
    dialog.OnConfirm();

    const QList<SentRecord> records = Sent(NET_PATIENT_REGISTRATION_CHANGED);
    ASSERT_EQ(records.size(), 1);
    const QString id = dialog.Registration().GetId();
    const QByteArray aim = QStringLiteral("洗牙;补牙;").toUtf8();   // creation order, not click order
    // Ids of 32 bytes stand in slots of 34, so the patient begins at 68 and the wished doctor at
    // 102. The time takes 19 bytes of the 20 from 136 on, and the purposes begin at 156. Two zero
    // bytes close the record: with 14 bytes of purposes it is 172 bytes long.
    QByteArray expected(158 + aim.size(), '\0');
    auto put = [&expected](int offset, const QByteArray &text) { memcpy(expected.data() + offset, text.data(), text.size()); };
    put(0, id.toUtf8());
    put(34, kDoctor1.toUtf8());
    put(68, PatientId(8).toUtf8());
    put(102, kDoctor2.toUtf8());
    put(136, "2015-08-17 14:07:09");
    put(156, aim);
    EXPECT_EQ(records[0].flags, uint32_t(NET_PATIENT_REGISTRATION_CHANGED));
    // Compared as hex so that a failure shows where the bytes differ, including the NULs between
    // the slots.
    EXPECT_EQ(records[0].data.toHex(), expected.toHex());
    EXPECT_EQ(id.size(), 32);

    const QList<SentRecord> firstVisit = Sent(NET_PATIENT_FIRST_VISIT_CHANGED);
    ASSERT_EQ(firstVisit.size(), 1);
    // A 34-byte slot each for two ids and then the date as 8 digits, without a closing NUL: 76
    // bytes.
    EXPECT_EQ(firstVisit[0].data.size(), 68 + 8);
    EXPECT_EQ(Slot(firstVisit[0].data, 68), "20150817");
    const QList<SentRecord> charge = Sent(NET_PATIENT_REGISTRATION_CHARGE);
    ASSERT_EQ(charge.size(), 1);
    // Just the patient's id, with no slot padding around it.
    EXPECT_EQ(charge[0].data, PatientId(8).toUtf8());
}

TEST_F(RegistrationTest, RefusalsAndFailuresKeepTheDialogOpen)
{
    MakeCurrent(PatientId(9), QStringLiteral("吴九"));
    priceLevels = true;
    // The patient starts at level 0 and the visit is saved with 会员. At the end both the row and
    // CurrentPatient must show 2, so the chosen level has replaced the patient's.
    CurrentPatient.SetValue(QStringLiteral("feeType"), QStringLiteral("0"));
    {
        rights.remove(175);
        CDlg_NewPatient dialog(false, true, nullptr);
        dialog.OnConfirm();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("因为权限不足，您无法完成挂号操作!")});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        rights.insert(175);
    }
    {
        CDlg_NewPatient dialog(false, true, nullptr);
        // Index -1 means that nothing is chosen. Index 0 is 未分诊, a valid choice that saves, so
        // only -1 may bring up this message.
        dialog.findChild<QComboBox *>("triageDoctor")->setCurrentIndex(-1);
        dialog.OnConfirm();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("请选择就诊医生或未分诊!")});
    }
    {
        // Makes the save's statement fail while the connection and the other tables go on working.
        // The failure must leave nothing behind, neither an announcement nor a log line.
        ASSERT_TRUE(db.Exec(QStringLiteral("RENAME TABLE patlog TO patlog_away")));
        CDlg_NewPatient dialog(false, true, nullptr);
        Select(dialog, "feeType", QStringLiteral("会员"));
        dialog.OnConfirm();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaveFailed});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_TRUE(logs.isEmpty());
        // The table returns while the same dialog stays open. The choice of 会员 made before the
        // failure has to survive it and be stored by the second try.
        ASSERT_TRUE(db.Exec(QStringLiteral("RENAME TABLE patlog_away TO patlog")));
        // A second try saves, with the visit's price level.
        dialog.OnConfirm();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(PatlogRow(QStringLiteral("feeType")), QStringList{"2"});
        EXPECT_EQ(CurrentPatient.GetFeeType(), 2);
    }
}

// ---- doctor lists -----------------------------------------------------------------------

TEST_F(RegistrationTest, DoctorListsFollowDepartmentAndOptions)
{
    // The last doctor and the favorit differ on purpose: the triage combo must preselect the last
    // doctor, 王医生, and not the other one.
    MakeCurrent(PatientId(10), QStringLiteral("郑十"), kDoctor2, kDoctor1);
    auto texts = [](QComboBox *combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    {
        CDlg_NewPatient dialog(false, true, nullptr);
        auto *triage = dialog.findChild<QComboBox *>("triageDoctor");
        EXPECT_EQ(texts(triage), (QStringList{"未分诊", "李医生", "王医生"})) << "首诊科 never listed";
        EXPECT_EQ(triage->currentText(), "王医生");
        // A return visit leaves the wished doctor on "无"; a first visit restores the choice.
        EXPECT_EQ(dialog.findChild<QComboBox *>("wishedDoctor")->currentIndex(), 0);
        auto *departments = dialog.findChild<QComboBox *>("department");
        // The departments come from the term list, with 全部 put in front. 首诊科 is left out here as
        // its doctor is from the doctor combos.
        EXPECT_EQ(texts(departments), (QStringList{"全部", "修复科", "种植科"}));
        departments->setCurrentIndex(1);
        // Called by hand, as setting the index from code does not count as the user's choice for
        // QComboBox. With 修复科 selected only doctor 1 remains.
        dialog.FillDoctorCombos();
        EXPECT_EQ(texts(triage), (QStringList{"未分诊", "李医生"}));
        // Stands in for the list window: it writes the chosen name through the pointer and returns
        // true for a choice made.
        CDlg_NewPatient::SetDoctorListPicker([](QWidget *, QString *name) {
            *name = QStringLiteral("李医生");
            return true;
        });
        dialog.OnPickDoctorFromList();
        EXPECT_EQ(triage->currentText(), "李医生");
    }
    {
        // With a QString in second place the caller names the preferred doctor himself. An empty
        // one selects 未分诊, although the patient still has a last doctor.
        CDlg_NewPatient dialog(false, QString(), nullptr);
        EXPECT_EQ(dialog.findChild<QComboBox *>("triageDoctor")->currentIndex(), 0) << "empty preferred doctor";
    }
    {
        // The same dialog as in the first block, now with the option on: the last doctor is
        // ignored and 未分诊 is preselected.
        PatientOptions.bLastDocEmpty = true;
        CDlg_NewPatient dialog(false, true, nullptr);
        EXPECT_EQ(dialog.findChild<QComboBox *>("triageDoctor")->currentIndex(), 0);
    }
}

// ---- new patients ------------------------------------------------------------------------

class NewPatientTest : public RegistrationTest {
protected:
    // Name and sex are all a new patient needs under the default parameters. RefusesMissingFields
    // turns on the stricter checks.
    void Fill(CDlg_NewPatient &dialog, const QString &name, const QString &sex = QStringLiteral("男"))
    {
        dialog.findChild<QLineEdit *>("name")->setText(name);
        dialog.findChild<QComboBox *>("sex")->setEditText(sex);
    }
    QLineEdit *Edit(QDialog &dialog, const char *name) { return dialog.findChild<QLineEdit *>(QLatin1String(name)); }
    int PatientCount() { return db.Value(QStringLiteral("SELECT count(*) FROM patient")).toInt(); }
    // The questions shown, for tests that install their own answerer in order to say Yes.
    QStringList failedBoxes;
};

// A case fills either the age or the birthday and states what both must show afterwards, since
// each is worked out from the other. A refused entry leaves both empty.
struct AgeCase {
    const char *age;        // typed into the age, or nullptr
    const char *birthday;   // digits typed into the birthday, or nullptr
    const char *shownAge;
    const char *shownBirthday;   // the birthday edit's digits
    const char *refusal;         // the message shown, or nullptr
};

class AgeCases : public NewPatientTest, public ::testing::WithParamInterface<AgeCase> {};

// The age shown is the nominal one: this year - birth year + 1.
TEST_P(AgeCases, AgeAndBirthdayFollowEachOther)
{
    const AgeCase &c = GetParam();
    CDlg_NewPatient dialog(true, true, nullptr);
    auto *birthday = dialog.findChild<CEditDate *>("birthday");
    auto *age = Edit(dialog, "age");
    if (c.birthday)
        birthday->SetData(QString::fromUtf8(c.birthday));
    if (c.age) {
        // An edit that already holds a text reports no change when it is set again, so an empty
        // age over an empty edit would test nothing. Starting from 30 also fills in a birthday,
        // which the empty or refused age must then clear.
        age->setText(QStringLiteral("30"));
        age->setText(QString::fromUtf8(c.age));
    }
    EXPECT_EQ(age->text(), QString::fromUtf8(c.shownAge));
    EXPECT_EQ(birthday->GetData(), QString::fromUtf8(c.shownBirthday));
    EXPECT_EQ(capture.TakeBoxTexts(), c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
}

const char kIncompleteBirthday[] = "请填写完整患者的生日！";
const char kAgeRangeText[] = "年龄范围只允许在0-120岁之间！";

// A birthday in 1985 gives 2015 - 1985 + 1 = 31. Age 0 is the exception: the formula would lead to
// 2016, but the year stays 2015. The birthday in 2099 comes out at -83 and is refused for its
// range, while six digits are refused as incomplete.
INSTANTIATE_TEST_SUITE_P(
    ServerDate20150817, AgeCases,
    ::testing::Values(AgeCase{"30", nullptr, "30", "19860101", nullptr},   // 2015 - 30 + 1
                      AgeCase{"", nullptr, "", "", nullptr},
                      AgeCase{"121", nullptr, "", "", kAgeRangeText},
                      AgeCase{"abc", nullptr, "", "", kAgeRangeText},
                      AgeCase{"3岁", nullptr, "", "", kAgeRangeText},
                      AgeCase{"-3", nullptr, "", "", kAgeRangeText},
                      AgeCase{"2.5", nullptr, "", "", kAgeRangeText},
                      AgeCase{"0", nullptr, "0", "20150101", nullptr},
                      AgeCase{nullptr, "19850825", "31", "19850825", nullptr},
                      AgeCase{nullptr, "19991130", "17", "19991130", nullptr},
                      AgeCase{nullptr, "201502", "", "", kIncompleteBirthday},
                      AgeCase{nullptr, "20990101", "", "", kAgeRangeText}));   // a future birthday

// Typed digit by digit where the user clicked, over an empty birthday or one
// the age filled in: the passing dates on the way are not judged, the date
// left behind is.
TEST_F(NewPatientTest, ABirthdayTypedWholeIsKeptAndJudgedOnLeaving)
{
    // The second case types over 19860101, which the age of 30 filled in, and ends at 2015 - 2001
    // + 1 = 15. The third is complete but lies in the future, so leaving the field clears both
    // values.
    const struct {
        const char *age;      // typed first, or nullptr
        bool clickAtStart;
        const char *typed;
        const char *shownBirthday;
        const char *shownAge;
        bool refused;
    } cases[] = {{nullptr, false, "19900512", "19900512", "26", false},
                 {"30", true, "20010603", "20010603", "15", false},
                 {nullptr, true, "20990101", "", "", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        CDlg_NewPatient dialog(true, true, nullptr);
        dialog.show();
        dialog.activateWindow();
        // Focus moves between the edits only in an active window. Without the wait the birthday
        // might never be left, and so never judged.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *birthday = dialog.findChild<CEditDate *>("birthday");
        if (c.age)
            QTest::keyClicks(Edit(dialog, "age"), QString::fromUtf8(c.age));
        // Three pixels from the left edge puts the click at the first digit; the other case clicks
        // in the middle. Both must take the typed digits from the start of the date.
        const QPoint at = c.clickAtStart ? QPoint(3, birthday->height() / 2) : birthday->rect().center();
        QTest::mouseClick(birthday, Qt::LeftButton, Qt::NoModifier, at);
        QTest::keyClicks(birthday, QString::fromUtf8(c.typed));
        EXPECT_TRUE(capture.TakeBoxTexts().isEmpty()) << "nothing asked while typing";
        // Moving the focus away is what has the date judged. Until then no message may appear.
        Edit(dialog, "name")->setFocus();
        EXPECT_EQ(birthday->GetData(), QString::fromUtf8(c.shownBirthday));
        EXPECT_EQ(Edit(dialog, "age")->text(), QString::fromUtf8(c.shownAge));
        EXPECT_EQ(capture.TakeBoxTexts(), c.refused ? QStringList{kAgeRange} : QStringList());
    }
}

TEST_F(NewPatientTest, SavesPatientAndFirstVisit)
{
    // In this mode the dialog proposes a number made of the day and a serial of two digits:
    // 20150817 and 01.
    parameters["PatNumberMode"] = "1";
    CDlg_NewPatient dialog(true, true, nullptr);
    EXPECT_EQ(Edit(dialog, "recordNumber")->text(), "2015081701");
    Fill(dialog, QStringLiteral("O'Brien 张"));
    Edit(dialog, "age")->setText(QStringLiteral("30"));
    // Blanks around a swipe are no part of the card: the card dialog's lookup drops them too.
    Edit(dialog, "card")->setText(QStringLiteral(" ；12345？ "));
    Edit(dialog, "mobile")->setText(QStringLiteral("13800000000"));
    Select(dialog, "triageDoctor", QStringLiteral("李医生"));
    dialog.OnConfirm();

    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QList<QStringList> rows =
        db.Rows(QStringLiteral("SELECT id,name,sex,str1,birthday,birthdaydate,card,first_doctor,start_patient,bStop,"
                               "last_doctor,state FROM patient"));
    ASSERT_EQ(rows.size(), 1);
    const QStringList &row = rows[0];
    EXPECT_EQ(row[0], CurrentPatient.GetId());
    EXPECT_EQ(row[1], QStringLiteral("O`Brien 张")) << "stored form of an apostrophe";
    EXPECT_EQ(row[2], "男");
    EXPECT_EQ(row[3], "2015081701");
    EXPECT_EQ(row[4], "1986");   // 2015 - 30 + 1
    EXPECT_EQ(row[5], "19860101");
    // The full-width ； and ？ that enclose the digits go too, not only the blanks, so that the bare
    // card number is stored.
    EXPECT_EQ(row[6], "12345");
    EXPECT_EQ(row[7], kDoctor1);
    EXPECT_EQ(row[8], "20150817");
    EXPECT_EQ(row[10], QString()) << "last doctor is written by the registration's echo";
    EXPECT_EQ(row[11], "0") << "尚未开始, not the column's 治疗结束";

    const QList<SentRecord> added = Sent(NET_PATIENT_ADDED);
    ASSERT_EQ(added.size(), 1);
    // The patient's id in a slot of 34 bytes, then the doctor's 32 bytes without a closing NUL.
    EXPECT_EQ(added[0].data.size(), 34 + 32);
    EXPECT_EQ(Slot(added[0].data, 0), row[0]);
    EXPECT_EQ(Slot(added[0].data, 34), kDoctor1);
    ASSERT_EQ(logs.size(), 2);
    // The log keeps the apostrophe as typed, while the name column holds the backquote form.
    // Fields left empty keep their captions.
    EXPECT_EQ(logs[0], (QStringList{"新增", "患者", "姓名：O'Brien 张,电话：,手机：13800000000,日期：", "20496"}));
    EXPECT_EQ(PatlogRow(QStringLiteral("patient,bOrigin,doctor")), (QStringList{row[0], "1", kDoctor1}));
}

// The patient's texts take their columns' lengths as typed; purposes whose
// joined text would not fit the registration stop the dialog before the
// patient is stored.
TEST_F(NewPatientTest, TextsFitTheirColumnsBeforeAnythingIsStored)
{
    QStringList longPurposes;
    for (const char32_t letter : {U'甲', U'乙', U'丙', U'丁'}) {
        // Each name is 30 characters, 31 with its semicolon. All four come to 124 and are refused;
        // three come to 93 and fit.
        const QString name = QString(29, QChar(char16_t(letter))) + QStringLiteral("牙");
        longPurposes << name;
        // Must happen before the dialog is built, as it makes its check boxes from the terms it
        // finds then.
        terms[9].push_back(std::make_unique<TERM_ITEM>(TERM_ITEM{name, name, {}, 9, 0}));
    }
    CDlg_NewPatient dialog(true, true, nullptr);
    const struct {
        const char *edit;
        int length;
    } edits[] = {{"name", 30}, {"address", 60}, {"phone", 60}, {"mobile", 60}};
    for (const auto &e : edits)
        EXPECT_EQ(Edit(dialog, e.edit)->maxLength(), e.length) << e.edit;
    EXPECT_EQ(dialog.findChild<QComboBox *>("occupation")->lineEdit()->maxLength(), 20);

    Fill(dialog, QStringLiteral("孙一"));
    Select(dialog, "triageDoctor", QStringLiteral("李医生"));
    for (const QString &purpose : longPurposes)
        Check(dialog, purpose);
    dialog.OnConfirm();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("内容过长：就诊目的")});
    // Looking at both tables shows that the length is checked before the first insert. Checked
    // only at the visit, it would leave a patient without his registration.
    EXPECT_EQ(PatientCount(), 0);
    EXPECT_TRUE(db.Rows(QStringLiteral("SELECT id FROM patlog")).isEmpty());

    // Three of them fit (93 characters): stored as joined.
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        if (box->text() == longPurposes.last())
            box->setChecked(false);
    }
    dialog.OnConfirm();
    EXPECT_EQ(PatientCount(), 1);
    EXPECT_EQ(db.Value(QStringLiteral("SELECT aim FROM patlog")), longPurposes.mid(0, 3).join(u';') + u';');
}

TEST_F(NewPatientTest, RefusesMissingFields)
{
    // The two parameters switch on stricter checks. With the defaults a name and a sex are enough.
    parameters["SPECIAL_USER"] = "Brisko";
    parameters["MustBirthday"] = "1";
    CurrentPatient.SetId(QStringLiteral("before"));
    CurrentPatient.SetName(QStringLiteral("旧患者"));
    CDlg_NewPatient dialog(true, false, nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty()) << "Enter moves on, it does not save";
    // The steps build on each other: each fills in what the message before asked for, and the next
    // gap must be reported, one message at a time. The list therefore also pins the order of the
    // checks in OnConfirm.
    const QList<std::pair<std::function<void()>, QString>> steps = {
        {[] {}, QStringLiteral("请填写病人名称!")},
        {[&] { Edit(dialog, "name")->setText(QStringLiteral("孙一")); }, QStringLiteral("请填写病人性别!")},
        {[&] { dialog.findChild<QComboBox *>("sex")->setEditText(QStringLiteral("女")); },
         QStringLiteral("手机、电话必须至少填写一个!")},
        {[&] { Edit(dialog, "phone")->setText(QStringLiteral("010-1")); }, QStringLiteral("必须完整填写患者生日!")},
        {[&] { dialog.findChild<CEditDate *>("birthday")->SetData(QStringLiteral("19900512")); },
         QStringLiteral("请填写地址!")},
        {[&] { Edit(dialog, "address")->setText(QStringLiteral("北京")); }, QStringLiteral("请填写知晓方式!")},
    };
    for (const auto &[change, message] : steps) {
        change();
        dialog.OnConfirm();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{message});
        // A refused entry leaves the current patient as he was.
        EXPECT_EQ(CurrentPatient.GetId(), QStringLiteral("before")) << message.toStdString();
        EXPECT_EQ(CurrentPatient.GetName(), QStringLiteral("旧患者"));
    }
    EXPECT_EQ(PatientCount(), 0);
    // Taken away while the dialog is open. The last missing field is filled in below, so the right
    // is the only thing left that can stop the save.
    rights.remove(170);
    dialog.findChild<QComboBox *>("howKnow")->setEditText(QStringLiteral("朋友"));
    dialog.OnConfirm();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("对不起，您无此权限!")}) << "right checked at the save";
    EXPECT_EQ(PatientCount(), 0);
}

struct NumberCase {
    const char *mode;
    bool mayEditNumber;   // right 174
    const char *typed;    // nullptr: keep the proposal
    const char *message;  // nullptr: saved
    const char *numberAfter;
};

class NumberCases : public NewPatientTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberCases, DuplicateRecordNumbers)
{
    const NumberCase &c = GetParam();
    parameters["PatNumberMode"] = c.mode;
    if (!c.mayEditNumber)
        rights.remove(174);
    // Holds the number the dialog will propose in mode 1, so saving the proposal unchanged runs
    // into a duplicate.
    AddPatient({PatientId(1), QStringLiteral("钱二"), {}, QStringLiteral("2015081701")});
    AddPatient({PatientId(2), QStringLiteral("钱三"), {}, QStringLiteral("A7")});
    AddPatient({PatientId(3), QStringLiteral("钱五"), {}, QStringLiteral("B`8")});   // stored form of "B'8"
    CDlg_NewPatient dialog(true, false, nullptr);
    auto *number = Edit(dialog, "recordNumber");
    // In mode 0 numbers are typed by hand, so the edit stays open even without the right. The
    // QByteArray makes this a comparison of texts and not of two pointers. Read-only stops the
    // user but not setText, which is how the last case gets A9 into the edit.
    EXPECT_EQ(number->isReadOnly(), !c.mayEditNumber && QByteArray(c.mode) != "0");
    if (c.typed)
        number->setText(QString::fromUtf8(c.typed));
    // Written once the dialog has already proposed 2015081701. This line moves the serial on, so
    // the number worked out anew after the refusal is 2015081702.
    AddLog(20496, QStringLiteral("2015-08-17 09:00:00"));   // someone else numbered a patient meanwhile
    Fill(dialog, QStringLiteral("钱四"));
    dialog.OnConfirm();
    EXPECT_EQ(capture.TakeBoxTexts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    EXPECT_EQ(PatientCount(), c.message ? 3 : 4);
    EXPECT_EQ(number->text(), QString::fromUtf8(c.numberAfter));
}

INSTANTIATE_TEST_SUITE_P(
    PatNumberMode, NumberCases,
    ::testing::Values(
        NumberCase{"0", true, "A7", "已存在相同病历号，请重新输入！", "A7"},
        NumberCase{"1", true, nullptr, "已存在相同病历号，点击确定后将自动重新计算病历号，然后重试或手动修改！",
                   "2015081702"},
        // A typed quote is a value, not SQL: no false duplicate.
        NumberCase{"0", true, "x' or '1'='1", nullptr, "x' or '1'='1"},
        // The typed number is compared in the form it is stored in.
        NumberCase{"0", true, "B'8", "已存在相同病历号，请重新输入！", "B'8"},
        // Without right 174 the read-only number offered is the one checked and saved.
        NumberCase{"1", false, "A9", "已存在相同病历号，点击确定后将自动重新计算病历号，然后重试或手动修改！",
                   "2015081702"}));

TEST_F(NewPatientTest, SameNamePatientsAreListedExactly)
{
    AddPatient({PatientId(1), QStringLiteral("Li Lei"), {}, QStringLiteral("001")});
    AddPatient({PatientId(2), QStringLiteral("LI LEI"), {}, QStringLiteral("002")});   // equal to the database only
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patient SET first_date = '20261216' WHERE id = '%1'").arg(PatientId(1))));
    CDlg_NewPatient dialog(true, false, nullptr);
    Fill(dialog, QStringLiteral("Li Lei"));
    dialog.OnCheckSameName();
    auto *grid = dialog.findChild<CGridCtrl *>("sameNameGrid");
    ASSERT_TRUE(grid);
    // The heading and one patient. The database finds LI LEI equal as well, so the dialog has to
    // compare the names exactly itself.
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetItemText(1, 1), "001");
    EXPECT_EQ(grid->GetItemText(1, 2), "2026-12-16");   // the first visit in the lists' form of a day
    // The patient's id travels as the name of the row's first cell, not as visible text.
    EXPECT_EQ(grid->GetCellName(1, 0), PatientId(1));

    dialog.OnConfirm();   // the question answered with anything but Yes stops the save
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("存在同名患者，是否继续新增患者？")});
    EXPECT_EQ(PatientCount(), 2);

    Fill(dialog, QStringLiteral("韩梅梅"));
    dialog.OnCheckSameName();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("不存在同名患者！")});
    dialog.OnRegisterSelectedFirst();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("请选择要挂号的患者！")});
}

// The buttons beside the same-name list register the patient chosen there,
// and only when the patient service did make him current.
TEST_F(NewPatientTest, ChosenSameNamePatientIsRegisteredOnlyWhenCurrent)
{
    const QString chosen = PatientId(3);
    AddPatient({chosen, QStringLiteral("Han Mei"), {}, QStringLiteral("003")});
    // The round without a switch comes first, while patlog is still empty, and must leave it so.
    // Its handler does nothing, so it does not disturb the second round if it is still registered.
    for (const bool switched : {false, true}) {
        CurrentPatient.Clear();
        bus.AddHandler(PM_PATIENT_SELECT, [switched](intptr_t a, intptr_t) {
            if (switched)
                CurrentPatient.SetId(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        });
        CDlg_NewPatient dialog(true, true, nullptr);
        Fill(dialog, QStringLiteral("Han Mei"));
        dialog.OnCheckSameName();
        auto *grid = dialog.findChild<CGridCtrl *>("sameNameGrid");
        ASSERT_TRUE(grid);
        grid->SetFocusCell(1, 0);
        // The grid's notice of a changed selection, sent by hand as if the user had clicked the
        // row. Row 0 is the heading, so the first patient is row 1.
        NM_GRIDVIEW picked;
        picked.code = GVN_SELCHANGED;
        picked.iRow = 1;
        emit grid->notify(picked);
        dialog.OnRegisterSelectedReturn();
        EXPECT_EQ(PatlogRow(QStringLiteral("patient,bOrigin")),
                  switched ? (QStringList{chosen, "0"}) : QStringList()) << "switched " << switched;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, switched);
    }
}

TEST_F(NewPatientTest, FailedInsertTellsTheUser)
{
    // Lets the insert itself fail after all the dialog's own checks have passed. The question
    // about the same name must be answered Yes to get that far, which is why the answerer is
    // replaced below.
    ASSERT_TRUE(db.Exec(QStringLiteral("ALTER TABLE patient ADD UNIQUE(name)")));
    AddPatient({PatientId(1), QStringLiteral("冯五")});
    CDlg_NewPatient dialog(true, false, nullptr);
    Fill(dialog, QStringLiteral("冯五"));
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        failedBoxes.append(request.text);
        return QMessageBox::Yes;
    });
    dialog.OnConfirm();
    EXPECT_EQ(failedBoxes, (QStringList{QStringLiteral("存在同名患者，是否继续新增患者？"), kSaveFailed}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // A patient who was not stored must not become the current one.
    EXPECT_TRUE(CurrentPatient.GetId().isEmpty());
    EXPECT_TRUE(Sent(NET_PATIENT_ADDED).isEmpty());
}

// The patient and the visit each stand or fall with their log line, which
// the branch queue is made from.
TEST_F(NewPatientTest, ALogLineNotWrittenStoresNothingOfItsSave)
{
    refusedLogToken = NET_PATIENT_ADDED;
    CDlg_NewPatient first(true, true, nullptr);
    Fill(first, QStringLiteral("褚六"));
    first.OnConfirm();
    EXPECT_EQ(capture.TakeBoxTexts().size(), 1);
    EXPECT_NE(first.result(), QDialog::Accepted);
    EXPECT_EQ(PatientCount(), 0);
    EXPECT_TRUE(Sent(NET_PATIENT_ADDED).isEmpty());

    refusedLogToken = NET_PATIENT_REGISTRATION_CHANGED;
    CDlg_NewPatient second(true, true, nullptr);
    Fill(second, QStringLiteral("褚六"));
    Select(second, "triageDoctor", QStringLiteral("李医生"));
    second.OnConfirm();
    // Just the one message about the visit. There is no question about a same name, because the
    // first dialog stored nobody called 褚六.
    EXPECT_EQ(capture.TakeBoxTexts().size(), 1);
    EXPECT_EQ(PatientCount(), 1) << "the patient stands on his own";
    EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM patlog")), "0");
    // The bar tells an empty or NULL date from a query that gave no value: the former yields "|",
    // the latter an empty text.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT concat(ifnull(first_date,''),'|') FROM patient")), "|") << "no first visit without the visit";
    // Only the patient's own line from the second dialog. The two refused lines never got into the
    // list.
    EXPECT_EQ(logs.size(), 1);
}

TEST_F(NewPatientTest, RegistrationLostWithTheConnectionIsReported)
{
    // From the announcement of the new patient on, no connection can be had.
    bool connectionsGone = false;
    // The announcement goes out between the two saves, after the patient is stored and before his
    // visit is. Cutting the connection here hits exactly the registration.
    bus.AddHandler(PM_NET_SEND, [&](intptr_t a, intptr_t) {
        if (NetEventCode(reinterpret_cast<const NET_RECORD *>(a)->flags) == NET_PATIENT_ADDED)
            connectionsGone = true;
    });
    // Takes back the recordset already handed out for the request. It is released so that it is
    // not lost, and the null pointer tells the caller that no connection was to be had.
    bus.AddHandler(PM_DB_GET_RECORDSET, [&](intptr_t, intptr_t b) {
        auto **rs = reinterpret_cast<IDbRecordset **>(b);
        if (connectionsGone && *rs) {
            (*rs)->Release();
            *rs = nullptr;
        }
    });
    parameters["PatNumberMode"] = "0";   // numbers typed by hand, none here
    // Taken, the offer to register again finds the server back.
    bool takeOffer = false;
    QStringList asked;
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        asked << request.text;
        // Runs while the question is open. Taking the offer brings the connection back before the
        // dialog tries again; declining leaves it cut, and the visit stays unsaved.
        connectionsGone = !takeOffer;
        return takeOffer ? QMessageBox::Yes : QMessageBox::No;
    });
    for (const bool take : {true, false}) {
        takeOffer = take;
        asked.clear();
        // The names differ so that the second round is not asked about a patient of the same name,
        // which would add an entry to asked.
        const QString name = take ? QStringLiteral("褚六") : QStringLiteral("褚七");
        CDlg_NewPatient dialog(true, true, nullptr);
        Fill(dialog, name);
        dialog.OnConfirm();
        // The next round must start with a working connection, whatever the answer left behind.
        connectionsGone = false;
        EXPECT_EQ(asked, QStringList{QStringLiteral("患者已保存，挂号没有保存：数据库繁忙或无法连接\n\n是否重新挂号？")});
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "the patient is stored";
        EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM patient WHERE name='%1'").arg(name)), "1");
        EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM patlog p JOIN patient q ON q.id=p.patient "
                                          "WHERE q.name='%1'").arg(name)),
                  take ? "1" : "0");
    }
}

// A click held during the save's wait, or made on the dialog once it has
// saved and closed, stores neither the patient nor his visit again.
TEST_F(NewPatientTest, ClickAfterTheSaveStoresNothingMore)
{
    parameters["PatNumberMode"] = "0";   // numbers typed by hand, none here
    // Gives the new-patient round a same-name question, so that a second save would also show as a
    // second question.
    AddPatient({PatientId(1), QStringLiteral("冯五")});
    MakeCurrent(PatientId(2), QStringLiteral("蒋二"));
    for (const bool newPatient : {false, true}) {
        SCOPED_TRACE(newPatient);
        CDlg_NewPatient dialog(newPatient, true, nullptr);
        if (newPatient)
            Fill(dialog, QStringLiteral("冯五"));
        auto *confirm = dialog.findChild<QPushButton *>("confirm");
        ASSERT_TRUE(confirm);
        bool clickedDuringSave = false;
        // Fires at the next turn of an event loop: inside OnConfirm if the save waits there,
        // otherwise in processEvents below. Bound to the dialog, it is dropped if the dialog goes
        // first.
        QTimer::singleShot(0, &dialog, [&] {
            clickedDuringSave = true;
            confirm->click();
        });
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            failedBoxes << request.text;
            return QMessageBox::Yes;
        });
        failedBoxes.clear();
        dialog.OnConfirm();
        QApplication::processEvents();
        confirm->click();
        EXPECT_TRUE(clickedDuringSave);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(failedBoxes, newPatient ? QStringList{QStringLiteral("存在同名患者，是否继续新增患者？")} : QStringList());
        // The first round registers 蒋二 and leaves the single 冯五 alone. The second adds one more 冯五
        // and his visit. A click that got through would raise one of the two counts.
        EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM patient WHERE name='冯五'")), newPatient ? "2" : "1");
        EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM patlog")), newPatient ? "2" : "1");
    }
}

// ---- introducers -------------------------------------------------------------------------

TEST_F(RegistrationTest, SetIntroducerStoresOnlyOnOk)
{
    MakeCurrent(PatientId(3), QStringLiteral("卫三"));
    // The table holds only this patient, so no WHERE is needed. The row and CurrentPatient must
    // both name patient 4 before the dialog reads them.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patient SET assist_doctor='%1'").arg(PatientId(4))));
    CurrentPatient.SetAssistDoctor(PatientId(4));
    names[PatientId(4)] = QStringLiteral("老客户");
    names[PatientId(5)] = QStringLiteral("新朋友");
    auto stored = [this] { return db.Value(QStringLiteral("SELECT assist_doctor FROM patient WHERE id='%1'").arg(PatientId(3))); };
    {
        CDlgSetIntroducer dialog;
        EXPECT_EQ(dialog.findChild<QLineEdit *>("introducerName")->text(), "老客户");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(stored(), PatientId(4));
    }
    {
        CDlgSetIntroducer dialog;
        // Patient 6 has no entry in names, so the lookup comes back empty and the pick is refused.
        // 32785 is the control id the quick-search edit reports.
        dialog.OnSearchPicked(32785, PatientId(6));
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("没有找到患者！请重新输入!")});
        dialog.OnSearchPicked(32785, PatientId(5));
        EXPECT_EQ(dialog.findChild<QLineEdit *>("introducerName")->text(), "新朋友");
        EXPECT_EQ(stored(), PatientId(4)) << "nothing stored before OK";
        dialog.accept();
        EXPECT_EQ(stored(), PatientId(5));
        EXPECT_EQ(CurrentPatient.GetAssistDoctor(), PatientId(5));
    }
    {
        CDlgSetIntroducer dialog;
        dialog.OnClear();
        // The choice is cleared first and the table taken away afterwards, so only the store can
        // fail. The dialog must stay open with the cleared choice, and the second accept then
        // empties the column.
        ASSERT_TRUE(db.Exec(QStringLiteral("RENAME TABLE patient TO patient_away")));
        dialog.accept();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaveFailed});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(db.Exec(QStringLiteral("RENAME TABLE patient_away TO patient")));
        dialog.accept();
        EXPECT_EQ(stored(), QString());
    }
}

TEST_F(RegistrationTest, FindIntroducerHandsBackThePick)
{
    names[PatientId(5)] = QStringLiteral("新朋友");
    {
        CDlgIntroducer dialog;
        dialog.OnSearchPicked(32785, QString());
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("没有找到患者！请重新输入!")});
        // A found patient closes this dialog at once, without an OK, unlike the one that sets the
        // introducer. The refused pick before it must have left the dialog usable.
        dialog.OnSearchPicked(32785, PatientId(5));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.id, PatientId(5));
        EXPECT_EQ(dialog.name, "新朋友");
    }
    {
        CDlgIntroducer dialog;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        // Enter without a pick also counts as accepted. A caller therefore has to look at the id,
        // not just at the result, to know whether someone was chosen.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.id.isEmpty());
        EXPECT_TRUE(dialog.name.isEmpty());
    }
}

} // namespace
