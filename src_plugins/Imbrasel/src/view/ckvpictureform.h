// The view "患者影像": the current patient's pictures as thumbnails with
// their notes. A click shows a picture's stage and date, which "保存"
// writes; a note edited under a thumbnail is saved at once; marked pictures
// are deleted, exported, compared and printed; a double click shows a
// picture full size; a picture moves to another patient with "修改". New pictures arrive only as NET_IMAGE_ADDED
// records (this workstation's own echo included), so one stored key gives
// one item however often it is announced.
#pragma once

#include "bus.h"
#include "pictureviewdata.h"

#include <QWidget>

#include <functional>

class CQZNImageBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class CRemoteRefresh;
class QTimer;
struct QZNIMAGE_NOTIFY;

class CKvPictureForm : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit CKvPictureForm(QWidget *parent = nullptr);
    CKvPictureForm(PFN_BUS_SEND busSend, QWidget *parent);

    // The bus of views the host makes and the module's handle for the
    // imaging bridge (the module sets them at start-up).
    static void SetModuleBus(PFN_BUS_SEND busSend, MODULE_HANDLE module = nullptr);
    // The folder "导出图像" copies into; tests answer instead of the chooser.
    static void SetExportFolderChooser(std::function<QString(QWidget *)> chooser);

    void RefreshImages();
    // A patient change: with none selected (one just deleted) the view empties without a word.
    void FollowPatient();
    // Asks the chain side for the patient's pictures of other branches; the
    // answer arrives as NET_IMAGE_ADDED records and a reply, or times out.
    void RequestRemoteImages();
    // Queues the clicked picture for the head office.
    void UploadPicture();
    void SetRemoteTimeout(int ms);
    // The request's data: the patient id alone, or padded to 34 bytes and
    // followed by the other branches' ids already shown ('a','b') and two
    // zero bytes, as many whole ids as one record holds.
    static QByteArray RemoteRequest(const QString &patientId, const QStringList &remoteIds);
    // A workstation record, on the user-interface thread.
    void OnNetRecord(const NET_RECORD &record);
    // Turns a picture a quarter: stored as a new copy that its row names.
    void RotatePicture(const QString &key, bool clockwise);
    void ChangeOwner();
    void ExportMarked();
    void CompareMarked();
    void ShowFullImage(const QString &key, bool measure = false);
    void MeasureSelected();
    // The picture report of the marked pictures (at most four).
    void PrintImages();

    CQZNImageBox *imageBox() const { return m_box; }
    QComboBox *stage() const { return m_stage; }
    QDateEdit *date() const { return m_date; }
    QLabel *status() const { return m_status; }

private:
    QPushButton *AddButton(const QString &text, const char *name);
    void Build();
    void AddPicture(const QString &key, const QString &note, const QString &id, const QString &graphKey, bool remote);
    void OnBoxNotice(const QZNIMAGE_NOTIFY &nm);
    void ShowPictureInfo(const QString &key, quint32 keys);
    void SavePictureInfo();
    void SaveNote(const QString &key, const QString &note);
    void DeleteMarked();
    void DeletePictures(const QStringList &ids);
    bool HasPatient(bool prompt, PATIENT_ID_NAME *patient = nullptr) const;
    void DisableUnserved();
    void SetUpChainControls();
    void OnShowOuterToggled(bool on);
    void SetUpDeviceButtons();
    void Acquire(intptr_t source, bool needsPatient);
    void OpenVendorPicture();
    QStringList MarkedPaths() const;

    PFN_BUS_SEND m_busSend;
    CQZNImageBox *m_box = nullptr;
    QCheckBox *m_markOnClick = nullptr;
    QComboBox *m_stage = nullptr;
    QDateEdit *m_date = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_number = nullptr;
    QLabel *m_status = nullptr;
    QCheckBox *m_showOuter = nullptr;
    QPushButton *m_remoteRefresh = nullptr;
    CRemoteRefresh *m_remote = nullptr;
    QString m_remoteKey;   // the patient of the request under way; cleared when another is shown
    bool m_storeToldThisLoad = false;
    QPushButton *m_schick = nullptr;
    QPushButton *m_vendorOpen = nullptr;
    int32_t m_deviceType = -1;
    QString m_vendorImageId;
    // Stage and date of the picture last shown, as read: its save is conditional on them.
    QString m_shownInfoId;
    PictureViewData::PictureInfo m_shownInfo;
    // Typed for the picture report.
    QString m_diagnosis;
    QString m_plan;
};
