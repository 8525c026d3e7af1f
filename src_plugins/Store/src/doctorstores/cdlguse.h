// The form that records a use of a stock recipient's holding of one item
// (and batch), optionally for a patient: one resUse row of type 1, announced
// to every workstation and written to the operation log.
#pragma once

#include "bus.h"
#include "resuserecord.h"

#include <QDialog>

class CPindlow;
class CStoreCache;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgUse : public QDialog {
    Q_OBJECT

public:
    CDlgUse(PFN_BUS_SEND busSend, CStoreCache &cache, const QString &itemId, const QString &receiverId,
            const QString &name, const QString &size, const QString &unit, const QString &batch,
            const QString &validdate, QWidget *parent = nullptr);

    enum PatientMode { kCurrentPatient, kPickedPatient, kNoPatient };

    void OnPatientMode();
    void OnPatientPicked(const QString &patientId);
    void accept() override;   // the checks and the save; stays open on a refusal

    // For test drivers: the controls as the user reaches them.
    QLineEdit *Quantity() const { return m_quantity; }
    QRadioButton *Mode(PatientMode mode) const { return m_modes[mode]; }
    CPindlow *PatientSearch() const { return m_search; }
    QString PatientId() const { return m_patientId; }
    CResUseRecord &Row() { return m_row; }

private:
    void BuildLayout(const QString &name, const QString &size, const QString &unit, const QString &batch);
    void Setup();

    PFN_BUS_SEND m_busSend;
    CStoreCache &m_cache;
    CResUseRecord m_row;
    QString m_patientId;
    QLabel *m_category = nullptr;
    QLabel *m_operator = nullptr;
    QLineEdit *m_quantity = nullptr;
    QRadioButton *m_modes[3] = {};
    QLineEdit *m_patientName = nullptr;
    QLineEdit *m_patientNumber = nullptr;
    CPindlow *m_search = nullptr;
};
