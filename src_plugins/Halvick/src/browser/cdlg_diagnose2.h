// "就诊": writes or corrects one visit record of the current patient in the
// record browser: ten texts with phrase windows, a phrase quick-find,
// phrase combos and tooth pickers, templates by class or quick search, the
// staff, the record class; saving announces the record, and for a new one
// can also finish the day's registration.
#pragma once

#include "bus.h"
#include "treatmentrecord.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class CDlgInput;
class CPindlow;
class CTemplateRecord;
class CTreatTermRecord;
class CTreatmentCache;
class CTrevassa;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
struct TreatmentSettings;

class CDlg_Diagnose2 : public QDialog {
    Q_OBJECT

public:
    // The entry fields by their control numbers.
    enum Field { ZS = 1031, XBS = 1097, JWS = 1098, JC = 1032, FZJC = 1035, ZD = 1033, ZL = 1034, Note = 2085,
                 DocNote = 2086, Custom = 2087 };
    struct FieldInfo;

    // A new record (empty id) or a stored one, for the current patient;
    // nullptr without one, or when the stored record is gone (after a message).
    static CDlg_Diagnose2 *Open(const QString &recordId, CTreatmentCache &cache, TreatmentSettings &settings,
                                QWidget *parent = nullptr);
    ~CDlg_Diagnose2() override;

    bool Save();
    void ApplyTemplate(CTemplateRecord *row);
    void ChooseClass();
    // The three pictures in their dialog; taken back only on OK.
    void EditImages();
    const QString &image(int slot) const { return m_images[slot]; }

    QPlainTextEdit *field(Field id) const;
    QComboBox *doctor() const { return m_doctor; }
    QCheckBox *finished() const { return m_finished; }
    QLabel *recordClass() const { return m_class; }
    QTabBar *tabs() const { return m_tabs; }
    QListWidget *templates() const { return m_templates; }
    QComboBox *phraseCombo(int termClass) const;
    const QStringList &quickFindRecords() const { return m_phraseRecords; }
    QList<CDlgInput *> phraseWindows() const;
    bool isModified() const { return m_modified; }

    void reject() override;

protected:
    CDlg_Diagnose2(const QString &recordId, CTreatmentCache &cache, TreatmentSettings &settings, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The record class when one is required; false when the user cancels.
    virtual bool PickClass(QString &name);
    // False when the stored record is gone or cannot be read.
    bool Load(const QString &recordId);

private:
    void BuildStaff(QComboBox *box, int category, const QString &selected, bool none);
    void OnTabChanged(int index);
    void OnFieldClicked(const FieldInfo &info);
    void OpenPhraseWindow(const FieldInfo &info);
    void TypeIntoFocused(const QString &text);
    void SetModified();
    const FieldInfo *Info(QObject *watched) const;

    CTreatmentCache &m_cache;
    TreatmentSettings &m_settings;
    CTreatTermRecord *m_category = nullptr;   // the class of the selected tab, or one a phrase window chose
    QList<QPointer<CDlgInput>> m_phraseWindows;
    QPointer<QPlainTextEdit> m_focused;
    QStringList m_phraseRecords;   // the quick-find's list
    int m_phraseKind = 0;          // the kind the quick-find's list holds
    QStringList m_templateRecords;
    QString m_images[3];
    bool m_isNew = true;
    CTreatmentRecord m_record;
    PATIENT_ID_NAME m_patient;
    bool m_modified = false;
    bool m_keepStoredDate = false;   // the stored visit date cannot be shown and was not set anew
    WORKER_LIST m_doctors, m_assistants, m_nurses;
    QList<QPlainTextEdit *> m_fields;
    QDateEdit *m_date = nullptr;
    QComboBox *m_doctor = nullptr;
    QComboBox *m_assistant = nullptr;
    QComboBox *m_nurse = nullptr;
    QRadioButton *m_first = nullptr;
    QRadioButton *m_return = nullptr;
    QLabel *m_class = nullptr;
    QCheckBox *m_finished = nullptr;
    QComboBox *m_phraseCombos[3] = {};
    CTrevassa *m_permanent = nullptr;
    CTrevassa *m_primary = nullptr;
    QTabBar *m_tabs = nullptr;
    QListWidget *m_templates = nullptr;
    CPindlow *m_templateSearch = nullptr;
    CPindlow *m_quickFind = nullptr;
    QPushButton *m_save = nullptr;
};
