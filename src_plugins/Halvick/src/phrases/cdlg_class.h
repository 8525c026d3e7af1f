// "病历短语维护", the classic form: the category tree on the left, the
// selected category's phrases by kind and its templates on the right, with
// add, change, delete and reorder.
#pragma once

#include <QDialog>

class CAshgrove;
class CPhraseTree;
class CTableRecord;
class CTemplateRecord;
class CTreatmentCache;
class CTreatTermRecord;
class QLabel;

class CDlg_Class : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Class(CTreatmentCache &cache, QWidget *parent = nullptr);

    CPhraseTree *tree() const { return m_tree; }
    CAshgrove *list() const { return m_list; }
    QLabel *context() const { return m_context; }

    void Fill();
    void OnAdd();
    void OnChange();
    bool OnDelete();
    bool Move(bool up);

    // Lists a row saved by a form when it belongs to the selected node;
    // index -1 appends.
    bool ShowPhrase(CTreatTermRecord *row, int index = -1);
    bool ShowTemplate(CTemplateRecord *row, int index = -1);

    static QString KindCaption(int kind);   // "" for a kind not listed

private:
    bool SelectedItem(QString &category, int &index) const;

    CTreatmentCache &m_cache;
    CPhraseTree *m_tree = nullptr;
    CAshgrove *m_list = nullptr;
    QLabel *m_context = nullptr;
};
