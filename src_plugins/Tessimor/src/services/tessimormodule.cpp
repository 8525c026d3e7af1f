// Start-up registrations, menu entries, commands, change records and the
// table work of the member-card module.
#include "tessimormodule.h"

#include "cardoperation.h"
#include "cardschema.h"
#include "cardvoid.h"
#include "cardvoucher.h"
#include "cdlgbalance.h"
#include "cdlgdiscount.h"
#include "cdlgdiscountinfo.h"
#include "cdlgoper.h"
#include "checkright.h"
#include "hostwindow.h"
#include "cview1.h"
#include "navbutton.h"
#include "netrecordhop.h"
#include "recordsetlease.h"
#include "tessimormenu.h"
#include "trace.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QThread>

namespace {

CTessimorModule *instance = nullptr;

// A member card; the two bitmaps differ in tint.
QPixmap CardPicture(int bitmap)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 120), 1.2));
    // 20007 gives the orange card; another number, such as the 20008 of both other entries, gives
    // the blue one.
    p.setBrush(bitmap == 20007 ? QColor(230, 170, 80) : QColor(120, 170, 220));
    p.drawRoundedRect(QRectF(3, 8, 26, 17), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(3, 12, 26, 3));
    return pixmap;
}

// Asks the host for the main view that is already open, by its meta object; it opens none. If the
// pointer is not filled in it stays null, qobject_cast passes the null on, and both callers then
// do nothing.
CView1 *OpenView(PFN_BUS_SEND busSend)
{
    QWidget *view = nullptr;
    BusSend<PM_VIEW_FIND>(busSend, &CView1::staticMetaObject, &view);
    return qobject_cast<CView1 *>(view);
}

} // namespace

// m_usage and m_services are built on m_cache, so the member order in the header matters: of the
// three the cache is made first and destroyed last.
CTessimorModule::CTessimorModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_cache(busSend)
    , m_usage(busSend, m_cache)
    , m_services(busSend, m_cache, m_usage)
{
    Trace("TESSIMOR.DLL Initializing!\n");
    instance = this;
}

CTessimorModule::~CTessimorModule()
{
    Trace("TESSIMOR.DLL Terminating!\n");
    if (instance == this)
        instance = nullptr;
}

CTessimorModule *CTessimorModule::Instance()
{
    return instance;
}

void CTessimorModule::OnHostInit()
{
    for (const TessimorMenu::RightEntry &right : TessimorMenu::Rights()) {
        const RIGHT_ITEM item{right.id, right.name, TessimorMenu::kRightGroup, TessimorMenu::kRightGroupName};
        BusSend<PM_RIGHT_REGISTER>(m_busSend, &item, 0);
    }
    BusSend<PM_PRINT_REGISTER_KIND>(m_busSend, CardVoucher::kPrintKind, 0);
    for (TABLE_DESC *desc : CardSchema::NewTableDescs())
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CTessimorModule::OnUserLogin()
{
    for (const TessimorMenu::Entry &entry : TessimorMenu::Entries()) {
        // An entry whose right is turned down here gets no button. OnHostCommand still checks the
        // right when the command arrives.
        if (!OffersNavEntry(m_busSend, entry.right))
            continue;
        const NAV_ITEM item{.text = entry.text, .tooltip = entry.tooltip, .bitmap = nullptr, .owner = m_self,
                            .group = entry.group, .command = entry.command};
        AddNavButton(m_busSend, NAV_BAR_MENU, item, CardPicture(entry.bitmap));
    }
}

void CTessimorModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // The command numbers are the module's own small ones, 1 to 3, so a command meant for another
    // owner could carry the same number.
    if (owner != m_self)
        return;
    // Each branch tests its right only once the number matches. A refused right falls through to
    // comparisons that cannot match, so nothing opens.
    if (command == TessimorMenu::kCommandView && CheckRight(m_busSend, TessimorMenu::kRightManage, true))
        BusSend<PM_VIEW_OPEN>(m_busSend, &CView1::staticMetaObject, "会员管理");
    else if (command == TessimorMenu::kCommandBalance && CheckRight(m_busSend, TessimorMenu::kRightBalance, true))
        ShowBalance();
    else if (command == TessimorMenu::kCommandPlans && CheckRight(m_busSend, TessimorMenu::kRightPlans, true))
        ShowPlans();
}

