// The backup tool's window and program: the automatic backup with its
// retention, the start-up checks, one job at a time, and the service
// commands through a fake, offscreen against the test server.
#include "autobackup.h"
#include "autobackupmarker.h"
#include "cattachmentclient.h"
#include "kestrovaprocess.h"
#include "backupfile.h"
#include "backuptexts.h"
#include "dumpmanifest.h"
#include "sorvandtdlg.h"
#include "sorvandtoptions.h"
#include "sorvandtsetup.h"
#include "cserviceunit.h"

#include "configxml.h"
#include "messagebox.h"
#include "nodisplay.h"
#include "testcapture.h"
#include "testdatabase.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The day the retention is counted from: 2 March is 90 days back and its file stays, 1 March is 91
// days back and its file goes.
const QDateTime kDialogToday(QDate(2010, 5, 31), QTime(23, 0));

// Makes a one-byte file, enough where only the name or the existence counts. The folder must exist
// already, as open does not create it.
void TouchFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

// Sorted by name and without subfolders, so tests can compare it with a fixed list and catch an
// unexpected file as well as a lacking one.
QStringList FolderFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The service layer's commands, answered by exit codes the test sets.
struct FakeServiceCommands {
    // One entry for each command: the program and its arguments joined by single spaces, in the
    // order they were run.
    QStringList calls;
    int stopCode = 0;
    int startCode = 0;
    // The returned function holds a pointer to this object, which must therefore outlive the
    // service using it. The exit codes are read when a command runs, so a test may change them
    // after the dialog is built.
    CDatabaseService::Runner Runner()
    {
        return [this](const QString &program, const QStringList &arguments, QString &output) {
            calls << program + u' ' + arguments.join(u' ');
            // Matches a whole argument, so it works for "systemctl stop mariadb" as well as for
            // "bash database.sh stop folder", and a path merely containing the word does not
            // count.
            if (arguments.contains(QLatin1String("stop"))) {
                output = QStringLiteral("Failed to stop mariadb.service: Access denied");
                return stopCode;
            }
            if (arguments.contains(QLatin1String("start")) && startCode != 0) {
                output = QStringLiteral("mysqld did not start");
                return startCode;
            }
            // Any other command, and a start with code 0, succeeds and leaves the output as it
            // was.
            return 0;
        };
    }
};

