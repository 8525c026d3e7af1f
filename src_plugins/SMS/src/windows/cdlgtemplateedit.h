// "短信模板设置": one template's name and text. A new template is stored,
// joins the module's list and is offered at once in an open compose window.
#pragma once

#include "bus.h"

#include <QDialog>

class CSmsModule;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgTemplateEdit : public QDialog {
    Q_OBJECT
public:
    // Without a template the editor makes a new one on save.
    CDlgTemplateEdit(CSmsModule &module, SMS_TASK *task, QWidget *parent = nullptr);

    // The template saved; null until a new one is stored.
    SMS_TASK *Template() const { return m_task; }

public slots:
    void accept() override;

private:
    CSmsModule &m_module;
    SMS_TASK *m_task;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_save = nullptr;
};
