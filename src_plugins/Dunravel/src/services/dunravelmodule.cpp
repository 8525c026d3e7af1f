// See dunravelmodule.h.
#include "dunravelmodule.h"

#include "cconfigpage.h"
#include "cdlg_class.h"
#include "cformstatcost.h"
#include "cformstatwork.h"
#include "cformtaskinfo.h"
#include "csearchbyid.h"
#include "csearchbytime.h"
#include "cworkspace.h"
#include "labcatalogue.h"
#include "labschema.h"
#include "labsettings.h"
#include "labviewbus.h"
#include "labstore.h"

#include "checkright.h"
#include "navbutton.h"
#include "netrecordhop.h"
#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "statmonthrows.h"
#include "trace.h"
#include "staffreplacement.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace {

// Connects the lab module to its host: the On methods take host events and pass the work to the
// catalogue, the store, the views or the search pages. The constructor hands out the bus,
// OnHostInit registers kinds, rights, pages and tables, and OnUserLogin adds what the user's
// rights allow. Later calls bring back an owner or a page pointer, which is compared with this
// module's own before anything is done.
constexpr uint16_t kCommonGroup = 2;   // the host's "常用功能"
// These must equal the ids in kLabRights, which is what the host is told.
constexpr int kRightOrders = 941;
constexpr int kRightCatalogue = 949;
constexpr int kRightSettlement = 995;
constexpr int kRightStageStatistics = 994;
constexpr int kRightSearchBySendDate = 948;

struct LabRight {
    int id;
    const char *name;
    int group;
    const char *groupName;
};

const LabRight kLabRights[] = {
    {941, "加工单浏览", 9, "加工"},
    {943, "新增加工单", 9, "加工"},
    {987, "修改加工单", 9, "加工"},
    {944, "删除加工单", 9, "加工"},
    {949, "加工产品管理、价格设置", 9, "加工"},
    {947, "加工单金额可见", 9, "加工"},
    {995, "加工费结算", 9, "加工"},
    {972, "加工费结算中能修改“结算完毕”状态的记录", 9, "加工"},
    {991, "登记流程", 9, "加工"},
    {969, "修改流程", 9, "加工"},
    {998, "删除流程", 9, "加工"},
    {994, "流程统计", 9, "加工"},
    {948, "加工单送件日期查询", 13, "查询"},
};

// A crown on a tray: the lab's buttons differ only by colour.
QPixmap LabPicture(const QColor &colour)
{
    QPixmap pixmap(33, 33);
    // A new QPixmap has undefined content, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 80), 1.2));
    p.setBrush(QColor(235, 235, 225));
    p.drawRoundedRect(QRectF(9, 6, 15, 16), 5, 5);
    p.setBrush(colour);
    p.drawRect(QRectF(4, 24, 25, 5));
    return pixmap;
}

struct LabButton {
    uint16_t command;
    const char *text;
    const char *tooltip;
    int right;
    QColor colour;
};

const LabButton kLabButtons[] = {
    {CDunravelModule::kCommandCatalogue, "加工产品管理", "加工产品管理、价格设置", kRightCatalogue, QColor(200, 140, 40)},
    {CDunravelModule::kCommandSettlement, "加工费结算", "加工费结算", kRightSettlement, QColor(60, 150, 70)},
    {CDunravelModule::kCommandStageStatistics, "流程统计", "以流程体现的工作情况统计", kRightStageStatistics, QColor(160, 60, 160)},
};

} // namespace

CDunravelModule::CDunravelModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    Trace("DUNRAVEL.DLL Initializing!\n");
    LabCatalogue::SetBus(busSend);
    CFormTaskInfo::SetModuleBus(busSend, self);
    SetLabViewBus(busSend);
}

