// The host's handlers, in the order the host registers them (the order counts
// for handlers of one id). The window services come with the main frame's
// bars; until then their handlers are registered and answer nothing, so a
// sender keeps its preset value.
#include "hosthandlers.h"

#include "bus.h"
#include "hostapp.h"
#include "messagebus.h"

namespace {

void Unserved(intptr_t, intptr_t) {}

void OnGetSelfMode(intptr_t, intptr_t b)
{
    if (b)
        *reinterpret_cast<int32_t *>(b) = CHostApp::instance() ? CHostApp::instance()->selfMode() : 0;
}

void OnIsHeadOffice(intptr_t, intptr_t b)
{
    if (b)
        *reinterpret_cast<int32_t *>(b) = CHostApp::instance() ? CHostApp::instance()->headOffice() : 1;
}

struct HostHandler {
    int id;
    PFN_BUS_HANDLER handler;
    bool normalModeOnly;
};

const HostHandler kHostHandlers[] = {
    {PM_UI_ADD_PAGE, Unserved, false},
    {PM_UI_SHOW_PAGE, Unserved, false},
    {PM_UI_ADD_NAV_ITEM, Unserved, false},
    {PM_VIEW_FIND, Unserved, false},
    {PM_VIEW_ACTIVATE, Unserved, false},
    {PM_VIEW_FIND_ALL, Unserved, false},
    {PM_VIEW_LIST_CHECKED, Unserved, false},
    {PM_VIEW_OPEN, Unserved, false},
    {PM_VIEW_OPEN_NEW, Unserved, false},
    {PM_VIEW_OPEN_EX, Unserved, false},
    {PM_UI_ADD_HOTKEY, Unserved, false},
    {PM_HOST_NOW, Unserved, false},
    {PM_UI_NOTIFY_STICKY, Unserved, true},
    {PM_UI_NOTIFY, Unserved, true},
    {PM_USER_LOGIN, Unserved, true},
    {PM_USER_LOGOUT, Unserved, false},
    {PM_HOST_COMMAND, Unserved, false},
    {PM_HOST_IS_HEAD_OFFICE, OnIsHeadOffice, false},
    {PM_HOST_GET_SELFMODE, OnGetSelfMode, false},
};

} // namespace

void RegisterHostHandlers(int selfMode)
{
    for (const HostHandler &h : kHostHandlers) {
        if (h.normalModeOnly && selfMode != 0)
            continue;
        MessageBus::BusRegister(h.id, nullptr, h.handler);
    }
}
