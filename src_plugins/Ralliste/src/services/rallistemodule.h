// The synchronisation module as the bus sees it: the transfer queue table,
// right 630, queueing a changed record, and the remote requests with their
// replies.
#pragma once

#include "bus.h"

#include <memory>

class CSyncRequests;
class CTransferStation;

class CRallisteModule {
public:
    static constexpr int kSyncRight = 630;

    CRallisteModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CRallisteModule();
    CRallisteModule(const CRallisteModule &) = delete;
    CRallisteModule &operator=(const CRallisteModule &) = delete;

    static constexpr int kCommandSyncView = 1;
    static constexpr uint16_t kMenuGroup = 3;   // "门诊管理"

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnSyncQueue(const char *recordId, int32_t *code);
    void OnSyncQueueSilent(const char *recordId, int32_t *code);
    void OnSyncQuery(const char *key, SYNC_QUERY *query);
    void OnSyncRefresh(const SYNC_REQUEST *request, const char *text);
    void OnSyncPush(const SYNC_REQUEST *request, const char *text);
    void OnSyncPushData(const SYNC_REQUEST *request, const SYNC_PUSH_VALUE *value);
    void OnNetReceived(const NET_RECORD *record, intptr_t);
    void OnHostStart();
    void OnHostExit();

    // Transfer mode of an event code: -1 unknown, 0 automatic, 1 direct (deletes), 2 customised.
    static int GetTransferMode(PFN_BUS_SEND busSend, uint16_t code);

private:
    bool IsChainSide();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    std::unique_ptr<CSyncRequests> m_requests;
    std::unique_ptr<CTransferStation> m_station;   // only on the transfer station
};
