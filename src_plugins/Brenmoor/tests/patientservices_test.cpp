// The patient questions and hooks of the built module over the bus: the
// current patient, answers from the cache and the database, the salutation,
// registering a visit, annual statistics and the message tasks.
#include "patienttestbase.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

namespace {

// This doctor is both first and last doctor of patient 1, while patient 2 has none. The access
// test logs in as him, and the registration test passes his id in.
const QString kServicesDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");

class PatientServicesTest : public PatientTestBase {
protected:
    // Tables made by the module itself, rows added, then the module started
    // again so that its cache holds them.
    void SetUp() override
    {
        // The base must have its database ready before StartModulesWithPatients creates tables and
        // rows in it.
        PatientTestBase::SetUp();
        StartModulesWithPatients({{PatientId(1), "王五", "ww", "000001", "010-1", "13900000001", kServicesDoctor, kServicesDoctor},
                                  {PatientId(2), "赵六", "zl", "000002", "010-2", "13900000002"}});
        // Not cached: read at each question.
        ASSERT_TRUE(db.Exec("UPDATE patient SET sex='女', feeType=2, bRefuse=1 WHERE id='" + PatientId(2) + "'"));
    }

    // Asks a question whose answer is a string: the id goes in as UTF-8 bytes, the address of the
    // result as the second parameter. The result starts as "preset", so a test can tell a question
    // left unanswered from one answered with an empty string.
    QString Text(int message, const QString &id)
    {
        QString out = QStringLiteral("preset");
        // The bytes need a variable of their own, because the bus gets only a pointer into them
        // and they must live until Send returns.
        const QByteArray raw = id.toUtf8();
        bus.Send(message, reinterpret_cast<intptr_t>(raw.constData()), reinterpret_cast<intptr_t>(&out));
        return out;
    }

    // Yes/no counterpart of Text. Tests pass the opposite of the answer they expect, so a handler
    // that writes nothing fails the check; for an id that should leave the flag alone they pass
    // the expected value itself.
    int Flag(int message, const QString &id, bool preset)
    {
        bool out = preset;
        const QByteArray raw = id.toUtf8();
        bus.Send(message, reinterpret_cast<intptr_t>(raw.constData()), reinterpret_cast<intptr_t>(&out));
        return out;
    }

    PATIENT_ID_NAME Current()
    {
        // Filled with "x" so that an empty id or name afterwards proves the module wrote it, as it
        // must when no patient is selected.
        PATIENT_ID_NAME current{"x", "x"};
        bus.Send(PM_PATIENT_GET_CURRENT, 0, reinterpret_cast<intptr_t>(&current));
        return current;
    }

    void Select(const QString &id)
    {
        const QByteArray raw = id.toUtf8();
        bus.Send(PM_PATIENT_SELECT, reinterpret_cast<intptr_t>(raw.constData()));
    }
};

TEST_F(PatientServicesTest, SelectingMakesThePatientCurrentAndAnnouncesIt)
{
    EXPECT_EQ(Current().id, "");
    EXPECT_EQ(Current().name, "");
    Select(PatientId(2));
    EXPECT_EQ(patientChanged, 1);
    EXPECT_EQ(Current().id, PatientId(2));
    EXPECT_EQ(Current().name, "赵六");
    QString number;
    bus.Send(PM_PATIENT_GET_CURRENT_NUMBER, 0, reinterpret_cast<intptr_t>(&number));
    EXPECT_EQ(number, "000002");
    // Starts at -1, so the 2 that SetUp wrote into the table can only come from an answer.
    int32_t feeType = -1;
    bus.Send(PM_PATIENT_GET_FEE_TYPE, 0, reinterpret_cast<intptr_t>(&feeType));
    EXPECT_EQ(feeType, 2);

    // A doctor limited to his own patients cannot switch to another doctor's.
    userId = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The user id set above matches neither doctor of patient 1. With this right the switch is
    // therefore refused with a message box, and patient 2 stays current.
    rights << 1861;
    Select(PatientId(1));
    EXPECT_EQ(Current().id, PatientId(2));
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes().first().text, "因为权限原因，您无法切换到该患者！");
    // The right stays in force and only the user changes: patient 1 is now his own patient. The
    // counter then stands at 2, not 3, which shows that the refused switch announced nothing.
    userId = kServicesDoctor;
    Select(PatientId(1));
    EXPECT_EQ(Current().id, PatientId(1));
    EXPECT_EQ(patientChanged, 2);

