// The file store as the bus sees it: stores, fetches and deletes picture and
// drawing files. Where Config.xml names the attachment service's server
// (OFS/IP, "host" or "host:port", port 8000 by default) every workstation
// stores there and caches what it reads in OFS/CacheFolder (default the
// user's cache folder); otherwise, and for this machine's own address where
// no service answers at start and none ever answered this workstation, the
// files stay in the folder OFS/Folder (relative to the program, default
// "ObjectStorage").
#pragma once

#include "bus.h"
#include "filestore.h"

#include <functional>
#include <memory>

class CFileStoreModule {
public:
    CFileStoreModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);

    void OnHostInit();
    void OnFileStore(const FILE_BLOB *blob, QString *key);
    void OnFileFetch(const char *key, QString *path);
    void OnFileDelete(const char *key);

    // The folder named by Config.xml, made absolute against the program's folder.
    static QString ConfiguredFolder();
    // The cache of files read from the service.
    static QString ConfiguredCacheFolder();
    // The store Config.xml names; unreachable is told when the service does not answer.
    static std::unique_ptr<CFileStore> ConfiguredStore(std::function<void(const QString &)> unreachable);

private:
    const CFileStore &Store();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    std::unique_ptr<CFileStore> m_store;
};
