// Start-up registrations, the menu-bar entries at login, the commands, the
// workstation records and the table upgrade of the stock module.
#include "storemodule.h"

#include "cconfigsys.h"
#include "cdlg_store_code.h"
#include "cdlg_store_operate.h"
#include "cdlgcheck.h"
#include "checkright.h"
#include "navbutton.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "stockcompute.h"
#include "storemenu.h"
#include "storenetrecords.h"
#include "storenetwindow.h"
#include "storequerywindows.h"
#include "storeremindtabs.h"
#include "storeschema.h"
#include "storetables.h"
#include "trace.h"
#include "transactionguard.h"
#include "staffreplacement.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kUsageTermClass = 23;
const char kPrescriptionPrintKind[] = "处方打印";
constexpr char kPageGroupTab = 1;

// A box face in a colour of its own for each picture number.
QPixmap StorePicture(int bitmap)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 70, 40), 1.2));
    p.setBrush(QColor::fromHsv((bitmap * 37) % 360, 90, 230));
    p.drawRect(QRectF(5, 10, 22, 17));
    p.drawLine(QPointF(5, 10), QPointF(10, 4));
    p.drawLine(QPointF(27, 10), QPointF(22, 4));
    p.drawLine(QPointF(10, 4), QPointF(22, 4));
    return pixmap;
}

} // namespace

CStoreModule *CStoreModule::s_instance = nullptr;

CStoreModule::CStoreModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_cache(busSend)
{
    s_instance = this;
    Trace("STORE.DLL Initializing!\n");
}

// The caches free their records as the last holder lets go.
CStoreModule::~CStoreModule()
{
    Trace("STORE.DLL Terminating!\n");
    s_instance = nullptr;
}

void CStoreModule::OnHostInit(uint8_t *)
{
    if (!m_configPage)
        m_configPage = std::make_unique<CConfigSys>(m_busSend);
    ::BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_configPage.get(), 1);
    RegisterServices();
    RegisterRights();
    ::BusSend<PM_PRINT_REGISTER_KIND>(m_busSend, kPrescriptionPrintKind, 0);
    RegisterTables();
}

void CStoreModule::RegisterServices()
{
    const TERM_CLASS usage{kUsageTermClass, "用法用量(处方)"};
    ::BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &usage, 0);
}