    bus.Send(PM_USER_LOGOUT);
    EXPECT_EQ(Current().id, "");
}

// Patients 1 and 2 are in the cache since SetUp. Patient 3 is inserted afterwards, which separates
// questions that fall back to the table from those that do not.
TEST_F(PatientServicesTest, CacheAnswersAndTheDatabaseOnlyForNames)
{
    EXPECT_EQ(Text(PM_PATIENT_GET_NUMBER, PatientId(1)), "000001");
    EXPECT_EQ(Text(PM_PATIENT_GET_PHONE, PatientId(1)), "010-1");
    EXPECT_EQ(Text(PM_PATIENT_GET_MOBILE, PatientId(2)), "13900000002");
    EXPECT_EQ(Text(PM_PATIENT_GET_NAME, PatientId(1)), "王五");
    EXPECT_EQ(Text(PM_PATIENT_GET_NAME, ""), "");
    // Added on another workstation after the cache was loaded.
    AddPatient({PatientId(3), "孙七", "sq", "000003"});
    // The name of an uncached patient is looked up in the table, but the number is answered from
    // the cache alone and comes back empty, not as "preset".
    EXPECT_EQ(Text(PM_PATIENT_GET_NAME, PatientId(3)), "孙七");
    EXPECT_EQ(Text(PM_PATIENT_GET_NUMBER, PatientId(3)), "");
    // Placed unescaped in a condition, this id would match every row and bring back somebody's
    // name; it must be treated as one unknown id.
    EXPECT_EQ(Text(PM_PATIENT_GET_NAME, "x' or '1'='1"), "");
}

// The name services answer with the name as stored, whatever the quick
// lookup block holds in its place.
class PatientNameServiceTest : public PatientServicesTest {
protected:
    void SetUp() override
    {
        // Calls the base directly and skips the SetUp of PatientServicesTest, which would insert
        // its own patients under the same ids 1 and 2.
        PatientTestBase::SetUp();
        StartModulesWithPatients({{PatientId(1), "王|五", "w|w", "00|01"},
                                  {PatientId(2), "李｜四", "ls", "000002"},
                                  {PatientId(3), "O`Brien", "ob", "000003"}});
    }
};

// The names hold a plain bar, a full-width bar and a backtick, and the number of patient 1 has a
// bar too. A substitute character kept by the cache would show up in these comparisons.
TEST_F(PatientNameServiceTest, NamesAndNumbersComeBackExactlyAsStored)
{
    const struct {
        int patient;
        const char *name, *number;
    } cases[] = {{1, "王|五", "00|01"}, {2, "李｜四", "000002"}, {3, "O`Brien", "000003"}};
    for (const auto &c : cases) {
        EXPECT_EQ(Text(PM_PATIENT_GET_NAME, PatientId(c.patient)), QString::fromUtf8(c.name));
        EXPECT_EQ(Text(PM_PATIENT_GET_NUMBER, PatientId(c.patient)), QString::fromUtf8(c.number));
    }
    // The current patient's name is answered by another message than PM_PATIENT_GET_NAME, so it is
    // checked separately.
    Select(PatientId(1));
    EXPECT_EQ(Current().name, "王|五");
}

// The limit is 14 years, counted as 14 * 365 = 5110 days when there is a birth date: 5110 days old
// is still a child, 5111 is not. With only a birth year the difference of the years decides, so 13
// is a child and 14 an adult. In the last case the date cannot be read and the year is 0; the
// adult form is expected, so the leading 2024 must not be taken as a birth year.
TEST_F(PatientServicesTest, SalutationByAgeAndSex)
{
    const QDate today = now.date();
    const struct {
        const char *sex;
        int birthYear;
        QString birthdate;
        const char *salutation;
    } cases[] = {
        {"男", 0, today.addDays(-5110).toString("yyyyMMdd"), "小朋友"},
        {"女", 0, today.addDays(-5111).toString("yyyyMMdd"), "女士"},
        {"男", today.year() - 13, "", "小朋友"},
        {"男", today.year() - 14, "", "先生"},
        {"女", 0, "2024xx01", "女士"},
    };
    for (const auto &c : cases) {
        // The same patient is rewritten for each case while the modules run, so the salutation has
        // to follow the table and not what was loaded at the start.
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patient SET sex='%1',birthday=%2,birthdaydate='%3' WHERE id='%4'")
                                .arg(c.sex)
                                .arg(c.birthYear)
                                .arg(c.birthdate, PatientId(1))));
        EXPECT_EQ(Text(PM_PATIENT_GET_SALUTATION, PatientId(1)), c.salutation) << c.birthYear << " " << c.sex;
    }
    // A short, malformed id is answered with an empty string, whereas a well-formed id that no
    // patient has leaves the caller's text untouched.
    EXPECT_EQ(Text(PM_PATIENT_GET_SALUTATION, "123456789"), "");
    EXPECT_EQ(Text(PM_PATIENT_GET_SALUTATION, PatientId(9)), "preset");
}