// The third case hides without an automatic backup and still needs a display: only both options
// together do without one.
TEST(SorvandtOptionsTest, OptionsAreMatchedInAnyCaseAndOnlyAHiddenBackupGoesWithoutADisplay)
{
    const struct {
        QStringList args;
        bool autoBackup, hide, port3307;
        qint64 afterPid;
        bool needsDisplay;
    } cases[] = {
        {{"-AUTO", "-Hide"}, true, true, false, 0, false},
        {{"-auto", "-After", "4321"}, true, false, false, 4321, true},
        {{"-3307", "-hide"}, false, true, true, 0, true},
        {{}, false, false, false, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // A new parser for each case, since a parser keeps the options it has been given.
        QCommandLineParser parser;
        QString printed;
        // The list begins with the program's name because Qt's parser takes the first entry as
        // that and not as an option.
        ASSERT_EQ(ProgramStart::ParseArguments(parser, QStringLiteral("Sorvandt"), SorvandtOptions::Definitions(),
                                               QStringList{QStringLiteral("Sorvandt")} + c.args, &printed),
                  -1);
        const SorvandtOptions options = SorvandtOptions::FromParser(parser);
        EXPECT_EQ(options.autoBackup, c.autoBackup);
        EXPECT_EQ(options.hide, c.hide);
        EXPECT_EQ(options.port3307, c.port3307);
        EXPECT_EQ(options.afterPid, c.afterPid);
        EXPECT_EQ(options.NeedsDisplay(), c.needsDisplay);
    }
}

// Files whose names are not exactly a date with _auto.dzp are left alone, whatever their age. In
// the last case both are far past the limit, 200 and 199 days, yet the younger stays because it is
// the newest.
TEST(SorvandtRetentionTest, OldAutomaticBackupsGoButNeverTheNewest)
{
    const struct {
        QStringList files;
        QStringList expired;
    } cases[] = {
        {{"20100531_auto.dzp", "20100301_auto.dzp", "20100302_auto.dzp", "backup.dzp", "x20100101_auto.dzp",
          "20100101_auto.txt"},
         {"20100301_auto.dzp"}},
        {{"20091112_auto.dzp"}, {}},                               // the only one, 200 days old
        {{"20091112_auto.dzp", "20091113_auto.dzp"}, {"20091112_auto.dzp"}},
    };
    for (const auto &c : cases) {
        // A new folder for each case, or the newest file of one case would change what expires in
        // the next.
        QTemporaryDir dir;
        for (const QString &file : c.files)
            TouchFile(dir.filePath(file));
        EXPECT_EQ(AutoBackup::Expired(dir.path(), kDialogToday.date()), c.expired) << c.files.join(' ').toStdString();
    }
}

// The picture backup takes the store the attachment service really runs on,
// read back from the unit the service writes for itself.
TEST(SorvandtSetupTest, ThePictureStoreIsTheInstalledServicesStore)
{
    QTemporaryDir dir;
    const struct {
        const char *store;   // nullptr: none named, the service's own folder
        const char *found;
    } cases[] = {
        {nullptr, CServiceUnit::kStateStore},
        {"/srv/clinic pictures", "/srv/clinic pictures"},
        {"/srv/a\\b\"c$d%e", "/srv/a\\b\"c$d%e"},
    };
    for (const auto &c : cases) {
        KestrovaOptions options;
        if (c.store) {
            options.store = QString::fromUtf8(c.store);
            // Set together with the path: with no store named, the first case expects the
            // service's own folder instead.
            options.storeGiven = true;
        }
        const QString unit = dir.filePath("kestrova.service");
        QFile file(unit);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The unit text is written by the service's own code and read back by the tool's, so the
        // two must agree on quoting. The last path has a backslash, a quote, a dollar and a
        // percent sign, which systemd treats specially in a command line.
        file.write(CServiceUnit::UnitText("/opt/q8/lib/q8/Kestrova", options).toUtf8());
        file.close();
        EXPECT_EQ(SorvandtSetup::ServiceStore(unit), QString::fromUtf8(c.found)) << c.found;
    }
    // Without a unit file there is no store, and the result is empty instead of the service's
    // default folder.
    EXPECT_EQ(SorvandtSetup::ServiceStore(dir.filePath("none.service")), QString());
}

// Gives each test its own database with one patient row, a temporary folder and a setup pointing
// at both. A test alters m_setup first and then calls Dialog(), which hands the setup over;
// m_choice and the codes in m_commands may still change later.
class SorvandtDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test's body from running, so no test works on a half-made
        // database.
        ASSERT_TRUE(m_db.IsReady());
        ASSERT_TRUE(m_db.Exec("CREATE TABLE patient (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB"));
        ASSERT_TRUE(m_db.Exec("INSERT INTO patient VALUES (1, '王晓梅')"));
        m_setup.connectionRead = true;
        m_setup.connection.socket = CTestDatabase::FixtureSocket();
        m_setup.connection.user = CTestDatabase::AdminUser();
        m_setup.connection.database = m_db.Name();
        m_setup.autoFolder = m_dir.filePath("auto");
        m_setup.serviceUnit = "mariadb";
    }
    // Runs after a failed test too. The answerer must go because one test's lambda refers to that
    // test's local variables, and the databases whose names continue this one's with an underscore
    // must not reach the next test.
    void TearDown() override
    {
        AutoBackupMarker::Clear(m_setup.autoFolder);
        SetMessageBoxAnswerer({});
        m_db.DropDatabasesStartingWith(m_db.Name() + u'_');
    }

    // The script and folder named here do not exist, so the service commands go to systemctl for
    // the mariadb unit and not through a script.
    std::unique_ptr<CSorvandtDlg> Dialog()
    {
        auto dialog = std::make_unique<CSorvandtDlg>(
            m_setup, std::make_unique<CDatabaseService>(LocalDbPlace{m_dir.filePath("none.sh"), m_dir.filePath("none")},
                                                        3306, "mariadb", m_commands.Runner()));
        dialog->SetClock([] { return kDialogToday; });
        // Reads m_choice at the moment the dialog asks, so a test can set it after building the
        // dialog. The count tells whether it asked at all.
        dialog->SetFileChooser([this](bool, const QString &, const QString &) {
            ++m_chosen;
            return m_choice;
        });
        return dialog;
    }

    CTestCapture m_capture;
    CTestDatabase m_db{QStringLiteral("sorvandt_dialog")};
    QTemporaryDir m_dir;
    SorvandtSetup m_setup;
    FakeServiceCommands m_commands;
    QString m_choice;
    int m_chosen = 0;
};

