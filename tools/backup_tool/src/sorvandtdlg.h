// CSorvandtDlg "数据库工具(版本<version>)": the tool's one window. Its buttons back
// up and restore the database and the attachment store, open the folders
// involved and start or stop the database server; with "-auto" it makes the
// automatic backup at once and closes when it is done; a failure of it ends
// the program too, with a non-zero status and a marker the next login shows. One job runs at a
// time, on a worker thread: meanwhile the job buttons are disabled and the
// window cannot be closed.
#pragma once

#include "backupjob.h"
#include "databaseservice.h"
#include "sorvandtsetup.h"

#include <QDateTime>
#include <QDialog>

#include <memory>

class CSqlClient;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

class CSorvandtDlg : public QDialog {
    Q_OBJECT
public:
    // save: a save dialog (a typed name gets the ending before the question
    // whether to replace the file), else an open dialog; "" when cancelled.
    using FileChooser = std::function<QString(bool save, const QString &filter, const QString &ending)>;
    using FolderOpener = std::function<void(const QString &folder)>;
    using Clock = std::function<QDateTime()>;
    using Job = std::function<BackupJobResult(const BackupProgressSink &progress)>;

    CSorvandtDlg(const SorvandtSetup &setup, std::unique_ptr<CDatabaseService> service, QWidget *parent = nullptr);
    ~CSorvandtDlg() override;

    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void SetFolderOpener(FolderOpener opener) { m_opener = std::move(opener); }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // The start-up checks, and with "-auto" the backup. False when the
    // program ends at once, with ExitCode().
    bool Initialise();
    // Non-zero once an automatic backup failed.
    int ExitCode() const { return m_exitCode; }

    void OnBackupDatabase();
    void OnRestoreDatabase();
    void OnBackupImages();
    void OnRestoreImages();
    void OnOpenDataFolder();
    void OnOpenAutoFolder();
    void OnOpenImageFolder();
    void OnStartDatabase();
    void OnStopDatabase();
    void OnAbout();

    bool IsJobRunning() const { return m_thread != nullptr; }
    QString StatusText() const;
    int ProgressPos() const;
    QList<QPushButton *> JobButtons() const { return m_jobButtons; }
    QPushButton *ButtonByText(const QString &text) const;

    // The chosen path with the ending unless it has it in any case.

signals:
    void JobFinished(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void BuildLayout();
    QPushButton *AddButton(const char *text, void (CSorvandtDlg::*slot)(), bool job);
    bool RunAutoBackup();
    // Leaves the marker for the next login and, where a window is shown, a box.
    void ReportAutoFailure(const QString &reason);
    bool StartStoppedServer(CSqlClient &probe);
    void StopStartedServer();
    void StartJob(Job job, std::function<void(const BackupJobResult &)> after = {});
    void OnProgress(const QString &text, int pos);
    void OnJobDone(const BackupJobResult &result);
    void EnableJobButtons(bool enable);
    bool AskFromWorker(const QString &text);
    QString ChooseFile(bool save, const QString &filter, const QString &ending);
    bool CheckImageStore();
    // The archive job on the chosen file; nothing when none was chosen.
    void StartImageJob(const QString &path, bool restore);
    void ReportService(bool ok, const char *failedText, const QString &error);

    SorvandtSetup m_setup;
    std::unique_ptr<CDatabaseService> m_service;
    FileChooser m_chooser;
    FolderOpener m_opener;
    Clock m_clock;
    QLabel *m_status = nullptr;
    QProgressBar *m_bar = nullptr;
    QList<QPushButton *> m_jobButtons;
    QList<QPushButton *> m_buttons;
    QThread *m_thread = nullptr;
    std::function<void(const BackupJobResult &)> m_after;
    int m_exitCode = 0;
    bool m_startedServer = false;   // by the automatic backup, stopped after it
};
