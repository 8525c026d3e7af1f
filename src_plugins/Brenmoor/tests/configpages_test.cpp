// The two settings pages "患者管理": the workstation page fills from and
// writes back the SysConfig options of Config.xml, the system page the
// system parameters, writing only what changed, and moves the start of the
// sequential record numbers.
#include "patienttestbase.h"

#include "bufferfunctions.h"
#include "cconfigpage.h"
#include "cconfigpagesys.h"
#include "patientglobals.h"
#include "patienthelpers.h"

#include "configxml.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString ConfigValue(const char *key)
{
    // Starts from a text that no option is expected to have, so a key left unwritten shows up in
    // the comparison if the read leaves the value alone.
    QString value = QStringLiteral("<missing>");
    ReadConfigValue(QStringLiteral("SysConfig"), QLatin1String(key), value);
    return value;
}

class ConfigPagesTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables();
        // Records the name of each parameter set, in order, so a test can tell that a value was
        // not written at all from one written back unchanged.
        bus.AddHandler(PM_SETTING_SET, [this](intptr_t a, intptr_t) {
            written << QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
    }

    void TearDown() override
    {
        // The options are global; without the reset, one test's settings would leak into the next.
        PatientOptions = PATIENT_OPTIONS();
        PatientTestBase::TearDown();
    }

    QStringList written;
};

TEST_F(ConfigPagesTest, WorkstationPageRoundTripsItsConfigKeys)
{
    // Each option starts opposite to what the clicks below make it, so all six keys must really
    // change: the order goes from true to false, the days from 7 to 0.
    PatientOptions.bOrderByBLH = true;
    PatientOptions.bAllPatient = false;
    PatientOptions.nRecentDate = 7;
    PatientOptions.bCaller = true;
    CConfigPage page;
    page.Load();
    EXPECT_TRUE(page.orderByNumber()->isChecked());
    EXPECT_FALSE(page.allPatients()->isChecked());
    EXPECT_TRUE(page.recentPatients()->isChecked());
    EXPECT_EQ(page.recentDays()->text(), "7");
    EXPECT_FALSE(page.lastDoctorEmpty()->isChecked());
    EXPECT_TRUE(page.caller()->isChecked());
    EXPECT_FALSE(page.fileMode()->isChecked());
    EXPECT_FALSE(page.rebuildButton()->isEnabled());

    page.orderByNumber()->click();
    page.allPatients()->click();
    page.lastDoctorEmpty()->click();
    page.caller()->click();
    page.fileMode()->click();
    EXPECT_TRUE(page.rebuildButton()->isEnabled());
    page.recentDays()->setText("");   // no number: today's patients
    EXPECT_TRUE(page.OnApply());

    const struct {
        const char *key;
        const char *value;
    } keys[] = {{"bOrderByBLH", "false"}, {"bAllPatient", "true"}, {"nRecentDate", "0"},
                {"bLastDocEmpty", "true"}, {"bCaller", "false"}, {"bFileMode", "true"}};
    for (const auto &key : keys)
        EXPECT_EQ(ConfigValue(key.key), key.value) << key.key;

    // Back to the defaults first, so that what the second page shows must have come from the file
    // and not from memory.
    PatientOptions = PATIENT_OPTIONS();
    ASSERT_TRUE(ReadSysConfig());
    CConfigPage again;
    again.Load();
    EXPECT_FALSE(again.orderByNumber()->isChecked());
    EXPECT_TRUE(again.allPatients()->isChecked());
    EXPECT_EQ(again.recentDays()->text(), "0");
    EXPECT_TRUE(again.lastDoctorEmpty()->isChecked());
    EXPECT_FALSE(again.caller()->isChecked());
    EXPECT_TRUE(again.fileMode()->isChecked());
}

TEST_F(ConfigPagesTest, RebuildButtonFollowsFileModeWhichBriskoCannotChange)
{
    CConfigPage page;
    page.Load();
    EXPECT_TRUE(page.fileMode()->isEnabled());
    page.fileMode()->click();
    EXPECT_TRUE(page.rebuildButton()->isEnabled());
    // The button only sets a flag on the quick buffer, and the box tells the user that a restart
    // is needed.
    page.rebuildButton()->click();
    EXPECT_TRUE(QuickBuffer.deleteOnClose);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"该操作需要重启软件后生效！"});
    page.fileMode()->click();
    EXPECT_FALSE(page.rebuildButton()->isEnabled());

    PatientParameters.specialUser = "Brisko";
    // The special user was set after the first Load, so the page is loaded again before the check.
    page.Load();
    EXPECT_FALSE(page.fileMode()->isEnabled());
}

