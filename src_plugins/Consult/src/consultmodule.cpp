/*
 * Connects the consultations to the host: each bus event arrives at one method, which answers
 * through m_busSend and leaves the database work to ConsultStore and ConsultSchema. Host init
 * registers the right, the search page and the tables; login then offers the reminder tab and the
 * menu button according to the user's rights. The view is not held here but looked up on the bus
 * whenever an event concerns it, so a closed view needs no cleanup.
 */
#include "consultmodule.h"

#include "cdlgstatistic.h"
#include "consultschema.h"
#include "consultstore.h"
#include "csearchby.h"
#include "cview1.h"

#include "asktext.h"
#include "checkright.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "navbutton.h"
#include "netrecordhop.h"
#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "remindtab.h"
#include "trace.h"
#include "workername.h"
#include "staffreplacement.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kConsultRightGroup = 6;
const QColor kVisitTabColour(234, 230, 240);
// Today and the two days after it.
constexpr int kVisitDaysAhead = 2;
constexpr int kCommandConsultView = 1;

// Two speech bubbles, a question and its answer: consultations.
QPixmap ConsultPicture()
{
    QPixmap pixmap(33, 33);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 90, 140), 1.2));
    p.setBrush(QColor(235, 240, 250));
    p.drawRoundedRect(QRectF(3, 4, 18, 13), 4, 4);
    p.setBrush(QColor(250, 235, 215));
    p.drawRoundedRect(QRectF(12, 15, 18, 13), 4, 4);
    p.setPen(QPen(QColor(200, 70, 50), 2));
    p.drawText(QRectF(3, 4, 18, 13), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

// Gives the open view, or null if there is none, which callers must check.
CView1 *OpenConsultView(PFN_BUS_SEND busSend)
{
    QWidget *view = nullptr;
    BusSend<PM_VIEW_FIND>(busSend, &CView1::staticMetaObject, &view);
    return qobject_cast<CView1 *>(view);
}

} // namespace

CConsultModule::CConsultModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_uiContext(std::make_unique<QObject>())
    , m_searchPage(std::make_unique<CSearchBy>(busSend))
{
    Trace("CONSULT.DLL Initializing!\n");
    // The view is later opened by its meta-object alone, with no place to pass the bus, so both
    // settings are static and must be made before the first view exists.
    CView1::SetModuleBus(busSend);
    CView1::SetStatisticsOpener(&CDlgStatistic::Open);
}

CConsultModule::~CConsultModule()
{
    Trace("CONSULT.DLL Terminating!\n");
}

// The registry keeps and finally deletes the descriptor.
void CConsultModule::OnHostInit()
{
    const RIGHT_ITEM right{kRightConsult, "导医咨询", kConsultRightGroup, "管理功能"};
    BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    const SEARCH_PAGE page{"咨询记录查询", m_searchPage.get()};
    BusSend<PM_SEARCH_REGISTER_PAGE>(m_busSend, &page, 0);
    for (TABLE_DESC *desc : ConsultSchema::NewTableDescs())
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CConsultModule::OnUserLogin()
{
    if (CheckRight(m_busSend, kRightConsult, false))
        BusSend<PM_REMIND_REGISTER_TAB>(m_busSend, kVisitTab, 0);
    if (OffersNavEntry(m_busSend, kRightConsult)) {
        const NAV_ITEM button{.text = "导医咨询", .tooltip = "导医咨询", .bitmap = nullptr, .owner = m_self,
                              .group = 2, .command = kCommandConsultView};
        AddNavButton(m_busSend, NAV_BAR_MENU, button, ConsultPicture());
    }
}

void CConsultModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command numbers are chosen per module, so the number counts only together with the own
    // handle.
    if (owner == m_self && command == kCommandConsultView)
        BusSend<PM_VIEW_OPEN>(m_busSend, &CView1::staticMetaObject, "导医咨询");
}

