// A new patient and/or a registration of a visit, or the triage of an open
// registration; on OK the patient saved or registered is CurrentPatient.
#pragma once

#include "bus.h"
#include "patlogrecord.h"

#include <QDialog>
#include <QFont>
#include <QList>

#include <functional>
#include <memory>

class CEditDate;
class CGridCtrl;
class CGridMgr;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;
struct NM_GRIDVIEW;

class CDlg_NewPatient : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_NewPatient(bool newPatient, bool registerVisit, QWidget *parent = nullptr);
    // Opened from another module's window: preferredDoctorId is the doctor to preselect.
    CDlg_NewPatient(bool newPatient, const QString &preferredDoctorId, QWidget *parent = nullptr);
    // Triage of the registration (patlog row) with that id.
    explicit CDlg_NewPatient(const QString &registrationId, QWidget *parent);
    // A new patient started with the seed's name and mobile (null seed: the current patient).
    CDlg_NewPatient(const NEW_PATIENT_SEED *seed, const QString &preferredDoctorId, QWidget *parent = nullptr);
    ~CDlg_NewPatient() override;

    // The doctors' work list of the day (the "医" button): true with the chosen
    // doctor's name. The patient queries provide it; without one the button does nothing.
    using DoctorListPicker = std::function<bool(QWidget *parent, QString *doctorName)>;
    static void SetDoctorListPicker(DoctorListPicker picker);

    // Saves the registration made in the dialog (and closes it with OK);
    // false when it was refused or failed. After the dialog stored a new
    // patient, a failed registration is offered again.
    bool RegisterVisit();
    // The registration being made or triaged.
    CPatlogRecord &Registration() { return registration; }

public slots:
    void OnConfirm();
    void OnCheckSameName();
    void OnRegisterSelectedFirst();
    void OnRegisterSelectedReturn();
    void OnRegisterToggled();
    void OnNotifyDoctorToggled();
    void OnPickDoctorFromList();
    void SyncWishedDoctor();
    void OnFirstVisit();
    void OnReturnVisit();
    void OnPickTriageDoctor();
    void OnPickWishedDoctor();
    void OnTriageDoctorChanged();
    void FillDoctorCombos();
    void OnNameChanged();
    void OnAgeChanged();
    void OnBirthdayChanged();
    // The age of the birthday shown; out of range it is refused when judged,
    // else only the age is cleared (a date still being typed).
    void TakeBirthday(bool judge);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PURPOSE_ITEM {
        QString name;   // the term's name
        int controlId;
        QCheckBox *box;
    };

    void BuildLayout();
    QWidget *BuildPatientBox();
    QWidget *BuildRegistrationBox();
    QWidget *BuildSameNamePanel();
    void OnInitDialog();
    void LoadRegistration(const QString &id);
    void BuildPurposeBoxes();
    int NextControlId();
    void FillDepartments();
    void FillPriceLevels();
    void InitNewPatientFields();
    void ShowCurrentPatient();
    void InitQueueTicket();
    void AddDoctorItem(WORKER_ITEM *worker);
    void SetRegistrationEnabled(bool enabled);
    void SetDialogWidth(int width);
    bool FindSameNamePatients();
    void CreateSameNameGrid();
    void OnSameNameSelChanged(const NM_GRIDVIEW &nm);
    void RegisterSelected(bool firstVisit);
    bool ReadNewPatient();
    bool RecordNumberIsFree(const QString &number);
    bool InsertNewPatient();
    void AnnounceNewPatient();
    WORKER_ITEM *SelectedWorker(QComboBox *combo) const;
    QString CollectAims() const;
    bool AimsFit();
    void FillRegistration(const QString &now);
    bool UpdateTriagedRegistration(IDbRecordset *rs);
    void RequestQueueTicket();
    bool StoreRegistration(const QString &doctor, const QString &today, const QString &logNote, bool &firstVisitSet);
    void FollowTransfer(IDbRecordset *rs);
    void AnnounceRegistration();
    void SendDoctorNotice();
    QString RecordNumberText() const;

    bool newPatient;
    bool registerToo;
    bool triageMode = false;
    const NEW_PATIENT_SEED *seed = nullptr;
    QString preferredDoctorId;
    bool hasPreferredDoctor = false;
    CPatlogRecord registration;
    WORKER_LIST doctors;
    QList<PURPOSE_ITEM> purposes;
    int lastControlId = 10000;
    QFont purposeFont;
    QString birthday;
    QString proposedNumber;   // the automatic record number offered
    bool ageGuard = false;
    bool recordNumberLocked = false;
    bool overtaken = false;      // the last triage found the row changed at another desk
    bool patientGone = false;    // the last registration found the patient gone or being deleted
    bool patientJustStored = false;   // a failed registration leaves the stored patient and is offered again

    QLineEdit *numberEdit = nullptr;        // 1101
    QLineEdit *cardEdit = nullptr;          // 2115
    QLineEdit *nameEdit = nullptr;          // 1100
    QLineEdit *spellEdit = nullptr;         // 1107
    QPushButton *sameNameButton = nullptr;  // 1042
    QComboBox *sexCombo = nullptr;          // 1112
    CEditDate *birthdayEdit = nullptr;      // 1115
    QLineEdit *ageEdit = nullptr;           // 1103
    QLineEdit *mobileEdit = nullptr;        // 1160
    QLineEdit *phoneEdit = nullptr;         // 1091
    QLineEdit *addressEdit = nullptr;       // 1027
    QComboBox *howKnowCombo = nullptr;      // 1285
    QComboBox *occupationCombo = nullptr;   // 1286
    QCheckBox *registerCheck = nullptr;     // 2055
    QRadioButton *firstVisitRadio = nullptr;   // 2059
    QRadioButton *returnVisitRadio = nullptr;  // 2060
    QCheckBox *queueCheck = nullptr;        // 2110
    QLabel *businessLabel = nullptr;        // 2117
    QComboBox *businessCombo = nullptr;     // 2116
    QComboBox *departmentCombo = nullptr;   // 2213
    QPushButton *doctorListButton = nullptr;   // 2083
    QLabel *feeTypeLabel = nullptr;         // 2078
    QComboBox *feeTypeCombo = nullptr;      // 2214
    QLabel *doctorLabel = nullptr;          // 1030
    QComboBox *triageCombo = nullptr;       // 1111
    QPushButton *pickTriageButton = nullptr;   // 2111
    QCheckBox *wishFollowsCheck = nullptr;  // 2093
    QComboBox *wishedCombo = nullptr;       // 2028
    QPushButton *pickWishedButton = nullptr;   // 2112
    QLabel *purposeLabel = nullptr;         // 1095
    QVBoxLayout *purposeRows = nullptr;
    QPushButton *registerReturnButton = nullptr;  // 2030
    QPushButton *registerFirstButton = nullptr;   // 2029
    QCheckBox *notifyCheck = nullptr;       // 2048
    QPushButton *confirmButton = nullptr;   // 1181
    QPushButton *cancelButton = nullptr;    // 2
    QWidget *sameNamePanel = nullptr;
    QVBoxLayout *sameNameLayout = nullptr;
    CGridCtrl *sameNameGrid = nullptr;      // 2005
    std::unique_ptr<CGridMgr> sameNameMgr;
};
