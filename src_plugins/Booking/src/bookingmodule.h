// The appointment module as the bus sees it: its tables' registration,
// upgrade and repair.
#pragma once

#include "bus.h"

class CBookingModule {
public:
    CBookingModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    CBookingModule(const CBookingModule &) = delete;
    CBookingModule &operator=(const CBookingModule &) = delete;

    void OnHostInit(int32_t *proceed);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnTableMaintain();

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
};
