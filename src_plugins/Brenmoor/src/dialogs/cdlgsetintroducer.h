// Sets, changes or clears the introducer of the current patient.
#pragma once

#include <QDialog>

class CPindlow;
class QLineEdit;

class CDlgSetIntroducer : public QDialog {
    Q_OBJECT

public:
    explicit CDlgSetIntroducer(QWidget *parent = nullptr);

    QString introducerId;   // the patient id stored in assist_doctor on OK

public slots:
    void OnSearchPicked(int controlId, const QString &patientId);
    void OnClear();
    void accept() override;   // stores the introducer

private:
    QLineEdit *m_name = nullptr;    // 2066
    CPindlow *m_search = nullptr;   // 32785
};
