/*
 * Runs table repair and data maintenance on threads kept in m_threads, each reporting to the
 * shared log. The threads use this object, the registry and the log by reference, so all three
 * must live until Wait() has joined them; the destructor calls it for that reason.
 */
#include "maintenanceruns.h"

#include "datalog.h"
#include "varricktexts.h"

#include "tablerecord.h"
#include "recordsetlease.h"

CMaintenanceRuns::CMaintenanceRuns(PFN_BUS_SEND busSend, const CTableRegistry &registry, CDataLog &log)
    : m_busSend(busSend), m_registry(registry), m_log(log)
{
}

CMaintenanceRuns::~CMaintenanceRuns()
{
    Wait();
}

void CMaintenanceRuns::StartRepair()
{
    m_threads.emplace_back([this] { Repair(); });
}

void CMaintenanceRuns::StartMaintenance()
{
    m_threads.emplace_back([this] { Maintain(); });
}

void CMaintenanceRuns::Wait()
{
    for (std::thread &thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}

// The registry does not change after start-up, so it is read without a lock.
// A failing statement ends the run after the tables already repaired.
void CMaintenanceRuns::Repair()
{
    // The recordset is leased inside the run, so each repair thread works with its own lease and
    // not with one handed over from the dialog's thread.
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    for (TABLE_DESC *desc : m_registry.List()) {
        if (!desc->record)
            continue;
        const QByteArray sql = QStringLiteral("repair table %1").arg(desc->record->GetTableName()).toUtf8();
        // Only a negative result counts as a failure.
        if (recordset->Query(sql.constData()) < 0)
            break;
        m_log.Append(QString::fromUtf8(desc->caption ? desc->caption : "") + QString::fromUtf8(VarrickText::kRepairDone));
    }
}

void CMaintenanceRuns::Maintain()
{
    m_log.Append(QString::fromUtf8(VarrickText::kMaintainStart));
    BusSend<PM_TABLE_MAINTAIN>(m_busSend, 0, 0);
    m_log.Append(QString::fromUtf8(VarrickText::kMaintainDone));
}
