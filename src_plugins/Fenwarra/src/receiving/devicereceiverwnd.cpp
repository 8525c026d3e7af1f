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
#include "waitgate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <chrono>

namespace {

// Hands the current patient to the configured imaging program and archives the image files it
// leaves behind. HandOffToDevice chooses the way by device kind; where files are expected,
// PrepareReceiveFolder sets up a folder named after the patient. A watcher thread started by
// CreateReceiver polls that folder and passes settled images to the UI thread, where
// ImportReceived archives and removes them or moves them to a subfolder. The folder and its
// patient are shared under m_folderLock, and m_stop ends the thread. For kSidexis the thread polls
// a mailbox instead.
const QStringList kReceiveImageExtensions = {
    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff"),
    QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("png"),
};
// A subfolder of the receive folder. ImageFiles lists files of the folder itself and does not
// descend, so images kept here are not offered again.
const QString kFailedFolder = QStringLiteral("failed");
constexpr int kReceivePollMs = 500;
// Also the longest the watcher takes to notice a stop while it waits for the UI thread.
constexpr int kHandOverSliceMs = 100;

// Images of the folder: no folders, hidden or empty files.
QFileInfoList ImageFiles(const QString &folder)
{
    QFileInfoList images;
    // An empty file is usually one the vendor program has created but not yet written, so it is
    // left for a later poll.
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.size() > 0 && CDeviceReceiverWnd::IsImageFile(entry.fileName()))
            images << entry;
    return images;
}

} // namespace

// The requester is a pointer to the module's slot, read anew at each import; the slot must outlive
// this object.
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
    // The thread has to be joined here, because destroying a joinable std::thread terminates the
    // program.
    Stop();
}

void CDeviceReceiverWnd::SetMailbox(MailboxRequest request, MailboxPoll poll)
{
    // Set both before CreateReceiver: the watcher calls the poll without a lock, and for kSidexis
    // it is not started while the poll is unset.
    m_mailboxRequest = std::move(request);
    m_mailboxPoll = std::move(poll);
}

bool CDeviceReceiverWnd::CreateReceiver()
{
    const int kind = m_settings.Device_Type;
    // A running watcher is kept. The result is true on every path, so it does not tell whether a
    // watcher was started.
    if (m_watcher.joinable())
        return true;
    // This kind gets its patient through an ini file and no receive folder is prepared for it, so
    // there is nothing to watch.
    if (kind == DeviceKind::kCliniview)
        return true;
    if (kind == DeviceKind::kSidexis && (m_settings.MailBoxFile_PM.isEmpty() || !m_mailboxPoll))
        return true;
    // Cleared before the thread starts; after StopWatcher it is still set and the new thread would
    // end at once.
    m_stop = false;
    // The kind is copied into the thread, so a changed setting takes effect only through Restart.
    m_watcher = std::thread([this, kind] { WatchThread(kind); });
    return true;
}

void CDeviceReceiverWnd::StopWatcher()
{
    m_stop = true;
    // Joining from the UI thread does not deadlock with a hand-over in progress, because
    // RunOnUiThread looks at m_stop between its waits and gives up.
    if (m_watcher.joinable())
        m_watcher.join();
}

void CDeviceReceiverWnd::Stop()
{
    // The watcher ends first, so the remaining files are taken by this thread alone.
    StopWatcher();
    ClearReceiveFolder();
}

void CDeviceReceiverWnd::Restart()
{
    // Unlike Stop, this leaves the receive folder and its patient in place, and the new watcher
    // goes on with them.
    StopWatcher();
    CreateReceiver();
}