// With the clock at 31 May 2010 the new file is 20100531_auto.dzp, and only 20100301_auto.dzp is
// old enough to go; the two files with other names stay.
TEST_F(SorvandtDialog, AutoBackupWritesTodaysFileThenLetsOldOnesGo)
{
    m_setup.options.autoBackup = true;
    QDir().mkpath(m_setup.autoFolder);
    for (const char *file : {"20100301_auto.dzp", "20100302_auto.dzp", "backup.dzp", "x20100101_auto.dzp"})
        TouchFile(m_setup.autoFolder + "/" + file);
    auto dialog = Dialog();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    ASSERT_TRUE(dialog->Initialise());
    EXPECT_EQ(dialog->StatusText(), "自动备份，请稍后！");
    // The wait only notices a signal that arrives while it runs, so Initialise must return with
    // the backup still going.
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(FolderFiles(m_setup.autoFolder),
              QStringList({"20100302_auto.dzp", "20100531_auto.dzp", "backup.dzp", "x20100101_auto.dzp"}));
    // The folder was made with default rights, so the backup itself must have taken reading away
    // from the group and from others.
    EXPECT_EQ(QFile::permissions(m_setup.autoFolder) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_TRUE(m_capture.Boxes().isEmpty());
}

// Started by the logout with the host's process: the dump waits until the
// host has ended, so what it wrote while logging off is in the backup.
TEST_F(SorvandtDialog, AutoBackupAfterTheHostHoldsItsLastRows)
{
    QProcess host;
    host.start("sleep", {"60"});
    ASSERT_TRUE(host.waitForStarted());
    m_setup.options.autoBackup = true;
    m_setup.options.afterPid = host.processId();
    auto dialog = Dialog();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    ASSERT_TRUE(dialog->Initialise());
    // The half second also runs the event loop, so a backup that did not wait for the process
    // would get its chance to finish here.
    EXPECT_FALSE(finished.wait(500));
    ASSERT_TRUE(m_db.Exec("INSERT INTO patient VALUES (2, '李四')"));   // the host's last write
    host.kill();
    // Needed besides the kill: an ended child keeps its process id until its parent has collected
    // it, and the dialog was given just that id to wait for.
    host.waitForFinished();
    ASSERT_TRUE(finished.wait(60000));

    CBackupFile file;
    ASSERT_EQ(file.Open(m_setup.autoFolder + "/" + AutoBackup::TargetName(kDialogToday.date())),
              CBackupFile::OpenResult::Ok);
    CDumpManifest::Tables tables;
    ASSERT_TRUE(CDumpManifest::Parse(file.Manifest(), tables));
    // Two rows: the one from SetUp and the one written after Initialise had returned. A dump begun
    // at once could have counted only one.
    EXPECT_EQ(tables, (CDumpManifest::Tables{{"patient", 2}}));
}

TEST_F(SorvandtDialog, FailedAutoBackupDeletesNothingAndIsTold)
{
    m_setup.options.autoBackup = true;
    m_setup.connection.user = "sorvandt_nobody";
    // Without a socket the connection goes over host and port, where the unknown user cannot log
    // in and the dump fails.
    m_setup.connection.socket.clear();
    m_setup.connection.host = "127.0.0.1";
    m_setup.connection.port = CTestDatabase::FixturePort();
    QDir().mkpath(m_setup.autoFolder);
    TouchFile(m_setup.autoFolder + "/20100101_auto.dzp");
    TouchFile(m_setup.autoFolder + "/20100102_auto.dzp");
    auto dialog = Dialog();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    m_commands.calls.clear();
    ASSERT_TRUE(dialog->Initialise());   // the fake knows the unit
    ASSERT_TRUE(finished.wait(60000));
    // On the dialog's date 20100101_auto.dzp is 150 days old and not the newest, so a successful
    // backup would have removed it. After a failure it stays, and the marker is the only file
    // added.
    EXPECT_EQ(FolderFiles(m_setup.autoFolder),
              QStringList({"20100101_auto.dzp", "20100102_auto.dzp", AutoBackupMarker::kMarkerName}));
    EXPECT_EQ(dialog->ExitCode(), 1);
    const QString reason = AutoBackupMarker::Read(m_setup.autoFolder);
    // The reason begins with the name of the dump program, and the box shows that same text below
    // the general message.
    EXPECT_TRUE(reason.startsWith("mariadb-dump")) << reason.toStdString();
    EXPECT_EQ(m_capture.TakeBoxTexts(), QStringList({QString::fromUtf8(BackupTexts::kBackupFailed) + '\n' + reason}));
}

// The desk's private server down (after a reboot): the automatic backup
// starts it through its script, and stops it again whatever came of it.
TEST_F(SorvandtDialog, AutoBackupStartsTheDesksStoppedServerAndStopsItAfter)
{
    const QString script = m_dir.filePath("database.sh");
    const QString folder = m_dir.filePath("database/MySQL");
    // Script and folder must both be there for the commands to go through the script, unlike in
    // Dialog(), where neither exists.
    TouchFile(script);
    QDir().mkpath(folder);
    m_setup.options.autoBackup = true;
    m_setup.options.hide = true;
    m_setup.connection.socket = m_dir.filePath("no-server.sock");
    // The expected command lines in the form the fake records them; the port is passed to start
    // but not to stop.
    const QString start = "bash " + script + " start " + folder + " 3306";
    const QString stop = "bash " + script + " stop " + folder;
    const struct {
        const char *what;
        int startCode;
        QStringList calls;
        const char *reason;
    } cases[] = {
        {"the start fails", 1, {start}, "mysqld did not start"},
        {"started, still not answering", 0, {start, stop}, "数据库启动不成功"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_commands.calls.clear();
        m_commands.startCode = c.startCode;
        CSorvandtDlg dialog(m_setup, std::make_unique<CDatabaseService>(LocalDbPlace{script, folder}, 3306, "mariadb",
                                                                        m_commands.Runner()));
        EXPECT_FALSE(dialog.Initialise());
        EXPECT_EQ(dialog.ExitCode(), 1);
        EXPECT_EQ(m_commands.calls, c.calls);
        EXPECT_TRUE(AutoBackupMarker::Read(m_setup.autoFolder).contains(QString::fromUtf8(c.reason)));
        // Otherwise the next case could find this case's reason in the marker.
        AutoBackupMarker::Clear(m_setup.autoFolder);
    }
}

// A folder that cannot be made ends the automatic backup at once, told
// beside the configuration instead.
TEST_F(SorvandtDialog, AutoBackupWithoutItsFolderEndsAtOnce)
{
    m_setup.options.autoBackup = true;
    // A plain file of that name makes it impossible to create a folder below it, whatever rights
    // the test runs with.
    TouchFile(m_dir.filePath("plain"));
    m_setup.autoFolder = m_dir.filePath("plain/auto");
    auto dialog = Dialog();
    EXPECT_FALSE(dialog->Initialise());
    EXPECT_EQ(dialog->ExitCode(), 1);
    EXPECT_FALSE(dialog->IsJobRunning());
    // The folder does not exist, yet Read still returns the reason when asked for it: the marker
    // lies beside Config.xml, as checked next.
    const QString reason = AutoBackupMarker::Read(m_setup.autoFolder);
    EXPECT_EQ(reason, "不能创建自动备份目录" + m_setup.autoFolder);
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(ConfigXmlPath()).dir().filePath(AutoBackupMarker::kMarkerName)));
    EXPECT_EQ(m_capture.TakeBoxTexts(), QStringList({QString::fromUtf8(BackupTexts::kBackupFailed) + '\n' + reason}));
}

