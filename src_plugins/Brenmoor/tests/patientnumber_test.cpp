// Record numbers of new patients per numbering mode, counted from the
// creation entries of the operation log, and the small shared helpers.
#include "patienttestbase.h"

#include "patientglobals.h"
#include "patienthelpers.h"

#include "selectedpatient.h"

#include "configxml.h"
#include "xmldomopt.h"

namespace {

// Numbers of new patients come from counting operation log entries, so these tests write log rows
// rather than patients. The tables are created anew in SetUp, after the database module has
// started.
class PatientNumberTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables();
    }

    // Adds count equal entries in one statement by selecting from MariaDB's sequence table
    // seq_1_to_N. The ASSERT ends this helper, not the calling test.
    void Log(int count, const QString &date, int token = NET_PATIENT_ADDED)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO operlog(date,token) SELECT '%1',%2 FROM seq_1_to_%3")
                                .arg(date)
                                .arg(token)
                                .arg(count)));
    }
};

TEST_F(PatientNumberTest, EachModeCountsItsPeriod)
{
    Log(11, "2024-03-05 08:00:00");
    Log(1, "2024-03-05 23:59:59");
    Log(3, "2024-03-04 23:59:59");   // the day before: counted by month only
    Log(2, "2024-02-29 10:00:00");   // the month before: counted only for ever
    Log(5, "2024-03-05 09:00:00", NET_PATIENT_CHANGED);
    // The next number is the period's count plus one: 11 + 1 today gives 13, 3 more this month
    // gives 16, 2 more before that gives 18; the 5 changed entries do not count. Modes 1 and 3
    // count the day with 2 and 3 digits, modes 2 and 4 the month with 3 and 4, mode 5 everything
    // with 6 unless PatNumBit says otherwise. PatNumBase is added in mode 5: 18 - 10 = 8 and 18 +
    // 4549 = 4567, which exceeds its width of 2 uncut. Modes 0 and 9 give no number.
    const struct {
        const char *mode;
        const char *bits;
        const char *base;
        const char *number;
    } cases[] = {
        {"0", "", "", ""},
        {"1", "", "", "2024030513"},
        {"3", "", "", "20240305013"},
        {"2", "", "", "202403016"},
        {"4", "", "", "2024030016"},
        {"5", "", "", "000018"},
        {"5", "8", "-10", "00000008"},
        {"5", "2", "4549", "4567"},
        {"9", "", "", ""},
    };
    for (const auto &c : cases) {
        // Both parameters are set for each case, empty ones too, so that a width or base does not
        // carry over from the case before.
        parameters["PatNumBit"] = c.bits;
        parameters["PatNumBase"] = c.base;
        EXPECT_EQ(MakePatientNumber(c.mode), c.number) << c.mode << " " << c.bits;
    }
    // An empty mode reads the parameter; absent, there is no number.
    parameters.remove("PatNumberMode");
    EXPECT_EQ(MakePatientNumber(""), "");
    parameters["PatNumberMode"] = "1";
    EXPECT_EQ(MakePatientNumber(""), "2024030513");
}

TEST_F(PatientNumberTest, WidthIsAMinimumAndNoCountMeansNoNumber)
{
    // The hundredth patient of the day needs three digits where mode 1 pads to two; cutting would
    // repeat an earlier number.
    Log(99, "2024-03-05 10:00:00");
    EXPECT_EQ(MakePatientNumber("1"), "20240305100");
    // A failed count must not be taken for zero, which would hand out the first number again.
    ASSERT_TRUE(db.Exec("DROP TABLE operlog"));
    EXPECT_EQ(MakePatientNumber("5"), "");
}