void CStoreModule::RegisterRights()
{
    for (const StoreMenu::Right &row : StoreMenu::Rights()) {
        const RIGHT_ITEM right{row.id, row.name, StoreMenu::kRightGroup, StoreMenu::kRightGroupName};
        ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
}

void CStoreModule::RegisterTables()
{
    for (TABLE_DESC *desc : NewStoreTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

// The cache takes another workstation's item change before the open dialog
// and the views hear of it, so they see the item as it now is.
void CStoreModule::OnNetReceived(const NET_RECORD *record, bool echo)
{
    if (!record)
        return;
    const bool further = StoreNetRecords::Handle(m_busSend, m_cache, *record, echo);
    if (m_storeDialog)
        m_storeDialog->OnNetRecord(*record, echo);
    if (!further)
        return;
    StoreQueryWindows::PassNetRecord(m_busSend, *record, echo);
}

void CStoreModule::OnUserLogin()
{
    PAGE_ITEM page{StoreMenu::kMenuGroupName, nullptr, nullptr, 0};
    char kind = kPageGroupTab;
    ::BusSend<PM_UI_ADD_PAGE>(m_busSend, &page, &kind);
    const uint16_t group = static_cast<uint8_t>(kind);
    if (CheckRight(m_busSend, StoreMenu::kRightExpiry, false))
        ::BusSend<PM_REMIND_REGISTER_TAB>(m_busSend, StoreRemindTabs::kExpiryTab, 0);
    if (CheckRight(m_busSend, StoreMenu::kRightStockInfo, false))
        ::BusSend<PM_REMIND_REGISTER_TAB>(m_busSend, StoreRemindTabs::kLowStockTab, 0);
    AddNavigation(group);
}

void CStoreModule::AddNavigation(uint16_t group)
{
    for (const StoreMenu::Entry &entry : StoreMenu::Entries()) {
        if (!OffersNavEntry(m_busSend, entry.right))
            continue;
        const NAV_ITEM item{entry.text, entry.tooltip, nullptr, m_self, entry.hostGroup ? entry.hostGroup : group, entry.command};
        AddNavButton(m_busSend, NAV_BAR_MENU, item, StorePicture(entry.bitmap));
    }
}

// The stock operations, the item master and stock-taking open their dialogs;
// the other commands open their query windows.
void CStoreModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self)
        return;
    const StoreMenu::Command *row = StoreMenu::FindCommand(command);
    if (!row || !CheckRight(m_busSend, row->right, true))
        return;
    const StoreContext context = Context();
    if (row->action == StoreMenu::Action::Operation) {
        CDlg_Store_Operate dialog(context, row->operationType, nullptr, nullptr, nullptr);
        dialog.exec();
        return;
    }
    if (row->action == StoreMenu::Action::ItemMaster) {
        CDlg_Store_Code dialog(context);
        dialog.exec();
        return;
    }
    if (row->action == StoreMenu::Action::StockTaking) {
        CDlgCheck::Open(context, nullptr, nullptr);
        return;
    }
    StoreQueryWindows::Open(Context(), command);
}

void CStoreModule::OnRemindFillTab(CGridCtrl *grid, const char *tabName)
{
    StoreRemindTabs::Fill(m_busSend, m_cache, grid, tabName);
}

// The patient drug list follows the current patient.
void CStoreModule::OnPatientChanged()
{
    StoreQueryWindows::RefreshPatientViews(m_busSend);
}

void CStoreModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !StoreSchema::IsStoreTable(table))
        return;
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return;
    const bool created = *version == 0;
    *version = StoreSchema::Upgrade(recordset.Get(), table, *version);
    if (created && *version > 0 && qstricmp(table, "resCode") == 0)
        StoreDefaultPrecision();
}

// A new database stores the precision its settings page shows, so the stock
// screens round as the page says.
void CStoreModule::StoreDefaultPrecision()
{
    QString precision;
    ::BusSend<PM_SETTING_GET>(m_busSend, "StorePrecision", &precision);
    if (precision.isEmpty())
        ::BusSend<PM_SETTING_SET>(m_busSend, "StorePrecision", CConfigSys::kDefaultPrecision);
}

// Every stock row of the old worker goes to the new one, all or none.
void CStoreModule::OnStaffReplaced(int what, const STAFF_REPLACEMENT *replacement)
{
    if (what != 1 || !replacement)
        return;
    StaffReplacement::Follow(m_busSend, *replacement, QStringLiteral("库存"),
                             [this](const QString &oldId, const QString &newId) { return ReplaceStaff(oldId, newId); });
}

bool CStoreModule::ReplaceStaff(const QString &oldWorker, const QString &newWorker) const
{
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return false;
    const QString newId = SqlQuote(newWorker);
    const QString oldId = SqlQuote(oldWorker);
    const char *const statements[] = {
        "update store_sheet set receiver=%1 where receiver=%2", "update resInfo set receiver=%1 where receiver=%2",
        "update resInfo set operator=%1 where operator=%2",     "update prescription set doctor=%1 where doctor=%2",
        "update requisition set claimant=%1 where claimant=%2", "update requisition set checker=%1 where checker=%2",
        "update resuse set operator=%1 where operator=%2",      "update resuse set receiver=%1 where receiver=%2",
    };
    QStringList sql;
    for (const char *statement : statements)
        sql << QString::fromUtf8(statement).arg(newId, oldId);
    return CTransactionGuard::RunAll(recordset.Get(), sql);
}

// Runs on the data manager's repair thread.
void CStoreModule::OnTableMaintain()
{
    StockCompute::RepairStockQuantities(m_busSend, m_cache);
}
