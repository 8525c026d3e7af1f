// The daily registers as the bus sees it: tables disinfection and
// device_maintenance with their upgrades, the term classes of disinfection
// categories and methods, rights 682 and 683, and the two menu entries that
// open the register views.
#pragma once

#include "bus.h"

class CWendricModule {
public:
    static constexpr int kCommandMaintenance = 1;
    static constexpr int kCommandDisinfection = 2;

    CWendricModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CWendricModule();   // the module's unload
    CWendricModule(const CWendricModule &) = delete;
    CWendricModule &operator=(const CWendricModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnTableUpgrade(const char *table, int32_t *version);

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
};
