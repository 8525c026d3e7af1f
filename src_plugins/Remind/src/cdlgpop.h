// The reminder window "今日提醒": one tab per registered name above one
// grid, which the owner of the selected tab fills on each refresh or tab
// change. A click on a row makes its patient current. It prints and exports
// the grid and keeps the tab that opens first. "退出" only hides it; the
// module destroys it at logout.
#pragma once

#include "bus.h"
#include "gridmgr.h"
#include "remindtabs.h"

#include <QDialog>

class CGridCtrl;
class QTabBar;
struct NM_GRIDVIEW;

class CDlgPop : public QDialog {
    Q_OBJECT
public:
    // The tabs are taken from the list now; tabs keeps the default name.
    // Over parent (the main window), whose closing it does not keep from ending the program.
    CDlgPop(PFN_BUS_SEND busSend, RemindTabs &tabs, QWidget *parent = nullptr);

    // Empties the grid and asks the selected tab's owner to fill it.
    void Refresh();
    void OnSetDefault();
    CGridCtrl *Grid() const { return m_grid; }
    QTabBar *Tabs() const { return m_tabBar; }

private:
    void BuildTabs();
    void BuildGrid();
    QWidget *BuildButtons();
    void EmptyGrid();
    void FillSelectedTab();
    void OnGridNotice(const NM_GRIDVIEW &nm);
    QString SelectedName() const;

    PFN_BUS_SEND m_busSend;
    RemindTabs &m_tabs;
    QTabBar *m_tabBar = nullptr;
    CGridCtrl *m_grid = nullptr;
    CGridMgr m_mgr;
};
