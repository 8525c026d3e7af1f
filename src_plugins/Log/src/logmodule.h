// The operation log as the bus sees it: its rights and table, the upgrade
// steps of that table, the menu-bar button that opens the query window,
// PM_LOG_WRITE, which turns a sender's LOG_RECORD into one operlog row with
// the user and the time, and PM_LOG_SHOW_OBJECT, the history of one object.
#pragma once

#include "bus.h"
#include "logwriter.h"

class CLogModule {
public:
    static constexpr int kRightView = 1201;
    static constexpr int kRightClear = 1202;
    static constexpr int kRightsGroup = 12;
    static constexpr int kCommandOpen = 1;

    CLogModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CLogModule();   // the module's unload
    CLogModule(const CLogModule &) = delete;
    CLogModule &operator=(const CLogModule &) = delete;

    void OnHostInit();
    void OnHostExit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnLogWrite(LOG_RECORD *record, const char *domain);
    void OnShowObject(const char *objId);
    void OnTableUpgrade(const char *table, int *version);

private:
    void RegisterRights();
    void RegisterTable();
    LogEntry MakeEntry(const LOG_RECORD &record, const char *domain);
    QString UserName();
    QString Now();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    CLogWriter m_writer;
};
