// Files kept by the attachment service (Kestrova) on the clinic's server, so
// a picture taken at one workstation opens at every other. A store is
// acknowledged only once the service answered that it holds the whole file;
// a fetched file is kept in this workstation's cache folder under its key
// (keys are never reused, so a cached file never goes stale) and read from
// there afterwards. A service that cannot be reached is told once, until it
// answers again. Every call may come from any thread.
#pragma once

#include "filestore.h"
#include "folderfilestore.h"

#include <atomic>
#include <functional>
#include <memory>

class CAttachmentClient;

class CServiceFileStore : public CFileStore {
public:
    using Notice = std::function<void(const QString &text)>;
    static constexpr int kDefaultPort = 8000;

    // address: "host" or "host:port".
    CServiceFileStore(const QString &address, const QString &cacheFolder, Notice unreachable);

    QString Store(const void *data, qint64 length, const QString &extension) const override;
    QString Fetch(const QString &key) const override;
    bool Delete(const QString &key) const override;

    // Files this workstation kept in its own folder before: read and deleted
    // there, so they still show once the service is the store.
    void AlsoReadFrom(const QString &folder) { m_earlier = std::make_unique<CFolderFileStore>(folder); }
    // The service answered this workstation in this run or an earlier one
    // (a mark in the cache folder).
    bool AnsweredBefore() const;

    const QString &Endpoint() const { return m_endpoint; }
    // The service answered an empty request.
    bool Answers() const;
    // The address names this machine.
    bool IsLocal() const;
    // "http://host:port" of an address, "" when it names no host.
    static QString EndpointOf(const QString &address);
    static QString UnreachableText(const QString &address);

private:
    // Tells an unreachable service once; a call that got through resets it.
    void Answered(const CAttachmentClient &client, bool ok) const;

    QString EarlierPath(const QString &key) const;
    QString MarkPath() const;
    void Mark() const;

    QString m_address;
    QString m_endpoint;
    CFolderFileStore m_cache;
    std::unique_ptr<CFolderFileStore> m_earlier;
    Notice m_unreachable;
    mutable std::atomic<bool> m_told{false};
    mutable std::atomic<bool> m_marked{false};
};