TEST_F(ConfigPagesTest, SystemPageWritesOnlyChangedParameters)
{
    // PatlogMode and TransLog are never touched below, so they must be missing from the list of
    // written names.
    parameters = {{"PatNumberMode", "3"}, {"MustBirthday", "1"}, {"TransLog", "1"}, {"PatlogMode", "0"},
                  {"FirstExam", "0"}, {"PatNumBit", "6"}};
    PatientParameters.transLog = 1;
    CConfigPageSys page;
    page.Load();
    EXPECT_TRUE(page.modeButton(3)->isChecked());
    EXPECT_TRUE(page.mustBirthday()->isChecked());
    EXPECT_TRUE(page.transLog()->isChecked());
    EXPECT_EQ(page.digits()->text(), "6");
    EXPECT_TRUE(page.OnApply());
    // Applying a freshly loaded page must write nothing, not even the values it has just read.
    EXPECT_TRUE(written.isEmpty()) << written.join(',').toStdString();

    page.modeButton(5)->click();
    page.digits()->setText("8");
    page.mustBirthday()->click();
    page.firstExam()->click();
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(written, (QStringList{"PatNumberMode", "PatNumBit", "MustBirthday", "FirstExam"}));
    EXPECT_EQ(parameters["PatNumberMode"], "5");
    EXPECT_EQ(parameters["PatNumBit"], "8");
    EXPECT_EQ(parameters["MustBirthday"], "0");
    EXPECT_EQ(parameters["FirstExam"], "1");
    // Apply also updates the parameters held in memory, not only the stored ones.
    EXPECT_EQ(PatientParameters.firstExam, 1);

    parameters["PatNumberMode"] = "9";   // unknown: no button ticked, written back empty
    page.Load();
    for (int mode = 0; mode <= 5; ++mode)
        EXPECT_FALSE(page.modeButton(mode)->isChecked()) << mode;
    page.OnApply();
    EXPECT_EQ(parameters["PatNumberMode"], "");
}

TEST_F(ConfigPagesTest, NewStartNumberSetsTheBaseSoTheNextNumberIsIt)
{
    // With 41 visits and no base set, the next number is 42, shown with six digits as 000042.
    for (int i = 0; i < 41; ++i)
        AddLog(20496, "2024-01-01 10:00:00");
    CConfigPageSys page;
    page.Load();
    EXPECT_EQ(page.nextNumber()->text(), "000042");

    // The field is still empty: the page asks for a number and goes no further.
    page.changeStartButton()->click();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"请填写新的起始序号！"});

    // Beyond an int: refused before the question, the base untouched.
    written.clear();
    // 99999999999 is above 2147483647, the largest 32-bit int.
    page.newStart()->setText("99999999999");
    page.changeStartButton()->click();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"新的起始序号太大，请重新填写！"});
    EXPECT_TRUE(written.isEmpty());

    page.newStart()->setText("1000");
    // Answering No must leave the base unwritten; the field keeps 1000 for the second click, so
    // only the answer differs.
    SetMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::No; });
    written.clear();
    page.changeStartButton()->click();
    EXPECT_TRUE(written.isEmpty());

    SetMessageBoxAnswerer([](const MessageBoxRequest &request) {
        EXPECT_EQ(request.text, "确定要将起始病历号变为 1000 吗?变更后，新增患者的病历号从该号码开始编号！");
        EXPECT_EQ(request.caption, "提示");
        return QMessageBox::Yes;
    });
    page.changeStartButton()->click();
    // The base is the difference, not the number typed: 1000 - 42 = 958, and 41 visits + 1 + 958
    // gives 1000 as the next number.
    EXPECT_EQ(parameters["PatNumBase"], "958");
    EXPECT_EQ(page.nextNumber()->text(), "001000");
}

} // namespace
