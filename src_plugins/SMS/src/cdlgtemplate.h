// "短信模板管理": the message templates the compose window offers, added,
// changed and deleted; "短信模板设置" edits one template's name and text.
#pragma once

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>

class CGridCtrl;
class CSmsModule;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgTemplate : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTemplate(CSmsModule &module, QWidget *parent = nullptr);

private:
    void ShowTemplate(int row, SMS_TASK *task);
    SMS_TASK *FocusTemplate(int &row) const;
    void AddTemplate();
    void EditTemplate();
    void DeleteTemplate();

    CSmsModule &m_module;
    CGridMgr m_gridMgr;
    CGridCtrl *m_grid = nullptr;
};

class CDlgTemplateEdit : public QDialog {
    Q_OBJECT
public:
    // Without a template the editor makes a new one on save.
    CDlgTemplateEdit(CSmsModule &module, SMS_TASK *task, QWidget *parent = nullptr);
    ~CDlgTemplateEdit() override;

    // The template saved; null when saving a new one failed.
    SMS_TASK *Template() const { return m_task; }

public slots:
    void accept() override;

private:
    CSmsModule &m_module;
    SMS_TASK *m_task;
    bool m_ownsTask = false;   // a new template not yet stored
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_save = nullptr;
};
