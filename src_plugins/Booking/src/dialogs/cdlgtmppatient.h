// "临时患者预约": the name and note of somebody without a patient record,
// asked before the list form books them. The caller checks the name.
#pragma once

#include "bus.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CDlgTmpPatient : public QDialog {
    Q_OBJECT
public:
    CDlgTmpPatient(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    QString Name() const { return m_nameText; }
    QString Note() const { return m_noteText; }

    void OnPhrase(int index);
    void accept() override;

private:
    QLineEdit *m_name = nullptr;
    QComboBox *m_phrases = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QString m_nameText;
    QString m_noteText;
};
