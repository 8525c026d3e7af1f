// The stock module as the bus sees it, and the state its windows share: the
// item and category caches, the settings page and the open stock dialog.
#pragma once

#include "bus.h"
#include "storecache.h"
#include "storecontext.h"

#include <memory>

class CConfigSys;
class CGridCtrl;
class CStoreNetWindow;

class CStoreModule {
public:
    CStoreModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CStoreModule();   // the module's unload
    CStoreModule(const CStoreModule &) = delete;
    CStoreModule &operator=(const CStoreModule &) = delete;

    // The one instance while the module is loaded, else nullptr.
    static CStoreModule *Instance() { return s_instance; }

    void OnHostInit(uint8_t *proceed);
    void OnNetReceived(const NET_RECORD *record, bool echo);
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnRemindFillTab(CGridCtrl *grid, const char *tabName);
    void OnPatientChanged();
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnStaffReplaced(int what, const STAFF_REPLACEMENT *replacement);
    bool ReplaceStaff(const QString &oldWorker, const QString &newWorker) const;
    void OnTableMaintain();

    // The item master or stock operation dialog while one is open; each sets
    // itself when it opens and clears itself when it goes.
    CStoreNetWindow *StoreDialog() const { return m_storeDialog; }
    void SetStoreDialog(CStoreNetWindow *dialog) { m_storeDialog = dialog; }

    PFN_BUS_SEND BusSend() const { return m_busSend; }
    // What the module's windows open their stock dialogs with.
    StoreContext Context() { return {m_busSend, m_cache, &m_storeDialog}; }
    MODULE_HANDLE Self() const { return m_self; }
    CStoreCache &Cache() { return m_cache; }

private:
    void RegisterServices();
    void RegisterRights();
    void RegisterTables();
    void AddNavigation(uint16_t group);
    void StoreDefaultPrecision();

    static CStoreModule *s_instance;

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    CStoreCache m_cache;
    std::unique_ptr<CConfigSys> m_configPage;
    CStoreNetWindow *m_storeDialog = nullptr;
};
