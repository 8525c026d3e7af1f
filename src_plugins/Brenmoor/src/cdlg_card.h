// Binds or cancels the magnetic card of the current patient.
#pragma once

#include <QDialog>

class CDlg_Card : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Card(QWidget *parent = nullptr);

    QString patientId;   // empty: read mode; else the patient to bind the card to
};
