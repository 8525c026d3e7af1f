// The patient module's frame: start-up registrations (rights, settings
// pages, term classes, message task kinds, search pages, statistic kinds,
// tables) and the quick-lookup cache, the exit, the menu commands and the
// entries added at every login.
#pragma once

#include "bus.h"

#include "patientmenu.h"
#include "summaryrearm.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class CConfigPage;
class CConfigPageSys;
class CDlg_Statistic_Patlog;
class CDlgLogTrans;
class CDlgPatlog;
class CStatisticFrame;
class CNetFollowUps;
class CPatientServices;
class CQuickSearchWnd;
class CSearchPages;
class CWorkSpace;
class QDialog;

class CPatientModule {
public:
    CPatientModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CPatientModule();   // the module's unload
    CPatientModule(const CPatientModule &) = delete;
    CPatientModule &operator=(const CPatientModule &) = delete;

    void OnHostInit(uint8_t *proceed);
    void OnHostExit();
    // Loads the quick-lookup cache once, after the start's table upgrade:
    // at the start, or at a login that comes first.
    void LoadQuickLookup();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnUserLogin();
    void OnUserLogout();
    void OnTableUpgrade(const char *table, int *version);
    void OnTableMaintain();
    void OnSearchRun(QWidget *page, int *pageNumber);
    void OnSearchShown(QWidget *page);
    void OnNetReceived(const NET_RECORD *record, bool localEcho);

    CPatientServices *Services() const { return m_services.get(); }
    MODULE_HANDLE Self() const { return m_self; }
    // Created on first use; the host's left bar holds it after the first login.
    CWorkSpace *WorkSpace();
    CQuickSearchWnd *QuickSearch() const;
    // Null until something asked for the work list.
    CWorkSpace *ExistingWorkSpace() const;

private:
    void RegisterRights();
    void RegisterTermClasses();
    void RegisterTables();
    void ReadSystemParameters();
    void AddMenuButtons(bool onlyHeld);
    void AddLeftBarButtons(bool onlyHeld);
    void AddPages();
    void AddHotKeys();
    void SetQuickSearchFilter();
    bool Shown(bool onlyHeld, int right);
    bool Offered(const PatientMenu::Entry &entry, bool onlyHeld);
    void AddNavItem(const char *text, const char *tooltip, int picture, int group, int command, int bar);

    bool NeedsPatient();
    void OpenView(const QMetaObject *view, const char *title, int right);
    void NewRegistration(bool newPatient);
    void ShowStatistic(CStatisticFrame *window);

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    bool m_started = false;
    std::unique_ptr<CPatientServices> m_services;
    std::unique_ptr<CSearchPages> m_searchPages;
    std::unique_ptr<CConfigPage> m_configPage;
    std::unique_ptr<CConfigPageSys> m_configPageSys;
    std::unique_ptr<CNetFollowUps> m_netFollowUps;
    QPointer<CWorkSpace> m_workSpace;
    QPointer<CQuickSearchWnd> m_quickSearch;
    QPointer<CDlg_Statistic_Patlog> m_doctorStatistics;   // kept for the run
    QPointer<CDlgPatlog> m_registrationLog;                // kept for the run
    QPointer<CDlgLogTrans> m_referralLog;                  // kept for the run
    QList<QPointer<QDialog>> m_statisticWindows;
    CSummaryRearm m_summaries{m_busSend, "Brenmoor"};   // last: its rebuild stops before the rest goes
};