void CConsultModule::OnNetReceived(const NET_RECORD *record, bool)
{
    if (!record)
        return;
    // The record may arrive on the socket thread, while the view belongs to the interface thread.
    // The lambda captures the bus pointer instead of this, and looks the view up when it runs,
    // because the view may have been opened or closed in between.
    DeliverOnUiThread(m_uiContext.get(), *record, [busSend = m_busSend](const NET_RECORD &received) {
        if (CView1 *view = OpenConsultView(busSend))
            view->OnNetRecord(received);
    });
}

void CConsultModule::OnSearchRunPage(QWidget *page, int32_t *pageNumber)
{
    // The page pointer tells whether the event is meant for this module; pages of others are
    // ignored.
    if (page && page == m_searchPage.get() && pageNumber)
        m_searchPage->Run(*pageNumber);
}

void CConsultModule::OnSearchPageShown(intptr_t, QWidget *page)
{
    if (page && page == m_searchPage.get())
        m_searchPage->FillLists();
}

void CConsultModule::OnPatientChanged()
{
    if (CView1 *view = OpenConsultView(m_busSend))
        view->Reload();
}

void CConsultModule::OnRemindFillTab(CGridCtrl *grid, const char *tabName)
{
    if (!grid || !tabName || QString::fromUtf8(tabName) != QString::fromUtf8(kVisitTab))
        return;
    // The grid is emptied before the right is checked, so a user without the right does not see
    // rows left from an earlier fill.
    grid->DeleteAllItems();
    if (!CheckRight(m_busSend, kRightConsult, false))
        return;
    SetRemindTabHeader(grid, QStringLiteral("三日内需要拜访的患者(来自导医咨询)"),
                       {{"日期", 100}, {"姓名", 100}, {"主治医师", 100}, {"咨询师", 100}, {"就诊目的", 100}});
    const QDate today = HostNow(m_busSend).date();
    // The day comes from the host's clock. On the 10th the bounds are the 10th and the 12th, the
    // three days named in the header.
    for (const ConsultStore::PlannedVisit &visit : ConsultStore::PlannedVisits(m_busSend, today, today.addDays(kVisitDaysAhead))) {
        const int row = AddRemindRow(grid);
        // The patient's id goes into the cell name, as the visible text of this cell is the date.
        grid->SetCellName(row, 0, visit.patient);
        grid->SetItemText(row, 0, visit.nextDate);
        grid->SetItemText(row, 1, AskText<PM_PATIENT_GET_NAME>(m_busSend, visit.patient));
        grid->SetItemText(row, 2, GetWorkerName(m_busSend, visit.doctor));
        grid->SetItemText(row, 3, GetWorkerName(m_busSend, visit.consulter));
        grid->SetItemText(row, 4, visit.aim);
    }
    PaintRemindTab(grid, kVisitTabColour);
    grid->Refresh();
}

void CConsultModule::OnPatientDeleting(const char *patientId, const char8_t *patientName)
{
    if (!patientId || !*patientId)
        return;
    const QString id = QString::fromUtf8(patientId), name = patientName ? QString::fromUtf8(patientName) : QString();
    // The deletion fills this list, since the rows can no longer be read afterwards. The others
    // are told of each row once DeletePatientRows has succeeded; if it fails, nothing is
    // announced.
    std::vector<ConsultStore::DeletedConsult> gone;
    if (!DeletePatientRows(m_busSend, name, "咨询记录",
                           [&] { return ConsultStore::DeletePatientConsults(m_busSend, id, name, gone); }))
        return;
    for (const ConsultStore::DeletedConsult &row : gone)
        ConsultStore::TellDeleted(m_busSend, row);
}

void CConsultModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !ConsultSchema::IsConsultTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    // Without a recordset the version stays as it came in, so the table does not pass for
    // upgraded.
    if (rs)
        *version = ConsultSchema::Upgrade(rs.Get(), table, *version);
}

void CConsultModule::OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement)
{
    // Other kinds of replacement are ignored. Follow gets the actual change as a callback, which
    // puts the new id in place of the old one in the consultations.
    if (kind == 1 && replacement)
        StaffReplacement::Follow(m_busSend, *replacement, QStringLiteral("咨询"), [this](const QString &oldId, const QString &newId) {
            return ConsultStore::ReplaceDoctor(m_busSend, oldId, newId);
        });
}
