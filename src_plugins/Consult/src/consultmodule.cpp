#include "consultmodule.h"

#include "consultschema.h"
#include "consultstore.h"

#include "asktext.h"
#include "checkright.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "recordsetlease.h"
#include "remindtab.h"
#include "trace.h"
#include "workername.h"

namespace {

constexpr int kConsultRightGroup = 6;
const QColor kVisitTabColour(234, 230, 240);
// Today and the two days after it.
constexpr int kVisitDaysAhead = 2;

} // namespace

CConsultModule::CConsultModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    Trace("CONSULT.DLL Initializing!\n");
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
    for (TABLE_DESC *desc : ConsultSchema::NewTableDescs())
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CConsultModule::OnUserLogin()
{
    if (CheckRight(m_busSend, kRightConsult, false))
        BusSend<PM_REMIND_REGISTER_TAB>(m_busSend, kVisitTab, 0);
}

void CConsultModule::OnRemindFillTab(CGridCtrl *grid, const char *tabName)
{
    if (!grid || !tabName || QString::fromUtf8(tabName) != QString::fromUtf8(kVisitTab))
        return;
    grid->DeleteAllItems();
    if (!CheckRight(m_busSend, kRightConsult, false))
        return;
    SetRemindTabHeader(grid, QStringLiteral("三日内需要拜访的患者(来自导医咨询)"),
                       {{"日期", 100}, {"姓名", 100}, {"主治医师", 100}, {"咨询师", 100}, {"就诊目的", 100}});
    const QDate today = HostNow(m_busSend).date();
    for (const ConsultStore::PlannedVisit &visit : ConsultStore::PlannedVisits(m_busSend, today, today.addDays(kVisitDaysAhead))) {
        const int row = AddRemindRow(grid);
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

void CConsultModule::OnPatientDeleting(const char *patientId)
{
    if (patientId && *patientId)
        ConsultStore::DeleteConsults(m_busSend, QString::fromUtf8(patientId), QString());
}

void CConsultModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !ConsultSchema::IsConsultTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    if (rs)
        *version = ConsultSchema::Upgrade(rs.Get(), table, *version);
}

void CConsultModule::OnStaffReplaced(intptr_t kind, const STAFF_REPLACEMENT *replacement)
{
    if (kind != 1 || !replacement || !replacement->oldId || !replacement->newId)
        return;
    ConsultStore::ReplaceDoctor(m_busSend, QString::fromUtf8(replacement->oldId), QString::fromUtf8(replacement->newId));
}
