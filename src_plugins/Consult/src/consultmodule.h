// The front-desk consultations as the bus sees them: table consult with its
// upgrade, right 300, the reminder tab "拜访咨询" of the planned visits, and
// the view "导医咨询" behind its menu button, the rows that follow a deleted patient or a replaced doctor.
#pragma once

#include "bus.h"

#include <QObject>

#include <memory>

class CSearchBy;
class QWidget;

class CConsultModule {
public:
    static constexpr int kRightConsult = 300;
    static constexpr char kVisitTab[] = "拜访咨询";

    CConsultModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CConsultModule();   // the module's unload
    CConsultModule(const CConsultModule &) = delete;
    CConsultModule &operator=(const CConsultModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnNetReceived(const NET_RECORD *record, bool echo);
    void OnPatientChanged();
    void OnSearchRunPage(QWidget *page, int32_t *pageNumber);
    void OnSearchPageShown(intptr_t, QWidget *page);
    void OnRemindFillTab(CGridCtrl *grid, const char *tabName);
    void OnPatientDeleting(const char *patientId, const char8_t *patientName);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement);

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    // Lives on the interface thread: records from the socket thread reach the view through it.
    std::unique_ptr<QObject> m_uiContext;
    std::unique_ptr<CSearchBy> m_searchPage;   // registered with the combined search window
};
