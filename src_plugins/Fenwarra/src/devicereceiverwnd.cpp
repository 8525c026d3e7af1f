// See devicereceiverwnd.h.
#include "devicereceiverwnd.h"

#include "deviceimport.h"
#include "devicepatient.h"
#include "deviceprogram.h"
#include "devicesettings.h"
#include "profilefile.h"

#include "hostnow.h"
#include "messagebox.h"
#include "trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <chrono>

namespace {

// Lower case, because IsImageFile lowers the extension before looking it up.
const QStringList kReceiveImageExtensions = {
    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff"),
    QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("png"),
};
const QString kFailedFolder = QStringLiteral("failed");
constexpr int kReceivePollMs = 500;
// The longest single wait for the UI thread before the watcher looks at m_stop again.
constexpr int kHandOverSliceMs = 100;

// Files the watcher offers: no folders, hidden or empty files.
QFileInfoList OfferedFiles(const QString &folder)
{
    QFileInfoList offered;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
        if (entry.size() > 0)
            offered << entry;
    return offered;
}

} // namespace

CDeviceReceiverWnd::CDeviceReceiverWnd(PFN_BUS_SEND busSend, const DeviceSettings &settings, const QString &programFolder,
                                       const MODULE_HANDLE *requester, QObject *parent)
    : QObject(parent)
    , m_busSend(busSend)
    , m_settings(settings)
    , m_programFolder(programFolder)
    , m_requester(requester)
{
}

CDeviceReceiverWnd::~CDeviceReceiverWnd()
{
    // The thread must be joined before its std::thread member is destroyed; a joinable one would
    // terminate the process.
    Stop();
}

// Belongs before CreateReceiver, which starts no mailbox watcher without a poll. The poll runs on
// the watcher thread, the request on the thread that calls HandOffToDevice.
void CDeviceReceiverWnd::SetMailbox(MailboxRequest request, MailboxPoll poll)
{
    m_mailboxRequest = std::move(request);
    m_mailboxPoll = std::move(poll);
}

// Starts the watcher thread unless one is running or the configured kind has nothing to watch;
// those cases return true as well. The thread keeps the kind it was started with, so a changed
// kind takes effect through Restart.
bool CDeviceReceiverWnd::CreateReceiver()
{
    const int kind = m_settings.Device_Type;
    if (m_watcher.joinable())
        return true;
    if (kind == DeviceKind::kCliniview)
        return true;
    if (kind == DeviceKind::kSidexis && (m_settings.MailBoxFile_PM.isEmpty() || !m_mailboxPoll))
        return true;
    // Cleared before the thread starts, since StopWatcher leaves it set and the new thread would
    // end at once.
    m_stop = false;
    m_watcher = std::thread([this, kind] { WatchThread(kind); });
    return true;
}

void CDeviceReceiverWnd::StopWatcher()
{
    m_stop = true;
    if (m_watcher.joinable())
        m_watcher.join();
}

void CDeviceReceiverWnd::Stop()
{
    StopWatcher();
    ClearReceiveFolder();
}

// Unlike Stop, leaves the receive folder alone, so images waiting there are picked up by the next
// watcher.
void CDeviceReceiverWnd::Restart()
{
    StopWatcher();
    CreateReceiver();
}

