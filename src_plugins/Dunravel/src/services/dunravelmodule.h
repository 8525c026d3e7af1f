// The lab-order module as the bus sees it: its tables with their upgrades and
// repair, rights, phrase classes, settings page, statistic and print kinds,
// the menu group "加工管理" with its buttons, its commands, and what it does
// for other modules (a patient removed, staff replaced, the yearly fees).
#pragma once

#include "bus.h"

#include <QPointer>

#include <memory>

class CConfigPage;
class CSearchByID;
class CSearchByTime;
class CWorkSpace;

class CDunravelModule {
public:
    static constexpr int kCommandOrders = 1;
    static constexpr int kCommandCatalogue = 3;
    static constexpr int kCommandStageStatistics = 5;
    static constexpr int kCommandSettlement = 6;

    CDunravelModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CDunravelModule();   // the module's unload
    CDunravelModule(const CDunravelModule &) = delete;
    CDunravelModule &operator=(const CDunravelModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnPatientDeleting(const char *patientId, const char8_t *patientName);
    void OnStatQueryAnnual(const STAT_QUERY *query, STAT_MONTH_ROWS *rows);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement);
    void OnTableMaintain();
    void OnPatientChanged();
    // Order announcements reach the open order view as a direct call.
    void OnNetReceived(const NET_RECORD *record, intptr_t localEcho);
    CWorkSpace *WorkSpace() const;
    void OnImageAcquired(MODULE_HANDLE owner, const char *pictureId);
    // The two search pages of the combined search window.
    void OnSearchRunPage(QWidget *page, int32_t *pageNumber);
    void OnSearchPageShown(intptr_t, QWidget *page);
    CSearchByID *SearchByNumber() const { return m_searchById.get(); }
    CSearchByTime *SearchBySendDate() const { return m_searchByTime.get(); }

private:
    void AddWorkSpacePage();
    void RegisterSearchPages();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    std::unique_ptr<CConfigPage> m_configPage;
    std::unique_ptr<CSearchByID> m_searchById;
    std::unique_ptr<CSearchByTime> m_searchByTime;
    // Made at the first login that may see orders; the host keeps it in its
    // left bar, the module frees it at unload.
    QPointer<CWorkSpace> m_workSpace;
};
