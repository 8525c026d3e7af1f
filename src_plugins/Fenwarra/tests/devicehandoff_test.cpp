// An X-ray request handed to the vendor programs: who asked is kept, the
// patient checked, and each kind's settings file or command line written as
// its program expects; stand-in programs record how they were started.
#include "devicefixture.h"

#include "cdlgslida.h"
#include "sidexisexchange.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Also the name of the patient's receive folder under Camera.
const QString kId = QStringLiteral("p0001");

// Reads a settings file back as its lines, decoded from GB18030. Comparing the result therefore
// checks encoding, line ends and key order together; a file that cannot be opened gives an empty
// list.
QStringList ProfileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder("GB18030");
    QString text = decoder(file.readAll());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The text ends in a line end, so the split leaves an empty last piece that is not a line of
    // the file.
    lines.removeLast();
    return lines;
}

} // namespace

// Configures one device kind per start and uses a single patient id, so tests that add the patient
// twice must delete the row in between.
class DeviceHandOffTest : public DeviceTest {
protected:
    void StartAs(int kind, const QString &key = QString(), const QString &path = QString())
    {
        QList<QPair<QString, QString>> keys = {{QStringLiteral("Device_Type"), QString::number(kind)}};
        // A key with an empty path is still written, which is how the case of an empty setting is
        // made.
        if (!key.isEmpty())
            keys << qMakePair(key, path);
        Configure(keys);
        Start();
    }
    void Patient(const QString &name, const QString &sex = QStringLiteral("男"), const QString &birth = QStringLiteral("19900102"),
                 const QString &number = QStringLiteral("A123"))
    {
        AddPatient(kId, name, sex, birth, number, QStringLiteral("杭州市西湖区"), QStringLiteral("13800000000"));
        SelectPatient(kId, name);
    }
};

// The camera (source 0) has its own path (camera_test.cpp) and leaves the
// X-ray requester alone.
TEST_F(DeviceHandOffTest, OnlyXRayRequestsAreServedAndTheRequesterIsKeptFirst)
{
    StartAs(-1);
    Patient(QStringLiteral("王小明"));
    Acquire(1);
    EXPECT_EQ(module->Requester(), requester);
    EXPECT_EQ(currentAsked, 0);   // kind -1: nothing asked, nothing said
    EXPECT_TRUE(boxes.isEmpty());
    // 0x77 differs from the fixture's requester, so a request that wrongly replaced it would show.
    for (intptr_t source : {intptr_t(0), intptr_t(0x10006)}) {
        module->OnXrayAcquire(reinterpret_cast<MODULE_HANDLE>(0x77), source);
        EXPECT_EQ(module->Requester(), requester) << source;
    }
    EXPECT_EQ(currentAsked, 1);   // the camera's request only
}

TEST_F(DeviceHandOffTest, WithoutAPatientTheUserIsAskedToPickOne)
{
    StartAs(11, QStringLiteral("APIXIA"), FakeProgram(QStringLiteral("apixia/DIGIREX.exe")));
    Acquire();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择一个患者！")});
    // The requester is stored before the patient is checked, so it is kept even though the request
    // goes no further.
    EXPECT_EQ(module->Requester(), requester);
}

TEST_F(DeviceHandOffTest, ApixiaGetsSwitchIniAndIsStarted)
{
    const QString program = FakeProgram(QStringLiteral("apixia/DIGIREX.exe"));
    StartAs(11, QStringLiteral("APIXIA"), program);
    Patient(QStringLiteral("王小明"), QStringLiteral("女"));
    Acquire();
    EXPECT_EQ(StartedWith(program), QStringList{});
    const QString ini = QDir(home.path()).filePath(QStringLiteral("apixia/Switch.ini"));
    // The birth date 19900102 is cut into year 1990, month 01 and day 02, each under its own key.
    EXPECT_EQ(ProfileLines(ini), (QStringList{"[Patient]", "ID=A123", "Gender=Female", QStringLiteral("Last=王小明"), "Year=1990",
                                              "Month=01", "Day=02"}));

    // An empty birth date: the three keys, the old date kept, started again.
    QFile::remove(program + QStringLiteral(".args"));
    // The number is changed in the row and in the map behind the bus messages, so the two sources
    // do not disagree.
    ASSERT_TRUE(db.Exec("UPDATE patient SET birthdaydate='', str1='B9', sex='男'"));
    numbers[kId] = QStringLiteral("B9");
    Acquire();
    EXPECT_EQ(StartedWith(program), QStringList{});
    // The keys are written into the existing file, not into a new one, so Year, Month and Day of
    // the first request are still there.
    EXPECT_EQ(ProfileLines(ini), (QStringList{"[Patient]", "ID=B9", "Gender=Male", QStringLiteral("Last=王小明"), "Year=1990",
                                              "Month=01", "Day=02"}));
    EXPECT_TRUE(boxes.isEmpty());
}

