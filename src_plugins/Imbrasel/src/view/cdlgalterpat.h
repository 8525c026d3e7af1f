// "修改图像所属患者": picks the patient a picture moves to, through a search
// edit that takes over the patient module's quick search (all patients).
// Only a patient whose name the patient service knows can be chosen; a
// pick stays in force until the next one, whatever is typed meanwhile.
#pragma once

#include "bus.h"

#include <QDialog>

class CPindlow;
class QLineEdit;

class CDlgAlterPat : public QDialog {
    Q_OBJECT

public:
    explicit CDlgAlterPat(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // The chosen patient's id after OK.
    const QString &PatientId() const { return m_patientId; }
    // A record picked in the search edit (its return field, the patient id).
    void OnPatientPicked(int controlId, const QString &patientId);
    // "确定": asks before closing with OK.
    void Confirm();

    CPindlow *search() const { return m_search; }
    QLineEdit *chosenName() const { return m_name; }

private:
    PFN_BUS_SEND m_busSend;
    CPindlow *m_search;
    QLineEdit *m_name;
    QString m_patientId;
};
