// The host's handlers, in the order the host registers them (the order counts
// for handlers of one id). Each unpacks its arguments and hands them to the
// main frame, its bars or the clock; before the main frame exists the window
// services answer nothing, so a sender keeps its preset.
#include "hosthandlers.h"

#include "bus.h"
#include "hostapp.h"
#include "mainframe.h"
#include "messagebus.h"
#include "serverclock.h"
#include "viewbar.h"
#include "viewregistry.h"

#include <QDateTime>

namespace {

CMainFrame *Frame()
{
    return CMainFrame::instance();
}

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void OnNotifySticky(intptr_t a, intptr_t b)
{
    if (Frame())
        Frame()->NotifySticky(Arg<const char>(a), Text(Arg<const char>(b)));
}

void OnNotify(intptr_t a, intptr_t b)
{
    if (Frame())
        Frame()->Notify(Arg<const char>(a), Text(Arg<const char>(b)));
}

void OnAddPage(intptr_t a, intptr_t b)
{
    auto *kind = Arg<char>(b);
    if (!a || !kind || (*kind != PAGE_GROUP_TAB && *kind != PAGE_PANE && *kind != PAGE_LEFT_BAR))
        return;
    *kind = static_cast<char>(Frame() ? Frame()->AddPage(*Arg<PAGE_ITEM>(a), *kind) : 0);
}

void OnShowPage(intptr_t a, intptr_t b)
{
    if (Frame())
        Frame()->ShowPage(Arg<const char>(a), Arg<QWidget>(b));
}

void OnAddNavItem(intptr_t a, intptr_t b)
{
    if (a && b && Frame())
        Frame()->AddNavItem(*Arg<NAV_ITEM>(a), static_cast<int>(b));
}

void OnViewFind(intptr_t a, intptr_t b)
{
    if (a && b)
        *Arg<QWidget *>(b) = Frame() ? Frame()->views()->Find(Arg<const QMetaObject>(a)) : nullptr;
}

void OnViewActivate(intptr_t a, intptr_t)
{
    if (a && Frame())
        Frame()->views()->Activate(Arg<QWidget>(a));
}

void OnViewFindAll(intptr_t a, intptr_t b)
{
    if (a && b && Frame())
        Frame()->views()->FindAll(Arg<const QMetaObject>(a), Arg<VIEW_LIST>(b));
}

void OnViewListChecked(intptr_t, intptr_t b)
{
    if (b && Frame())
        Frame()->viewBar()->ListCheckedViews(Arg<VIEW_LIST>(b));
}

void OnViewOpen(intptr_t a, intptr_t b)
{
    if (a && b && Frame())
        Frame()->views()->Open(Arg<const QMetaObject>(a), Text(Arg<const char>(b)));
}

void OnViewOpenNew(intptr_t a, intptr_t b)
{
    if (a && b && Frame())
        Frame()->views()->OpenNew(Arg<const QMetaObject>(a), nullptr, Text(Arg<const char>(b)), false);
}

void OnViewOpenEx(intptr_t a, intptr_t b)
{
    if (!a || !b)
        return;
    const VIEW_OPEN &open = *Arg<VIEW_OPEN>(a);
    QWidget *view = nullptr;
    if (Frame() && open.viewClass)
        view = Frame()->views()->OpenNew(open.viewClass, open.frameClass, Text(open.title), open.checkBox != 0);
    *Arg<QWidget *>(b) = view;
}

void OnAddHotKey(intptr_t a, intptr_t b)
{
    if (Frame())
        Frame()->AddHotKey(static_cast<HOTKEY_CODE>(a), Arg<void>(b));
}

void OnHostNow(intptr_t a, intptr_t b)
{
    CServerClock::instance().Now(Arg<QDateTime>(a), Arg<char>(b));
}

void OnUserLogin(intptr_t, intptr_t)
{
    if (Frame())
        Frame()->OnUserLogin();
}

void OnUserLogout(intptr_t, intptr_t)
{
    if (Frame())
        Frame()->OnUserLogout();
}

void OnHostCommand(intptr_t a, intptr_t b)
{
    if (b == 0 && Frame())
        Frame()->OnHostCommand(static_cast<int>(a));
}

void OnGetSelfMode(intptr_t, intptr_t b)
{
    if (b)
        *Arg<int32_t>(b) = CHostApp::instance() ? CHostApp::instance()->selfMode() : 0;
}

// A window asks before it offers a command another module carries out.
void OnServiceIsServed(intptr_t a, intptr_t b)
{
    if (auto *served = reinterpret_cast<int32_t *>(b); served && MessageBus::instance().serves(static_cast<int>(a)))
        *served = 1;
}

void OnIsHeadOffice(intptr_t, intptr_t b)
{
    if (b)
        *Arg<int32_t>(b) = CHostApp::instance() ? CHostApp::instance()->headOffice() : 1;
}

struct HostHandler {
    int id;
    PFN_BUS_HANDLER handler;
    bool normalModeOnly;
};

const HostHandler kHostHandlers[] = {
    {PM_UI_ADD_PAGE, OnAddPage, false},
    {PM_UI_SHOW_PAGE, OnShowPage, false},
    {PM_UI_ADD_NAV_ITEM, OnAddNavItem, false},
    {PM_VIEW_FIND, OnViewFind, false},
    {PM_VIEW_ACTIVATE, OnViewActivate, false},
    {PM_VIEW_FIND_ALL, OnViewFindAll, false},
    {PM_VIEW_LIST_CHECKED, OnViewListChecked, false},
    {PM_VIEW_OPEN, OnViewOpen, false},
    {PM_VIEW_OPEN_NEW, OnViewOpenNew, false},
    {PM_VIEW_OPEN_EX, OnViewOpenEx, false},
    {PM_UI_ADD_HOTKEY, OnAddHotKey, false},
    {PM_HOST_NOW, OnHostNow, false},
    {PM_UI_NOTIFY_STICKY, OnNotifySticky, true},
    {PM_UI_NOTIFY, OnNotify, true},
    {PM_USER_LOGIN, OnUserLogin, true},
    {PM_USER_LOGOUT, OnUserLogout, false},
    {PM_HOST_COMMAND, OnHostCommand, false},
    {PM_HOST_IS_HEAD_OFFICE, OnIsHeadOffice, false},
    {PM_HOST_GET_SELFMODE, OnGetSelfMode, false},
    {PM_SERVICE_IS_SERVED, OnServiceIsServed, false},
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
