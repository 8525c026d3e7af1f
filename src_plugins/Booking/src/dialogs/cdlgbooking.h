// The booking dialog "患者预约": one appointment of one doctor for a
// registered or a temporary patient, new or stored. Ends accepted only after
// a successful save; the caller then reads Record().
#pragma once

#include "bookingrecord.h"
#include "bus.h"
#include "lurovinrecords.h"

#include <QDialog>

class CBookingModule;
class CGridCtrl;
class CPindlow;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTimeEdit;

class CDlgBooking : public QDialog {
    Q_OBJECT
public:
    // A new appointment for the current patient.
    CDlgBooking(CBookingModule &module, QWidget *parent = nullptr);
    // The stored appointment of that id.
    CDlgBooking(CBookingModule &module, const QString &appointmentId, QWidget *parent);
    // A new appointment with the mobile preset; temporary: a caller without a patient record.
    CDlgBooking(CBookingModule &module, bool temporary, const QString &mobile, QWidget *parent);
    // From the chart: an item without id is a new appointment of its range,
    // row and kinds (it gets the new id at once), else its appointment is
    // edited. The item follows a successful save. branch: the head office's
    // chosen branch, or empty.
    CDlgBooking(CBookingModule &module, _BOOKING_ITEM *item, const QString &branch, QWidget *parent);

    // Fills the controls; false when the stored appointment could not be read
    // (then the dialog is not shown).
    bool Init();
    // Init, then the modal run; 0 when it could not open.
    int Run();

    CBookingRecord &Record() { return m_record; }
    CGridCtrl *Items() const { return m_items; }

    // The user's actions.
    void OnPatientKindChanged();
    // A patient chosen in the quick search.
    void OnPatientPicked(const QString &patientId);
    void OnBranchChanged();
    void OnItemsChanged();   // a row of the item grid was (un)ticked
    void OnLengthChanged();
    void OnStartChanged();
    void OnEndChanged();
    void accept() override;   // the checks and the save

private:
    void BuildControls();
    void FillBranches();
    void FillDoctors(WORKER_LIST workers);
    void FillItems();
    void FillPatient();
    void SelectDoctor(const QString &workerId);
    bool IsHeadOffice();
    bool Check(bool ok, const char *message);

    CBookingModule &m_module;
    PFN_BUS_SEND m_busSend;
    CBookingRecord m_record;
    QString m_loadedSection;   // the branch as loaded: the one whose copy a move deletes
    bool m_new = true;
    bool m_temporary = false;
    int m_lastTotal = 0;       // the last total of default lengths written into the length
    bool m_headOffice = false;
    WORKER_LIST m_workers;
    _BOOKING_ITEM *m_chartItem = nullptr;   // the caller's, updated after a save

    QRadioButton *m_registered = nullptr;
    QRadioButton *m_casual = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_mobile = nullptr;
    QComboBox *m_doctor = nullptr;
    QLabel *m_branchLabel = nullptr;
    QComboBox *m_branch = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_start = nullptr;
    QTimeEdit *m_end = nullptr;
    QLineEdit *m_length = nullptr;
    QComboBox *m_phrases = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QCheckBox *m_confirmed = nullptr;
    CGridCtrl *m_items = nullptr;
    CPindlow *m_search = nullptr;
};
