/*
 * Imports pictures dropped into a folder, on a thread of its own. Each pass has two stages:
 * HoldNewFiles moves settled files into the current patient's waiting folder, then RetryWaiting
 * puts the waiting files through Take, which imports a file before deleting it. New and old files
 * thus share one import path. m_givenUp, m_toldWaiting and m_retryAt are used by the passes
 * without a lock, so passes must not run on two threads at once; the patient has a mutex of its
 * own.
 */
#include "picturewatcher.h"

#include "hostnow.h"
#include "messagebox.h"
#include "pictureencoding.h"
#include "picturesettings.h"
#include "pictureuithread.h"
#include "picturewaiting.h"
#include "trace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool IsWatchedPictureName(const QString &name)
{
    static const QStringList extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                           QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("png")};
    // The text after the last dot counts: scan.JPG passes, scan.jpg.tmp does not.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

bool FileDecodes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && PictureEncoding::Decodes(file.readAll());
}

void ShowWatcherNotice(const QString &text)
{
    // Posted and not waited for, so Stop can join the watcher from the interface thread while a
    // notice is still queued.
    PictureUiThread::Run([text] { ShowMessageBox(text, QStringLiteral("提示")); });
}

} // namespace

CPictureWatcher::CPictureWatcher(PFN_BUS_SEND busSend)
    : removeFile([](const QString &path) { return QFile::remove(path); })
    , notify(ShowWatcherNotice)
    , m_busSend(busSend)
{
}

CPictureWatcher::~CPictureWatcher()
{
    // A std::thread destroyed while joinable terminates the program, so it is joined first.
    Stop();
}

// When D:/scan is a folder, D:/scan/img*.jpg gives D:/scan here and img*.jpg in PatternOf; D:/scan
// itself gives D:/scan and the pattern for every name.
QString CPictureWatcher::FolderOf(const QString &autoPath)
{
    const QString path = QDir::fromNativeSeparators(autoPath);
    if (path.isEmpty() || QFileInfo(path).isDir())
        return path;
    return QFileInfo(path).path();
}

QString CPictureWatcher::PatternOf(const QString &autoPath)
{
    const QString path = QDir::fromNativeSeparators(autoPath);
    if (path.isEmpty() || QFileInfo(path).isDir())
        return QStringLiteral("*");
    return QFileInfo(path).fileName();
}

bool CPictureWatcher::Start(Timing timing)
{
    if (IsRunning())
        return true;
    const QString folder = FolderOf(PictureSettings::Current().autoPath);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // An earlier Stop leaves the flag set; without the reset the new thread would leave Loop at
    // once.
    m_stop = false;
    m_thread = std::thread([this, timing] { Loop(timing); });
    return true;
}