bool CDeviceReceiverWnd::SleepUnlessStopped(int milliseconds)
{
    // Sleeps in slices of 50 ms so that a stop is noticed soon: 500 ms make 10 slices, and 120 ms
    // would be rounded up to 3.
    for (int slept = 0; slept < milliseconds && !m_stop; slept += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !m_stop;
}

void CDeviceReceiverWnd::WatchThread(int kind)
{
    if (kind == DeviceKind::kSidexis) {
        while (!m_stop) {
            // Runs on the watcher thread, not on the UI thread.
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
    // A copy taken under the lock; the UI thread may clear or replace the folder while this poll
    // goes on.
    const QString folder = ReceiveFolder();
    if (folder.isEmpty())
        return;
    // A vendor program may take several polls to write an image: only
    // files whose size and time held since the last poll are offered.
    for (const QFileInfo &entry : m_settled.Settled(ImageFiles(folder))) {
        const QString path = entry.absoluteFilePath();
        m_settled.Forget(path);
        // Hand-overs go one at a time. When one is given up, the files not yet passed on stay in
        // the folder for ClearReceiveFolder or the next watcher.
        if (m_stop || !RunOnUiThread([this, path] { OnXrayNewFile(path); }))
            return;
    }
}

bool CDeviceReceiverWnd::RunOnUiThread(std::function<void()> work)
{
    // A wait given up leaves a late release behind: start each hand-over from none.
    m_handled.tryAcquire(m_handled.available());
    // A picture stored and shown: not inside a save that waits.
    CWaitGate::Post(this, [this, work = std::move(work)] {
        work();
        m_handled.release();
    });
    // For the watcher thread only: the UI thread would be waiting here for work it has to run
    // itself. False means the wait was given up, not that the work was cancelled; it may still run
    // later, which is why ImportReceived checks that the file still exists.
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
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the part after the last dot counts, in any case: "a.b.JPG" gives "jpg" and passes, a
    // name without a dot does not.
    return dot >= 0 && kReceiveImageExtensions.contains(name.mid(dot + 1).toLower());
}

void CDeviceReceiverWnd::OnXrayNewFile(const QString &path)
{
    // The owner is read from the file's folder, which PrepareReceiveFolder names by patient id:
    // Camera/123/a.jpg belongs to 123. A call that runs after a patient switch therefore still
    // files the picture under the right patient.
    if (IsImageFile(path))
        ImportReceived(path, QFileInfo(path).absoluteDir().dirName(), *m_requester);
}

bool CDeviceReceiverWnd::ImportReceived(const QString &path, const QString &owner, MODULE_HANDLE requester)
{
    // Already taken, or gone (taken at a patient switch while this call was queued).
    if (m_importing.contains(path) || m_notRemoved.contains(path) || !QFileInfo::exists(path))
        return true;
    // Marks the path while the bus calls run, so that a second call for the same file arriving in
    // the meantime returns at the check above.
    m_importing.insert(path);
    IMAGE_IMPORT import;
    import.path = path;
    import.owner = owner;
    import.note = HostNow(m_busSend).date().toString(QStringLiteral("yyyyMMdd"));
    // Without an owner the archive is not asked at all, and the file is treated as not imported.
    const bool imported = !owner.isEmpty() && !DeviceImport::ImportFile(m_busSend, requester, import).isEmpty();
    if (!imported) {
        // The move is an argument and so is done before the message is built, which lets the text
        // name the place where the file ended up.
        TellNotImported(path, owner, MoveToFailed(path));   // kept for the user, out of the watcher's way
    } else if (!QFile::remove(path)) {
        // Left in the folder, it would be offered again at the next polls.
        TraceText(QStringLiteral("FENWARRA: imported, cannot remove ") + path);
        // From here on the check at the top skips this path, so the picture is not archived twice.
        m_notRemoved.insert(path);
    }
    m_importing.remove(path);
    return imported;
}

void CDeviceReceiverWnd::TellNotImported(const QString &path, const QString &owner, const QString &keptAt)
{
    QHash<QString, QString> row;
    // When no name can be read, the message shows the id alone.
    const QString name = DevicePatient::ReadRow(m_busSend, owner, "name", row) ? row.value(QStringLiteral("name")) : QString();
    const QString patient = name.isEmpty() ? owner : QStringLiteral("%1（%2）").arg(name, owner);
    QString text = QStringLiteral("图像文件：%1\n患者：%2\n").arg(QFileInfo(path).fileName(), patient);
    // An empty keptAt means the move failed, so the original place is shown.
    text += keptAt.isEmpty() ? QStringLiteral("文件仍在：%1").arg(QDir::toNativeSeparators(path))
                             : QStringLiteral("文件已保存在：%1").arg(QDir::toNativeSeparators(keptAt));
    TraceText(QStringLiteral("FENWARRA: not imported ") + path);
    const QByteArray title = QStringLiteral("影像未能导入").toUtf8();
    const QByteArray bytes = text.toUtf8();
    BusSend<PM_UI_NOTIFY_STICKY>(m_busSend, title.constData(), bytes.constData());
}

QString CDeviceReceiverWnd::MoveToFailed(const QString &path)
{
    const QFileInfo file(path);
    QDir folder = file.absoluteDir();
    folder.mkpath(kFailedFolder);
    QString target = folder.filePath(kFailedFolder + u'/' + file.fileName());
    // Looks for a free name so that an earlier failure is not lost: x.jpg, then 1-x.jpg, then
    // 2-x.jpg.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder.filePath(QStringLiteral("%1/%2-%3").arg(kFailedFolder).arg(n).arg(file.fileName()));
    if (QFile::rename(path, target))
        return target;
    TraceText(QStringLiteral("FENWARRA: cannot move ") + path);
    return QString();
}

void CDeviceReceiverWnd::ClearReceiveFolder()
{
    QString folder;
    QString owner;
    {
        // Folder and patient are taken and cleared under one lock, so they belong together. The
        // lock is released before the imports, which may take long and would hold up the watcher
        // in ReceiveFolder.
        QMutexLocker lock(&m_folderLock);
        folder = m_receiveFolder;
        owner = m_folderPatient;
        m_receiveFolder.clear();   // the watcher leaves it from now on
        m_folderPatient.clear();
    }
    if (folder.isEmpty())
        return;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (IsImageFile(entry.fileName()) && entry.size() > 0)
            ImportReceived(entry.absoluteFilePath(), owner, *m_requester);
        else
            QFile::remove(entry.absoluteFilePath());
    }
    QDir().rmdir(folder);   // stays when failed/ holds images
}

bool CDeviceReceiverWnd::PrepareReceiveFolder(const PATIENT_ID_NAME &patient)
{
    {
        // The same patient keeps his folder, so a second request does not disturb images still
        // arriving. The lock ends with this block because ClearReceiveFolder takes it too.
        QMutexLocker lock(&m_folderLock);
        if (patient.id == m_folderPatient && !m_receiveFolder.isEmpty())
            return true;
    }
    // Images left from the previous patient are imported under his own id before the folder
    // changes.
    ClearReceiveFolder();
    if (m_programFolder.isEmpty()) {
        ShowMessageBox(QStringLiteral("操作不成功，请重试！"), QString());
        return false;
    }
    const QString camera = QDir(m_programFolder).filePath(QStringLiteral("Camera"));
    const QString folder = QDir(camera).filePath(patient.id);
    // Created before it is published, so the watcher does not poll a folder that is not there yet.
    QDir().mkpath(folder);
    QMutexLocker lock(&m_folderLock);
    m_receiveFolder = folder;
    m_folderPatient = patient.id;
    return true;
}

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
    // The folder must stand before a program starts, because its path is part of what the program
    // is given.
    if (!PrepareReceiveFolder(patient))
        return;
    const QString folder = ReceiveFolder();
    if (kind == DeviceKind::kKodak) {
        const QString number = DevicePatient::CurrentChartNumber(m_busSend);
        // Here switch and value form one argument, such as "-P" directly followed by the folder;
        // the kVixWin branch passes them as separate arguments.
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
    // Without the row nothing is written and the program is not started.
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
    // PATID takes str1 from the row, not the id used on the bus; the mobile number goes to
    // HOMEPHONE and the phone number to WORKPHONE.
    keys << qMakePair(QStringLiteral("PATID"), row.value(QStringLiteral("str1")))
         << qMakePair(QStringLiteral("ADDRESS1"), row.value(QStringLiteral("address")))
         << qMakePair(QStringLiteral("HOMEPHONE"), row.value(QStringLiteral("mobile")))
         << qMakePair(QStringLiteral("WORKPHONE"), row.value(QStringLiteral("phone")))
         << qMakePair(QStringLiteral("EMAIL1"), row.value(QStringLiteral("email")));
    const QString file = QDir(m_settings.CliniviewFolder()).filePath(QStringLiteral("CLINIVIEW.ini"));
    CProfileFile profile(file, DevicePatient::kProfileEncoding);
    for (const auto &[key, value] : keys)
        profile.WriteString(QStringLiteral("PracticeManagementInterface"), key, value);
    // The program starts only after a successful save, so that it does not come up with an earlier
    // patient's data.
    if (!profile.Save()) {
        ShowMessageBox(QStringLiteral("写CLINIVIEW.ini文件失败!"), QString());
        return;
    }
    DeviceProgram::Start(m_settings.CLINIVIEW);
}

void CDeviceReceiverWnd::HandOffPlanmeca(const PATIENT_ID_NAME &patient, const QString &folder)
{
    QHash<QString, QString> row;
    if (!DevicePatient::ReadRow(m_busSend, patient.id, "str1,name,sex,birthdaydate,first_doctor", row))
        return;
    // At least eight characters are needed: "1980" is refused, "19800101" passes.
    if (row.value(QStringLiteral("birthdaydate")).size() < 8) {
        ShowMessageBox(QStringLiteral("请填写完整患者的生日，否则普兰梅卡系统不能创建该患者！"), QString());
        return;
    }
    // The row goes on as read, together with the receive folder where the watcher looks for the
    // images; with no handler set, nothing happens.
    if (m_planmeca)
        m_planmeca(row, folder);
}
