/*
 * Passes files to an attachment service over HTTP, with a local folder as cache and an optional
 * earlier folder. Fetch tries the cache, then the earlier folder, then the service; Delete asks
 * the service only for files the earlier folder lacks. Store, Fetch and Delete report each service
 * call to Answered, which keeps the told-once flag and the mark file. AlsoReadFrom has to come
 * before other threads use the store, since it sets its pointer without a lock.
 */
#include "servicefilestore.h"

#include "cattachmentclient.h"
#include "httpendpoint.h"
#include "trace.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {
const char kAnsweredMark[] = ".service-answered";
}

CServiceFileStore::CServiceFileStore(const QString &address, const QString &cacheFolder, Notice unreachable)
    : m_address(address.trimmed()), m_endpoint(EndpointOf(address)), m_cache(cacheFolder),
      m_unreachable(std::move(unreachable))
{
}

// ConfiguredStore takes an empty result as the sign to use the plain folder store.
QString CServiceFileStore::EndpointOf(const QString &address)
{
    return HttpEndpoint(address, kDefaultPort);
}

QString CServiceFileStore::UnreachableText(const QString &address)
{
    return QStringLiteral("无法连接图像服务器（%1），图像暂时不能读取或保存，请检查服务器上的图像服务。").arg(address);
}

// Probes with a fetch of no keys. It bypasses Answered, so a failed probe shows the user no
// notice.
bool CServiceFileStore::Answers() const
{
    CAttachmentClient client(m_endpoint);
    QList<QByteArray> none;
    if (!client.Fetch({}, &none))
        return false;
    Mark();
    return true;
}

bool CServiceFileStore::IsLocal() const
{
    const QString host = QUrl(m_endpoint).host();
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("127."))
           || host == QLatin1String("::1") || host == QLatin1String("[::1]");
}

QString CServiceFileStore::MarkPath() const
{
    return QDir(m_cache.Folder()).filePath(QString::fromLatin1(kAnsweredMark));
}

bool CServiceFileStore::AnsweredBefore() const
{
    // The flag covers this run and the file earlier ones.
    return m_marked || QFile::exists(MarkPath());
}

QString CServiceFileStore::EarlierPath(const QString &key) const
{
    return m_earlier ? m_earlier->Fetch(key) : QString();
}

void CServiceFileStore::Mark() const
{
    // exchange lets one caller through to the file work; later calls stop here at the cost of an
    // atomic access.
    if (m_marked.exchange(true) || !QDir().mkpath(m_cache.Folder()))
        return;
    QFile mark(MarkPath());
    if (!mark.exists() && mark.open(QIODevice::WriteOnly))
        mark.write(m_endpoint.toUtf8());
}

void CServiceFileStore::Answered(const CAttachmentClient &client, bool ok) const
{
    // A refusal still proves the service is reachable, so it rearms the notice just as a success
    // does.
    if (ok || !client.Unreachable()) {
        m_told = false;
        Mark();
        if (!ok)
            Trace("FileStore: the attachment service %s refused: %s", qPrintable(m_endpoint),
                  qPrintable(client.LastError()));
        return;
    }
    Trace("FileStore: cannot reach the attachment service %s: %s", qPrintable(m_endpoint),
          qPrintable(client.LastError()));
    // When several threads fail together, exchange lets one of them tell. Two failures, a success
    // and another failure give two notices.
    if (!m_told.exchange(true) && m_unreachable)
        m_unreachable(UnreachableText(m_address));
}

QString CServiceFileStore::Store(const void *data, qint64 length, const QString &extension) const
{
    if (!data || length < 0 || m_endpoint.isEmpty())
        return {};
    // Borrows the caller's buffer without a copy, so the data must stay valid until the client's
    // Store returns.
    const QByteArray bytes = QByteArray::fromRawData(static_cast<const char *>(data), length);
    CAttachmentClient client(m_endpoint);
    QList<StoredAttachment> stored;
    // The name only carries the extension, as in "file.jpg"; the key comes back from the service.
    const bool answered = client.Store({bytes}, QStringLiteral("file.") + extension, &stored);
    Answered(client, answered);
    // Only a whole file the service says it holds counts as stored.
    if (!answered || stored.size() != 1 || !stored[0].stored || stored[0].size != length
        || !CFolderFileStore::IsWellFormedKey(stored[0].name)) {
        Trace("FileStore: the attachment service did not store a file of %lld bytes", length);
        return {};
    }
    // The result is ignored: the service holds the file, so a failed cache write only costs a
    // later download.
    m_cache.Keep(stored[0].name, data, length);
    return stored[0].name;
}

QString CServiceFileStore::Fetch(const QString &key) const
{
    if (!CFolderFileStore::IsWellFormedKey(key))
        return {};
    // A cached file needs no network and opens even while the service is down.
    if (QString cached = m_cache.Fetch(key); !cached.isEmpty())
        return cached;
    if (QString earlier = EarlierPath(key); !earlier.isEmpty())
        return earlier;
    CAttachmentClient client(m_endpoint);
    QList<QByteArray> files;
    const bool answered = client.Fetch({key}, &files);
    Answered(client, answered);
    if (!answered || files.size() != 1)
        return {};
    // A copy cached meanwhile by another thread stays; either is the same file.
    m_cache.Keep(key, files[0].constData(), files[0].size());
    // The path comes from the cache, so a copy that could not be written there gives "" although
    // the service delivered it.
    return m_cache.Fetch(key);
}

bool CServiceFileStore::Delete(const QString &key) const
{
    if (!CFolderFileStore::IsWellFormedKey(key))
        return false;
    // A file in the earlier folder is deleted there and the service is not asked.
    if (!EarlierPath(key).isEmpty())
        return m_earlier->Delete(key);
    CAttachmentClient client(m_endpoint);
    QList<bool> results;
    const bool answered = client.Delete({key}, &results);
    Answered(client, answered);
    // value(0) is false for an empty list, so a missing result counts as not deleted. The cached
    // copy then stays.
    if (!answered || !results.value(0))
        return false;
    m_cache.Delete(key);
    return true;
}
