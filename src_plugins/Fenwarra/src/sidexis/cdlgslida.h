// "SIDEXIS拍照请求信息确认": the user confirms the patient and picks the kind
// of image (a tooth for a dental film); OK fills the request record.
#pragma once

#include "bus.h"
#include "slidarecord.h"

#include <QDialog>
#include <QHash>

class CTrevassa;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgSLIDA : public QDialog {
    Q_OBJECT
public:
    // row: str1, name, sex and birthdaydate of the patient; counter: the
    // request counter, taken and incremented when the user confirms.
    CDlgSLIDA(SLIDA_RECORD &record, const QHash<QString, QString> &row, PFN_BUS_SEND busSend, int &counter,
              QWidget *parent = nullptr);

    CTrevassa *PermanentTeeth() const { return m_permanent; }
    CTrevassa *PrimaryTeeth() const { return m_primary; }

private:
    QWidget *BuildPatientRow();
    QWidget *BuildKinds();
    void ChooseKind(int index);
    void OnToothPicked(CTrevassa *picker, CTrevassa *other);
    void OnOK();

    SLIDA_RECORD &m_record;
    QHash<QString, QString> m_row;
    PFN_BUS_SEND m_busSend;
    int &m_counter;
    QRadioButton *m_pregnant = nullptr;
    QRadioButton *m_notPregnant = nullptr;
    QList<QRadioButton *> m_kinds;
    CTrevassa *m_permanent = nullptr;
    CTrevassa *m_primary = nullptr;
    QList<QWidget *> m_toothParts;   // pickers, their captions and the hint: shown for "牙片" only
    QLineEdit *m_code = nullptr;
    QLineEdit *m_note = nullptr;
};
