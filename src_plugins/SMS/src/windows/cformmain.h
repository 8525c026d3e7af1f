// The view "短信管理": the outbox in three tabs (queued, sent, failed),
// deleting queued messages, and the buttons to the compose window, the
// templates, the automatic tasks, the gateway balance and the settings.
#pragma once

#include "gridmgr.h"

#include <QWidget>

class CGridCtrl;
class QLabel;
class QPushButton;
class QTabBar;

class CFormMain : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CFormMain(QWidget *parent = nullptr);

    int CurrentTab() const { return m_tab; }
    // The shown tab read again.
    void Reload();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowTab(int index);
    // The text column fills what the others leave of the grid.
    void FitTextColumn();
    void DeleteSelected();
    void ShowCount();
    void QueryBalance();

    CGridMgr m_gridMgr;
    CGridCtrl *m_grid = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_delete = nullptr;
    int m_tab = 1;
};
