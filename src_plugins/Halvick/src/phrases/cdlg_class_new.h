// "新增、修改病历短语": the small form that makes or changes one record
// phrase: its major and minor class, its kind, its text and initials.
#pragma once

#include <QDialog>

class CTreatmentCache;
class CTreatTermRecord;
class QComboBox;
class QLineEdit;

class CDlg_Class_New : public QDialog {
    Q_OBJECT

public:
    // No row: a new phrase. Captions preselect the boxes by their start.
    CDlg_Class_New(CTreatmentCache &cache, CTreatTermRecord *row, const QString &majorCaption,
                   const QString &minorCaption, const QString &kindCaption, QWidget *parent = nullptr);

    // Closes with Accepted on success; false when the form stays open.
    bool Save();

    QComboBox *majorClass() const { return m_major; }
    QComboBox *minorClass() const { return m_minor; }
    QComboBox *kind() const { return m_kind; }
    QLineEdit *name() const { return m_name; }
    QLineEdit *spell() const { return m_spell; }
    CTreatTermRecord *savedRow() const { return m_row; }

private:
    void FillMinor();

    CTreatmentCache &m_cache;
    CTreatTermRecord *m_row;
    QComboBox *m_major = nullptr;
    QComboBox *m_minor = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_spell = nullptr;
};
