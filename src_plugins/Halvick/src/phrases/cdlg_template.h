// "病历模板维护": makes or changes one record template, a named ready-made
// record filed under a major disease class; also turns a browser card into
// a new template.
#pragma once

#include "datarow.h"

#include <QDialog>

class CTemplateRecord;
class CTreatmentCache;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CDlg_Template : public QDialog {
    Q_OBJECT

public:
    // Changes the cached row, or makes a new template when row is null;
    // the major class with id parentId is preselected.
    CDlg_Template(CTreatmentCache &cache, CTemplateRecord *row, const QString &parentId, QWidget *parent = nullptr);
    // A new template with the card's section texts.
    CDlg_Template(CTreatmentCache &cache, const _DATA_ROW &record, QWidget *parent = nullptr);

    // Closes with Accepted on success; false when the form stays open.
    bool Save();

    QLineEdit *name() const { return m_name; }
    QLineEdit *spell() const { return m_spell; }
    QComboBox *majorClass() const { return m_class; }
    // The section edits in card order: 主诉 ... 医生备注.
    QPlainTextEdit *section(int index) const { return m_sections[index]; }
    // The row saved last (for a new template: the one now in the cache).
    CTemplateRecord *savedRow() const { return m_row; }

private:
    void Build(const QString &parentId);

    CTreatmentCache &m_cache;
    CTemplateRecord *m_row;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_spell = nullptr;
    QComboBox *m_class = nullptr;
    QPlainTextEdit *m_sections[_DATA_ROW::kTexts] = {};
};
