#include "filestoremodule.h"

#include "configxml.h"
#include "folderfilestore.h"
#include "messagebox.h"
#include "servicefilestore.h"
#include "trace.h"
#include "waitgate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

QString CFileStoreModule::ConfiguredCacheFolder()
{
    QString folder;
    ReadConfigValue(QStringLiteral("OFS"), QStringLiteral("CacheFolder"), folder);
    if (folder.trimmed().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Q8/attachments");
    return QDir(FileStoreProgramFolder()).absoluteFilePath(folder.trimmed());
}

std::unique_ptr<CFileStore> CFileStoreModule::ConfiguredStore(std::function<void(const QString &)> unreachable)
{
    QString address;
    ReadConfigValue(QStringLiteral("OFS"), QStringLiteral("IP"), address);
    if (CServiceFileStore::EndpointOf(address).isEmpty())
        return std::make_unique<CFolderFileStore>(ConfiguredFolder());
    auto service = std::make_unique<CServiceFileStore>(address, ConfiguredCacheFolder(), std::move(unreachable));
    // The connection page stores this machine's address when nobody set a
    // file server up: only a service running here, now or in an earlier run,
    // makes it one. Once it has answered, a service down at start holds the
    // writes (they fail and are told) rather than scattering this run's
    // files into the folder, and files kept in the folder earlier still show.
    if (service->IsLocal()) {
        service->AlsoReadFrom(ConfiguredFolder());
        if (!service->Answers() && !service->AnsweredBefore()) {
            Trace("FileStore: no attachment service answers at %s; files stay in the folder",
                  qPrintable(service->Endpoint()));
            return std::make_unique<CFolderFileStore>(ConfiguredFolder());
        }
    }
    return service;
}

// The folder is read before the first use, since the host's upgrade may
// fetch before PM_HOST_INIT has reached this module; calls from several
// threads meet a store made once on the user-interface thread at start.
const CFileStore &CFileStoreModule::Store()
{
    if (!m_store) {
        // Calls come from worker threads too, a save's among them: the box
        // waits for the interface thread and for that save's handler to end.
        m_store = ConfiguredStore([](const QString &text) {
            CWaitGate::Post(QCoreApplication::instance(),
                            [text] { ShowMessageBox(text, QString(), QMessageBox::Ok, QMessageBox::Warning); });
        });
    }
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
