// The term dictionary as the bus sees it: modules register their term
// classes, fill their drop-down lists from the shared term cache and name
// terms by id; the module creates and upgrades table term and offers its
// maintenance behind right 610.
#pragma once

#include "bus.h"
#include "termcache.h"

#include <QString>

class CTermModule {
public:
    CTermModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CTermModule();   // the module's unload
    CTermModule(const CTermModule &) = delete;
    CTermModule &operator=(const CTermModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnRegisterClass(const TERM_CLASS *termClass);
    void OnOpenEditor();
    void OnList(int classId, TERM_LIST *list);
    void OnGetName(const char *id, QString *name);
    void OnTableUpgrade(const char *table, int32_t *version);

    // For the maintenance dialogs: the cache, loaded first when empty.
    CTermCache &GetTermCache();
    QString GetTermClassName(int classId) const { return m_cache.ClassName(classId); }
    int NextTermCode(int classId) const { return m_cache.NextCode(classId); }

private:
    void LoadCache();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    CTermCache m_cache;
};