// The wrong paths are near misses: SmartV.exe.bak contains the right name without ending in it,
// and COPY.exe differs from COP.exe by a letter. The programs do exist on disk, so the name alone
// is what gets them refused.
TEST_F(DeviceHandOffTest, ProgramPathAndRecordNumberAreCheckedFirst)
{
    struct Case {
        int kind;
        const char *key;
        const char *program;   // "" for an empty setting
        const char *number;
        const char *box;
    } cases[] = {
        {11, "APIXIA", "x/other.exe", "A1", "请正确配置程序路径！"},
        {11, "APIXIA", "", "A1", "请正确配置程序路径！"},
        {11, "APIXIA", "x/DIGIREX.exe", "", "患者病历号不能为空！"},
        {12, "SMARTV", "x/SmartV.exe.bak", "A1", "请正确配置程序路径！"},
        {12, "SMARTV", "x/SmartV.exe", "", "患者病历号不能为空！"},
        {13, "MEYER", "x/COPY.exe", "A1", "请正确配置程序路径！"},
        {13, "MEYER", "meyer/bin/COP.exe", "", "患者病历号不能为空！"},
    };
    // The patient stays in place for all cases; only the number in the map and the settings
    // change.
    Patient(QStringLiteral("王小明"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.program + " [" + c.number + "]");
        const QString program = *c.program ? FakeProgram(QString::fromUtf8(c.program)) : QString();
        module.reset();
        boxes.clear();
        StartAs(c.kind, QString::fromLatin1(c.key), program);
        // The row still holds A123 here, so the box about an empty number shows that the number
        // comes from the bus message and not from the table.
        numbers[kId] = QString::fromUtf8(c.number);
        Acquire();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.box)});
        if (!program.isEmpty()) {
            EXPECT_TRUE(NeverStarted(program));
        }
    }
    // The case with the right DIGIREX.exe but no number would have written this file if the number
    // were checked after the writing.
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("x/Switch.ini"))));
}

// The first character of the name goes to -F and the rest to -L: 王小明 gives -F王 and -L小明. A
// one-character name such as Z leaves out both, and a birth date without month and day leaves out
// -B; the program is started all the same.
TEST_F(DeviceHandOffTest, SmartVCommandLineFollowsNameSexAndBirthDate)
{
    struct Case {
        const char *name;
        const char *sex;
        const char *birth;
        QStringList arguments;
    } cases[] = {
        {"王小明", "男", "19900102", {"-idA123", "-F王", "-L小明", "-SM", "-B1990-01-02"}},
        {"Z", "女", "19900102", {"-idA123", "-SF", "-B1990-01-02"}},
        {"李四", "女", "1990", {"-idA123", "-F李", "-L四", "-SF"}},
    };
    // The comparison ignores case.
    const QString program = FakeProgram(QStringLiteral("x/SMARTV.EXE"));
    StartAs(12, QStringLiteral("SMARTV"), program);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.Exec("DELETE FROM patient");
        // Otherwise StartedWith would find the file of the previous case and return its arguments.
        QFile::remove(program + QStringLiteral(".args"));
        Patient(QString::fromUtf8(c.name), QString::fromUtf8(c.sex), QString::fromLatin1(c.birth));
        Acquire();
        EXPECT_EQ(StartedWith(program), c.arguments);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DeviceHandOffTest, MeyerGetsItsIniBesideThebinFolder)
{
    const QString program = FakeProgram(QStringLiteral("meyer/bin/COP.exe"));
    // The ini file goes into the config folder beside bin, which is made here as a real
    // installation would have it.
    QDir(home.path()).mkpath(QStringLiteral("meyer/config"));
    StartAs(13, QStringLiteral("MEYER"), program);
    Patient(QStringLiteral("王小明"));
    Acquire();
    // The patient's data travel in the ini file alone; the command line is the single word TRUE.
    EXPECT_EQ(StartedWith(program), QStringList{"TRUE"});
    const QString ini = QDir(home.path()).filePath(QStringLiteral("meyer/config/HIS-MEYER.ini"));
    // BirthTime is a fixed 010101, as the patient record has no time of birth.
    EXPECT_EQ(ProfileLines(ini), (QStringList{"[Patient]", QStringLiteral("Name=王小明"), "ID=A123",
                                              QStringLiteral("Address=杭州市西湖区"), "TelephoneNumbers=13800000000",
                                              "BirthDate=19900102", "BirthTime=010101", "Sex=M"}));
}

// The birth date has 6 digits instead of 8. It is checked only after the keys before it are
// written, so the file keeps name, number, address and phone, while the program is not started.
TEST_F(DeviceHandOffTest, MeyerWithoutAFullBirthDateStopsAfterThePhone)
{
    const QString program = FakeProgram(QStringLiteral("meyer/bin/COP.exe"));
    QDir(home.path()).mkpath(QStringLiteral("meyer/config"));
    StartAs(13, QStringLiteral("MEYER"), program);
    Patient(QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("199001"));
    Acquire();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请填写完整患者的生日！")});
    EXPECT_TRUE(NeverStarted(program));
    EXPECT_EQ(ProfileLines(QDir(home.path()).filePath(QStringLiteral("meyer/config/HIS-MEYER.ini"))),
              (QStringList{"[Patient]", QStringLiteral("Name=王小明"), "ID=A123", QStringLiteral("Address=杭州市西湖区"),
                           "TelephoneNumbers=13800000000"}));
}

