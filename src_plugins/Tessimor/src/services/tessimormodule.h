// The member-card module as the bus sees it: rights, tables and menu entries
// at start, the main view, the plan caches kept current from other
// workstations, and the card services of the charge dialog.
#pragma once

#include "bus.h"
#include "cardservices.h"
#include "plancache.h"
#include "planusage.h"

class CTessimorModule {
public:
    CTessimorModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CTessimorModule();
    CTessimorModule(const CTessimorModule &) = delete;
    CTessimorModule &operator=(const CTessimorModule &) = delete;

    // The one module of the process (the windows reach their bus and caches so).
    static CTessimorModule *Instance();

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnPatientChanged();
    void OnNetReceived(const NET_RECORD *record, bool echo);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnTableMaintain();

    void Pay(int32_t *done, CARD_PAYMENT *payment);         // PM_CARD_PAY
    void AddPoints(int32_t *done, CARD_PAYMENT *payment);   // PM_CARD_ADD_POINTS
    void VoidReceipt(const CARD_VOID *request, int32_t *done);
    void ShowDiscounts(int32_t *shown, const CARD_CONTEXT *context);   // PM_CARD_SHOW_DISCOUNTS

    PFN_BUS_SEND Bus() const { return m_busSend; }
    CPlanCache &Cache() { return m_cache; }
    CPlanUsage &Usage() { return m_usage; }
    CCardServices &Services() { return m_services; }

private:
    void ShowBalance();
    void ShowPlans();
    void RunPaymentDialog(int opType, int32_t *done, CARD_PAYMENT *payment);

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    CPlanCache m_cache;
    CPlanUsage m_usage;
    CCardServices m_services;
};