void CTessimorModule::ShowPlans()
{
    CDlgDiscount dialog(m_busSend, m_cache, HostWindow::Main());
    dialog.Run();
}

// A new window each time, centred on the main window; it deletes itself when closed.
void CTessimorModule::ShowBalance()
{
    auto *dialog = new CDlgBalance(m_busSend, m_cache);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    HostWindow::CentreOverMain(dialog);
    dialog->showNormal();
}

void CTessimorModule::ShowDiscounts(int32_t *shown, const CARD_CONTEXT *context)
{
    // Without a context *shown is left as the caller set it; 1 is written only after the dialog
    // has run.
    if (!context)
        return;
    CDlgDiscountInfo dialog(m_busSend, m_cache, *context);
    dialog.Run();
    if (shown)
        *shown = 1;
}

void CTessimorModule::OnPatientChanged()
{
    if (CView1 *view = OpenView(m_busSend))
        view->ShowPatientCards();
}

void CTessimorModule::OnNetReceived(const NET_RECORD *record, bool echo)
{
    if (!record)
        return;
    // An echo is this workstation's own change, so the cache is told only of changes from others.
    // It is told before the record goes on to the view.
    if (!echo) {
        // The data need not end in a zero byte: qstrnlen stops at the first one or at len. Five
        // bytes holding A17 and two zeros give the id A17; no data gives an empty id.
        const QString id = record->data ? QString::fromUtf8(static_cast<const char *>(record->data),
                                                            qstrnlen(static_cast<const char *>(record->data), record->len))
                                        : QString();
        m_cache.OnNetRecord(uint16_t(record->flags & NET_EVENT_MASK), id);
    }
    // A worker's own echo comes on its thread; the view is found and fed a
    // copy on its own thread, never inside a save that waits (the worker may
    // be that save's: it does not wait for the view).
    QCoreApplication *app = QCoreApplication::instance();
    // Captures the bus and the flag by value and not the module, since it may run after this
    // function has returned.
    const auto forward = [busSend = m_busSend, echo](const NET_RECORD &received) {
        if (CView1 *view = OpenView(busSend))
            view->OnNetRecord(received, echo);
    };
    if (app)
        DeliverOnUiThread(app, *record, forward);
    else
        forward(*record);
}

void CTessimorModule::OnTableUpgrade(const char *table, int32_t *version)
{
    // Tables of other modules are turned away before a connection is leased. Without a connection
    // *version keeps the value it came with.
    if (!table || !version || !CardSchema::IsCardTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    if (rs)
        *version = CardSchema::Upgrade(rs.Get(), table, *version);
}

void CTessimorModule::OnTableMaintain()
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    BusSend<PM_TABLE_PROGRESS>(m_busSend, "开始修复会员卡总金额....", 0);
    CardSchema::RepairBalances(rs.Get());
}

// Shared by Pay and AddPoints, which differ only in the operation type; both need the consume
// right. *done is 0 from the start, so a missing payment, a refused right and a dialog that was
// not accepted read alike as not done.
void CTessimorModule::RunPaymentDialog(int opType, int32_t *done, CARD_PAYMENT *payment)
{
    if (!done)
        return;
    *done = 0;
    if (!payment || !CheckRight(m_busSend, TessimorMenu::kRightConsume, true))
        return;
    CDlgOper dialog(m_busSend, m_cache, opType, payment);
    *done = dialog.Run() == QDialog::Accepted ? 1 : 0;
}

void CTessimorModule::Pay(int32_t *done, CARD_PAYMENT *payment)
{
    RunPaymentDialog(CARD_OP_CONSUME, done, payment);
}

void CTessimorModule::AddPoints(int32_t *done, CARD_PAYMENT *payment)
{
    RunPaymentDialog(CARD_OP_ADD_POINTS, done, payment);
}

void CTessimorModule::VoidReceipt(const CARD_VOID *request, int32_t *done)
{
    CardVoid::Run(m_busSend, m_cache, request, done);
}
