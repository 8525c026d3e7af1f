// The window in which a doctor writes or corrects one visit record of the
// current patient: texts with phrases and templates, teeth on the chart,
// staff, dates, record class and pictures. Modeless; it deletes itself when
// closed, and the record pages reload after a save.
#pragma once

#include "recordpictures.h"
#include "treatmentrecord.h"

#include "bus.h"

#include <QDialog>
#include <QString>

class CAshgrove;
class CMoravine;
class CPicViewCtrl;
class CPindlow;
class Nettleby;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
struct MORAVINE_NOTIFY;

class CDlg_Diagnose : public QDialog {
    Q_OBJECT
public:
    // The texts with phrases, then the doctor's remark.
    enum Field { kZS, kXBS, kJWS, kJC, kZD, kZL, kNote, kDocnote, kFieldCount };

    // Opens and shows the dialog for recordId (empty: a new record); nullptr
    // without a current patient, or when an existing record cannot be read.
    static CDlg_Diagnose *Open(const QString &recordId, int rowIndex, QWidget *parent = nullptr);

    QPlainTextEdit *FieldEdit(int field) const { return m_field[field]; }
    QLineEdit *BpHigh() const { return m_bpHigh; }
    QComboBox *Doctor() const { return m_doctor; }
    QRadioButton *FirstVisit() const { return m_first; }
    QCheckBox *AllTeeth() const { return m_allTeeth; }
    CMoravine *Chart() const { return m_chart; }
    CAshgrove *Phrases() const { return m_phrases; }
    QTabBar *Tabs() const { return m_tabs; }
    Nettleby *RecordClass() const { return m_class; }
    RecordImageSlots &Images() { return m_images; }
    CTreatmentRecord &Record() { return m_record; }
    bool IsModified() const { return m_modified; }
    int m_nRowIndex = -1;

    // True when the record was written (the window then closes).
    bool Save();
    void Clear();
    void InsertFromList(int line);
    void InsertFromSearch(const QString &phrase);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CDlg_Diagnose(const QString &recordId, QWidget *parent);
    bool Prepare(const QString &recordId);
    void BuildWindow();
    void FillStaff(QComboBox *combo, int sort, const QString &selected, bool withNone);
    void FillClassTree();
    void FillTabs();
    void RebuildPhrases();
    void OnFocus(QWidget *widget);
    void OnChart(const MORAVINE_NOTIFY &notify);
    void TypeInto(int field, const QString &text);
    void SetModified();

    QPlainTextEdit *m_field[kFieldCount] = {};
    QLineEdit *m_bpHigh = nullptr;
    QLineEdit *m_bpLow = nullptr;
    QLineEdit *m_visitDate = nullptr;
    QLineEdit *m_illDate = nullptr;
    QComboBox *m_doctor = nullptr;
    QComboBox *m_assist = nullptr;
    QComboBox *m_nurse = nullptr;
    QRadioButton *m_first = nullptr;
    QRadioButton *m_return = nullptr;
    QCheckBox *m_allMilk = nullptr;
    QCheckBox *m_oneMilk = nullptr;
    QCheckBox *m_allTeeth = nullptr;
    CMoravine *m_chart = nullptr;
    CAshgrove *m_phrases = nullptr;
    CPindlow *m_search = nullptr;
    QTabBar *m_tabs = nullptr;
    Nettleby *m_class = nullptr;
    QLabel *m_number = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_marker[kDocnote] = {};
    QPushButton *m_save = nullptr;

    RecordImageSlots m_images;
    bool m_isNew = true;
    CTreatmentRecord m_record;
    PATIENT_ID_NAME m_patient;
    bool m_modified = false;
    int m_target = -1;   // the phrase field that had the focus last
    int m_kind = 0;      // phrase kind of the focused field
    QString m_before[4];   // 主诉, 检查, 诊断, 治疗 as loaded
};
