// "普兰梅卡": the current patient handed to the Planmeca software through its
// bridge library (selected, created, updated or deleted there), its capture
// and window commands, and the patient's Planmeca images listed and saved
// into the receive folder, from where the watcher imports them.
#pragma once

#include "bus.h"
#include "cpmbridge.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>

#include <array>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;

class CDlgPlanmeca : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxImages = 200;

    // row: str1, name, sex, birthdaydate and first_doctor of the patient;
    // receiveFolder: where imported images are saved; dimaxisFolder: the
    // Planmeca software's folder, empty when not set.
    CDlgPlanmeca(const QHash<QString, QString> &row, const QString &receiveFolder, const QString &dimaxisFolder,
                 PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    int ImageCount() const { return m_imageCount; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *BuildPatientGroup();
    QWidget *BuildDeviceGroup();
    QWidget *BuildWindowGroup();
    QWidget *BuildImportGroup();
    QWidget *BuildHiddenControls();
    QPushButton *AddButton(QGridLayout *grid, int row, int column, const char *objectName, const QString &caption,
                           void (CDlgPlanmeca::*handler)());
    QLineEdit *AddField(QGridLayout *grid, int row, const QString &caption, const char *objectName, const QString &text,
                        int maxLength);

    void InitDialog();
    void TakeFields();
    int16_t SelectVendorPatient();
    // The fields taken and the bridge started; false after asking for the name and sex.
    bool StartWithNamedPatient();
    void CodeMessage(int text, int code, QMessageBox::Icon icon);
    // False after telling the user there is no patient or no image.
    bool HasImages();
    bool HasPatient();

    void OnSelectPatient();
    void OnNewPatient();
    void OnUpdatePatient();
    void OnDeletePatient();
    void OnRefreshImages();
    void OnImportImage();
    void OnOpenImage();
    void OnShowImageSelection();
    void Capture(int16_t captureKind);
    void OnCaptureIntra();
    void OnBigWindow();
    void OnSideBySide();
    void OnShowVendor();
    void OnSetUser();
    void OnDeselectPatient();
    void OnSetWorklist();

    QString m_receiveFolder;
    QString m_patientId;
    QString m_birthDate;
    QString m_doctor;
    QString m_name;
    QString m_sex;
    int m_fileFormat = -1;      // 0 TIFF, 1 JPEG, 2 BMP
    int16_t m_eightBits = 1;
    bool m_initialised = false;
    int16_t m_imageCount = -1;   // -1 until a patient is selected
    std::array<int32_t, kMaxImages> m_imageIds{};
    CPmBridge m_bridge;

    QLineEdit *m_patientIdEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_sexEdit = nullptr;
    QLineEdit *m_birthEdit = nullptr;
    QLineEdit *m_doctorEdit = nullptr;
    QPushButton *m_select = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_showVendor = nullptr;
    QComboBox *m_images = nullptr;
    std::array<QRadioButton *, 3> m_formats{};
    QCheckBox *m_enhance = nullptr;
    QCheckBox *m_overview = nullptr;
};