// Sleeps in steps of 50 ms, 10 of them for a 500 ms poll, so that a stop is noticed within about
// one step. False means stopped.
bool CDeviceReceiverWnd::SleepUnlessStopped(int milliseconds)
{
    for (int slept = 0; slept < milliseconds && !m_stop; slept += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !m_stop;
}

void CDeviceReceiverWnd::WatchThread(int kind)
{
    if (kind == DeviceKind::kSidexis) {
        while (!m_stop) {
            m_mailboxPoll();
            SleepUnlessStopped(1000);
        }
        return;
    }
    while (SleepUnlessStopped(kReceivePollMs))
        PollReceiveFolder();
}

void CDeviceReceiverWnd::PollReceiveFolder()
{
    const QString folder = ReceiveFolder();
    if (folder.isEmpty())
        return;
    for (const QFileInfo &entry : OfferedFiles(folder)) {
        const QString path = entry.absoluteFilePath();
        // Files are handed over one at a time, each waiting for the one before. After a stop the
        // rest stay in the folder, for ClearReceiveFolder or a later watcher to deal with.
        if (m_stop || !RunOnUiThread([this, path] { OnXrayNewFile(path); }))
            return;
    }
}

// Queues the work on this object's thread and blocks the watcher until it is done. False means
// that the wait was given up on a stop; the queued work may still run later.
bool CDeviceReceiverWnd::RunOnUiThread(std::function<void()> work)
{
    // A wait given up leaves a late release behind: start each hand-over from none.
    m_handled.tryAcquire(m_handled.available());
    QMetaObject::invokeMethod(this, [this, work = std::move(work)] {
        work();
        m_handled.release();
    }, Qt::QueuedConnection);
    // StopWatcher may be blocking the UI thread in join while this waits for that same thread.
    // Waiting in slices and checking m_stop lets the watcher leave; one unbounded wait would hang
    // both.
    while (!m_handled.tryAcquire(1, kHandOverSliceMs))
        if (m_stop)
            return false;
    return true;
}

QString CDeviceReceiverWnd::ReceiveFolder() const
{
    QMutexLocker lock(&m_folderLock);
    return m_receiveFolder;
}

bool CDeviceReceiverWnd::IsImageFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // The last dot decides: scan.1.JPG gives jpg and is accepted, a name without a dot is not.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && kReceiveImageExtensions.contains(name.mid(dot + 1).toLower());
}

void CDeviceReceiverWnd::OnXrayNewFile(const QString &path)
{
    // The call was queued, so the file may have been moved or deleted since it was listed. Files
    // of other types stay until the folder is cleared.
    if (!IsImageFile(path) || !QFileInfo::exists(path))
        return;
    IMAGE_IMPORT import;
    import.path = path;
    import.owner = QFileInfo(path).absoluteDir().dirName();
    import.note = HostNow(m_busSend).date().toString(QStringLiteral("yyyyMMdd"));
    if (DeviceImport::ImportFile(m_busSend, *m_requester, import).isEmpty()) {
        // Kept for the user, and out of the watcher's way.
        MoveToFailed(path);
        return;
    }
    // Removed after a successful import, otherwise the next poll would import it again.
    QFile::remove(path);
}

void CDeviceReceiverWnd::MoveToFailed(const QString &path)
{
    const QFileInfo file(path);
    QDir folder = file.absoluteDir();
    folder.mkpath(kFailedFolder);
    QString target = folder.filePath(kFailedFolder + u'/' + file.fileName());
    // A taken name gets a number in front: a.jpg, then 1-a.jpg, then 2-a.jpg. The file name is
    // filled in last, so a %1 inside it is not taken for a placeholder.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder.filePath(QStringLiteral("%1/%2-%3").arg(kFailedFolder).arg(n).arg(file.fileName()));
    if (!QFile::rename(path, target))
        TraceText(QStringLiteral("FENWARRA: cannot move ") + path);
}

