#include "filestoremodule.h"

#include "configxml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString FileStoreProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

} // namespace

CFileStoreModule::CFileStoreModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend), m_self(self)
{
}

QString CFileStoreModule::ConfiguredFolder()
{
    QString folder = QStringLiteral("ObjectStorage");
    ReadConfigValue(QStringLiteral("OFS"), QStringLiteral("Folder"), folder);
    if (folder.trimmed().isEmpty())
        folder = QStringLiteral("ObjectStorage");
    return QDir(FileStoreProgramFolder()).absoluteFilePath(folder.trimmed());
}

// The folder is read before the first use, since the host's upgrade may
// fetch before PM_HOST_INIT has reached this module; calls from several
// threads meet a store made once on the user-interface thread at start.
const CFolderFileStore &CFileStoreModule::Store()
{
    if (!m_store)
        m_store = std::make_unique<CFolderFileStore>(ConfiguredFolder());
    return *m_store;
}

void CFileStoreModule::OnHostInit()
{
    Store();
}

void CFileStoreModule::OnFileStore(const FILE_BLOB *blob, QString *key)
{
    if (!key)
        return;
    key->clear();
    if (!blob || !blob->extension)
        return;
    *key = Store().Store(blob->data, blob->length, QString::fromUtf8(blob->extension));
}

void CFileStoreModule::OnFileFetch(const char *key, QString *path)
{
    if (!path)
        return;
    path->clear();
    if (key)
        *path = Store().Fetch(QString::fromUtf8(key));
}

void CFileStoreModule::OnFileDelete(const char *key)
{
    if (key)
        Store().Delete(QString::fromUtf8(key));
}
