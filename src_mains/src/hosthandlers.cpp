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

// Looked up on each call, since the handlers are registered before the frame is built and the bus
// outlives it.
CMainFrame *Frame()
{
    return CMainFrame::instance();
}

// A null pointer gives an empty string, so callers need no check of their own where a text is
// optional.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void OnNotifySticky(intptr_t a, intptr_t b)
{
    if (Frame())
        Frame()->NotifySticky(BusArgA<PM_UI_NOTIFY_STICKY>(a), Text(BusArgB<PM_UI_NOTIFY_STICKY>(b)));
}

void OnNotify(intptr_t a, intptr_t b)
{
    if (Frame())
        Frame()->Notify(BusArgA<PM_UI_NOTIFY>(a), Text(BusArgB<PM_UI_NOTIFY>(b)));
}

void OnAddPage(intptr_t a, intptr_t b)
{
    const PAGE_ITEM *page = BusArgA<PM_UI_ADD_PAGE>(a);
    char *kind = BusArgB<PM_UI_ADD_PAGE>(b);
    // kind carries the request in and the answer out. One of the three page kinds must come in;
    // AddPage's result, or 0 without a frame, then overwrites it. Any other kind is left
    // untouched, so the sender finds its own value again.
    if (!page || !kind || (*kind != PAGE_GROUP_TAB && *kind != PAGE_PANE && *kind != PAGE_LEFT_BAR))
        return;
    *kind = static_cast<char>(Frame() ? Frame()->AddPage(*page, *kind) : 0);
}

void OnShowPage(intptr_t a, intptr_t b)
{
    if (Frame())
        Frame()->ShowPage(BusArgA<PM_UI_SHOW_PAGE>(a), BusArgB<PM_UI_SHOW_PAGE>(b));
}

void OnAddNavItem(intptr_t a, intptr_t b)
{
    const NAV_ITEM *item = BusArgA<PM_UI_ADD_NAV_ITEM>(a);
    const intptr_t bar = BusArgB<PM_UI_ADD_NAV_ITEM>(b);
    // A bar value of 0 names no bar, and the item is then not passed on.
    if (item && bar && Frame())
        Frame()->AddNavItem(*item, bar);
}

void OnViewFind(intptr_t a, intptr_t b)
{
    const QMetaObject *viewClass = BusArgA<PM_VIEW_FIND>(a);
    QWidget **found = BusArgB<PM_VIEW_FIND>(b);
    // Unlike the list requests, this one writes null when there is no frame, so the sender does
    // not read a stale pointer.
    if (viewClass && found)
        *found = Frame() ? Frame()->views()->Find(viewClass) : nullptr;
}

void OnViewActivate(intptr_t a, intptr_t)
{
    if (QWidget *view = BusArgA<PM_VIEW_ACTIVATE>(a); view && Frame())
        Frame()->views()->Activate(view);
}

void OnViewFindAll(intptr_t a, intptr_t b)
{
    const QMetaObject *viewClass = BusArgA<PM_VIEW_FIND_ALL>(a);
    VIEW_LIST *views = BusArgB<PM_VIEW_FIND_ALL>(b);
    // Without a frame the list stays as the sender prepared it.
    if (viewClass && views && Frame())
        Frame()->views()->FindAll(viewClass, views);
}

void OnViewListChecked(intptr_t, intptr_t b)
{
    if (VIEW_LIST *views = BusArgB<PM_VIEW_LIST_CHECKED>(b); views && Frame())
        Frame()->viewBar()->ListCheckedViews(views);
}

void OnViewOpen(intptr_t a, intptr_t b)
{
    const QMetaObject *viewClass = BusArgA<PM_VIEW_OPEN>(a);
    const char *title = BusArgB<PM_VIEW_OPEN>(b);
    if (viewClass && title && Frame())
        Frame()->views()->Open(viewClass, Text(title));
}

void OnViewOpenNew(intptr_t a, intptr_t b)
{
    const QMetaObject *viewClass = BusArgA<PM_VIEW_OPEN_NEW>(a);
    const char *title = BusArgB<PM_VIEW_OPEN_NEW>(b);
    // Takes the same path as OnViewOpenEx, with no frame class and no check box.
    if (viewClass && title && Frame())
        Frame()->views()->OpenNew(viewClass, nullptr, Text(title), false);
}

void OnViewOpenEx(intptr_t a, intptr_t b)
{
    const VIEW_OPEN *open = BusArgA<PM_VIEW_OPEN_EX>(a);
    QWidget **opened = BusArgB<PM_VIEW_OPEN_EX>(b);
    if (!open || !opened)
        return;
    // Starts as null and is written back in any case, so a missing view class or frame reads as
    // "not opened".
    QWidget *view = nullptr;
    if (Frame() && open->viewClass)
        view = Frame()->views()->OpenNew(open->viewClass, open->frameClass, Text(open->title), open->checkBox != 0);
    *opened = view;
}

void OnAddHotKey(intptr_t a, intptr_t b)
{
    if (Frame())
        Frame()->AddHotKey(BusArgA<PM_UI_ADD_HOTKEY>(a), BusArgB<PM_UI_ADD_HOTKEY>(b));
}

void OnHostNow(intptr_t a, intptr_t b)
{
    // Needs no frame, so modules can ask for the time while the program is still starting.
    CServerClock::instance().Now(BusArgA<PM_HOST_NOW>(a), BusArgB<PM_HOST_NOW>(b));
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
    // Only commands without an owner belong to the host. A bar button sends its owner along, so a
    // module's button, whose owner is set, is passed over here.
    if (!BusArgB<PM_HOST_COMMAND>(b) && Frame())
        Frame()->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a));
}

void OnGetSelfMode(intptr_t, intptr_t b)
{
    // Answers 0, the normal mode, when there is no application object.
    if (int32_t *mode = BusArgB<PM_HOST_GET_SELFMODE>(b))
        *mode = CHostApp::instance() ? CHostApp::instance()->selfMode() : 0;
}

// A window asks before it offers a command another module carries out.
void OnServiceIsServed(intptr_t a, intptr_t b)
{
    int32_t *served = BusArgB<PM_SERVICE_IS_SERVED>(b);
    // Only ever writes 1; the sender must preset 0 to be able to tell that nobody serves the id.
    if (served && MessageBus::instance().serves(BusArgA<PM_SERVICE_IS_SERVED>(a)))
        *served = 1;
}

void OnIsHeadOffice(intptr_t, intptr_t b)
{
    if (int32_t *headOffice = BusArgB<PM_HOST_IS_HEAD_OFFICE>(b))
        *headOffice = CHostApp::instance() ? CHostApp::instance()->headOffice() : 1;
}

// One row of the registration table: a bus id, its handler and whether self mode leaves it out.
struct HostHandler {
    int id;
    PFN_BUS_HANDLER handler;
    // True drops the handler when the self mode is not 0, so the host then does not answer that
    // id.
    bool normalModeOnly;
};

// Rows are registered from top to bottom, so moving one changes the order in which handlers are
// added. In self mode both notifications and the login are left out, while the logout stays.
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
        // Any value other than 0 counts as self mode, so with a setting of "1", stored as 49, 17
        // of the 20 rows are registered.
        if (h.normalModeOnly && selfMode != 0)
            continue;
        // The null owner marks the handler as the host's own, not a module's.
        MessageBus::BusRegister(h.id, nullptr, h.handler);
    }
}