CDunravelModule::~CDunravelModule()
{
    Trace("DUNRAVEL.DLL Terminating!\n");
    // The work space goes first, so that its destruction still finds the catalogue filled and its
    // bus set.
    delete m_workSpace.data();
    LabCatalogue::Clear();
    LabCatalogue::SetBus(nullptr);
    // The settings sheet may still hold the page as its child at unload; the
    // sheet's end frees it, never the module.
    (void)m_configPage.release();
}

// Nothing serves the statistic kind's registration until the annual
// statistics take it.
void CDunravelModule::OnHostInit()
{
    TaskSettings().Load(m_busSend);
    // OnStatQueryAnnual answers only for this id 1 and this owner.
    const STAT_KIND kind{1, m_self, "加工费统计", "月份", "元"};
    BusSend<PM_STAT_REGISTER_KIND>(m_busSend, &kind, 0);
    const TERM_CLASS termClasses[] = {{26, "加工备注信息"}, {36, "加工单附件"}, {37, "加工单紧急程度"}, {38, "比色"}, {40, "加工流程"}};
    for (const TERM_CLASS &termClass : termClasses)
        BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &termClass, 0);
    for (const LabRight &labRight : kLabRights) {
        const RIGHT_ITEM right{labRight.id, labRight.name, labRight.group, labRight.groupName};
        BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
    // A host without a user interface gets no settings page.
    if (!m_configPage && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Kept in a member, so a second call makes no second page; the host gets a bare pointer.
        m_configPage = std::make_unique<CConfigPage>(m_busSend);
        BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_configPage.get(), 0);
    }
    BusSend<PM_PRINT_REGISTER_KIND>(m_busSend, "加工质保卡", 0);
    RegisterSearchPages();
    for (TABLE_DESC *desc : LabSchema::NewTableDescs())
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CDunravelModule::OnUserLogin()
{
    const bool anyRight = CheckRight(m_busSend, kRightOrders, false) || CheckRight(m_busSend, kRightCatalogue, false)
                          || CheckRight(m_busSend, kRightSettlement, false)
                          || CheckRight(m_busSend, kRightStageStatistics, false);
    if (!anyRight)
        return;
    if (CheckRight(m_busSend, kRightOrders, false))
        AddWorkSpacePage();
    int32_t selfMode = 0;
    BusSend<PM_HOST_GET_SELFMODE>(m_busSend, 0, &selfMode);
    // Passed by address below, so the host can replace it with the new page's group. In self mode
    // no page is added and the buttons keep PAGE_GROUP_TAB.
    char group = PAGE_GROUP_TAB;
    if (!selfMode) {
        const PAGE_ITEM page{"加工管理", nullptr, nullptr, 0};
        BusSend<PM_UI_ADD_PAGE>(m_busSend, &page, &group);
    }
    // The button carries m_self as its owner, which OnHostCommand compares before it acts.
    const auto add = [this](const char *text, const char *tooltip, uint16_t menuGroup, uint16_t command, const QColor &colour) {
        const NAV_ITEM button{.text = text, .tooltip = tooltip, .bitmap = nullptr, .owner = m_self,
                              .group = menuGroup, .command = command};
        AddNavButton(m_busSend, NAV_BAR_MENU, button, LabPicture(colour));
    };
    const QColor orderColour(60, 110, 190);
    if (OffersNavEntry(m_busSend, kRightOrders)) {
        add("加工单", "加工单信息", kCommonGroup, kCommandOrders, orderColour);
        // group is a char: where char is signed, 200 is held as -56 and would widen to 65480 in
        // the uint16_t; the cast to uint8_t keeps 200.
        if (!selfMode)
            add("加工单", "加工单信息", uint8_t(group), kCommandOrders, orderColour);
    }
    for (const LabButton &button : kLabButtons) {
        if (OffersNavEntry(m_busSend, button.right))
            add(button.text, button.tooltip, uint8_t(group), button.command, button.colour);
    }
}

