// A new patient and/or a registration of a visit; on OK the patient saved or registered is CurrentPatient.
#pragma once

#include <QDialog>

class CDlg_NewPatient : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_NewPatient(bool newPatient, bool registerVisit, QWidget *parent = nullptr);
    // Opened from another module's window with the text typed there.
    CDlg_NewPatient(bool newPatient, const QString &searchText, QWidget *parent = nullptr);

private:
    bool m_newPatient;
    bool m_registerVisit;
    QString m_searchText;
};
