// The directory module as the bus sees it: registers right 640 and tables
// domain and plant, answers the five directory lookups from its cache, puts
// "区域/机构" on the menu bar and opens the directory editor behind it, or
// over another module's window for a new stock supplier.
#pragma once

#include "bus.h"
#include "domaincache.h"

#include <QString>

class CCorvalleModule {
public:
    static constexpr int kRightDirectory = 640;
    static constexpr int kCommandEditor = 1;

    CCorvalleModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CCorvalleModule();   // the module's unload: every node goes
    CCorvalleModule(const CCorvalleModule &) = delete;
    CCorvalleModule &operator=(const CCorvalleModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    // The editor over parent with a new stock supplier to name; id: the
    // supplier the user added and saved, empty when none.
    void NewSupplier(QWidget *parent, QString *id);
    void OnTableUpgrade(const char *table, int32_t *version);

    void GetDomains(DOMAIN_LIST **list);
    void GetName(const char *id, QString *name);
    void GetClass(const char *id, int32_t *packedClass);
    void GetPath(const char *id, QString *path);
    void IsWithin(const DOMAIN_PAIR *pair, uint8_t *within);

    // The cache, loaded first when empty (a failed load is tried again later).
    CDomainCache &GetDomainList();
    PFN_BUS_SEND BusSend() const { return m_busSend; }

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    CDomainCache m_cache;
};
