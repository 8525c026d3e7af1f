// The staff register as the bus sees it: it creates and upgrades table
// worker, keeps every worker in the staff cache and answers the staff
// questions of all modules from it, registers the staff rights and the
// department term class, adds the "员工管理" button, and reloads the cache
// when another workstation reports a changed staff list.
#pragma once

#include "bus.h"
#include "staffscope.h"
#include "workercache.h"

#include <QString>

class QComboBox;

class CStaffModule {
public:
    CStaffModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CStaffModule();   // the module's unload
    CStaffModule(const CStaffModule &) = delete;
    CStaffModule &operator=(const CStaffModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnTableUpgrade(const char *table, int32_t *version);
    void OnNetReceived(const NET_RECORD *record, intptr_t localEcho);

    void OnGetName(const char *id, QString *name);
    void OnGetSection(const char *id, QString *section);
    void OnGetBranch(const char *id, QString *branch);
    void OnGetSort(const char *id, int32_t *sort);
    void OnGetPhones(const char *id, QString *phones);   // phones[0] phone, phones[1] mobile
    void OnGetUserSection(QString *section);
    void OnGetUserName(QString *name);

    void OnListActive(int mask, WORKER_LIST *list);
    void OnListForEntry(int mask, WORKER_LIST *list);
    void OnListByDomain(const STAFF_DOMAIN_QUERY *query, WORKER_LIST *list);
    void OnListWithRight(int right, WORKER_LIST *list);
    void OnGetScopeCondition(const char *column, QString *condition);
    void OnSectionAllowed(const char *branchId, int32_t *allowed);
    void OnCanModify(const RECORD_STAMP *stamp, int32_t *allowed);
    void OnCanDelete(const RECORD_STAMP *stamp, int32_t *allowed);

    void OnPickInCombo(int flags, QComboBox *combo);
    void OnPick(int mask, QString *chosenId);

    // Rereads table worker into the cache; false without a connection.
    bool LoadWorkerCache();
    CWorkerCache &Cache() { return m_cache; }

private:
    // Replacements a desk left unfinished: the modules asked again, the user told.
    void FinishLeftOverReplacements();
    QString CachedName(const QString &id) const;
    template <typename T>
    void Answer(const char *id, T *out, T WORKER_CACHE_ITEM::*field) const;
    void RegisterRights();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    CWorkerCache m_cache;
    CStaffScope m_scope;
};
