// The combined search module as the bus sees it: right 100, the "综合查询"
// menu-bar button, the page list other modules register at start-up and the
// one search window, built at its first opening and kept for the whole run.
#pragma once

#include "bus.h"
#include "searchentry.h"

#include <QList>
#include <QPointer>

class CDlg_Find;
class CGridCtrl;

class CSearchModule {
public:
    static constexpr int kRightSearch = 100;
    static constexpr int kCommandOpen = 1;

    CSearchModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CSearchModule();   // the module's unload
    CSearchModule(const CSearchModule &) = delete;
    CSearchModule &operator=(const CSearchModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void Open();
    void RegisterPage(const SEARCH_PAGE *page);
    // Null before the window exists.
    CGridCtrl *Grid() const;
    void AnswerGrid(CGridCtrl **grid);   // null before the window exists

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    QList<SearchEntry> m_entries;
    QPointer<CDlg_Find> m_window;
};