// The same error is told in two ways: the hidden automatic run leaves a marker and ends with 1,
// the run with a window shows a box, leaves no marker and ends with 0.
TEST_F(SorvandtDialog, UnreadableConnectionEndsBeforeAnyFileIsTouched)
{
    m_setup.connectionRead = false;
    for (bool autoBackup : {true, false}) {
        m_setup.options.autoBackup = autoBackup;
        m_setup.options.hide = autoBackup;
        auto dialog = Dialog();
        EXPECT_FALSE(dialog->Initialise());
        EXPECT_EQ(dialog->ExitCode(), autoBackup ? 1 : 0);
        EXPECT_FALSE(QFileInfo::exists(m_setup.autoFolder));
        EXPECT_EQ(AutoBackupMarker::Read(m_setup.autoFolder),
                  autoBackup ? "得到数据库路径错误，请确定你已经安装了MySQL!" : "");
        EXPECT_EQ(m_capture.TakeBoxTexts(),
                  autoBackup ? QStringList() : QStringList({"得到数据库路径错误，请确定你已经安装了MySQL!"}));
        AutoBackupMarker::Clear(m_setup.autoFolder);
    }
}

TEST_F(SorvandtDialog, RestoreAnsweredNoStartsNothing)
{
    SetMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::No; });
    auto dialog = Dialog();
    m_commands.calls.clear();
    // A usable choice is ready, so the zero count below shows that the question comes before the
    // file chooser.
    m_choice = m_dir.filePath("some.dzp");
    dialog->OnRestoreDatabase();
    EXPECT_EQ(m_chosen, 0);
    EXPECT_FALSE(dialog->IsJobRunning());
    EXPECT_TRUE(m_commands.calls.isEmpty());
}

