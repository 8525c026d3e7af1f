// Finds a patient and hands back his id and name (the introducer condition of the patient query).
#pragma once

#include <QDialog>

class CPindlow;

class CDlgIntroducer : public QDialog {
    Q_OBJECT

public:
    explicit CDlgIntroducer(QWidget *parent = nullptr);

    QString id;     // the picked patient
    QString name;   // his name

public slots:
    void OnSearchPicked(int controlId, const QString &patientId);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CPindlow *m_search = nullptr;   // 32785
};
