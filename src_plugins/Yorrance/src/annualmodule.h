// The annual statistics module as the bus sees it: right 606, the button
// "年度统计" under "经营分析", the registry of the kinds other modules answer
// for, and the modal window.
#pragma once

#include "annualkind.h"
#include "bus.h"

#include <QDate>
#include <QList>

#include <functional>

class CDlg_Chart;

class CAnnualModule {
public:
    static constexpr int kRightAnnual = 606;
    static constexpr int kCommandOpen = 1;

    CAnnualModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    CAnnualModule(const CAnnualModule &) = delete;
    CAnnualModule &operator=(const CAnnualModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void Open();
    void RegisterKind(const STAT_KIND *kind);

    const QList<AnnualKind> &Kinds() const { return m_kinds; }

    // Tests and the clinic day see the window while it runs modally.
    static void SetOpenHook(std::function<void(CDlg_Chart *)> hook);

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    QList<AnnualKind> m_kinds;
};
