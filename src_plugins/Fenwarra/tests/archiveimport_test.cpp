// The bridge end to end with the real picture archive: what a vendor brings
// back becomes one of the patient's pictures, announced to the requester.
#include "configxml.h"
#include "eventwait.h"
#include "modalanswer.h"
#include "messagebox.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include "camerareceiver.h"
#include "fenwarramodule.h"

#include "devicechooser.h"
#include "glenwickdlg.h"
#include "sanelibrary.h"
#include "sanesource.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

class DeviceArchiveTest : public ::testing::Test {
protected:
    DeviceArchiveTest()
        : db(QStringLiteral("q8_xray_archive_%1").arg(getpid()))
    {
    }
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once; started is then still false, and TearDown does not
        // shut down a bus that was not brought up.
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
        ASSERT_TRUE(db.UseForDatabaseModule());
        // Each box is answered with OK, so none waits for a user, and its text is kept for a test
        // to report.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        ASSERT_TRUE(db.Exec("CREATE TABLE patient(id char(32) NOT NULL PRIMARY KEY, name char(30) default '',"
                            "sex char(2) default '', birthdaydate char(8) default '', address char(60) default '',"
                            "mobile char(60) default '', str1 char(60) default '')"));
        ASSERT_TRUE(db.Exec("INSERT INTO patient VALUES('pz','王小明','男','19900102','东城区','13800000001','A1')"));
        // The object folder is configured before the plugins are loaded and lies in the temporary
        // directory, so stored pictures vanish with it.
        ASSERT_TRUE(WriteConfigValues(QStringLiteral("OFS"), {{QStringLiteral("Folder"), home.filePath(QStringLiteral("objects"))}}));
        for (const char *name : {"MySQL", "Log", "FileStore", "Imbrasel"})
            ASSERT_TRUE(bus.Load(CTestBus::ModulePath(name))) << bus.LastError().toStdString();
        fakes.Install(bus);
        // These handlers answer for the current patient, with the same id, name and number as the
        // row inserted above.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [](intptr_t, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_CURRENT>(b) = PATIENT_ID_NAME{QStringLiteral("pz"), QStringLiteral("王小明")};
        });
        bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t, intptr_t b) { *BusArgB<PM_PATIENT_GET_NUMBER>(b) = QStringLiteral("A1"); });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t, intptr_t b) { *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("王小明"); });
        bus.AddHandler(PM_IMAGE_ACQUIRED, [this](intptr_t, intptr_t b) { acquired << QString::fromUtf8(BusArgB<PM_IMAGE_ACQUIRED>(b)); });
        bus.RunHostInit();
        started = true;
        for (const char *table : {"operlog", "picture"}) {
            // The version starts at 0, so a table that nobody reports a version for fails the
            // assertion below.
            int32_t version = 0;
            BusSend<PM_TABLE_UPGRADE>(CTestBus::BusSend, table, &version);
            ASSERT_GT(version, 0) << table;
        }
    }
    void StartBridge(const QList<QPair<QString, QString>> &xrayKeys)
    {
        // The device settings are written before the module is constructed and started, so they
        // must be complete when StartBridge is called.
        ASSERT_TRUE(WriteConfigValues(QStringLiteral("XRayDevice"), xrayKeys));
        module = std::make_unique<CFenwarraModule>(&CTestBus::BusSend, nullptr, home.path());
        int32_t proceed = 1;
        module->OnHostStart(&proceed);
    }
    void Acquire() { module->OnXrayAcquire(reinterpret_cast<MODULE_HANDLE>(0x5151), 1); }
    static QImage Picture()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    void TearDown() override
    {
        // The module goes first because it holds the bus's send function. The answerer is cleared
        // next because it captures this fixture.
        module.reset();
        SetMessageBoxAnswerer({});
        if (started) {
            EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
        }
    }

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    QTemporaryDir home;
    std::unique_ptr<CFenwarraModule> module;
    QStringList boxes;
    QStringList acquired;
    bool started = false;
};

// DBSWIN's images come through the clipboard, their keys kept in param1: a
// second request finds them known.
TEST_F(DeviceArchiveTest, TheDbswinLibrarysImagesBecomeThePatientsPicturesOnce)
{
    qputenv("FAKE_DBSWIN_KEYS", "K1,K2");
    qputenv("FAKE_DBSWIN_RESULT", "7");
    QGuiApplication::clipboard()->setImage(Picture());
    StartBridge({{QStringLiteral("Device_Type"), QStringLiteral("10")},
                 {QStringLiteral("DBSWIN"), QStringLiteral(Q8_TEST_PLUGIN_DIR "/FakeDbswin.so")}});
    Acquire();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    // There is no waiting here: the rows are expected to exist as soon as Acquire returns.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT owner, param1 FROM picture ORDER BY param1")),
              (QList<QStringList>{{QStringLiteral("pz"), QStringLiteral("K1")}, {QStringLiteral("pz"), QStringLiteral("K2")}}))
        << db.LastError().toStdString();
    EXPECT_EQ(acquired.size(), 2);   // each new picture announced to the archive
    Acquire();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT COUNT(*) FROM picture")), (QList<QStringList>{{QStringLiteral("2")}}));
}

