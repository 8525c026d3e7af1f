// The Planmeca bridge library bound for one hand-off: loaded from the
// Planmeca folder (XRayDevice/Dimaxis) when the dialog is made, freed after
// DxExit when it goes. Every call forwards to its export; without the
// library or the export it reports -1 (the status query 0).
#pragma once

#include "pmbridgeapi.h"

#include <QString>

// Owns one run-time loaded library and offers its exports as methods that take Qt strings. The
// private Load, Bind and Unload keep the handle and the table of entry points in step: both are
// filled together and cleared together. Callers may use any method whether or not loading worked,
// and judge by the result code. The order of the vendor calls, such as DxStart before a selection,
// is left to the caller; only DxExit is made by the destructor itself.
class CPmBridge {
public:
    // dimaxisFolder: the setting "普兰梅卡软件目录", empty when not set.
    explicit CPmBridge(const QString &dimaxisFolder);
    ~CPmBridge();
    // A copy would call DxExit and dlclose a second time for the same handle.
    CPmBridge(const CPmBridge &) = delete;
    CPmBridge &operator=(const CPmBridge &) = delete;

    // True also means that the four required entries are bound, since Load closes a library that
    // lacks one of them.
    bool IsLoaded() const { return m_library != nullptr; }
    // Static, so the path can be worked out without loading anything.
    static QString LibraryPath(const QString &dimaxisFolder);

    int16_t DxStart();
    int16_t DxGetDBStatus();
    int16_t DxExit();
    int16_t DxSetWindowPlacement(int16_t placement);
    int16_t DxSelectPatient(const QString &patientId, int16_t *imageCount);
    int16_t DxInsertPatientW(const QString &patientId, const QString &familyName, const QString &firstName,
                             const QString &birthDate, const QString &doctor);
    int16_t DxUpdatePatientW(const QString &patientId, const QString &familyName, const QString &firstName,
                             const QString &birthDate, const QString &doctor);
    int16_t DxDeletePatient(const QString &patientId);
    int16_t DxSelectImage();
    int16_t DxCaptureImage(int16_t captureKind);
    int16_t DxCaptureImageIntra(int16_t a, int16_t b);
    // The wrapper passes no sizes: both buffers must already be as large as the export expects.
    int16_t DxInquireImage(int16_t index, unsigned char *record, unsigned char *second);
    int16_t DxGetImage(int16_t index, int16_t eightBits, int16_t enhance, int16_t fileFormat, const QString &path);
    int16_t DxOpenImage(int16_t index, int32_t imageId);
    int16_t DxGetOverviewImage(int16_t index, int16_t fileFormat, const QString &path);
    int16_t DxSetUser(const QString &user, int16_t level);
    int16_t DxDeselectPatient();
    int16_t DxSetImageRetrievalWindowSize(int16_t size);
    int16_t DxMoveWindow(int32_t left, int32_t top, int32_t width, int32_t height);
    int16_t DxShowToolbar(int16_t show);
    int16_t DxShowStatusbar(int16_t show);
    int16_t DxSetMaxLimits(int32_t top, int32_t bottom, int32_t left, int32_t right);
    // texts must hold exactly nine entries, in the export's order; otherwise the result is -1 and
    // nothing is called.
    int16_t DxSetWorklistEntry(const QString &patientId, const QStringList &texts, unsigned char *buffer);

private:
    // Meant for the constructor alone: a second run would overwrite the handle without closing it.
    void Load(const QString &dimaxisFolder);
    void Bind();
    // Does not call DxExit; the destructor does that first.
    void Unload();

    // The owned dlopen handle; null means not loaded.
    void *m_library = nullptr;
    // Grouped in one struct so that Unload can null every slot with a single assignment. A new
    // slot also needs its PmBind line in Bind, or it stays null and its call reports -1.
    struct EntryPoints {
        PFN_PM_DX_START start = nullptr;
        PFN_PM_DX_GET_DB_STATUS getDBStatus = nullptr;
        PFN_PM_DX_EXIT exit = nullptr;
        PFN_PM_DX_SET_WINDOW_PLACEMENT setWindowPlacement = nullptr;
        PFN_PM_DX_SELECT_PATIENT selectPatient = nullptr;
        PFN_PM_DX_INSERT_PATIENT_W insertPatient = nullptr;
        PFN_PM_DX_UPDATE_PATIENT_W updatePatient = nullptr;
        PFN_PM_DX_DELETE_PATIENT deletePatient = nullptr;
        PFN_PM_DX_SELECT_IMAGE selectImage = nullptr;
        PFN_PM_DX_CAPTURE_IMAGE captureImage = nullptr;
        PFN_PM_DX_CAPTURE_IMAGE_INTRA captureImageIntra = nullptr;
        PFN_PM_DX_INQUIRE_IMAGE inquireImage = nullptr;
        PFN_PM_DX_GET_IMAGE getImage = nullptr;
        PFN_PM_DX_GET_IMAGE_BY_ID getImageByID = nullptr;
        PFN_PM_DX_OPEN_IMAGE openImage = nullptr;
        PFN_PM_DX_GET_OVERVIEW_IMAGE getOverviewImage = nullptr;
        PFN_PM_DX_GET_OVERVIEW_IMAGE_BY_ID getOverviewImageByID = nullptr;
        PFN_PM_DX_SET_USER setUser = nullptr;
        PFN_PM_DX_DESELECT_PATIENT deselectPatient = nullptr;
        PFN_PM_DX_SET_IMAGE_RETRIEVAL_WINDOW_SIZE setRetrievalWindowSize = nullptr;
        PFN_PM_DX_GET_IMAGE_RETRIEVAL_WINDOW_SIZE getRetrievalWindowSize = nullptr;
        PFN_PM_DX_MOVE_WINDOW moveWindow = nullptr;
        PFN_PM_DX_SHOW_TOOLBAR showToolbar = nullptr;
        PFN_PM_DX_SHOW_STATUSBAR showStatusbar = nullptr;
        PFN_PM_DX_SET_MAX_LIMITS setMaxLimits = nullptr;
        PFN_PM_DX_SET_WORKLIST_ENTRY setWorklistEntry = nullptr;
    } m_dx;
};
