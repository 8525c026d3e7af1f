/*
 * Turns picture files into thumbnails on a thread pool and hands each result back through the
 * Ready signal. Request builds a key from the file's stat data and the bound, then joins the
 * decode pending for that key or starts a worker, which tries the disk copy before the picture
 * itself. The worker leaves the member containers alone: it queues DeliverAll to the loader's
 * thread, which files the image in m_memory or the key in m_failed and emits Ready for each
 * waiting path. No lock guards these containers, so Request, Cached and ClearMemory belong on that
 * thread.
 */
#include "thumbnailloader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>

std::atomic<int> CThumbnailLoader::s_decodes{0};
std::atomic<int> CThumbnailLoader::s_uiDecodes{0};

namespace {

// The cache counts in KiB, as Deliver charges its images, so its limit is 196608.
constexpr qint64 kThumbnailMemoryBytes = 192LL * 1024 * 1024;
const char kFullSizeText[] = "q8-full-size";

QString DiskNameOf(const QString &folder, const QString &cacheKey)
{
    const QByteArray hash = QCryptographicHash::hash(cacheKey.toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(hash) + QStringLiteral(".png");
}

void WriteDiskCopy(const QString &file, const QImage &image)
{
    // An empty name stands for no disk cache, so the worker can call this without a check of its
    // own.
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return;
    QSaveFile out(file);   // renamed into place: another reader sees it whole or not at all
    if (out.open(QIODevice::WriteOnly) && image.save(&out, "PNG", 100))
        out.commit();
}

} // namespace

CThumbnailLoader &CThumbnailLoader::Instance()
{
    static CThumbnailLoader *loader = new CThumbnailLoader;   // lives as long as the process
    return *loader;
}

CThumbnailLoader::CThumbnailLoader()
    : m_memory(static_cast<int>(kThumbnailMemoryBytes / 1024)),
      m_diskFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbnails"))
{
    // Decoding is all computation: every core but the user interface's.
    m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount() - 1));
    // The first call of Instance may come from another thread; queued results must still arrive on
    // the application's.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

void CThumbnailLoader::SetDiskFolder(const QString &folder)
{
    // Decodes already queued keep the disk name that Request worked out for them.
    m_diskFolder = folder;
}

void CThumbnailLoader::ClearMemory()
{
    // Pending decodes stay listed and fill the cache again when they finish; forgotten failures
    // may be tried anew.
    m_memory.clear();
    m_failed.clear();
}

bool CThumbnailLoader::WaitForDone(int msecs)
{
    return m_pool.waitForDone(msecs);
}

QString CThumbnailLoader::KeyOf(const QString &path, QSize bound)
{
    struct stat info {};
    // An empty key means there is no regular file to read; stat follows links, so a link gets its
    // target's key.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return QString();
    return QStringLiteral("%1:%2|%3|%4.%5|%6x%7")
        .arg(quint64(info.st_dev))
        .arg(quint64(info.st_ino))
        .arg(qint64(info.st_size))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec))
        .arg(bound.width())
        .arg(bound.height());
}

QImage CThumbnailLoader::Cached(const QString &path, QSize bound, QString *cacheKey)
{
    const QString key = KeyOf(path, bound);
    if (cacheKey)
        *cacheKey = key;
    // The cache owns the object and may evict it later; the returned copy shares the pixels and
    // outlives that.
    const QImage *image = key.isEmpty() ? nullptr : m_memory.object(key);
    return image ? *image : QImage();
}

QSize CThumbnailLoader::ShownSize(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // The reader gives the size as stored. The 90 degree bit is also set in a turn by 270, so one
    // test finds every quarter turn.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

QImage CThumbnailLoader::DecodeScaled(const QString &path, QSize bound, QSize *full)
{
    ++s_decodes;
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        ++s_uiDecodes;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    QSize shown = stored;
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (shown.isValid() && turned)
        shown.transpose();
    if (full)
        *full = shown;
    // Smaller pictures are not enlarged. A very long one, say 10000x10 into 100x100, would get
    // height 0 without the lower limit of 1.
    if (shown.isValid() && bound.isValid() && (shown.width() > bound.width() || shown.height() > bound.height())) {
        // The scaled size is of the stored picture, before it is turned.
        QSize fitted = shown.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (turned)
            fitted.transpose();
        // Stored 4000x3000 with a quarter turn shows as 3000x4000; a bound of 200x200 fits
        // 150x200, asked of the reader as 200x150.
        reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    // The text travels inside the image and its PNG copy, so FullSizeOf works for thumbnails from
    // either cache.
    if (!image.isNull() && shown.isValid())
        image.setText(QString::fromLatin1(kFullSizeText),
                      QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height()));
    return image;
}

void CThumbnailLoader::Request(const QString &path, QSize bound, int priority)
{
    const QString key = KeyOf(path, bound);
    if (key.isEmpty()) {
        Deliver(path, bound, key, QImage());
        return;
    }
    // No Ready follows here: the caller finds the outcome through Cached or Failed.
    if (m_memory.contains(key) || m_failed.contains(key))
        return;
    if (auto waiting = m_pending.find(key); waiting != m_pending.end()) {
        if (!waiting->contains(path))
            waiting->append(path);
        return;
    }
    m_pending.insert(key, {path});
    const QString disk = m_diskFolder.isEmpty() ? QString() : DiskNameOf(m_diskFolder, key);
    m_pool.start(
        [this, path, bound, key, disk] {
            QImage image;
            if (!disk.isEmpty() && QFileInfo::exists(disk))
                image.load(disk, "PNG");
            // A disk copy that is missing or fails to load ends here too, and a good decode
            // replaces it.
            if (image.isNull()) {
                image = DecodeScaled(path, bound);
                if (!image.isNull())
                    WriteDiskCopy(disk, image);
            }
            QMetaObject::invokeMethod(
                this, [this, bound, key, image] { DeliverAll(bound, key, image); }, Qt::QueuedConnection);
        },
        priority);
}

void CThumbnailLoader::DeliverAll(QSize bound, const QString &cacheKey, const QImage &image)
{
    // Taken out before any signal, so a slot that calls Request cannot change the list being
    // walked.
    const QStringList paths = m_pending.take(cacheKey);
    for (const QString &path : paths)
        Deliver(path, bound, cacheKey, image);
}

void CThumbnailLoader::Deliver(const QString &path, QSize bound, const QString &cacheKey, const QImage &image)
{
    // Recorded before Ready is emitted, so slots already see the outcome. An image of 262144 bytes
    // costs 256; tiny ones still cost 1.
    if (!cacheKey.isEmpty() && !m_memory.contains(cacheKey) && !m_failed.contains(cacheKey)) {
        if (image.isNull())
            m_failed.insert(cacheKey);
        else
            m_memory.insert(cacheKey, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    }
    emit Ready(path, bound, cacheKey, image);
}

QSize CThumbnailLoader::FullSizeOf(const QImage &thumbnail)
{
    const QStringList parts = thumbnail.text(QString::fromLatin1(kFullSizeText)).split(QLatin1Char('x'));
    // Without the stored text the split gives one part, and the thumbnail's own size is the
    // answer.
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : thumbnail.size();
}
