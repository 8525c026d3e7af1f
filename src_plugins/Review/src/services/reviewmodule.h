// The revisits as the bus sees them: tables review and review_config with
// their upgrades, rights 690, 343, 344, 347, 345, 340, 342, 341 (group 3),
// phrase classes 20 and 21, the search page of dissatisfied revisits, the
// reminder tab "今日回访", the menu buttons "回访信息" and "回访统计", and
// the deletions and staff replacements other modules announce.
#pragma once

#include "bus.h"

#include <memory>

class CGridCtrl;
class QObject;
class CUnsatisfiedSearchPage;

class CReviewModule {
public:
    static constexpr int kCommandList = 1;
    static constexpr int kCommandSatisfaction = 2;

    CReviewModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CReviewModule();   // the module's unload
    CReviewModule(const CReviewModule &) = delete;
    CReviewModule &operator=(const CReviewModule &) = delete;

    void OnHostInit();
    void OnNetReceived(const NET_RECORD *record, bool echo);
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnReviewNew(const REVIEW_REQUEST *request);
    void OnSearchRunPage(QWidget *page, int32_t *pageNumber);
    void OnPatientChanged();
    void OnRemindFillTab(CGridCtrl *grid, const char *tabName);
    void OnPatientDeleting(const char *patientId, const char8_t *patientName);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement);

    CUnsatisfiedSearchPage *SearchPage() const { return m_searchPage.get(); }

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    std::unique_ptr<CUnsatisfiedSearchPage> m_searchPage;
    // Lives on the user-interface thread; a forward queued to it is dropped
    // once the module is unloaded.
    std::unique_ptr<QObject> m_uiContext;
};
