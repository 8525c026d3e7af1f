// The device receiver: hands the current patient to the vendor programs that
// take him on their command line or in a settings file (Kodak, VixWin,
// CLINIVIEW, the Planmeca dialog), keeps the receive folder
// Camera/<patient id> beside the program through which their images come
// back, and runs the watcher thread that offers each new file there to the
// user-interface thread for import.
//
// The watcher never touches the archive itself: it posts each file as a
// queued call and waits for it in 100 ms slices, so Stop() (the flag, then a
// join) can never deadlock against a user-interface thread that is itself
// waiting for the watcher.
#pragma once

#include "bus.h"
#include "settledfiles.h"

#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

struct DeviceSettings;

class CDeviceReceiverWnd : public QObject {
    Q_OBJECT
public:
    // Kind 4's dialog, given the patient's row and the receive folder.
    using PlanmecaDialog = std::function<void(const QHash<QString, QString> &row, const QString &folder)>;
    // Kind 3: the request (hand-off) and one poll of the mailbox (watcher thread).
    using MailboxRequest = std::function<void()>;
    using MailboxPoll = std::function<void()>;

    // programFolder: where "Camera" lives (the host program's folder);
    // requester: the module's stored requester, read when an image arrives.
    CDeviceReceiverWnd(PFN_BUS_SEND busSend, const DeviceSettings &settings, const QString &programFolder,
                       const MODULE_HANDLE *requester, QObject *parent = nullptr);
    ~CDeviceReceiverWnd() override;

    void SetPlanmecaDialog(PlanmecaDialog dialog) { m_planmeca = std::move(dialog); }
    void SetMailbox(MailboxRequest request, MailboxPoll poll);

    // Starts the watcher for the kind configured now: none for kind 9, nor for
    // kind 3 without a local mailbox.
    bool CreateReceiver();
    // The flag, the watcher joined, the receive folder cleared.
    void Stop();
    // The watcher ended and started again for the kind and mailbox configured now.
    void Restart();

    // Work from the watcher for the user-interface thread: posted, then
    // waited for in 100 ms slices; false when the stop flag ended the wait.
    bool RunOnUiThread(std::function<void()> work);

    void HandOffToDevice();
    // The folder let go: its images imported for the patient it belongs to
    // (those refused kept in failed/ and told), other files deleted, the
    // folder removed when nothing is left.
    void ClearReceiveFolder();
    QString ReceiveFolder() const;

    // One file of the receive folder, on the user-interface thread.
    void OnXrayNewFile(const QString &path);
    // An image imported for that patient and announced to the requester,
    // then removed; one the archive refuses is moved to failed/ beside it and
    // a sticky notice names it and the patient. False when refused. The
    // camera's pictures come through here too.
    bool ImportReceived(const QString &path, const QString &owner, MODULE_HANDLE requester);

    static bool IsImageFile(const QString &path);

private:
    void WatchThread(int kind);
    void PollReceiveFolder();
    bool SleepUnlessStopped(int milliseconds);
    void StopWatcher();
    bool PrepareReceiveFolder(const PATIENT_ID_NAME &patient);
    void HandOffCliniview(const PATIENT_ID_NAME &patient);
    void HandOffPlanmeca(const PATIENT_ID_NAME &patient, const QString &folder);
    // The path it was moved to, "" when it could not be moved.
    QString MoveToFailed(const QString &path);
    void TellNotImported(const QString &path, const QString &owner, const QString &keptAt);

    PFN_BUS_SEND m_busSend;
    const DeviceSettings &m_settings;
    QString m_programFolder;
    const MODULE_HANDLE *m_requester;
    PlanmecaDialog m_planmeca;
    MailboxRequest m_mailboxRequest;
    MailboxPoll m_mailboxPoll;

    mutable QMutex m_folderLock;   // the two below: written here, read by the watcher
    QString m_receiveFolder;
    QString m_folderPatient;

    CSettledFiles m_settled;       // the watcher's own
    QSet<QString> m_importing;     // user-interface thread: a path never imported twice at once
    QSet<QString> m_notRemoved;    // imported, yet the file would not go: never imported again

    std::atomic<bool> m_stop{false};
    QSemaphore m_handled;
    std::thread m_watcher;
};
