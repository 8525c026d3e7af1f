/*
 * Turns button clicks and the automatic mode into jobs for one worker thread. StartJob runs a job
 * there, the job's progress and result come back as queued calls to OnProgress and OnJobDone, and
 * these alone touch the widgets for it. m_thread doubles as the busy flag: while it is set, new
 * jobs are ignored and closing is refused. Initialise must run before the window is shown; in
 * automatic mode it may start the server first, and then the job's follow-up prunes or reports and
 * stops that server again.
 */
#include "sorvandtdlg.h"

#include "aboutdlg.h"
#include "autobackupmarker.h"
#include "autobackup.h"
#include "backuptexts.h"
#include "databasebackup.h"
#include "databaserestore.h"
#include "imagearchive.h"
#include "sqlclient.h"

#include "messagebox.h"
#include "savefiledialog.h"
#include "trace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>

namespace {

const QString kSorvandtCaption = QStringLiteral("Sorvandt");
// Held as UTF-8 bytes and made into strings by SorvandtText; where there is a %1, the caller puts
// in the folder or the error.
constexpr char kNoConnection[] = "得到数据库路径错误，请确定你已经安装了MySQL!";
constexpr char kNoServer[] = "MYSQL数据库没有安装。";
constexpr char kNoImageService[] = "影像服务没有安装。";
constexpr char kAutoBackupRunning[] = "自动备份，请稍后！";
constexpr char kNoAutoFolder[] = "不能创建自动备份目录%1";
constexpr char kRestoreQuestion[] =
    "您选择的是【数据库还原】功能，在还原之前请先备份数据库，\n\n还原之后现有数据将被覆盖，继续还原吗？";
constexpr char kImageRestoreQuestion[] = "您选择的是【图像还原】功能，继续操作吗？";
constexpr char kStartFailed[] = "数据库启动不成功: %1";
constexpr char kStopFailed[] = "数据库停止不成功: %1";
constexpr char kDataFilter[] = "数据库备份文件 (*.dzp)";
constexpr char kImageFilter[] = "影像备份文件 (*.mzp)";

QString SorvandtText(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

CSorvandtDlg::CSorvandtDlg(const SorvandtSetup &setup, std::unique_ptr<CDatabaseService> service, QWidget *parent)
    : QDialog(parent), m_setup(setup), m_service(std::move(service)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setWindowTitle(QStringLiteral("数据库工具(版本%1)").arg(QCoreApplication::applicationVersion()));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The default dialogs; SetFileChooser, SetFolderOpener and SetClock replace these three, so
    // handlers must go through the members and not call a dialog or the system clock directly.
    m_chooser = [this](bool save, const QString &filter, const QString &ending) {
        return save ? SaveFileDialog::Ask(this, QString(), filter, ending)
                    : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    m_opener = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    BuildLayout();
}

CSorvandtDlg::~CSorvandtDlg()
{
    // Qt aborts the program when a running QThread is destroyed, so the job is waited for, however
    // long it takes.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

QPushButton *CSorvandtDlg::AddButton(const char *text, void (CSorvandtDlg::*slot)(), bool job)
{
    auto *button = new QPushButton(SorvandtText(text), this);
    button->setMinimumHeight(40);
    connect(button, &QPushButton::clicked, this, slot);
    // m_buttons serves the lookup by text, m_jobButtons the disabling during a job. A button that
    // starts a job or changes the server belongs in both.
    m_buttons << button;
    if (job)
        m_jobButtons << button;
    return button;
}

void CSorvandtDlg::BuildLayout()
{
    auto *grid = new QGridLayout(this);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("当前状态:"), this), 0, Qt::AlignTop);
    m_status = new QLabel(SorvandtText(BackupTexts::kReady), this);
    m_status->setObjectName(QStringLiteral("SorvandtStatus"));
    m_status->setWordWrap(true);
    m_status->setMinimumHeight(40);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusRow->addWidget(m_status, 1);
    grid->addLayout(statusRow, 0, 0, 1, 2);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    grid->addWidget(m_bar, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("请定期备份数据库，且每次备份文件请分开存放。"), this), 2, 0, 1, 2);
    grid->addWidget(AddButton("数 据 库 备 份", &CSorvandtDlg::OnBackupDatabase, true), 3, 0);
    grid->addWidget(AddButton("数 据 库 还 原", &CSorvandtDlg::OnRestoreDatabase, true), 3, 1);
    grid->addWidget(AddButton("图 像 备 份", &CSorvandtDlg::OnBackupImages, true), 4, 0);
    grid->addWidget(AddButton("图 像 还 原", &CSorvandtDlg::OnRestoreImages, true), 4, 1);
    grid->addWidget(AddButton("打开数据库所在目录", &CSorvandtDlg::OnOpenDataFolder, false), 5, 0);
    grid->addWidget(AddButton("打开数据自动备份目录", &CSorvandtDlg::OnOpenAutoFolder, false), 5, 1);
    grid->addWidget(AddButton("打开图像服务目录", &CSorvandtDlg::OnOpenImageFolder, false), 6, 0);
    auto *serviceRow = new QHBoxLayout;
    serviceRow->addWidget(AddButton("数据库启动", &CSorvandtDlg::OnStartDatabase, true));
    serviceRow->addWidget(AddButton("数据库停止", &CSorvandtDlg::OnStopDatabase, true));
    grid->addLayout(serviceRow, 6, 1);
    resize(490, 400);
}

// With automatic mode off, a missing connection returns false with exit code 0, while a missing
// server only brings a message and the window still opens. In automatic mode each failure goes
// through ReportAutoFailure, which sets the code to 1.
bool CSorvandtDlg::Initialise()
{
    const bool silent = m_setup.options.autoBackup;
    if (!m_setup.connectionRead) {
        if (silent)
            ReportAutoFailure(SorvandtText(kNoConnection));
        else
            ShowMessageBox(SorvandtText(kNoConnection), kSorvandtCaption, QMessageBox::Ok, QMessageBox::NoIcon);
        return false;
    }
    // A server that answers but is run by someone else is backed up all the
    // same; only starting and stopping it is then out of reach.
    CSqlClient probe(m_setup.connection);
    // Must come before the check below, which would otherwise meet a server that is merely
    // stopped.
    if (silent && !StartStoppedServer(probe))
        return false;
    if (!m_service->IsInstalled() && !probe.Exec(QStringLiteral("SELECT 1"))) {
        if (silent) {
            ReportAutoFailure(SorvandtText(kNoServer) + u'\n' + probe.LastError());
            return false;
        }
        ShowMessageBox(SorvandtText(kNoServer), kSorvandtCaption, QMessageBox::Ok, QMessageBox::NoIcon);
    }
    if (!m_setup.options.autoBackup)
        return true;
    // True means the job was started, not that it succeeded: its result arrives later through
    // OnJobDone. False means no job runs, so no follow-up will stop the server and it is done
    // here.
    if (RunAutoBackup())
        return true;
    StopStartedServer();
    return false;
}

bool CSorvandtDlg::RunAutoBackup()
{
    OnProgress(SorvandtText(kAutoBackupRunning), 0);
    const QString folder = m_setup.autoFolder;
    // Taken once, so that the file name and the pruning agree on the day even when the backup runs
    // past midnight.
    const QDate today = m_clock().date();
    if (!m_setup.MakeAutoFolder()) {
        ReportAutoFailure(SorvandtText(kNoAutoFolder).arg(folder));
        return false;
    }
    const QString target = QDir(folder).filePath(AutoBackup::TargetName(today));
    // The job gets copies, because it runs on the worker thread and should not read the dialog's
    // members there.
    const BackupConnection connection = m_setup.connection;
    const qint64 host = m_setup.options.afterPid;
    StartJob([connection, target, host](const BackupProgressSink &progress) {
                 // Waiting on the worker keeps the window responsive. A process id of 0 means
                 // there is nothing to wait for, and when the time runs out the backup goes ahead.
                 if (host > 0 && !AutoBackup::WaitForExit(host, AutoBackup::kWaitForHostMs))
                     Trace("Sorvandt: process %lld still runs; backing up all the same\n", host);
                 return CDatabaseBackup(connection, progress).Run(target);
             },
             [this, folder, today](const BackupJobResult &result) {
                 // Only a good backup lets old ones go.
                 if (result.ok) {
                     AutoBackup::Prune(folder, today);
                     AutoBackupMarker::Clear(folder);
                 } else {
                     ReportAutoFailure(result.detail.isEmpty() ? result.message : result.detail);
                 }
                 // Runs after success and failure alike, on the window's thread, and does nothing
                 // unless this run started the server.
                 StopStartedServer();
             });
    return true;
}

// After a reboot the desk has not started its private server yet: the
// automatic backup starts it as the desk does, and stops it after.
bool CSorvandtDlg::StartStoppedServer(CSqlClient &probe)
{
    // A server that already answers, or one that is not local, is left alone; m_startedServer then
    // stays false and nobody stops it afterwards.
    if (!m_service->IsLocalServer() || probe.Exec(QStringLiteral("SELECT 1")))
        return true;
    QString error;
    if (!m_service->Start(error)) {
        ReportAutoFailure(SorvandtText(kStartFailed).arg(error));
        return false;
    }
    // Set before the second probe, so that StopStartedServer has something to undo when the server
    // started but does not answer.
    m_startedServer = true;
    if (probe.Exec(QStringLiteral("SELECT 1")))
        return true;
    ReportAutoFailure(SorvandtText(kStartFailed).arg(probe.LastError()));
    StopStartedServer();
    return false;
}

void CSorvandtDlg::StopStartedServer()
{
    QString error;
    if (m_startedServer && !m_service->Stop(error))
        LogNotice("Sorvandt: the database server started for the backup did not stop: %s", qUtf8Printable(error));
    // Cleared even when stopping failed, so a second call does not try again. That failure is
    // logged but leaves the exit code as it is.
    m_startedServer = false;
}

// Said on standard error whether or not a window shows it: a cron job's
// mail carries the reason.
void CSorvandtDlg::ReportAutoFailure(const QString &reason)
{
    m_exitCode = 1;
    LogNotice("Sorvandt: automatic backup failed: %s", qUtf8Printable(reason));
    if (!AutoBackupMarker::Write(m_setup.autoFolder, reason))
        Trace("Sorvandt: cannot leave the failure marker of %s\n", qUtf8Printable(m_setup.autoFolder));
    // The box waits for an answer, which a hidden run has nobody to give; the log and the marker
    // must do there.
    if (!m_setup.options.hide)
        ShowMessageBox(SorvandtText(BackupTexts::kBackupFailed) + u'\n' + reason, kSorvandtCaption, QMessageBox::Ok,
                       QMessageBox::Warning);
}

QString CSorvandtDlg::ChooseFile(bool save, const QString &filter, const QString &ending)
{
    return m_chooser(save, filter, ending);
}

void CSorvandtDlg::OnBackupDatabase()
{
    const QString target = ChooseFile(true, SorvandtText(kDataFilter), QStringLiteral("dzp"));
    // An empty name means the dialog was cancelled.
    if (target.isEmpty())
        return;
    const BackupConnection connection = m_setup.connection;
    StartJob([connection, target](const BackupProgressSink &progress) {
        return CDatabaseBackup(connection, progress).Run(target);
    });
}

void CSorvandtDlg::OnRestoreDatabase()
{
    if (ShowMessageBox(SorvandtText(kRestoreQuestion), QStringLiteral("数据库还原"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        == QMessageBox::No)
        return;
    const QString source = ChooseFile(false, SorvandtText(kDataFilter), QStringLiteral("dzp"));
    if (source.isEmpty())
        return;
    m_bar->setValue(2);
    const BackupConnection connection = m_setup.connection;
    const Clock clock = m_clock;
    StartJob([this, connection, source, clock](const BackupProgressSink &progress) {
        // The restore asks its questions from the worker thread, where no widget may be shown, so
        // they go through AskFromWorker.
        return CDatabaseRestore(connection, progress, [this](const QString &text) { return AskFromWorker(text); },
                                clock)
            .Run(source);
    });
}

bool CSorvandtDlg::CheckImageStore()
{
    // An empty path stands for a missing image service; the handlers that use the store call this
    // first and stop when it is false.
    if (!m_setup.imageStore.isEmpty())
        return true;
    ShowMessageBox(SorvandtText(kNoImageService), kSorvandtCaption, QMessageBox::Ok, QMessageBox::NoIcon);
    return false;
}

void CSorvandtDlg::OnBackupImages()
{
    if (!CheckImageStore())
        return;
    StartImageJob(ChooseFile(true, SorvandtText(kImageFilter), QStringLiteral("mzp")), false);
}

void CSorvandtDlg::OnRestoreImages()
{
    // A No ends the test at once, so the message about the missing service appears only after a
    // Yes.
    if (ShowMessageBox(SorvandtText(kImageRestoreQuestion), QStringLiteral("图像还原"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
            == QMessageBox::No
        || !CheckImageStore())
        return;
    StartImageJob(ChooseFile(false, SorvandtText(kImageFilter), QStringLiteral("mzp")), true);
}

void CSorvandtDlg::StartImageJob(const QString &path, bool restore)
{
    if (path.isEmpty())
        return;
    const QString store = m_setup.imageStore;
    const Clock clock = m_clock;
    StartJob([store, path, clock, restore](const BackupProgressSink &progress) {
        // Built inside the job, so the archive object lives and works wholly on the worker thread
        // and ends with it.
        CImageArchive archive(store, progress, clock);
        return restore ? archive.Restore(path) : archive.Backup(path);
    });
}

void CSorvandtDlg::OnOpenDataFolder()
{
    // The folder comes from the server itself, so an empty answer, as from a server that cannot be
    // reached, opens nothing.
    const QString folder = CSqlClient(m_setup.connection).Value(QStringLiteral("SELECT @@datadir"));
    if (!folder.isEmpty())
        m_opener(folder);
}

void CSorvandtDlg::OnOpenAutoFolder()
{
    // The folder may not exist before the first automatic backup, so it is made here; if that
    // fails nothing opens.
    if (m_setup.MakeAutoFolder())
        m_opener(m_setup.autoFolder);
}

void CSorvandtDlg::OnOpenImageFolder()
{
    if (CheckImageStore())
        m_opener(m_setup.imageStore);
}

void CSorvandtDlg::ReportService(bool ok, const char *failedText, const QString &error)
{
    // Success leaves the status text alone, so an earlier failure stays readable until the next
    // progress report.
    if (ok)
        return;
    m_status->setText(SorvandtText(failedText).arg(error));
    Trace("Sorvandt: %s\n", qUtf8Printable(m_status->text()));
}

void CSorvandtDlg::OnStartDatabase()
{
    QString error;
    // Start fills error while the arguments are being evaluated. ReportService takes it by
    // reference and so sees the text in whatever order that happens. The call runs on the window's
    // thread, not as a job.
    ReportService(m_service->Start(error), kStartFailed, error);
}

void CSorvandtDlg::OnStopDatabase()
{
    QString error;
    ReportService(m_service->Stop(error), kStopFailed, error);
}

void CSorvandtDlg::OnAbout()
{
    CAboutDlg(this).exec();
}

void CSorvandtDlg::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("关于 Sorvandt(&A)..."), this, &CSorvandtDlg::OnAbout);
    menu.exec(event->globalPos());
}

void CSorvandtDlg::StartJob(Job job, std::function<void(const BackupJobResult &)> after)
{
    // Call on the window's thread. A second job is dropped together with its after, without a
    // message.
    if (m_thread)
        return;
    m_after = std::move(after);
    EnableJobButtons(false);
    const BackupProgressSink progress = [this](const QString &text, int pos) {
        // The sink is called on the worker, so text and position are copied and queued to the
        // window's thread, where OnProgress may touch the widgets.
        QMetaObject::invokeMethod(this, [this, text, pos] { OnProgress(text, pos); }, Qt::QueuedConnection);
    };
    m_thread = QThread::create([this, job, progress] {
        const BackupJobResult result = job(progress);
        // Posted last from the same thread, so the job's progress calls are handled before its
        // result. Nothing is handled until an event loop runs, which lets a job be started from
        // Initialise.
        QMetaObject::invokeMethod(this, [this, result] { OnJobDone(result); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

bool CSorvandtDlg::AskFromWorker(const QString &text)
{
    bool yes = false;
    // Blocks the worker until the user has answered, which is why yes can be captured by
    // reference. Calling this on the window's own thread would deadlock.
    QMetaObject::invokeMethod(
        this,
        [&yes, text] {
            yes = ShowMessageBox(text, QStringLiteral("数据库还原"), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Question)
                  == QMessageBox::Yes;
        },
        Qt::BlockingQueuedConnection);
    return yes;
}

void CSorvandtDlg::OnProgress(const QString &text, int pos)
{
    m_status->setText(text);
    m_bar->setValue(std::clamp(pos, 0, 100));
}

void CSorvandtDlg::OnJobDone(const BackupJobResult &result)
{
    if (m_thread) {
        // The result was posted from inside the thread's function, which may still be returning;
        // the wait lets it end before the delete. From here on IsJobRunning is false.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (m_after)
        m_after(result);
    // Cleared and the buttons enabled before the signal, so that a listener may start the next job
    // without losing that job's after.
    m_after = {};
    OnProgress(SorvandtText(BackupTexts::kReady), 0);
    EnableJobButtons(true);
    emit JobFinished(result.ok);
    if (m_setup.options.autoBackup) {
        // Ends the dialog without a closing message, which would keep an unattended run waiting.
        accept();
        return;
    }
    // The condition covers both tests: the detail is added only when the job failed and gave one.
    const QString text = result.detail.isEmpty() || result.ok ? result.message
                                                              : result.message + u'\n' + result.detail;
    ShowMessageBox(text, kSorvandtCaption, QMessageBox::Ok, QMessageBox::Information);
}

void CSorvandtDlg::EnableJobButtons(bool enable)
{
    for (QPushButton *button : m_jobButtons)
        button->setEnabled(enable);
}

QString CSorvandtDlg::StatusText() const
{
    return m_status->text();
}

int CSorvandtDlg::ProgressPos() const
{
    return m_bar->value();
}

QPushButton *CSorvandtDlg::ButtonByText(const QString &text) const
{
    for (QPushButton *button : m_buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void CSorvandtDlg::closeEvent(QCloseEvent *event)
{
    // A job stopped half-way leaves a temporary file or a scratch database.
    if (m_thread)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CSorvandtDlg::reject()
{
    // Escape comes here without a close event, so the running job has to be guarded in both
    // places.
    if (!m_thread)
        QDialog::reject();
}