void CPictureWatcher::Stop()
{
    {
        // Set under the mutex although the flag is atomic: otherwise the notify could fall between
        // Wait's check and its sleep, and the join would last the whole interval.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool CPictureWatcher::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for answers the predicate's value, so true means stopped and is turned round. A
    // spurious wake-up just goes on waiting.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void CPictureWatcher::Loop(Timing timing)
{
    while (!m_stop) {
        const bool looked = RunPass();
        if (!Wait(looked ? timing.passMs : timing.noPatientMs))
            return;
    }
}

// Files of the pattern, size and time unchanged since the last pass.
QStringList CPictureWatcher::Candidates(const QString &autoPath)
{
    QStringList ready;
    const QString folder = FolderOf(autoPath);
    if (folder.isEmpty())
        return ready;
    QDir dir(folder);
    QFileInfoList watched;
    // Only files directly in the folder are listed, so those moved into the waiting or aside
    // folder below it do not come back as new.
    for (const QFileInfo &info : dir.entryInfoList({PatternOf(autoPath)}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (IsWatchedPictureName(info.fileName()) && !m_givenUp.contains(info.absoluteFilePath()))
            watched << info;
    for (const QFileInfo &info : m_settled.Settled(watched))
        ready << info.absoluteFilePath();
    return ready;
}

void CPictureWatcher::SetPatient(const PATIENT_ID_NAME &patient)
{
    std::lock_guard<std::mutex> lock(m_patientMutex);
    m_patient = patient;
}

bool CPictureWatcher::RunPass()
{
    // The pass works on its own copy: a patient switch counts from the next pass, and SetPatient
    // is not held up by file work.
    PATIENT_ID_NAME patient;
    {
        std::lock_guard<std::mutex> lock(m_patientMutex);
        patient = m_patient;
    }
    const QString autoPath = PictureSettings::Current().autoPath;
    if (!patient.id.isEmpty())
        HoldNewFiles(autoPath, patient);
    // Runs with nobody current too, because a waiting file's owner comes from its folder. Coming
    // second, it can import a file held a moment ago in the same pass.
    RetryWaiting(FolderOf(autoPath));
    return !patient.id.isEmpty();
}

// The owner is fixed here, before anything can fail: the file moves into
// the current patient's waiting folder.
void CPictureWatcher::HoldNewFiles(const QString &autoPath, const PATIENT_ID_NAME &patient)
{
    const QString folder = FolderOf(autoPath);
    QStringList aside, unmovable;
    for (const QString &path : Candidates(autoPath)) {
        // Leaves the loop but not the method, so files already moved aside are still told.
        if (m_stop)
            break;
        m_settled.Forget(path);
        const QString name = QFileInfo(path).fileName();
        if (!FileDecodes(path)) {
            if (WaitingPictures::MoveAside(folder, path).isEmpty()) {
                // Without this the file would come up and fail again in later passes. The set
                // lives in memory, so a restart tries the file once more.
                m_givenUp.insert(path);
                unmovable << name;
            } else {
                aside << name;
            }
        } else if (WaitingPictures::Hold(folder, path, patient).isEmpty()) {
            m_givenUp.insert(path);
            unmovable << name;
        } else {
            m_retryAt = 0;   // a new picture is tried at once
        }
    }
    if (!aside.isEmpty())
        notify(QStringLiteral("以下文件不是图像，没有导入，已移到%1：\n%2")
                   .arg(QDir(folder).filePath(QString::fromUtf8(WaitingPictures::kAsideFolder)), aside.join(QLatin1Char('\n'))));
    if (!unmovable.isEmpty())
        notify(QStringLiteral("以下图像无法移入%1，本次运行不再导入：\n%2")
                   .arg(QDir(folder).filePath(QString::fromUtf8(WaitingPictures::kWaitingFolder)), unmovable.join(QLatin1Char('\n'))));
}

// Each waiting file for its own owner; while the store fails they rest.
void CPictureWatcher::RetryWaiting(const QString &folder)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (folder.isEmpty() || now < m_retryAt)
        return;
    QStringList newlyWaiting;
    bool failed = false;
    for (const WaitingPictures::Waiting &waiting : WaitingPictures::List(folder)) {
        if (m_stop)
            return;
        if (m_givenUp.contains(waiting.path))
            continue;
        const Taken taken = Take(waiting.path, waiting.ownerId);
        if (taken == Taken::NotSaved) {
            failed = true;
            // A path is told once, however often its retry fails; a successful import takes it out
            // of the set again.
            if (!m_toldWaiting.contains(waiting.path)) {
                m_toldWaiting.insert(waiting.path);
                newlyWaiting << QStringLiteral("%1：%2").arg(waiting.ownerName, QFileInfo(waiting.path).fileName());
            }
            // One failure does not end the round: the files after it still get their try.
            continue;
        }
        m_toldWaiting.remove(waiting.path);
        if (taken == Taken::Stuck) {
            // This covers the rest of the run even when the mark could not be written.
            m_givenUp.insert(waiting.path);
            Trace("Imbrasel: imported %s but cannot delete it", qPrintable(waiting.path));
        }
    }
    // Counted from the start of the round: with now = 50000 and retryMs = 10000, passes before
    // 60000 return early unless HoldNewFiles has set m_retryAt back to 0.
    if (failed)
        m_retryAt = now + retryMs;
    if (!newlyWaiting.isEmpty())
        notify(QStringLiteral("以下图像暂未保存，仍属于拍摄时的患者，保留在%1，将自动重试：\n%2")
                   .arg(QDir(folder).filePath(QString::fromUtf8(WaitingPictures::kWaitingFolder)), newlyWaiting.join(QLatin1Char('\n'))));
}

CPictureWatcher::Taken CPictureWatcher::Take(const QString &path, const QString &owner)
{
    IMAGE_IMPORT import{owner, path, HostNow(m_busSend).toString(QStringLiteral("yyyyMMdd")), QString()};
    QString id;
    ::BusSend<PM_IMAGE_IMPORT_FILE>(m_busSend, &id, &import);
    if (id.isEmpty())
        return Taken::NotSaved;
    // Reached only with the new row's id in hand, so a failed import leaves the picture where it
    // is.
    if (removeFile(path))
        return Taken::Saved;
    // The row is in: the mark kept with the file stops the next run importing it again.
    if (!WaitingPictures::MarkImported(path, id))
        Trace("Imbrasel: cannot mark %s as imported", qPrintable(path));
    return Taken::Stuck;
}