// The configured path has 9 characters, fewer than the 11 of "bin/COP.exe", so the folder cannot
// be found by cutting off a tail of that length.
TEST_F(DeviceHandOffTest, AShortMeyerPathWritesUnderTheProgramsFolder)
{
    // "m/COP.exe" is under 11 characters: the file goes under m/, not the working folder.
    FakeProgram(QStringLiteral("m/COP.exe"));
    QDir(home.path()).mkpath(QStringLiteral("m/config"));
    const QString before = QDir::currentPath();
    // The configured path is relative, so the working folder is moved to the test's home. A file
    // written to the wrong place would then land in home/config, where the last check looks.
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    StartAs(13, QStringLiteral("MEYER"), QStringLiteral("m/COP.exe"));
    Patient(QStringLiteral("王小明"));
    Acquire();
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("m/config/HIS-MEYER.ini"))));
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("config/HIS-MEYER.ini"))));
}

// The two programs take the same facts in different forms. Kodak gets value and switch joined and
// the record number A123, while VixWin gets them as separate arguments and the patient id p0001.
// The space in the name must not split it into two arguments.
TEST_F(DeviceHandOffTest, KodakAndVixWinGetThePatientAndTheReceiveFolder)
{
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Camera/") + kId);
    Patient(QStringLiteral("王 小明"));
    const QString kodak = FakeProgram(QStringLiteral("kodak/KODAK.exe"));
    StartAs(2, QStringLiteral("Kodak"), kodak);
    Acquire();
    EXPECT_EQ(StartedWith(kodak), (QStringList{QStringLiteral("-P") + folder, QStringLiteral("-N王 小明"), QStringLiteral("-FA123")}));
    // The module has made the patient's folder itself, so the program can save into it.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // The first module is gone before the second kind is configured; the patient row and selection
    // stay.
    module.reset();
    const QString vixwin = FakeProgram(QStringLiteral("vixwin/VixWin.exe"));
    StartAs(8, QStringLiteral("VixWin"), vixwin);
    Acquire();
    EXPECT_EQ(StartedWith(vixwin), (QStringList{"-I", kId, "-N", QStringLiteral("王 小明"), "-P", folder}));
}

// The name is split as for SmartV, but a one-character name is kept here: Z is written as PATFNAME
// and just PATLNAME is left out.
TEST_F(DeviceHandOffTest, CliniviewGetsItsIniWithoutAReceiveFolder)
{
    struct Case {
        const char *name;
        QStringList nameKeys;
    } cases[] = {
        {"王小明", {QStringLiteral("PATFNAME=王"), QStringLiteral("PATLNAME=小明")}},
        {"Z", {"PATFNAME=Z"}},
    };
    const QString program = FakeProgram(QStringLiteral("cliniview/CLINIVIEW.exe"));
    StartAs(9, QStringLiteral("CLINIVIEW"), program);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.Exec("DELETE FROM patient");
        const QString ini = QDir(home.path()).filePath(QStringLiteral("cliniview/CLINIVIEW.ini"));
        // With the old file still there, PATLNAME of the first case could remain and spoil the
        // second.
        QFile::remove(ini);
        QFile::remove(program + QStringLiteral(".args"));
        Patient(QString::fromUtf8(c.name));
        Acquire();
        EXPECT_EQ(StartedWith(program), QStringList{});
        QStringList expected = {"[PracticeManagementInterface]", "CLEAR_PRACTICE_MANAGEMENT_AUTOMATICALLY=1",
                                "USE_PRACTICE_MANAGEMENT=1"};
        // HOMEPHONE carries the patient's mobile number and WORKPHONE the phone column; the
        // fixture fills in the phone and the e-mail.
        expected << c.nameKeys << "PATID=A123" << QStringLiteral("ADDRESS1=杭州市西湖区") << "HOMEPHONE=13800000000"
                 << "WORKPHONE=0571-1" << "EMAIL1=a@b.cn";
        EXPECT_EQ(ProfileLines(ini), expected);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("Camera"))));
}

TEST_F(DeviceHandOffTest, SidexisMakesNoReceiveFolder)
{
    StartAs(3);
    Patient(QStringLiteral("王小明"));
    bool asked = false;
    // The comma expression notes that the dialog was reached and then answers false, so the
    // exchange is declined.
    module->Sidexis()->SetConfirm([&asked](CDlgSLIDA &) { return asked = true, false; });
    Acquire();
    // Shows that the request got as far as the dialog; without this, the missing folder could just
    // mean it had stopped earlier.
    EXPECT_TRUE(asked);
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("Camera"))));
}