TEST_F(PatientServicesTest, VisitAndSealQuestions)
{
    // No visit exists yet, so the answer is yes; the two visits inserted next turn it to no.
    EXPECT_EQ(Flag(PM_PATIENT_IS_FIRST_VISIT, PatientId(1), false), 1);
    ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,bOrigin,start_patient) VALUES('r1','" + PatientId(1) +
                        "',1,'2024-01-01 08:00:00'),('r2','" + PatientId(1) + "',0,'2024-02-01 08:00:00')"));
    EXPECT_EQ(Flag(PM_PATIENT_IS_FIRST_VISIT, PatientId(1), true), 0);
    EXPECT_EQ(Flag(PM_PATIENT_REFUSES_SMS, PatientId(2), false), 1);
    EXPECT_EQ(Flag(PM_PATIENT_REFUSES_SMS, PatientId(9), true), 1);   // unknown: unchanged
    // Dates in this column are written as yyyyMMdd, and the test clock stands at 2024-03-05.
    // Patient 2 has no last date and so has not visited today.
    ASSERT_TRUE(db.Exec("UPDATE patient SET last_date='20240305' WHERE id='" + PatientId(1) + "'"));
    EXPECT_EQ(Flag(PM_PATIENT_VISITED_TODAY, PatientId(1), false), 1);
    EXPECT_EQ(Flag(PM_PATIENT_VISITED_TODAY, PatientId(2), true), 0);
    // An unknown patient counts as active: the flag goes in false and comes back true.
    EXPECT_EQ(Flag(PM_PATIENT_IS_ACTIVE, PatientId(9), false), 1);
}

// The two refusals treat the caller's text differently: without a current patient it is emptied,
// with an open registration today it keeps its "abc".
TEST_F(PatientServicesTest, RegisteringAVisitNeedsAPatientWithoutAnOpenRegistration)
{
    QString text = "abc";
    bus.Send(PM_PATIENT_REGISTER_VISIT, 0, reinterpret_cast<intptr_t>(&text));
    EXPECT_EQ(text, "");
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes().first().text, "请先选择某个患者或者点击【新建患者】按钮。");

    Select(PatientId(1));
    rights << 175;
    // The visit starts on the day of the test clock and is given no end, which makes it an
    // unfinished registration of today.
    ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,start_patient) VALUES('r1','" + PatientId(1) +
                        "','2024-03-05 08:00:00')"));
    text = "abc";
    bus.Send(PM_PATIENT_REGISTER_VISIT, 0, reinterpret_cast<intptr_t>(&text));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(capture.Boxes().last().text, "该患者今日存在未完成的挂号，不能再次挂号！");
}

TEST_F(PatientServicesTest, RegisteringANewPatientStartsWithTheAppointmentsNameAndMobile)
{
    rights << 170;
    const NEW_PATIENT_SEED seed{QStringLiteral("钱临时"), QStringLiteral("13600000009")};
    QStringList shown;
    // Must be queued before Send, which does not return while the modal dialog is open. The
    // dialog's own event loop runs this function; if no dialog came up, the list stays empty and
    // the comparison below fails.
    QTimer::singleShot(0, [&shown] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown << dialog->findChild<QLineEdit *>(QStringLiteral("name"))->text()
              << dialog->findChild<QLineEdit *>(QStringLiteral("mobile"))->text();
        // Closing the dialog lets Send return, and stands for the user cancelling.
        dialog->reject();
    });
    // Filled beforehand so that the empty text at the end shows the module cleared it.
    QString text = kServicesDoctor;
    bus.Send(PM_PATIENT_REGISTER_VISIT, reinterpret_cast<intptr_t>(&seed), reinterpret_cast<intptr_t>(&text));
    EXPECT_EQ(shown, QStringList({QStringLiteral("钱临时"), QStringLiteral("13600000009")}));
    EXPECT_EQ(text, "") << "a cancelled registration hands back no patient";
}

