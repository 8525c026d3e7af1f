#include "logmodule.h"

#include "dlglog.h"
#include "dlgtarget.h"
#include "logbutton.h"
#include "logtexts.h"
#include "operlogrecord.h"
#include "operlogschema.h"

#include "checkright.h"
#include "hostnow.h"
#include "trace.h"
#include "workername.h"

#include <QApplication>
#include <QDateTime>
#include "recordsetlease.h"

namespace {

constexpr int kRightOnlyPermitted = 1;   // show only the entries the role may use
constexpr uint16_t kMenuGroup = 3;
constexpr intptr_t kMenuBar = 1;

std::optional<QString> OptionalText(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

CLogModule::CLogModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_writer(busSend)
{
    Trace("%s", LogText::kLoaded);
    CDlgLog::SetModuleBus(busSend);
}

CLogModule::~CLogModule()
{
    Trace("%s", LogText::kUnloaded);
}

void CLogModule::OnHostInit()
{
    RegisterRights();
    RegisterTable();
}

void CLogModule::RegisterRights()
{
    for (const RIGHT_ITEM &right : {RIGHT_ITEM{kRightView, LogText::kRightView, kRightsGroup, LogText::kCaption},
                                    RIGHT_ITEM{kRightClear, LogText::kRightClear, kRightsGroup, LogText::kCaption}})
        BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
}

// The registry owns the descriptor and its prototype from here on.
void CLogModule::RegisterTable()
{
    auto *desc = new TABLE_DESC;
    desc->record = new COperlogRecord;
    desc->version = OperlogSchema::kLastStep;
    desc->caption = LogText::kCaption;
    desc->flags = TABLE_FLAG_BUSINESS;
    desc->dateColumn = "date";
    desc->dateFormat = 2;
    BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CLogModule::OnHostExit()
{
    m_writer.Close();
}

void CLogModule::OnUserLogin()
{
    if (CheckRight(m_busSend, kRightOnlyPermitted, false) && !CheckRight(m_busSend, kRightView, false))
        return;
    NAV_ITEM item{LogText::kCaption, LogText::kButtonTooltip, NewLogButtonPicture(), m_self, kMenuGroup,
                  kCommandOpen};
    BusSend<PM_UI_ADD_NAV_ITEM>(m_busSend, &item, kMenuBar);
}

// Every click opens another query window.
void CLogModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self || command != kCommandOpen || !CheckRight(m_busSend, kRightView, true))
        return;
    BusSend<PM_VIEW_OPEN_NEW>(m_busSend, &CDlgLog::staticMetaObject, LogText::kQueryCaption);
}

// Anyone may look at the history of an object; the window is modal over
// the window in front.
void CLogModule::OnShowObject(const char *objId)
{
    if (!objId || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    CDlgTarget history(m_busSend, QString::fromUtf8(objId), QApplication::activeWindow());
    history.exec();
}

void CLogModule::OnLogWrite(LOG_RECORD *record, const char *domain)
{
    if (!record)
        return;
    const LogEntry entry = MakeEntry(*record, domain);
    // On the caller's connection once: a retry on another connection would
    // write the line outside the caller's transaction.
    const bool written = record->connection ? CLogWriter::WriteOn(record->connection, entry) : m_writer.Write(entry);
    if (!written)
        record->objId = nullptr;   // tells the sender nothing was written
}

LogEntry CLogModule::MakeEntry(const LOG_RECORD &record, const char *domain)
{
    LogEntry entry;
    entry.client = UserName();
    entry.date = Now();
    entry.oper = QString::fromUtf8(record.oper);
    entry.obj = QString::fromUtf8(record.obj);
    entry.objId = OptionalText(record.objId);
    entry.note = QString::fromUtf8(record.note);
    entry.token = record.token;
    entry.domain = OptionalText(domain);
    return entry;
}

// The logged-in user's staff name; empty before a login.
QString CLogModule::UserName()
{
    QString userId;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &userId);
    return GetWorkerName(m_busSend, userId);
}

// The host answers with the server's time; this workstation's clock stands
// in when nobody does.
QString CLogModule::Now()
{
    return HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void CLogModule::OnTableUpgrade(const char *table, int *version)
{
    if (!table || !version || qstricmp(table, LogText::kTableName) != 0)
        return;
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    *version = OperlogSchema::Upgrade(recordset, *version);
}
