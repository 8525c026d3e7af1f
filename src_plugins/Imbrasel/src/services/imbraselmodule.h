// The picture archive as the bus sees it: table picture, its settings and
// rights, the image services of the other modules (imports from a file
// dialog, a file, the clipboard or a bitmap; a picture's files; deletion;
// notes) and the watched folder.
#pragma once

#include <functional>

#include "bus.h"

#include <memory>

class CConfigPage;
class CQZNImageBox;
class CPictureWatcher;
class QString;

class CImbraselModule {
public:
    static constexpr int kRightBrowse = 500;
    static constexpr int kRightInsert = 505;
    static constexpr int kRightSaveInfo = 506;
    static constexpr int kRightDelete = 507;
    static constexpr int kRightExport = 508;
    static constexpr int kRightPrint = 509;

    CImbraselModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CImbraselModule();
    CImbraselModule(const CImbraselModule &) = delete;
    CImbraselModule &operator=(const CImbraselModule &) = delete;

    void OnHostInit(uint8_t *proceed);
    void OnHostExit();
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnPatientDeleting(const char *patientId, const char8_t *patientName);
    void OnImportFiles(intptr_t multiple, IMAGE_IMPORT *import);
    void OnImportFile(QString *id, IMAGE_IMPORT *import);
    void OnGetFiles(const char *pictureId, PICTURE_FILES *files);
    void OnSelect(QString *id, PICTURE_FILES *files);
    void OnDelete(const QZNIMAGE *item);
    void OnSetNote(const char *pictureId, const char *note);
    void OnShowFull(const char *key, CQZNImageBox *box);
    void OnImportClipboard(QString *id, IMAGE_IMPORT *import);
    void OnImportBitmap(const QImage *image, IMAGE_IMPORT *import);
    void OnUserLogin();
    void OnHostCommand(intptr_t command, MODULE_HANDLE owner);
    void OnPatientChanged();
    void OnNetReceived(const NET_RECORD *record);

    static constexpr int kCommandView = 2;

private:
    bool RunWaiting(const std::function<bool()> &work);
    // import's patientGone set: the user is told the patient is gone.
    QString ImportWaiting(const std::function<QString(bool &patientGone)> &import);
    void RegisterRights();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    std::unique_ptr<CConfigPage> m_configPage;
    std::unique_ptr<CPictureWatcher> m_watcher;
};
