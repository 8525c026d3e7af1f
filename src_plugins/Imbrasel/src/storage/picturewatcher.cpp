#include "picturewatcher.h"

#include "hostnow.h"
#include "picturesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool IsWatchedPictureName(const QString &name)
{
    static const QStringList extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                           QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("png")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

} // namespace

CPictureWatcher::CPictureWatcher(PFN_BUS_SEND busSend)
    : removeFile([](const QString &path) { return QFile::remove(path); })
    , m_busSend(busSend)
{
}

CPictureWatcher::~CPictureWatcher()
{
    Stop();
}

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
    m_stop = false;
    m_thread = std::thread([this, timing] { Loop(timing); });
    return true;
}

void CPictureWatcher::Stop()
{
    {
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
    PATIENT_ID_NAME patient;
    {
        std::lock_guard<std::mutex> lock(m_patientMutex);
        patient = m_patient;
    }
    if (patient.id.isEmpty())
        return false;
    const QStringList ready = Candidates(PictureSettings::Current().autoPath);
    for (const QString &path : ready) {
        if (m_stop)
            break;
        if (!Take(path, patient.id))
            m_givenUp.insert(path);
        m_settled.Forget(path);
    }
    return true;
}

bool CPictureWatcher::Take(const QString &path, const QString &owner)
{
    IMAGE_IMPORT import{owner, path, HostNow(m_busSend).toString(QStringLiteral("yyyyMMdd")), QString()};
    QString id;
    ::BusSend<PM_IMAGE_IMPORT_FILE>(m_busSend, &id, &import);
    return !id.isEmpty() && removeFile(path);
}
