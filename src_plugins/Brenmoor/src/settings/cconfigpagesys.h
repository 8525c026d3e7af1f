// The patient module's page "患者管理" of the system settings sheet: how new
// patients are numbered (and where the sequential numbers go on from), and
// the system parameters of birthdays, referrals, the waiting mode and the
// first examination.
#pragma once

#include "settingspage.h"

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CConfigPageSys : public CSettingsPage {
    Q_OBJECT

public:
    explicit CConfigPageSys(QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    void *owner = nullptr;   // the module that registered the page

    // The numbering mode buttons in the order of their modes "5", "0" to "4".
    QRadioButton *modeButton(int mode) const;
    QLineEdit *digits() const { return m_digits; }
    QLabel *nextNumber() const { return m_nextNumber; }
    QLineEdit *newStart() const { return m_newStart; }
    QPushButton *changeStartButton() const { return m_changeStart; }
    QCheckBox *mustBirthday() const { return m_mustBirthday; }
    QCheckBox *transLog() const { return m_transLog; }
    QCheckBox *patlogMode() const { return m_patlogMode; }
    QCheckBox *firstExam() const { return m_firstExam; }

private:
    struct ModeButton {
        QRadioButton *button;
        char mode;
    };

    void ShowNextNumber();
    void OnChangeStart();
    QString CheckedMode() const;

    QList<ModeButton> m_modes;
    QLineEdit *m_digits;
    QLabel *m_nextNumber;
    QLineEdit *m_newStart;
    QPushButton *m_changeStart;
    QCheckBox *m_mustBirthday;
    QCheckBox *m_transLog;
    QCheckBox *m_patlogMode;
    QCheckBox *m_firstExam;
};