TEST_F(PatientServicesTest, AnnualNewPatientsPerMonth)
{
    ASSERT_TRUE(db.Exec("UPDATE patient SET first_date='20230115' WHERE id='" + PatientId(1) + "'"));
    ASSERT_TRUE(db.Exec("UPDATE patient SET first_date='20241231' WHERE id='" + PatientId(2) + "'"));
    ASSERT_TRUE(statOwner);
    // Two years are asked for, and value[i] of a month's row belongs to the i-th year. The first
    // date 20230115 thus counts in rows[0].value[0], and 20241231 in rows[11].value[1].
    STAT_QUERY query{1, statOwner, {2023, 2024, 0}, 2};
    STAT_MONTH_ROWS rows;
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&query), reinterpret_cast<intptr_t>(&rows));
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0].label, "1月");
    EXPECT_EQ(rows[0].value[0], 1);
    EXPECT_EQ(rows[0].value[1], 0);
    EXPECT_EQ(rows[11].value[1], 1);
    // Another owner's kind, or a kind the module does not have: no rows.
    rows.clear();
    // Both refused queries write to the same cleared list, so a row added by either one fails the
    // final check.
    query.owner = nullptr;
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&query), reinterpret_cast<intptr_t>(&rows));
    query = STAT_QUERY{7, statOwner, {2023, 0, 0}, 1};
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&query), reinterpret_cast<intptr_t>(&rows));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(PatientServicesTest, MessageTasksLookAheadForBirthdaysAndBackForTreatments)
{
    // Both patients have their birthday on 6 March, one day after the test clock, and the task's
    // "1" reaches that day. Patient 2 refuses messages, so one greeting is queued, for today at
    // the task's time.
    ASSERT_TRUE(db.Exec("UPDATE patient SET birthdaydate='19800306', sex='男', birthday=1980 WHERE id='" +
                        PatientId(1) + "'"));
    ASSERT_TRUE(db.Exec("UPDATE patient SET birthdaydate='19900306', bRefuse=1 WHERE id='" + PatientId(2) + "'"));
    SMS_TASK birthday{"t1", "生日", "<Call><PatName>，生日快乐", "1", "09:30", "", 200, true};
    bus.Send(PM_SMS_RUN_TASK, reinterpret_cast<intptr_t>(&birthday));
    EXPECT_EQ(queuedSms, (QList<QStringList>{{"王五", "13900000001", "先生王五，生日快乐", "2024-03-05 09:30"}}));

    queuedSms.clear();
    // Looking one day back from 5 March finds r1 and r2 on the 4th. r2 drops out because patient 2
    // refuses messages, and r3 on the 6th lies on the wrong side.
    ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,start_patient,end_doctor) VALUES"
                        "('r1','" + PatientId(1) + "','2024-03-04 09:00:00','2024-03-04 10:00:00'),"
                        "('r2','" + PatientId(2) + "','2024-03-04 09:00:00','2024-03-04 10:00:00'),"
                        "('r3','" + PatientId(1) + "','2024-03-06 09:00:00','2024-03-06 10:00:00')"));
    SMS_TASK treated{"t2", "治疗后", "<PatName>您好", "1", "18:00", "", 201, true};
    bus.Send(PM_SMS_RUN_TASK, reinterpret_cast<intptr_t>(&treated));
    EXPECT_EQ(queuedSms, (QList<QStringList>{{"王五", "13900000001", "王五您好", "2024-03-05 18:00"}}));

    // Gone from the table but still in the cache: greeted as the cache answers.
    queuedSms.clear();
    // The visit r1 remains, so the task still finds the patient's id; name and mobile then come
    // from the cache.
    ASSERT_TRUE(db.Exec("DELETE FROM patient WHERE id='" + PatientId(1) + "'"));
    bus.Send(PM_SMS_RUN_TASK, reinterpret_cast<intptr_t>(&treated));
    EXPECT_EQ(queuedSms, (QList<QStringList>{{"王五", "13900000001", "王五您好", "2024-03-05 18:00"}}));
}

} // namespace
