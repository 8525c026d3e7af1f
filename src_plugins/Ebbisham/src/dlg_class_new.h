// "新增、修改词语": enters a new term or changes the name and initials of
// one; the initials follow the name as it is typed.
#pragma once

#include "bus.h"
#include "termwrites.h"

class CSaveWait;

#include <QDialog>

class CTermModule;
class QComboBox;
class QLineEdit;
class QTextEdit;

class CDlg_Class_New : public QDialog {
    Q_OBJECT

public:
    // term nullptr: a new term, in the class whose caption begins with caption.
    CDlg_Class_New(CTermModule &module, PFN_BUS_SEND busSend, TERM_ITEM *term, const QString &caption,
                   QWidget *parent = nullptr);

    // After OK: the saved cache entry.
    TERM_ITEM *Term() const { return m_term; }

public slots:
    void accept() override;   // 保存

private:
    void OnNameChanged();
    TermWrites::SaveResult SaveTerm(CSaveWait &wait);

    CTermModule &m_module;
    PFN_BUS_SEND m_busSend;
    TERM_ITEM *m_term;
    QComboBox *m_class = nullptr;
    QTextEdit *m_name = nullptr;
    QLineEdit *m_spell = nullptr;
};
