/*
 * Connects bus messages to the code that does the work: queueing goes to SyncQueue, table upgrades
 * to RallisteSchema, and sync requests and net replies to the CSyncRequests object owned here.
 * GetTransferMode is also used by SyncTasks to choose the bDirect of a queued row.
 */
#include "rallistemodule.h"

#include "rallisteschema.h"
#include "syncqueue.h"
#include "syncrequests.h"

#include "recordsetlease.h"

CRallisteModule::CRallisteModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend), m_self(self), m_requests(std::make_unique<CSyncRequests>(busSend))
{
}

CRallisteModule::~CRallisteModule() = default;

// The chain mode setting is asked first; the head office question is sent only when that setting
// is not "1".
bool CRallisteModule::IsChainSide()
{
    QString chainMode;
    BusSend<PM_SETTING_GET>(m_busSend, "IsChainMode", &chainMode);
    if (chainMode == QLatin1String("1"))
        return true;
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    return headOffice != 0;
}

void CRallisteModule::OnHostInit()
{
    // Only the right depends on the chain side; the tables below are registered on every desk.
    if (IsChainSide()) {
        const RIGHT_ITEM right{kSyncRight, "数据同步管理", 6, "管理功能"};
        BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
    for (TABLE_DESC *desc : RallisteSchema::NewTableDescs())
        BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CRallisteModule::OnTableUpgrade(const char *table, int32_t *version)
{
    // For a table of another module the version stays as it came in.
    if (!table || !version || !RallisteSchema::IsOwnTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    *version = RallisteSchema::Upgrade(rs.Get(), table, *version);
}

void CRallisteModule::OnSyncQueue(const char *recordId, int32_t *code)
{
    // code carries the event code in and the result out: 37 comes back as 1 when queued, 0 when
    // not. A zero code is left alone and no message appears.
    if (code && *code != 0)
        *code = SyncQueue::Queue(m_busSend, recordId, *code, false);
}

void CRallisteModule::OnSyncQueueSilent(const char *recordId, int32_t *code)
{
    if (code && *code != 0)
        *code = SyncQueue::Queue(m_busSend, recordId, *code, true);
}

void CRallisteModule::OnSyncQuery(const char *key, SYNC_QUERY *query)
{
    m_requests->Query(key, query);
}

void CRallisteModule::OnSyncRefresh(const SYNC_REQUEST *request, const char *text)
{
    m_requests->Refresh(request, text);
}

void CRallisteModule::OnSyncPush(const SYNC_REQUEST *request, const char *text)
{
    m_requests->Push(request, text);
}

void CRallisteModule::OnSyncPushData(const SYNC_REQUEST *request, const SYNC_PUSH_VALUE *value)
{
    m_requests->PushData(request, value);
}

void CRallisteModule::OnNetReceived(const NET_RECORD *record, intptr_t)
{
    m_requests->OnReceived(record);
}

int CRallisteModule::GetTransferMode(PFN_BUS_SEND busSend, uint16_t code)
{
    TABLE_DESC *desc = nullptr;
    BusSend<PM_TABLE_FIND_BY_CODE>(busSend, code, &desc);
    if (!desc)
        return -1;
    // The delete code is tested before syncMode, so a deletion gives 1 whatever the table's
    // setting. For deleteCode 12, code 12 gives 1; another code of that table gives 0 when
    // syncMode is set and 2 when it is 0.
    if (code == desc->deleteCode)
        return 1;
    return desc->syncMode != 0 ? 0 : 2;
}
