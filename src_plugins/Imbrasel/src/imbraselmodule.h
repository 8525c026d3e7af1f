// The picture archive as the bus sees it. So far: table picture, registered
// with the table registry and upgraded on its request.
#pragma once

#include "bus.h"

class CImbraselModule {
public:
    CImbraselModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    CImbraselModule(const CImbraselModule &) = delete;
    CImbraselModule &operator=(const CImbraselModule &) = delete;

    void OnHostInit();
    void OnTableUpgrade(const char *table, int32_t *version);

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
};
