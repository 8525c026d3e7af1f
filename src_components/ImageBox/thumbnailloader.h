// Thumbnails of picture files, decoded on worker threads at the size shown.
// One loader serves every image box of the process: a memory cache bounded in
// bytes and a disk cache, both keyed by the file's identity (device and inode,
// so links to one stored file decode once), size and time and by the
// thumbnail size, so a rewritten file is decoded again and never shown stale. Results reach the user-interface thread by queued calls (Ready).
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>

class CThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    static CThumbnailLoader &Instance();

    // The cached thumbnail of path at bound, null when none is cached. The
    // key it was looked up under goes into cacheKey ("" for a missing file).
    QImage Cached(const QString &path, QSize bound, QString *cacheKey = nullptr);
    // True when the file could not be decoded under its current key.
    bool Failed(const QString &cacheKey) const { return m_failed.contains(cacheKey); }
    // Queues a decode unless one for the same key is under way; a higher
    // priority goes first (the visible items).
    void Request(const QString &path, QSize bound, int priority);

    // Decodes path fitted into bound (orientation applied); full receives the
    // picture's shown size. Any thread.
    static QImage DecodeScaled(const QString &path, QSize bound, QSize *full = nullptr);
    // The picture's size as shown (orientation applied), invalid when unreadable.
    static QSize ShownSize(const QString &path);
    // The picture's shown size kept with its thumbnail (also in the disk copy).
    static QSize FullSizeOf(const QImage &thumbnail);

    void SetDiskFolder(const QString &folder);
    void ClearMemory();
    bool WaitForDone(int msecs);
    // Decodes of picture files so far, and those made on the user-interface thread.
    int DecodeCount() const { return s_decodes.load(); }
    int DecodesOnUiThread() const { return s_uiDecodes.load(); }

signals:
    // image null when the file could not be read; full = the picture's size.
    void Ready(const QString &path, QSize bound, const QString &cacheKey, const QImage &image);

private:
    CThumbnailLoader();
    void Deliver(const QString &path, QSize bound, const QString &cacheKey, const QImage &image);
    void DeliverAll(QSize bound, const QString &cacheKey, const QImage &image);
    static QString KeyOf(const QString &path, QSize bound);

    QThreadPool m_pool;
    QCache<QString, QImage> m_memory;
    // Each decode under way with the paths waiting for it.
    QHash<QString, QStringList> m_pending;
    QSet<QString> m_failed;
    QString m_diskFolder;
    static std::atomic<int> s_decodes;
    static std::atomic<int> s_uiDecodes;
};