TEST_F(SorvandtDialog, ClosingIsRefusedWhileAJobRuns)
{
    auto dialog = Dialog();
    dialog->show();
    m_choice = m_dir.filePath("manual.dzp");
    dialog->OnBackupDatabase();
    // Created only after the job was started, which works because JobFinished arrives through the
    // event loop that the wait runs.
    QSignalSpy done(dialog.get(), &CSorvandtDlg::JobFinished);
    ASSERT_TRUE(done.wait(60000));
    ASSERT_EQ(done.first().first().toBool(), true);
    EXPECT_TRUE(QFile::exists(m_dir.filePath("manual.dzp")));
    EXPECT_EQ(m_capture.TakeBoxTexts(), QStringList({QString::fromUtf8(BackupTexts::kBackupDone)}));

    // The restore waits on its question about the other connection (this
    // test's own): the job is running while the question is open.
    bool wasRunning = false, stayedOpen = false;
    int disabled = 0;
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        // Only the question about the other connection names the database. It is asked in the
        // middle of the job, so the state is sampled here, while the checks wait until the job is
        // over.
        if (request.text.contains(m_db.Name())) {
            wasRunning = dialog->IsJobRunning();
            for (QPushButton *button : dialog->JobButtons())
                disabled += button->isEnabled() ? 0 : 1;
            // A refused close leaves the window visible, which the next line records.
            dialog->close();
            stayedOpen = dialog->isVisible();
            return QMessageBox::Yes;
        }
        return QMessageBox::Yes;
    });
    m_choice = m_dir.filePath("manual.dzp");
    dialog->OnRestoreDatabase();
    ASSERT_TRUE(done.wait(60000));
    EXPECT_TRUE(wasRunning);
    EXPECT_TRUE(stayedOpen);
    // Compared with the number of buttons, so a single one left enabled fails the test.
    EXPECT_EQ(disabled, dialog->JobButtons().size());
    // The spy has kept the backup's signal as well, so the restore's result is the last entry, not
    // the first.
    EXPECT_EQ(done.last().first().toBool(), true);
    for (QPushButton *button : dialog->JobButtons())
        EXPECT_TRUE(button->isEnabled());
    dialog->grab().save(QStringLiteral(Q8_BUILD_DIR "/backup-tool.png"));
}

TEST_F(SorvandtDialog, ServiceCommandsAreCheckedAndReported)
{
    auto dialog = Dialog();
    m_commands.stopCode = 1;
    // Drops whatever was run while the dialog was being built, so the list below holds only the
    // two clicks.
    m_commands.calls.clear();
    dialog->ButtonByText("数据库停止")->click();
    // The status line joins the failed action with the command's own output. The start that
    // follows is still sent, as the call list shows.
    EXPECT_EQ(dialog->StatusText(), "数据库停止不成功: Failed to stop mariadb.service: Access denied");
    dialog->ButtonByText("数据库启动")->click();
    EXPECT_EQ(m_commands.calls, QStringList({"systemctl stop mariadb", "systemctl start mariadb"}));
}