// The pages belong to the module for the whole run; a host without a user
// interface gets none.
void CDunravelModule::RegisterSearchPages()
{
    // Both pages are made together, so testing one tells whether this has run.
    if (m_searchById || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_searchById = std::make_unique<CSearchByID>(m_busSend);
    m_searchByTime = std::make_unique<CSearchByTime>(m_busSend);
    const SEARCH_PAGE pages[] = {{"加工所单号查询", m_searchById.get()}, {"加工单送件时间查询", m_searchByTime.get()}};
    for (const SEARCH_PAGE &page : pages)
        BusSend<PM_SEARCH_REGISTER_PAGE>(m_busSend, &page, 0);
}

// Finds the page by pointer, so null and foreign pages do nothing. Run changes the caller's page
// number in place.
void CDunravelModule::OnSearchRunPage(QWidget *page, int32_t *pageNumber)
{
    if (!page || !pageNumber)
        return;
    if (page == m_searchById.get())
        m_searchById->Run(*pageNumber);
    else if (page == m_searchByTime.get() && CheckRight(m_busSend, kRightSearchBySendDate, true))
        m_searchByTime->Run(*pageNumber);
}

// Refilling drops the doctor chosen before, so the user must choose again each time the page is
// shown.
void CDunravelModule::OnSearchPageShown(intptr_t, QWidget *page)
{
    if (page && page == m_searchByTime.get())
        m_searchByTime->FillDoctors();
}

CWorkSpace *CDunravelModule::WorkSpace() const
{
    return m_workSpace;
}

void CDunravelModule::AddWorkSpacePage()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // A later login reuses the living widget and adds it to the host again.
    if (!m_workSpace) {
        m_workSpace = new CWorkSpace(m_busSend);
        m_workSpace->hide();
    }
    PAGE_ITEM page{"加工单区", m_workSpace, nullptr, 0};
    char kind = PAGE_LEFT_BAR;
    BusSend<PM_UI_ADD_PAGE>(m_busSend, &page, &kind);
}

void CDunravelModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command numbers count only together with their owner, so a command from another module's
    // button is ignored.
    if (owner != m_self)
        return;
    switch (command) {
    case kCommandOrders:
        // Rights are asked again when a command arrives, not taken from the login; settlement
        // leaves that to its view.
        if (CheckRight(m_busSend, kRightOrders, true))
            BusSend<PM_VIEW_OPEN>(m_busSend, &CFormTaskInfo::staticMetaObject, "加工单");
        break;
    case kCommandCatalogue:
        if (CheckRight(m_busSend, kRightCatalogue, true)) {
            CDlg_Class dialog(m_busSend);
            dialog.exec();
        }
        break;
    case kCommandStageStatistics:
        if (CheckRight(m_busSend, kRightStageStatistics, true))
            BusSend<PM_VIEW_OPEN>(m_busSend, &CFormStatWork::staticMetaObject, "流程统计");
        break;
    // The view asks for the right before it settles.
    case kCommandSettlement:
        BusSend<PM_VIEW_OPEN>(m_busSend, &CFormStatCost::staticMetaObject, "加工费结算");
        break;
    default:
        break;
    }
}

void CDunravelModule::OnPatientDeleting(const char *patientId, const char8_t *patientName)
{
    if (!patientId || !*patientId)
        return;
    const QString id = QString::fromUtf8(patientId);
    QStringList announce;
    // The lambda fills announce while deleting. The list is sent only if DeletePatientRows reports
    // success, so orders are not announced as gone after a failed deletion.
    if (DeletePatientRows(m_busSend, patientName ? QString::fromUtf8(patientName) : QString(), "加工单",
                          [&] { return LabStore::DeletePatientOrders(m_busSend, id, announce); }))
        LabStore::AnnounceDeletedOrders(m_busSend, announce);
}

void CDunravelModule::OnStatQueryAnnual(const STAT_QUERY *query, STAT_MONTH_ROWS *rows)
{
    if (!query || !rows || query->kindId != 1 || query->owner != m_self)
        return;
    // At most three years are served: with yearCount 5, indexes 0 to 2. If a year cannot be
    // summed, it and the later ones are left out, while the years before it stay in rows.
    for (int i = 0; i < query->yearCount && i < 3; ++i) {
        int months[12];
        if (!LabStore::SumYearFees(m_busSend, query->year[i], months))
            return;
        PutYearInMonthRows(*rows, i, months);
    }
}

void CDunravelModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !LabSchema::IsLabTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    // version is both input and result: Upgrade starts from the number passed in and its return
    // value replaces it. Without a connection the number stays as it was.
    if (rs)
        *version = LabSchema::Upgrade(rs.Get(), table, *version);
}

void CDunravelModule::OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement)
{
    // Other kinds and a null replacement are ignored. The lambda does this module's share, handing
    // the old and new staff ids to the store.
    if (kind == 1 && replacement)
        StaffReplacement::Follow(m_busSend, *replacement, QStringLiteral("加工"), [this](const QString &oldId, const QString &newId) {
            return LabStore::ReplaceStaff(m_busSend, oldId, newId);
        });
}

void CDunravelModule::OnTableMaintain()
{
    // Starts at 0, so an unanswered request counts as not the head office and the patient names
    // are filled.
    int32_t head = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &head);
    if (head != 1)
        LabStore::FillPatientNames(m_busSend);
}

namespace {

// Null when no order view is found. The view is looked up on each call and not stored, so a closed
// one leaves no stale pointer here.
CFormTaskInfo *FindOrderView(PFN_BUS_SEND busSend)
{
    QWidget *view = nullptr;
    BusSend<PM_VIEW_FIND>(busSend, &CFormTaskInfo::staticMetaObject, &view);
    return qobject_cast<CFormTaskInfo *>(view);
}

} // namespace

void CDunravelModule::OnPatientChanged()
{
    if (CFormTaskInfo *view = FindOrderView(m_busSend))
        view->ShowOrders(QString());
}

// Sorts a record by its event code: a catalogue change concerns the cache and the open order view,
// an order change the work space and the view, and other codes are dropped. The catalogue branch
// captures a copy of the bus pointer, not this, so the delivered call does not depend on the
// module object.
void CDunravelModule::OnNetReceived(const NET_RECORD *record, intptr_t localEcho)
{
    if (!record)
        return;
    const uint16_t event = NetEventCode(record->flags);
    if (event == NET_LABCATALOGUE_CHANGED) {
        // This desk's own change is in the cache already; an open order offers it either way.
        DeliverOnUiThread(QCoreApplication::instance(), *record, [busSend = m_busSend, localEcho](const NET_RECORD &hopped) {
            if (!localEcho)
                LabCatalogue::Reload();
            // The cache comes first, so the view is told when the reloaded catalogue is in place.
            if (CFormTaskInfo *view = FindOrderView(busSend))
                view->OnNetRecord(&hopped, localEcho);
        });
        return;
    }
    // The test is a range, so codes between the two count as order events; keep that in mind when
    // adding a code.
    if (event < NET_LABORDER_ADDED || event > NET_LABORDER_STEP_DELETED)
        return;
    // The lambda captures the guarded member, not this plain pointer: if the work space dies
    // before delivery, it finds null and does nothing.
    if (CWorkSpace *workSpace = m_workSpace) {
        const bool echo = localEcho != 0;
        DeliverOnUiThread(workSpace, *record, [workSpace = m_workSpace, echo](const NET_RECORD &hopped) {
            if (workSpace)
                workSpace->OnNetRecord(hopped, echo);
        });
    }
    if (CFormTaskInfo *view = FindOrderView(m_busSend))
        view->OnNetRecord(record, localEcho);
}

// A picture acquired on this module's request joins the open order.
void CDunravelModule::OnImageAcquired(MODULE_HANDLE owner, const char *pictureId)
{
    if (owner != m_self)
        return;
    // With no order view open, the picture is not joined to any order here.
    if (CFormTaskInfo *view = FindOrderView(m_busSend))
        view->AddAcquiredImage(pictureId);
}