void CDeviceReceiverWnd::ClearReceiveFolder()
{
    // Read before locking, because ReceiveFolder takes the same mutex and a QMutex is not
    // recursive by default.
    const QString folder = ReceiveFolder();
    if (folder.isEmpty())
        return;
    QMutexLocker lock(&m_folderLock);
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // Images not yet imported are kept in the failed folder; empty files and other types are
        // deleted.
        if (IsImageFile(entry.fileName()) && entry.size() > 0)
            MoveToFailed(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    QDir().rmdir(folder);   // stays when failed/ holds images
}

bool CDeviceReceiverWnd::PrepareReceiveFolder(const PATIENT_ID_NAME &patient)
{
    // A second hand-off for the same patient keeps the folder and whatever is waiting in it.
    if (patient.id == m_folderPatient && !ReceiveFolder().isEmpty())
        return true;
    // Works on the previous patient's folder, so it has to come before m_receiveFolder changes.
    ClearReceiveFolder();
    if (m_programFolder.isEmpty()) {
        ShowMessageBox(QStringLiteral("操作不成功，请重试！"), QString());
        return false;
    }
    const QString camera = QDir(m_programFolder).filePath(QStringLiteral("Camera"));
    // The folder is named after the patient id, and OnXrayNewFile takes the owner of an image from
    // that name. An image from Camera/p1 thus goes to p1 whoever is current by then.
    const QString folder = QDir(camera).filePath(patient.id);
    QDir().mkpath(folder);
    QMutexLocker lock(&m_folderLock);
    m_receiveFolder = folder;
    m_folderPatient = patient.id;
    return true;
}

// Does nothing without a current patient. The mailbox kind and the kind served through an ini file
// return early, as they use no receive folder; for the others the folder is ready before the
// program starts.
void CDeviceReceiverWnd::HandOffToDevice()
{
    PATIENT_ID_NAME patient;
    BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &patient);
    if (patient.id.isEmpty())
        return;
    const int kind = m_settings.Device_Type;
    if (kind == DeviceKind::kSidexis) {
        if (m_mailboxRequest)
            m_mailboxRequest();
        return;
    }
    if (kind == DeviceKind::kCliniview) {
        HandOffCliniview(patient);
        return;
    }
    if (!PrepareReceiveFolder(patient))
        return;
    const QString folder = ReceiveFolder();
    if (kind == DeviceKind::kKodak) {
        const QString number = DevicePatient::CurrentChartNumber(m_busSend);
        DeviceProgram::Start(m_settings.Kodak, {QStringLiteral("-P") + folder, QStringLiteral("-N") + patient.name, QStringLiteral("-F") + number});
    } else if (kind == DeviceKind::kPlanmeca) {
        HandOffPlanmeca(patient, folder);
    } else if (kind == DeviceKind::kVixWin) {
        DeviceProgram::Start(m_settings.VixWin, {QStringLiteral("-I"), patient.id, QStringLiteral("-N"), patient.name,
                                                 QStringLiteral("-P"), folder});
    }
}

void CDeviceReceiverWnd::HandOffCliniview(const PATIENT_ID_NAME &patient)
{
    QHash<QString, QString> row;
    if (!DevicePatient::ReadRow(m_busSend, patient.id, "address,phone,mobile,str1,email", row))
        return;
    const DevicePatient::NameParts name = DevicePatient::SplitName(patient.name);
    QList<QPair<QString, QString>> keys = {
        {QStringLiteral("CLEAR_PRACTICE_MANAGEMENT_AUTOMATICALLY"), QStringLiteral("1")},
        {QStringLiteral("USE_PRACTICE_MANAGEMENT"), QStringLiteral("1")},
        {QStringLiteral("PATFNAME"), name.surname},
    };
    if (name.split)
        keys << qMakePair(QStringLiteral("PATLNAME"), name.given);
    keys << qMakePair(QStringLiteral("PATID"), row.value(QStringLiteral("str1")))
         << qMakePair(QStringLiteral("ADDRESS1"), row.value(QStringLiteral("address")))
         << qMakePair(QStringLiteral("HOMEPHONE"), row.value(QStringLiteral("mobile")))
         << qMakePair(QStringLiteral("WORKPHONE"), row.value(QStringLiteral("phone")))
         << qMakePair(QStringLiteral("EMAIL1"), row.value(QStringLiteral("email")));
    const QString file = QDir(m_settings.CliniviewFolder()).filePath(QStringLiteral("CLINIVIEW.ini"));
    // The program starts once all keys are written. The first failure shows the box and starts
    // nothing, but keys already written stay in the file.
    for (const auto &[key, value] : keys) {
        if (!ProfileFile::WriteString(file, QStringLiteral("PracticeManagementInterface"), key, value)) {
            ShowMessageBox(QStringLiteral("写CLINIVIEW.ini文件失败!"), QString());
            return;
        }
    }
    DeviceProgram::Start(m_settings.CLINIVIEW);
}

void CDeviceReceiverWnd::HandOffPlanmeca(const PATIENT_ID_NAME &patient, const QString &folder)
{
    QHash<QString, QString> row;
    if (!DevicePatient::ReadRow(m_busSend, patient.id, "str1,name,sex,birthdaydate,first_doctor", row))
        return;
    // Counts characters, not date parts: 1980-05 has 7 and is refused, 19800512 has 8 and passes.
    if (row.value(QStringLiteral("birthdaydate")).size() < 8) {
        ShowMessageBox(QStringLiteral("请填写完整患者的生日，否则普兰梅卡系统不能创建该患者！"), QString());
        return;
    }
    // Without a callback set, the hand-off ends here with no message.
    if (m_planmeca)
        m_planmeca(row, folder);
}