// No store is set in m_setup, so the button ends with a message before the file chooser is asked.
TEST_F(SorvandtDialog, ImageButtonsStopWithoutAStore)
{
    auto dialog = Dialog();
    m_choice = m_dir.filePath("images");
    dialog->OnBackupImages();
    EXPECT_EQ(m_chosen, 0);
    EXPECT_EQ(m_capture.TakeBoxTexts(), QStringList({"影像服务没有安装。"}));
}

// The attachment service's store, archived and brought back by the buttons
// while the service runs.
TEST_F(SorvandtDialog, ImageButtonsArchiveAndRestoreTheServicesStore)
{
    m_setup.imageStore = m_dir.filePath("ObjectStorage");
    KestrovaProcess service(m_setup.imageStore);
    ASSERT_TRUE(service.Serving());
    CAttachmentClient client(service.Endpoint());
    // The eight bytes of a PNG signature and 3000 more, 3008 in all; the comparison at the end
    // covers every byte.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(3000, 'p');
    QList<StoredAttachment> stored;
    ASSERT_TRUE(client.Store({picture}, "tooth.png", &stored)) << client.LastError().toStdString();
    ASSERT_EQ(stored.size(), 1);

    auto dialog = Dialog();
    QSignalSpy done(dialog.get(), &CSorvandtDlg::JobFinished);
    m_choice = m_dir.filePath("pictures.mzp");
    dialog->ButtonByText("图 像 备 份")->click();
    ASSERT_TRUE(done.wait(60000));
    EXPECT_TRUE(done.last().first().toBool());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("pictures.mzp")));

    QList<bool> deleted;
    // Deleting the picture first means that the fetch below can only succeed if the restore put it
    // back, under the name it was first stored by.
    ASSERT_TRUE(client.Delete({stored[0].name}, &deleted));
    m_choice = m_dir.filePath("pictures.mzp");
    dialog->ButtonByText("图 像 还 原")->click();
    ASSERT_TRUE(done.wait(60000));
    EXPECT_TRUE(done.last().first().toBool());
    QList<QByteArray> fetched;
    ASSERT_TRUE(client.Fetch({stored[0].name}, &fetched));
    EXPECT_EQ(fetched, QList<QByteArray>{picture});
    // Boxes in the order they appeared: the backup only reports its end, while the restore asks
    // first and then reports.
    EXPECT_EQ(m_capture.TakeBoxTexts(), QStringList({QString::fromUtf8(BackupTexts::kImageBackupDone),
                                                     "您选择的是【图像还原】功能，继续操作吗？",
                                                     QString::fromUtf8(BackupTexts::kImageRestoreDone)}));
}

// The program itself, as the logout dialog or cron starts it (no display): it always ends, with
// status 1 and the marker after a failure; a good backup clears the marker.
TEST_F(SorvandtDialog, AutoAndHideBackUpWithoutAWindowAndEnd)
{
    // Comes before the cases, which then set only the backup folder and the database name in the
    // configuration.
    ASSERT_TRUE(m_db.UseForDatabaseModule());
    TouchFile(m_dir.filePath("plain"));
    // The order matters: the second case leaves its marker in the folder the third one uses, so
    // the good backup has a marker to clear.
    const struct {
        const char *what;
        QString folder;
        QString database;
        int exitCode;
        const char *reason;
    } cases[] = {
        {"folder cannot be made", m_dir.filePath("plain/auto"), m_db.Name(), 1, "不能创建自动备份目录"},
        {"dump fails", m_setup.autoFolder, "sorvandt_no_such_db", 1, "sorvandt_no_such_db"},
        {"backup succeeds", m_setup.autoFolder, m_db.Name(), 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteConfigValues("Backup", {{"AutoFolder", c.folder}}));
        ASSERT_TRUE(WriteConfigValues("DBConnect", {{"dbname", c.database}}));
        QProcess program;
        QProcessEnvironment cron = NoDisplayEnvironment();   // as from cron: no session either
        cron.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        program.setProcessEnvironment(cron);
        program.start(QStringLiteral(Q8_BIN_DIR "/Sorvandt"), {"-AUTO", "-Hide"});
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // Read once into a variable because reading empties the buffer, and the text is needed for
        // several checks.
        const QString told = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitCode(), c.exitCode) << told.toStdString();
        const QString reason = AutoBackupMarker::Read(c.folder);
        // *c.reason is the first character of the text, so the empty reason of the good backup
        // counts as false and the marker must then be empty.
        EXPECT_TRUE(*c.reason ? reason.contains(QString::fromUtf8(c.reason)) : reason.isEmpty()) << reason.toStdString();
        // Cron mails whatever is printed: nothing after a good backup, the reason after a failed one.
        if (*c.reason)
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.reason))) << told.toStdString();
        else
            EXPECT_EQ(told, QString());
    }
    // The program runs on the real clock, hence today's date. One file in all means that the
    // marker is gone and the failed dump left nothing behind.
    EXPECT_EQ(FolderFiles(m_setup.autoFolder), QStringList({AutoBackup::TargetName(QDate::currentDate())}));
}

