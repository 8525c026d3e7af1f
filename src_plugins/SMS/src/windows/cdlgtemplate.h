// "短信模板管理": the message templates the compose window offers, added,
// changed (in "短信模板设置", cdlgtemplateedit.h) and deleted.
#pragma once

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>

class CGridCtrl;
class CSmsModule;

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
