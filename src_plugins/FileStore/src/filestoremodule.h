// The file store as the bus sees it: stores, fetches and deletes picture and
// drawing files in the folder OFS/Folder of Config.xml (relative to the
// program, default "ObjectStorage"). Shared between workstations only when
// that folder is one shared folder.
#pragma once

#include "bus.h"
#include "folderfilestore.h"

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

private:
    const CFolderFileStore &Store();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    std::unique_ptr<CFolderFileStore> m_store;
};
