// "预约编排": a week of appointments as day columns against time-slot rows,
// with the entry panel in which the front desk books the current patient or
// a temporary one into the selected cells, moves, deletes and registers.
#pragma once

#include "bookingrecord.h"
#include "bus.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

class CBookingModule;
class CGridCtrl;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

class CKvBookingForm : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKvBookingForm(QWidget *parent = nullptr);

    // Once, when the form first shows.
    void OnInitialUpdate();
    // The week for a patient, or with the doctor filter when patientId is empty.
    void LoadAppointments(const QString &patientId = QString());
    void FillHeader();
    void ResetEntry();
    void OnCellSelected(int row, int col);
    void LoadChosenAppointment();
    void ShowAppointment();
    // What a save books: whose appointment (temporary: "0" and the name) and the note.
    struct Entry {
        QString patient;
        QString name;
        QString note;
    };
    void OnSave();
    bool SaveAppointment(const Entry &entry);
    void OnTemporaryPatient();
    void OnDelete();
    void OnRegister();
    void OnDoctorFilter();
    void OnPrecision();
    void OnPrevWeek();
    void OnNextWeek();
    void OnDatePicked(const QDate &date);
    void OnPhrase(int index);
    void OnNetRecord(const NET_RECORD *record);

    QDateTime FirstDay() const { return m_firstDay; }
    void SetFirstDay(const QDate &day); // aligned, at the start hour; header and week rebuilt
    CGridCtrl *Grid() const { return m_grid; }
    QListWidget *Appointments() const { return m_list; }
    CBookingRecord &Current() { return m_current; }
    static QDate AlignWeekStart(const QDate &day, bool todayFirst);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void SelectDoctor(QComboBox *combo, const QString &doctorId);
    void Reload(); // the current patient's week when bSwitch is on, else the filters'
    void ReselectTopLeft(bool reacting);
    QListWidgetItem *SameAppointment(const QString &name, const QString &patient);
    void ReportChangedElsewhere();
    void AddEntry(const QString &name, const QString &id, const QString &patient);
    int Precision() const;

    CBookingModule &m_module;
    PFN_BUS_SEND m_busSend;
    QDateTime m_firstDay;
    WORKER_LIST m_workers;
    CBookingRecord m_current;
    QHash<QString, QString> m_patients; // appointment id -> patient, of the loaded week
    bool m_reacting = true;
    bool m_initialised = false;

    QDateEdit *m_datePick = nullptr;
    QComboBox *m_precision = nullptr;
    QComboBox *m_doctorFilter = nullptr;
    QListWidget *m_list = nullptr;
    QLineEdit *m_patient = nullptr;
    QComboBox *m_doctor = nullptr;
    QComboBox *m_phrases = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_save = nullptr;
    CGridCtrl *m_grid = nullptr;
};
