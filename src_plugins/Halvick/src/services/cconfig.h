// The treatment module's page "病历管理" of the local settings sheet: record
// order, which record view, the browser's look and its printing.
#pragma once

#include "settingspage.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
struct TreatmentSettings;

class CConfig : public CSettingsPage {
    Q_OBJECT

public:
    // The page keeps a reference to settings, so the object must outlive it.
    explicit CConfig(TreatmentSettings &settings, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    QRadioButton *dateOrder() const { return m_dateOrder; }
    QLineEdit *title() const { return m_title; }
    QPlainTextEdit *note() const { return m_note; }
    QLineEdit *lineSpacing() const { return m_lineTimes; }
    // The box registered under key, or nullptr when there is none.
    QCheckBox *flag(const char *key) const;

private:
    // Ties a check box to the bool it edits. The member pointer is applied to m_settings at each
    // Load and OnApply, so no address inside the settings is stored.
    struct Flag {
        const char *key;
        QCheckBox *box;
        bool TreatmentSettings::*value;
    };
    // The same tie for a whole number typed into an edit.
    struct Number {
        QLineEdit *edit;
        int TreatmentSettings::*value;
    };

    QCheckBox *AddFlag(const char *key, const char *text, bool TreatmentSettings::*value);
    QLineEdit *AddNumber(int TreatmentSettings::*value, const char *name);

    TreatmentSettings &m_settings;
    // Filled only while the constructor runs, in the order the controls are created.
    QList<Flag> m_flags;
    QList<Number> m_numbers;
    QRadioButton *m_dateOrder;
    QRadioButton *m_reverseOrder;
    QLineEdit *m_title;
    QPlainTextEdit *m_note;
    QLineEdit *m_lineTimes;
};