// Kodak's stand-in copies a JPEG into the folder of its -P argument; the
// watcher hands it to the archive.
TEST_F(DeviceArchiveTest, AKodakPictureInTheReceiveFolderBecomesThePatientsPicture)
{
    // The source picture lies outside the receive folder, so only the script's copy can reach the
    // watcher.
    const QString jpeg = home.filePath(QStringLiteral("shot.jpg"));
    ASSERT_TRUE(Picture().save(jpeg, "JPEG"));
    const QString kodak = home.filePath(QStringLiteral("kodak/KODAK.exe"));
    QDir().mkpath(QFileInfo(kodak).path());
    QFile script(kodak);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The shell strips the -P prefix to get the folder. The copy is made under the name .x and
    // then renamed, so x.JPG appears only when it is complete.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in -P*) cp '%1' \"${a#-P}/.x\" && mv \"${a#-P}/.x\" \"${a#-P}/x.JPG\";; esac; done\n")
                     .arg(jpeg)
                     .toUtf8());
    script.close();
    // The bridge runs this file as a program, so it needs the owner's execute permission.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    StartBridge({{QStringLiteral("Device_Type"), QStringLiteral("2")}, {QStringLiteral("Kodak"), kodak}});
    Acquire();
    // The picture arrives through the watcher after Acquire has returned, so events must be
    // processed until the announcement comes.
    EXPECT_TRUE(RunEventsUntilHolds([this] { return !acquired.isEmpty(); }));
    EXPECT_EQ(acquired.size(), 1);
    // The file is named x.JPG, yet the extension is expected in lower case.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT owner, ext FROM picture")), (QList<QStringList>{{QStringLiteral("pz"), QStringLiteral("jpg")}}))
        << db.LastError().toStdString();
    // The receive folder is the one of patient "pz", and an imported file must not remain in it.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Camera/pz/x.JPG"))));
}

// The camera button end to end: the request starts the capture program and
// listens; the capture window (here in this process) takes a picture from
// SANE's own test backend and hands its path over; the picture lands in the
// patient's archive and the file leaves Glenwick's folder.
TEST_F(DeviceArchiveTest, APictureFromTheCameraBecomesThePatientsPicture)
{
    // The old value is kept because the environment belongs to the whole process and would
    // otherwise affect later tests.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", home.path().toLocal8Bit());   // the socket of this test alone
    QTemporaryDir config;
    // dll.conf lists the test backend alone, so no real scanner is looked for. With
    // number_of_devices 1 there is a single device, the "test:0" selected below.
    for (const auto &[name, text] : {std::pair{"dll.conf", QByteArray("test\n")},
                                     std::pair{"test.conf", QByteArray("number_of_devices 1\nmode Color\ndepth 8\nresolution 127.0\n"
                                                                       "test-picture \"Solid black\"\ntl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 20.0\n")}}) {
        QFile file(config.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
    QFile program(home.filePath(QStringLiteral("Glenwick")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexit 0\n");   // the window the user works is the one below
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    StartBridge({{QStringLiteral("Device_Type"), QStringLiteral("9")}});
    // Acquire always passes 1 as its source, so the camera request is sent directly.
    module->OnXrayAcquire(reinterpret_cast<MODULE_HANDLE>(0x5151), CCameraReceiver::kCameraSource);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    // The receiver must be listening before the window takes its picture, or there would be nobody
    // to take over the path.
    ASSERT_TRUE(module->Camera()->IsListening());

    CGlenwickDlg glenwick(std::make_unique<CSaneSource>(std::make_unique<CSaneLibrary>()), home.path());
    CModalAnswer modal;
    // The answer is queued before the click, because the chooser is modal and the click returns
    // only once it has been dealt with.
    modal.Then<CDeviceChooser>([](CDeviceChooser *chooser) {
        EXPECT_TRUE(chooser->Select(QStringLiteral("test:0")));
        chooser->accept();
    });
    glenwick.ChooseButton()->click();
    // An enabled capture button shows that the choice of a device took effect.
    ASSERT_TRUE(glenwick.CaptureButton()->isEnabled());
    QTest::qWait(CGlenwickDlg::kTransferGuardMs + 10);   // the guard's time passes, as a user's does
    glenwick.CaptureButton()->click();
    // The path is handed over through a socket, so the picture arrives only while events are being
    // processed.
    EXPECT_TRUE(RunEventsUntilHolds([this] { return !acquired.isEmpty(); }));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT owner FROM picture")), (QList<QStringList>{{QStringLiteral("pz")}})) << db.LastError().toStdString();
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("Camera"))).entryList(QDir::Files).isEmpty());
    // The bridge is ended before TMPDIR is put back, while the directory it was started with is
    // still in force.
    module->OnHostExit();
    qunsetenv("SANE_CONFIG_DIR");
    // A null value means that the variable was not set at all, which differs from set but empty,
    // so it is removed instead of restored.
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
}
