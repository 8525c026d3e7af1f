// Start-up registrations, the menu-bar entries at login, the commands and the
// table upgrade of the charge module.
#include "chargemodule.h"

#include "cconfigpayment.h"
#include "cconfigsys.h"
#include "chargeicons.h"
#include "chargeschema.h"
#include "chargetables.h"
#include "dayitems.h"
#include "dayrepaid.h"
#include "dayreceipts.h"
#include "firsttakings.h"
#include "cquickstatpane.h"

#include "checkright.h"
#include "configxml.h"
#include "recordsetlease.h"
#include "summaryrearm.h"
#include "trace.h"
#include "xmldomopt.h"

#include <QApplication>
#include <QByteArray>
#include <QPixmap>

namespace {

constexpr int kRightOnlyPermitted = 1;   // show only the entries the role holds
constexpr intptr_t kMenuBar = 1;

struct TermClassRow {
    int id;
    const char *caption;
};
const TermClassRow kTermClasses[] = {{17, "收费备注信息"}, {46, "治疗计划分类"}, {52, "银行卡收费说明"}};
const char kPayMethodNotes[] = "%1的收费说明";

const char *const kPrintKinds[] = {"收费收据", "收费收据2", "挂号费"};
const char kPlanReminderTab[] = "最近计划治疗";

} // namespace

CChargeModule *CChargeModule::s_instance = nullptr;

CChargeModule::CChargeModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_cache(busSend)
    , m_standards(busSend)
    , m_numbering(busSend)
{
    s_instance = this;
    Trace("CHARGE.DLL Initializing!\n");
}

// The caches delete their records with their own destructors. A widget of
// this module left alive past the unloading would be touched by Qt at the
// application's end through a vtable that is gone.
CChargeModule::~CChargeModule()
{
    CQuickStatPane::DeleteOfRun();
    Trace("CHARGE.DLL Terminating!\n");
    s_instance = nullptr;
}

LOG_RECORD CChargeModule::InitLogItem()
{
    return LOG_RECORD{"", "", nullptr, "", 0};
}

bool CChargeModule::IsHeadOffice()
{
    int32_t answer = 0;
    ::BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &answer);
    return answer != 0;
}

void CChargeModule::OnHostInit(uint8_t *proceed)
{
    if (!LoadOptions()) {
        if (proceed)
            *proceed = 0;
        return;
    }
    m_parameters.LoadEarly(m_busSend);
    m_cache.SetPaymentMask(m_parameters.payment);
    RegisterRights();
    RegisterTermClasses();
    RegisterServices();
    m_parameters.LoadNumbering(m_busSend);
    RegisterSettingsPages();
    RegisterTables();
}

// Pages are widgets: a host without a widget application has no sheet.
void CChargeModule::RegisterSettingsPages()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!m_configSys)
        m_configSys = std::make_unique<CConfigSys>(*this);
    if (!m_configPayment)
        m_configPayment = std::make_unique<CConfigPayment>(*this);
    ::BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_configSys.get(), 1);
    ::BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_configPayment.get(), 1);
}

// False only when no XML document can be had at all; a missing or broken
// file leaves every default.
bool CChargeModule::LoadOptions()
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    xml.LoadFile(ConfigXmlPath());
    m_options.Load(xml, IsHeadOffice());
    xml.Close();
    return true;
}

bool CChargeModule::ConditionHolds(ChargeMenu::Condition condition) const
{
    switch (condition) {
    case ChargeMenu::Condition::Refund:
        return m_parameters.refund != 0;
    case ChargeMenu::Condition::StdRight:
        return m_parameters.stdRight != 0;
    case ChargeMenu::Condition::Compact:
        return m_parameters.compact != 0;
    default:
        return true;
    }
}

void CChargeModule::RegisterRights()
{
    for (const ChargeMenu::Right &row : ChargeMenu::Rights()) {
        // Refunds are switched on in the settings and take effect at the next
        // login, when their rights must already be there to be held.
        if (row.condition != ChargeMenu::Condition::Refund && !ConditionHolds(row.condition))
            continue;
        const RIGHT_ITEM right{row.id, row.name, row.group, ChargeMenu::RightGroupName(row.group)};
        ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
}

// Every payment method gets a class for its notes, enabled or not.
void CChargeModule::RegisterTermClasses()
{
    for (const TermClassRow &row : kTermClasses) {
        const TERM_CLASS termClass{row.id, row.caption};
        ::BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &termClass, 0);
    }
    for (const PAY_METHOD &method : m_cache.GetPaymentMethods(false)) {
        const QByteArray caption = QString::fromUtf8(kPayMethodNotes).arg(method.name).toUtf8();
        const TERM_CLASS termClass{method.number, caption.constData()};
        ::BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &termClass, 0);
    }
}

void CChargeModule::RegisterServices()
{
    const SMS_TASK_KIND smsKind{300, "收费标准类任务"};
    ::BusSend<PM_SMS_REGISTER_TASK_KIND>(m_busSend, 0, &smsKind);
    const STAT_KIND statKind{1, m_self, "实际收入总额统计", "月份", "元"};
    ::BusSend<PM_STAT_REGISTER_KIND>(m_busSend, &statKind, 0);
    for (const char *kind : kPrintKinds)
        ::BusSend<PM_PRINT_REGISTER_KIND>(m_busSend, kind, 0);
    ::BusSend<PM_REMIND_REGISTER_TAB>(m_busSend, kPlanReminderTab, 0);
}

// The registry owns the descriptors and their prototypes from here on.
void CChargeModule::RegisterTables()
{
    for (TABLE_DESC *desc : NewChargeTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CChargeModule::OnUserLogin()
{
    m_summaries.AtLogin({&DayItems::Summary(), &DayRepaid::Summary(), &DayItems::Staff::Summary(),
                         &DayRepaid::Staff::Summary(), &DayReceipts::Summary(), &FirstTakings::Summary()});
    AddNavigation();
    CQuickStatPane::AddToMenuBar(*this);
    if (m_parameters.stdRight != 0)
        m_cache.GetStdRights(true);
}

// Entry 17 always needs its own right; the others only when the role is
// limited to what it holds.
bool CChargeModule::Offered(const ChargeMenu::Entry &entry, bool onlyHeld)
{
    if (!ConditionHolds(entry.condition))
        return false;
    if (entry.right == ChargeMenu::kRightStdRightSetup || onlyHeld)
        return CheckRight(m_busSend, entry.right, false) != 0;
    return true;
}

void CChargeModule::AddNavigation()
{
    const bool onlyHeld = CheckRight(m_busSend, kRightOnlyPermitted, false) != 0;
    for (const ChargeMenu::Entry &entry : ChargeMenu::Entries()) {
        if (!Offered(entry, onlyHeld))
            continue;
        NAV_ITEM item{entry.text, entry.tooltip, NewChargePicture(entry.bitmap), m_self, entry.group, entry.command};
        ::BusSend<PM_UI_ADD_NAV_ITEM>(m_busSend, &item, kMenuBar);
    }
}

// A command opens its window when the user holds its right; the windows
// that have not joined the module yet only check it.
void CChargeModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self)
        return;
    const int right = ChargeMenu::CommandRight(command);
    if (right != 0 && CheckRight(m_busSend, right, true))
        OpenView(command);
}

void CChargeModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !ChargeSchema::IsChargeTable(table))
        return;
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return;
    *version = ChargeSchema::Upgrade(recordset.Get(), table, *version);
}
