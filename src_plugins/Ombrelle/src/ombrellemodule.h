// The print module as the bus sees it: its right and menu-bar button, the
// printable kinds the other modules register, the print folders, and the
// print services, which always run on the user-interface thread.
#pragma once

#include "bus.h"
#include "printservice.h"

#include <QStringList>

class CXmlDomOpt;

class COmbrelleModule {
public:
    COmbrelleModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~COmbrelleModule();
    COmbrelleModule(const COmbrelleModule &) = delete;
    COmbrelleModule &operator=(const COmbrelleModule &) = delete;

    static constexpr int kRightPrintSetup = 621;

    void OnHostInit();
    void OnHostExit();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnUserLogin();
    void OnRegisterKind(const char *kind);
    void OnPrintDocument(PRINT_JOB *job, intptr_t engine);
    void OnNewDataFile(CXmlDomOpt *document, QString *path);
    void OnPrintBatch(PRINT_BATCH *batch);

    // The loaded module, for the designer the host creates; null before
    // loading and after unloading.
    static COmbrelleModule *Instance();

    // In registration order, duplicates kept; the designer's kind list.
    const QStringList &Kinds() const { return m_kinds; }
    CPrintService &Service() { return m_service; }

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    QStringList m_kinds;
    CPrintService m_service;
};