// A workstation installed by tools/run.sh: its Config.xml names no database
// and the private server's socket sits beside the program. The exit backup
// ("-auto" as the logout starts it) must find the database the host uses.
TEST(SorvandtRunShInstall, ExitBackupOfAFreshInstallMakesTodaysFile)
{
    // The host's default database on the test server, reached through the
    // private server's place beside a copy of the program.
    CTestDatabase db(QStringLiteral("zv"));
    ASSERT_TRUE(db.IsReady());
    ASSERT_TRUE(db.Exec("CREATE TABLE patient (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB"));
    ASSERT_TRUE(db.Exec("INSERT INTO patient VALUES (1, '王晓梅'), (2, '李四')"));
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const QString tool = program.filePath("Sorvandt");
    // A copy in its own folder, because the program looks for Config.xml and the server's socket
    // beside itself.
    ASSERT_TRUE(QFile::copy(QStringLiteral(Q8_BIN_DIR "/Sorvandt"), tool));
    ASSERT_TRUE(QDir().mkpath(program.filePath("database/MySQL")));
    ASSERT_TRUE(QFile::link(CTestDatabase::FixtureSocket(), program.filePath("database/MySQL/mysqld.sock")));

    // Config.xml exactly as run.sh writes it: the quoted lines of its printf.
    QFile script(QStringLiteral(Q8_SOURCE_DIR "/tools/run.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QStringList lines;
    // Takes each quoted text beginning with < up to the next quote, without the quotes: "<a>"
    // gives <a>.
    const QRegularExpression quoted(QStringLiteral("\"(<[^\"]*)\""));
    for (auto match = quoted.globalMatch(QString::fromUtf8(script.readAll())); match.hasNext();)
        lines << match.next().captured(1);
    // Stops the test if the script's quoted lines change in number, and makes the access to
    // lines[1] below valid.
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(lines[1].contains("<bAutoStart>true</bAutoStart>") && !lines[1].contains("dbname"));
    QFile config(program.filePath("Config.xml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write((lines.join(u'\n') + u'\n').toUtf8());
    config.close();

    QProcessEnvironment environment = NoDisplayEnvironment();
    // This variable would lead the program to another configuration than the one just written
    // beside it.
    environment.remove("Q8_CONFIG_XML");
    // The copied program has no libraries next to it and must load them from the build's folder.
    environment.insert("LD_LIBRARY_PATH", QStringLiteral(Q8_BIN_DIR));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(tool, {"-auto", "-hide"});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QString backupFolder = program.filePath("backup");
    EXPECT_EQ(AutoBackupMarker::Read(backupFolder), "");
    CBackupFile file;
    ASSERT_EQ(file.Open(backupFolder + "/" + AutoBackup::TargetName(QDate::currentDate())), CBackupFile::OpenResult::Ok);
    // The dump is named after the database, which shows that the program chose zv although its
    // configuration names none.
    EXPECT_EQ(file.DumpName(), "zv.sql");
    CDumpManifest::Tables tables;
    ASSERT_TRUE(CDumpManifest::Parse(file.Manifest(), tables));
    EXPECT_EQ(tables, (CDumpManifest::Tables{{"patient", 2}}));
}

} // namespace
