// Start-up follows a fixed order: host mode, settings, branch choice, local
// server, settings page, then the pool opens for requests and the keep-alive
// starts. Dialogs run on the user-interface thread only; a borrow on another
// thread that cannot connect just fails.
#include "dbmodule.h"

#include "configpage.h"
#include "databasedlg.h"
#include "dbidentity.h"
#include "dbtexts.h"
#include "mydbconn.h"
#include "dlgselectserver.h"
#include "localdb.h"

#include "configxml.h"
#include "messagebox.h"
#include "trace.h"
#include "xmldomopt.h"

#include <QApplication>
#include <QThread>

namespace {

// Only the user-interface thread may show a dialog, and no other thread
// waits for it: the user-interface thread may itself be waiting for that
// thread (at exit, at the end of a refresh pass), which would hang both.
bool OnUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool ShowConnectionDialog(DbSettings &settings, const QString &failure)
{
    CDataBaseDlg dialog(&settings.serverIP, &settings.dbName, &settings.userName, &settings.password, &settings.port);
    dialog.SetFailure(failure);
    return dialog.exec() == QDialog::Accepted;
}

bool ShowBranchChooser(const QString &currentServer, QString &chosen)
{
    CDlgSelectServer dialog(currentServer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = dialog.ChosenServer();
    return true;
}


} // namespace

CDbModule::CDbModule(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
    , m_pool(m_settings)
    , m_keepAlive(m_pool)
    , m_branchChooser(&ShowBranchChooser)
{
    Trace("MYSQL.DLL Initializing!\n");
    m_connectionDialog = [this](DbSettings &settings) { return ShowConnectionDialog(settings, m_pool.LastFailure()); };
    m_pool.SetSettingsQuestion([this](DbSettings &settings) { return AskSettings(settings); });
    m_pool.SetUnreachableReport([this] { TellUnreachable(); });
    // A borrow on another thread that cannot connect fails at once; the
    // next borrow on the user-interface thread asks.
    m_pool.SetQuestionPossible(&OnUiThread);
    m_pool.SetErrorReport([this](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        if (m_busSend)
            BusSend<PM_HOST_REPORT_ERROR>(m_busSend, bytes.constData(), 0);
    });
}

CDbModule::~CDbModule()
{
    Trace("MYSQL.DLL Terminating!\n");
    m_keepAlive.Stop();
    m_keepAlive.Join();
}

bool CDbModule::AskHostWithoutUserInterface()
{
    int32_t mode = -1;
    if (m_busSend)
        BusSend<PM_HOST_GET_SERVER_MODE>(m_busSend, 0, &mode);
    return mode >= 0;
}

void CDbModule::OnHostInit(uint8_t *proceed)
{
    // A module listed twice in Plugin.ini gets every message twice.
    if (m_initDone)
        return;
    m_initDone = true;
    const bool noUserInterface = AskHostWithoutUserInterface();
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess()) {
        if (proceed)
            *proceed = 0;
        return;
    }
    xml.LoadFile(ConfigXmlPath());
    DbSettings settings = ReadDbSettings();
    settings.noUserInterface = noUserInterface;
    if (xml.NodeExists(QStringLiteral("LoginServers")))
        ChooseBranch(settings);
    xml.Close();
    m_settings.Set(settings);
    if (m_endRequested)
        return;
    StartLocalServer(settings);
    AddSettingsPage();
    m_pool.SetInitialised();
    m_keepAlive.Start();
}

// The chosen branch's address holds for this run only; Config.xml keeps its own.
void CDbModule::ChooseBranch(DbSettings &settings)
{
    QString chosen;
    if (m_branchChooser && m_branchChooser(settings.serverIP, chosen)) {
        settings.serverIP = chosen;
        return;
    }
    EndProgram();
}

// Cancelling the chooser ends the run: no connection is lent from now on, the
// host's start is answered "do not proceed", and the host's event loops are
// asked to end, so the program leaves through its normal exit sequence.
void CDbModule::EndProgram()
{
    m_endRequested = true;
    m_pool.Refuse();
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void CDbModule::StartLocalServer(const DbSettings &settings)
{
    if (!settings.autoStart || !ServerAddressAnswer(settings.serverIP).startsWith(QLatin1String("127")))
        return;
    const LocalDbStart result = StartLocalDbService(settings, DefaultLocalDbPlace(settings.port));
    if (result == LocalDbStart::Started || settings.noUserInterface)
        return;
    const char *text = result == LocalDbStart::NotInstalled ? DbText::kServiceMissing : DbText::kServiceFailed;
    ShowMessageBox(QString::fromUtf8(text), QString());
}

void CDbModule::AddSettingsPage()
{
    if (!QCoreApplication::instance() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_page = new CConfigPage(m_settings);
    if (m_busSend)
        BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_page.data(), 0);
}

// A cancelled form gives up the action that asked (a window's loading asks
// many times): the form is not shown again until the event loop has finished
// that action; the next one asks again.
bool CDbModule::AskSettings(DbSettings &settings)
{
    if (m_cancelledThisAction)
        return false;
    if (!m_connectionDialog || !m_connectionDialog(settings)) {
        m_cancelledThisAction = true;
        QMetaObject::invokeMethod(&m_uiContext, [this] { m_cancelledThisAction = false; }, Qt::QueuedConnection);
        return false;
    }
    // The connection typed is used all the same; the user knows it is not kept.
    if (!SaveDbConnect(settings))
        ShowWarning(ConfigNotSavedText() + QStringLiteral("\n这次输入的连接仍然用于本次运行。"),
                    QString::fromUtf8(DbText::kConnectDialogCaption));
    return true;
}

// Whoever borrowed in vain shows what it could: the notice says why, once
// until the server answers again. Any thread may get here.
void CDbModule::TellUnreachable()
{
    if (!m_busSend)
        return;
    QMetaObject::invokeMethod(&m_uiContext, [this] {
        BusSend<PM_UI_NOTIFY_STICKY>(m_busSend, DbText::kUnreachableCaption, DbText::kUnreachable);
    }, Qt::QueuedConnection);
}

void CDbModule::OnHostStart(int32_t *proceed)
{
    CMyDBConn::NoteStarted();
    if (m_endRequested && proceed)
        *proceed = 0;
}

// From here on nothing is lent: threads still working end at their next
// borrow, so whoever waits for them at exit is not kept waiting.
void CDbModule::OnHostExit()
{
    m_pool.Refuse();
    m_namedPools.Refuse();
    m_keepAlive.Stop();
    delete m_page.data();
}

void CDbModule::OnGetRecordset(IDbRecordset **recordset)
{
    CMyDBConn::ForgetRefusedColumn();
    if (recordset)
        *recordset = m_pool.Acquire();
}

void CDbModule::OnGetNamedRecordset(const char *name, IDbRecordset **recordset)
{
    if (recordset)
        *recordset = name ? m_namedPools.Acquire(QString::fromUtf8(name)) : nullptr;
}

void CDbModule::OnGetServerAddress(QString *address)
{
    if (address)
        *address = ServerAddressAnswer(m_settings.Get().serverIP);
}

void CDbModule::OnTakeRefusedColumn(QString *column)
{
    if (column)
        *column = CMyDBConn::TakeRefusedColumn();
}

void CDbModule::OnNewId(QString *id)
{
    if (id)
        *id = NewRowId();
}