TEST_F(PatientNumberTest, DoctorBusyCountIsStoredAndAnnounced)
{
    const char doctor[] = "d0c0000000000000000000000000d0c1";
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO worker(id,state) VALUES('%1',2)").arg(doctor)));
    fakes.Install(bus, CTestFakes::NetSend);
    // Passing true raises the stored state from 2 to 3 and records the given time as the mark.
    UpdateDoctorBusyCount(doctor, "2024-03-05 14:07:09", true);
    EXPECT_EQ(db.Rows("SELECT state,time_mark FROM worker"), (QList<QStringList>{{"3", "2024-03-05 14:07:09"}}));
    ASSERT_FALSE(fakes.sent.isEmpty());
    EXPECT_EQ(fakes.sent.last().flags, NET_STAFF_STATE_CHANGED);
    const QByteArray sent = fakes.sent.last().data;
    // The id fills the first 32 bytes, the new state is the single byte at 34, and the 19
    // characters of time follow from 35.
    ASSERT_EQ(sent.size(), 35 + 19);
    EXPECT_EQ(sent.left(32), doctor);
    EXPECT_EQ(sent.at(34), 3);
    EXPECT_EQ(sent.mid(35), "2024-03-05 14:07:09");
    // A quote in the id reaches the database as data.
    fakes.sent.clear();
    // Pasted into the statement, this id would match the worker and change the state; as data it
    // matches no row, so there is nothing to announce either.
    UpdateDoctorBusyCount("x' or '1'='1", "t", false);
    EXPECT_EQ(db.Value("SELECT state FROM worker"), "3");
    EXPECT_TRUE(fakes.sent.isEmpty());
}

TEST_F(PatientNumberTest, OwnPatientFilterAndMarks)
{
    // Without the right the filter is a condition that holds for each row, so callers can join it
    // with "and" unconditionally.
    EXPECT_EQ(GetOwnPatientFilter(), "1=1");
    rights << 1861;
    EXPECT_EQ(GetOwnPatientFilter(), QStringLiteral("(first_doctor='%1' or last_doctor='%1')").arg(userId));
    EXPECT_EQ(GetPatlogStateMark(6), "√");
    EXPECT_EQ(GetPatlogStateMark(2), "￥");
    EXPECT_EQ(GetPatlogStateMark(8), "");
    EXPECT_EQ(GetCureStateName(1), "正在治疗");
    EXPECT_EQ(GetCureStateName(3), "");
}

TEST_F(PatientNumberTest, SaveSysConfigAddsTheGroupAndKeepsOtherNodes)
{
    // Written first, outside the saved group, to show that saving changes its own nodes and leaves
    // the rest of the file.
    ASSERT_TRUE(WriteConfigValues("Position", {{"MenuBarHeight", "77"}}));
    PatientOptions = PATIENT_OPTIONS();
    PatientOptions.bCaller = true;
    PatientOptions.nRecentDate = 12;
    SaveSysConfig();
    QString value;
    const QList<QPair<const char *, const char *>> expected = {
        {"SysConfig/bOrderByBLH", "false"}, {"SysConfig/bAllPatient", "false"}, {"SysConfig/nRecentDate", "12"},
        {"SysConfig/bLastDocEmpty", "false"}, {"SysConfig/bCaller", "true"},  {"SysConfig/bNotifyDoc", "false"},
        {"SysConfig/bFileMode", "false"},     {"Position/MenuBarHeight", "77"}};
    for (const auto &[path, text] : expected) {
        const QString group = QString(path).section('/', 0, 0);
        const QString key = QString(path).section('/', 1);
        EXPECT_TRUE(ReadConfigValue(group, key, value)) << path;
        EXPECT_EQ(value, text) << path;
    }
    // PatientOptions is global; the defaults are put back for the tests that follow.
    PatientOptions = PATIENT_OPTIONS();
}

TEST_F(PatientNumberTest, SelectedPatientAsksTheBusAndPromptsOnlyWhenAsked)
{
    // Nobody on this bus reports a selected patient, so each call fails; the flag decides whether
    // the user is told.
    PATIENT_ID_NAME current;
    EXPECT_FALSE(GetSelectedPatient(&CTestBus::BusSend, &current, false));
    EXPECT_TRUE(capture.Boxes().isEmpty());
    EXPECT_FALSE(GetSelectedPatient(&CTestBus::BusSend, &current, true));
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes().first().text, "请选择一个患者！");
    EXPECT_FALSE(GetSelectedPatient(&CTestBus::BusSend, nullptr, true));
}

} // namespace
