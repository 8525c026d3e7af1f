// The shared fixture of the imaging bridge's tests.
#include "devicefixture.h"

#include "configxml.h"
#include "messagebox.h"
#include "settingspage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <unistd.h>

// The database name is made from the test's name and the process id, so runs side by side do not
// share one. The name part is cut to 40 characters: with the 8 of "q8_xray_", an underscore and a
// 7-digit process id that makes 56, within MySQL's limit of 64.
DeviceTest::DeviceTest()
    : db(QStringLiteral("q8_xray_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

void DeviceTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    // Done before the MySQL module is loaded further down, which is to work on this test's
    // database.
    ASSERT_TRUE(db.UseForDatabaseModule());
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(db.Exec("CREATE TABLE patient(id char(32) NOT NULL PRIMARY KEY, name char(30) default '',"
                        "sex char(2) default '', birthdaydate char(8) default '', address char(60) default '',"
                        "phone char(60) default '', mobile char(60) default '', email char(40) default '',"
                        "str1 char(60) default '', cardid char(20) default '', first_doctor char(20) default '',"
                        "spell char(30) default '', note text)"));
    // Message boxes are recorded and answered with OK at once, so no test waits for a user.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Ok;
    });
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    fakes.Install(bus);
    // The count lets a test prove that a request ended before the patient was even asked for.
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
        ++currentAsked;
        *BusArgB<PM_PATIENT_GET_CURRENT>(b) = current;
    });
    // An unknown id gives an empty number. The map is separate from the patient table, so a test
    // can change the number without touching the row.
    bus.AddHandler(PM_PATIENT_GET_NUMBER, [this](intptr_t a, intptr_t b) {
        *BusArgB<PM_PATIENT_GET_NUMBER>(b) = numbers.value(QString::fromUtf8(BusArgA<PM_PATIENT_GET_NUMBER>(a)));
    });
    bus.AddHandler(PM_PATIENT_GET_CURRENT_NUMBER, [this](intptr_t, intptr_t b) {
        *BusArgB<PM_PATIENT_GET_CURRENT_NUMBER>(b) = numbers.value(current.id);
    });
    bus.AddHandler(PM_IMAGE_IMPORT_FILE, [this](intptr_t a, intptr_t b) {
        const IMAGE_IMPORT *import = BusArgB<PM_IMAGE_IMPORT_FILE>(b);
        // The folder is left out because it differs from run to run. The size is read now, since
        // the file may be gone once the import is answered.
        imports << QStringLiteral("%1 %2 %3").arg(import->owner, import->note, QFileInfo(import->path).fileName());
        importedSizes << QFileInfo(import->path).size();
        // The sender may pass no place for the id. Queued ids are used up first, then
        // nextPictureId is repeated.
        if (QString *id = BusArgA<PM_IMAGE_IMPORT_FILE>(a))
            *id = pictureIds.isEmpty() ? nextPictureId : pictureIds.takeFirst();
    });
    bus.AddHandler(PM_IMAGE_ACQUIRED, [this](intptr_t a, intptr_t b) {
        acquired << qMakePair(BusArgA<PM_IMAGE_ACQUIRED>(a), QString::fromUtf8(BusArgB<PM_IMAGE_ACQUIRED>(b)));
    });
    bus.AddHandler(PM_SETTING_ADD_PAGE, [this](intptr_t a, intptr_t b) {
        CSettingsPage *page = BusArgA<PM_SETTING_ADD_PAGE>(a);
        if (b == 0 && page->windowTitle() == QStringLiteral("数字化X光机"))
            pages << page;
    });
    // The handlers above are in place before the host's start-up messages go out.
    bus.RunHostInit();
    // Reached only when the asserts above passed; TearDown shuts the bus down only then.
    started = true;
}

void DeviceTest::TearDown()
{
    // The module goes first, while the bus and the handlers it may call still work. The answerer
    // refers to this fixture and is cleared before the fixture is destroyed.
    module.reset();
    SetMessageBoxAnswerer({});
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

void DeviceTest::Configure(const QList<QPair<QString, QString>> &keys)
{
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("XRayDevice"), keys));
}

void DeviceTest::Start()
{
    // The new object is built before the assignment drops an old one, so tests that start twice
    // reset module first. The temporary folder serves as the program folder.
    module = std::make_unique<CFenwarraModule>(&CTestBus::BusSend, nullptr, home.path());
    int32_t proceed = 1;
    // The module could refuse the start by changing proceed, so it has to stay 1.
    module->OnHostStart(&proceed);
    ASSERT_EQ(proceed, 1);
}

void DeviceTest::AddPatient(const QString &id, const QString &name, const QString &sex, const QString &birth,
                            const QString &number, const QString &address, const QString &mobile)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,name,sex,birthdaydate,address,phone,mobile,email,str1) "
                                       "VALUES('%1','%2','%3','%4','%5','0571-1','%6','a@b.cn','%7')")
                            .arg(id, name, sex, birth, address, mobile, number)));
    // The number is kept in the row's str1 and in the map that answers the bus messages, so both
    // agree until a test changes one.
    numbers[id] = number;
}

void DeviceTest::SelectPatient(const QString &id, const QString &name)
{
    current.id = id;
    current.name = name;
}

void DeviceTest::Acquire(intptr_t source)
{
    module->OnXrayAcquire(requester, source);
}

QString DeviceTest::FakeProgram(const QString &relativePath)
{
    const QString path = QDir(home.path()).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The arguments go to a temporary file that is then renamed, so .args appears complete and
    // StartedWith cannot read half of it.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
    // Closed before anyone can run it: the text must be on disk, and Linux refuses to execute a
    // file still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList DeviceTest::StartedWith(const QString &program)
{
    QFile args(program + QStringLiteral(".args"));
    if (!WaitUntil([&args] { return args.exists(); }) || !args.open(QIODevice::ReadOnly))
        return {QStringLiteral("(not started)")};
    QStringList lines = QString::fromUtf8(args.readAll()).split(u'\n');
    // Each argument ends in a line feed, so the split leaves an empty last piece: "a\nb\n" gives
    // a, b and "". With no arguments that piece is the sole one, and the list becomes empty.
    lines.removeLast();
    return lines;
}

bool DeviceTest::NeverStarted(const QString &program)
{
    // Absence cannot be waited for, so a fixed 400 ms gives a wrongly started script time to
    // write. A .args file left from an earlier start would count as started.
    QThread::msleep(400);
    return !QFile::exists(program + QStringLiteral(".args"));
}

bool DeviceTest::WaitUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds returns at once. Sockets
    // and timers of the module make progress only through processEvents.
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}
