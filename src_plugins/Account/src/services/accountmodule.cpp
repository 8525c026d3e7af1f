/*
 * Connects the cash journal and the salaries to the host's bus. The constructor hands the bus to
 * the item cache and the two windows, OnHostInit registers rights and tables, OnUserLogin adds the
 * menu buttons and OnHostCommand opens the window behind a button. The last two work from
 * kAccountEntries, so the command, right and window of an entry are stated once. The remaining
 * handlers answer requests with pointers from outside and return without effect when one they need
 * is null.
 */
#include "accountmodule.h"

#include "accountschema.h"
#include "caccountcashform.h"
#include "cformsalary.h"
#include "cworkersalary.h"
#include "salarydata.h"
#include "salaryitems.h"

#include "checkright.h"
#include "navbutton.h"
#include "recordsetlease.h"
#include "trace.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The right numbers are registered in OnHostInit and checked at login, on a command and before the
// salary dialog, so all these places have to use the same constants.
constexpr int kRightCashJournal = 810;
constexpr int kRightSalaries = 813;
constexpr int kAccountRightGroup = 8;
constexpr uint16_t kFinanceMenuGroup = 4;

// An open book with a coin: the cash journal.
void DrawCashJournal(QPainter &p)
{
    p.setPen(QPen(QColor(60, 70, 90), 1.2));
    p.setBrush(QColor(245, 240, 220));
    p.drawRect(QRectF(4, 6, 12, 20));
    p.drawRect(QRectF(16, 6, 12, 20));
    p.setBrush(QColor(230, 180, 40));
    // Drawn last so that the coin lies over the right page: radius 6 around x 24 covers 18 to 30,
    // and the page ends at 28.
    p.drawEllipse(QPointF(24, 24), 6, 6);
}

// A pay envelope: salaries.
void DrawSalaries(QPainter &p)
{
    p.setPen(QPen(QColor(60, 70, 90), 1.2));
    p.setBrush(QColor(200, 70, 60));
    p.drawRect(QRectF(5, 8, 22, 17));
    // The flap: two lines from the upper corners meet at x 16, the middle between 5 and 27.
    p.drawLine(QPointF(5, 8), QPointF(16, 17));
    p.drawLine(QPointF(27, 8), QPointF(16, 17));
}

struct AccountEntry {
    uint16_t command;
    const char *text;
    int right;
    void (*draw)(QPainter &);
    const QMetaObject *view;
    const char *title;
};

// In the order the menu gets them.
const AccountEntry kAccountEntries[] = {
    {CAccountModule::kCommandCashJournal, "现金日记帐", kRightCashJournal, &DrawCashJournal,
     &CAccountCashForm::staticMetaObject, "现金日记"},
    {CAccountModule::kCommandSalarySheet, "工资管理", kRightSalaries, &DrawSalaries, &CFormSalary::staticMetaObject,
     "工资管理"},
};

} // namespace

CAccountModule::CAccountModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    Trace("ACCOUNT.DLL Initializing!\n");
    SalaryItems::SetBus(busSend);
    CAccountCashForm::SetModuleBus(busSend);
    CFormSalary::SetModuleBus(busSend);
}

CAccountModule::~CAccountModule()
{
    // The cache owns its records, not this object, so they are freed here by hand; pointers taken
    // from GetSalaryItems are dead afterwards.
    SalaryItems::Free();
    Trace("ACCOUNT.DLL Terminating!\n");
}

// The registry keeps and finally deletes the descriptors.
void CAccountModule::OnHostInit()
{
    // These items are temporaries that end with the loop, unlike the table descriptors below,
    // which are handed over for good.
    for (const RIGHT_ITEM &right : {RIGHT_ITEM{kRightCashJournal, "现金日记账", kAccountRightGroup, "财务"},
                                    RIGHT_ITEM{kRightSalaries, "工资管理", kAccountRightGroup, "财务"}})
        ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    for (TABLE_DESC *desc : AccountSchema::NewTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CAccountModule::OnUserLogin()
{
    for (const AccountEntry &entry : kAccountEntries) {
        // Leaving out the button only hides the entry; OnHostCommand checks the right again.
        if (!OffersNavEntry(m_busSend, entry.right))
            continue;
        const NAV_ITEM button{.text = entry.text, .tooltip = entry.text, .bitmap = nullptr, .owner = m_self,
                              .group = kFinanceMenuGroup, .command = entry.command};
        AddNavButton(m_busSend, NAV_BAR_MENU, button, NavPicture(entry.draw));
    }
}

void CAccountModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command numbers 1 and 2 are unique only within this module, so the owner decides first
    // whether the command is meant for it.
    if (owner != m_self)
        return;
    for (const AccountEntry &entry : kAccountEntries) {
        if (entry.command == command && CheckRight(m_busSend, entry.right, true))
            ::BusSend<PM_VIEW_OPEN>(m_busSend, entry.view, entry.title);
    }
}

void CAccountModule::OnEditSalaryStandard(const char *worker)
{
    if (!worker || !CheckRight(m_busSend, kRightSalaries, true))
        return;
    // The dialog is modal: exec returns when it is closed, and the sender of the request waits
    // until then.
    CWorkerSalary dialog(m_busSend, QString::fromUtf8(worker), nullptr);
    dialog.exec();
}

void CAccountModule::OnGetMonthSalary(const SALARY_QUERY *query, double *salary)
{
    if (!query || !salary || !query->worker || !query->month)
        return;
    SalaryData::MonthSalary(m_busSend, QString::fromUtf8(query->worker), QString::fromUtf8(query->month), salary);
}

void CAccountModule::OnTableUpgrade(const char *table, int32_t *version)
{
    // For a table that is not of this module the version stays as it came.
    if (!table || !version || !AccountSchema::IsAccountTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    // Without a connection the version is left unchanged, so no upgrade step is reported as done.
    if (rs)
        *version = AccountSchema::Upgrade(rs.Get(), table, *version);
}
