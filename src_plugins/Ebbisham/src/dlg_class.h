// "词语维护": every cached term under the caption of its class, a search by
// name or initials, and add, edit, delete and reorder of terms. The list and
// the term cache change only after the table did.
#pragma once

#include "bus.h"

#include <QDialog>

#include <functional>

class CAshgrove;
class CPindlow;
class CTermModule;

class CDlg_Class : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Class(CTermModule &module, PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnSearchPicked(int controlId, const QString &name);

    CAshgrove *List() const { return m_list; }

private:
    void FillList();
    void AddSearchRecord(const TERM_ITEM *term);
    // The selected term line: its category and item index; false for a header or none.
    bool SelectedTerm(QString &caption, int &index) const;
    TERM_ITEM *TermAt(const QString &caption, int index) const;
    void MoveTerm(const QString &caption, int from, int to);
    bool StoreChange(const std::function<bool()> &write);

    CTermModule &m_module;
    PFN_BUS_SEND m_busSend;
    CAshgrove *m_list = nullptr;
    CPindlow *m_search = nullptr;
};
