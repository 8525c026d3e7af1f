// The database module as the bus sees it: its start-up (settings, branch
// choice, local server start, settings page, keep-alive), its shut-down, and
// the answers to the three database messages. One instance per loaded
// module; its lifetime is the module's.
#pragma once

#include "bus.h"
#include "dbkeepalive.h"
#include "dbpool.h"
#include "dbsettingsstore.h"
#include "namedpools.h"

#include <QPointer>
#include <QString>

#include <QObject>

#include <functional>

class CConfigPage;

class CDbModule {
public:
    // The connection dialog: true when the user confirmed (possibly edited) settings.
    using ConnectionDialog = std::function<bool(DbSettings &settings)>;
    // The branch chooser: true and the chosen address, or false when cancelled.
    using BranchChooser = std::function<bool(const QString &currentServer, QString &chosen)>;

    explicit CDbModule(PFN_BUS_SEND busSend);
    ~CDbModule();   // the module's unload
    CDbModule(const CDbModule &) = delete;
    CDbModule &operator=(const CDbModule &) = delete;

    void OnHostInit(uint8_t *proceed);
    void OnHostStart(int32_t *proceed);
    void OnHostExit();
    void OnGetRecordset(IDbRecordset **recordset);
    void OnGetNamedRecordset(const char *name, IDbRecordset **recordset);
    void OnGetServerAddress(QString *address);
    void OnNewId(QString *id);
    void OnTakeRefusedColumn(QString *column);

    CDbSettingsStore &Settings() { return m_settings; }
    CDbPool &Pool() { return m_pool; }
    CDbKeepAlive &KeepAlive() { return m_keepAlive; }
    void SetConnectionDialog(ConnectionDialog dialog) { m_connectionDialog = std::move(dialog); }
    void SetBranchChooser(BranchChooser chooser) { m_branchChooser = std::move(chooser); }

private:
    bool AskHostWithoutUserInterface();
    void ChooseBranch(DbSettings &settings);
    void StartLocalServer(const DbSettings &settings);
    void AddSettingsPage();
    void EndProgram();
    bool AskSettings(DbSettings &settings);
    void TellUnreachable();

    PFN_BUS_SEND m_busSend;
    CDbSettingsStore m_settings;
    CDbPool m_pool;             // destroyed after the keep-alive threads ended
    CNamedPools m_namedPools;
    CDbKeepAlive m_keepAlive;
    QPointer<CConfigPage> m_page;
    QObject m_uiContext;        // queued calls to the user-interface thread end with the module
    bool m_cancelledThisAction = false;
    bool m_initDone = false;
    bool m_endRequested = false;
    ConnectionDialog m_connectionDialog;
    BranchChooser m_branchChooser;
};
