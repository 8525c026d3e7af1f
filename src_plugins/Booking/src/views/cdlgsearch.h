// "预约查询": the patient, doctor and date scope of an appointment search;
// after OK, Sql() is the statement with which the list view fills its grid.
#pragma once

#include "bookingqueries.h"
#include "bus.h"

#include <QDialog>

class CPindlow;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgSearch : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSearch(QWidget *parent = nullptr);

    QString Sql() const { return m_sql; }
    // Who and what the search asks for, as Sql() reads it.
    const BookingQueries::SearchScope &Scope() const { return m_scope; }

    void OnScopeChanged();
    void OnPatientPicked(int controlId, const QString &patientId);
    void accept() override;

private:
    bool Refuse(const char *text);

    QRadioButton *m_allPatients = nullptr;
    QRadioButton *m_currentPatient = nullptr;
    QRadioButton *m_knownPatient = nullptr;
    QRadioButton *m_temporary = nullptr;
    QRadioButton *m_allDoctors = nullptr;
    QRadioButton *m_oneDoctor = nullptr;
    QRadioButton *m_allDates = nullptr;
    QRadioButton *m_someDates = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_mobile = nullptr;
    QComboBox *m_doctor = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;

    PFN_BUS_SEND m_busSend;
    QString m_sql;
    BookingQueries::SearchScope m_scope;
    QString m_pickedId;
    PATIENT_ID_NAME m_current;
    WORKER_LIST m_workers;
    CPindlow *m_search = nullptr;
    QLineEdit *m_pickedName = nullptr;
};
