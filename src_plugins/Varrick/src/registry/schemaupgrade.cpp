// The statements of the upgrade run. Table names come from the registered
// prototypes and ids from the database module; both still reach SQL only
// through SqlQuote.
#include "schemaupgrade.h"

#include "upgradeprogress.h"
#include "upgradestatus.h"
#include "upgradeturn.h"
#include "varricktexts.h"

#include "messagebox.h"
#include "sqlquote.h"
#include "tablerecord.h"
#include "trace.h"

#include <algorithm>
#include <cstdlib>
#include "recordsetlease.h"

namespace {

constexpr int kRightDataManager = 695;
constexpr int kRightGroupManagement = 6;

// Nobody creates parameter on an empty database, and every module reads it
// before anything else can: so the registry makes it when it is missing.
const char kCreateParameter[] =
    "CREATE TABLE IF NOT EXISTS parameter ("
    "id char(32) NOT NULL default '', name char(40) NOT NULL default '', "
    "nameC varchar(100) NOT NULL default '', intValue int NOT NULL default 0, "
    "strValue char(60) NOT NULL default '', fValue double NOT NULL default 0, "
    "type int NOT NULL default 0, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

using Recordset::Execute;

// The number in the column of the first row; 0 when the query failed.
int FirstNumber(IDbRecordset *recordset, const char *sql, const char *column)
{
    return recordset->Query(sql) > 0 ? std::atoi(recordset->GetField(column)) : 0;
}

} // namespace

CSchemaUpgrade::CSchemaUpgrade(PFN_BUS_SEND busSend, CTableRegistry &registry)
    : m_busSend(busSend), m_registry(registry)
{
}


// The handler of the message writes the id through the pointer; if none does, the id stays empty.
QString CSchemaUpgrade::NewId()
{
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    return id;
}

// The start-up run, in a fixed order. The right is registered first and so does not depend on a
// database connection. The parameter table is created before the turn is taken, and its old form
// is migrated before the versions are read from it. Without a recordset, the turn or the versions,
// the run ends quietly, with no message box.
void CSchemaUpgrade::RunAtStart()
{
    const RIGHT_ITEM right{kRightDataManager, VarrickText::kRightName, kRightGroupManagement,
                           VarrickText::kRightGroupName};
    BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);

    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    CreateParameterTable(recordset);
    const LineSink trace = [](const QString &line) {
        TraceText(QString::fromUtf8(VarrickText::kUpgradeTracePrefix) + line);
    };
    // Step lines go to the trace and the status display, while the result line of each table goes
    // to the trace alone.
    CUpgradeStatus status;
    const LineSink onStep = [&](const QString &line) {
        trace(line);
        status.Show(line);
    };
    // Declared after the lease, so it is destroyed first, while the recordset it works on is still
    // leased.
    CUpgradeTurn turn(recordset);
    if (!TakeTurn(recordset, turn, onStep, [&] { status.Show(QString::fromUtf8(VarrickText::kOtherDeskUpgrading)); }))
        return;
    MigrateOldParameterTable(recordset);
    VersionList versions;
    const bool read = ReadVersions(recordset, true, versions);
    if (!read)
        return;
    const TABLE_DESC_LIST &all = m_registry.List();
    UpgradeTables(recordset, turn, QList<TABLE_DESC *>(all.begin(), all.end()), versions, trace, onStep);
}

// The run started from the dialog. Unlike the start-up run it deletes no duplicate version rows
// and does not migrate the parameter table, and it tells the user in a message box when the turn
// or the versions cannot be had or nothing is due.
void CSchemaUpgrade::RunByHand(const TableChooser &chooseTables, const LineSink &log)
{
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    CUpgradeTurn turn(recordset);
    // The turn is taken before the user is asked and not given up here while the wizard is open,
    // so the versions read below still fit when the chosen tables are upgraded. UpgradeTables
    // checks it again before each table.
    if (!TakeTurn(recordset, turn, log, nullptr)) {
        ShowMessageBox(QString::fromUtf8(VarrickText::kQueryFailed), QString());
        return;
    }
    VersionList versions;
    const bool read = ReadVersions(recordset, false, versions);
    if (!read) {
        ShowMessageBox(QString::fromUtf8(VarrickText::kQueryFailed), QString());
        return;
    }
    // A reference to the registry's own list: filling it is what hands the due tables to the
    // wizard. It is emptied first so that tables of an earlier run do not stay in it.
    TABLE_DESC_LIST &due = m_registry.Available();
    due.clear();
    for (TABLE_DESC *desc : m_registry.List()) {
        if (IsDue(versions, desc))
            due.push_back(desc);
    }
    if (due.empty()) {
        ShowMessageBox(QString::fromUtf8(VarrickText::kUpToDate), QString());
        return;
    }
    TABLE_DESC_LIST chosen;
    if (!chooseTables || !chooseTables(due, chosen))
        return;
    UpgradeTables(recordset, turn, QList<TABLE_DESC *>(chosen.begin(), chosen.end()), versions, log);
}

// Upgrades the tables one by one while the turn lasts. After a loss the loop goes on only to
// collect the names of due tables it did not reach: if the turn is lost during the first of three
// due tables, the other two are named in the message.
void CSchemaUpgrade::UpgradeTables(IDbRecordset *recordset, CUpgradeTurn &turn, const QList<TABLE_DESC *> &tables,
                                   const VersionList &versions, const LineSink &sink, const LineSink &onStep)
{
    const QSet<QString> present = PresentTables(recordset);
    // Lets the callbacks in UpgradeTable reach the turn. It belongs to the caller's stack, so the
    // pointer is reset right after the loop.
    m_turn = &turn;
    QStringList notRun;
    for (TABLE_DESC *desc : tables) {
        // Lost() is asked first, so after a known loss the server is not queried again for each
        // remaining table.
        if (!turn.Lost() && turn.StillHeld())
            UpgradeTable(recordset, desc, versions, present, sink, onStep);
        else if (desc->record && IsDue(versions, desc))
            notRun << desc->record->GetTableName();
    }
    m_turn = nullptr;
    if (!turn.Lost())
        return;
    const QString text = QString::fromUtf8(VarrickText::kTurnLost) +
                         (notRun.isEmpty() ? QString() : QLatin1Char('\n') + notRun.join(QStringLiteral("、")));
    LogNotice("table upgrade stopped: its session holding the turn was ended by the server");
    if (sink)
        sink(text);
    ShowMessageBox(text, QString::fromUtf8(VarrickText::kCaption));
}

// The versions are read only once the turn is held: a desk that waited finds
// what the other one did.
bool CSchemaUpgrade::TakeTurn(IDbRecordset *recordset, CUpgradeTurn &turn, const LineSink &tell,
                              const std::function<void()> &waiting)
{
    // The callback may come many times during one wait. The flag lets the line out once, while
    // waiting() runs on each call.
    bool told = false;
    const bool taken = turn.Take([&] {
        if (!told && tell)
            tell(QString::fromUtf8(VarrickText::kOtherDeskUpgrading));
        told = true;
        if (waiting)
            waiting();
    });
    if (!taken)
        LogNotice("table upgrade not run: the server did not answer for its lock (error %u)",
                  recordset->LastErrorNumber());
    return taken;
}

// The tables in the database, in lower case.
QSet<QString> CSchemaUpgrade::PresentTables(IDbRecordset *recordset)
{
    // Lower case on both sides, because servers differ in how they store the case of table names;
    // look up with toLower(). A failed query gives the same empty set as an empty database.
    QSet<QString> present;
    if (recordset->Query("select lower(table_name) as name from information_schema.tables "
                         "where table_schema=database()") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            present.insert(QString::fromUtf8(recordset->GetField("name")));
    }
    return present;
}

// IF NOT EXISTS leaves a table that is already there untouched, so this can run at each start.
void CSchemaUpgrade::CreateParameterTable(IDbRecordset *recordset)
{
    recordset->Execute(kCreateParameter);
}

// A parameter table of an old release has no column type. Adding it fails on
// every newer database, which is the normal case. The receipt numbering then
// goes on after the highest old receipt number.
void CSchemaUpgrade::MigrateOldParameterTable(IDbRecordset *recordset)
{
    recordset->ExpectFailures(true);
    // The statement is also the test: it succeeds only where the column was missing. Failures are
    // expected for this one statement alone, so those of the following ones are treated as usual.
    const bool old = recordset->Execute("ALTER TABLE parameter ADD type int NOT NULL default 0");
    recordset->ExpectFailures(false);
    if (old) {
        recordset->Execute("ALTER TABLE parameter MODIFY id char(32) NOT NULL default ''");
        Execute(recordset, QStringLiteral("insert into parameter (id, name, strValue, type) value (%1, 'ChargeCode', '1',1)")
                               .arg(SqlQuote(NewId())));
        const int highest = FirstNumber(recordset, "select max(number) as max from receipt", "max");
        const int logged = FirstNumber(
            recordset, QByteArray("select count(*) as sum from operlog where token=")
                           .append(QByteArray::number(NET_CHARGE_RECEIPT_ADDED)).constData(), "sum");
        // BasicCode is the highest receipt number less the receipts counted in operlog. With a
        // highest number of 5000 and 1200 logged it is 3800, and 3800 plus the count of 1200 gives
        // 5000 again.
        Execute(recordset, QStringLiteral("insert into parameter (id, name, strValue, type) value (%1, 'BasicCode', '%2',1)")
                               .arg(SqlQuote(NewId()), QString::number(highest - logged)));
    }
    // Runs on old and newer databases alike, whether or not the migration above applied.
    recordset->Execute("ALTER TABLE parameter MODIFY name char(40) NOT NULL default '',"
                       "MODIFY strValue char(60) NOT NULL default ''");
}

// At start-up only the highest of several rows of one table survives (of
// equal ones the later). Rows deleted while walking leave the walk alone:
// Execute keeps the current result.
bool CSchemaUpgrade::ReadVersions(IDbRecordset *recordset, bool dropDuplicates, VersionList &versions)
{
    // Only a negative result is a failure. A table without version rows gives true and an empty
    // list, which makes each registered table due.
    if (recordset->Query("select id,name,intValue from PARAMETER where type=0") < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        // The version is kept twice: as a number for comparing, and as the stored text, by which
        // DeleteVersionRow finds the row again.
        VersionEntry row{QString::fromUtf8(recordset->GetField("id")), QString::fromUtf8(recordset->GetField("name")),
                         std::atoi(recordset->GetField("intValue")), QString::fromUtf8(recordset->GetField("intValue"))};
        // With duplicates dropped, the list holds at most one entry for a name. Rows with versions
        // 3, 5, 5 go like this: 3 is added, the first 5 replaces it, the second 5 replaces the
        // first, and two rows are deleted. A 4 coming after that would itself be deleted.
        if (dropDuplicates) {
            const auto same = std::find_if(versions.begin(), versions.end(),
                                           [&](const VersionEntry &e) { return e.name == row.name; });
            if (same != versions.end() && same->version > row.version) {
                DeleteVersionRow(recordset, row);
                continue;
            }
            if (same != versions.end()) {
                DeleteVersionRow(recordset, *same);
                versions.erase(same);
            }
        }
        versions.append(row);
    }
    return true;
}

// Rows of one table share their id (the table's name): the row to go is told
// apart by its version, and only one is deleted, so the survivor stays.
void CSchemaUpgrade::DeleteVersionRow(IDbRecordset *recordset, const VersionEntry &entry)
{
    // An empty stored text stands for a null version, which SQL matches only with "is null", never
    // with "=".
    const QString version = entry.storedValue.isEmpty()
                                ? QStringLiteral("intValue is null")
                                : QStringLiteral("intValue=%1").arg(SqlQuote(entry.storedValue));
    Execute(recordset, QStringLiteral("delete from PARAMETER where id=%1 and name=%2 and type=0 and %3 limit 1")
                           .arg(SqlQuote(entry.id), SqlQuote(entry.name), version));
}

// The result points into the list and is valid only while the list is unchanged. Null means the
// table has no version row.
const CSchemaUpgrade::VersionEntry *CSchemaUpgrade::FindVersion(const VersionList &versions, const QString &table)
{
    for (const VersionEntry &entry : versions) {
        if (entry.name.compare(table, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// A table is due up to and including its last step's number.
bool CSchemaUpgrade::IsDue(const VersionList &versions, TABLE_DESC *desc)
{
    if (!desc->record)
        return false;
    const VersionEntry *entry = FindVersion(versions, desc->record->GetTableName());
    // With a registered version of 4, a stored 4 is still due and a stored 5 is not. A table
    // without a version row is due whatever its descriptor says.
    return !entry || entry->version <= desc->version;
}

// Upgrades one table by broadcasting PM_TABLE_UPGRADE with its name: the owner's handler does the
// steps and writes the version it reached back through the pointer. Around that, the progress
// object records beginning and end, and the result is noted for TellTablesBehind. The sink must
// hold a function here, while onStep may be empty.
void CSchemaUpgrade::UpgradeTable(IDbRecordset *recordset, TABLE_DESC *desc, const VersionList &versions,
                                  const QSet<QString> &present, const LineSink &sink, const LineSink &onStep)
{
    if (!IsDue(versions, desc))
        return;
    const QString table = desc->record->GetTableName();
    const VersionEntry *entry = FindVersion(versions, table);
    const int stored = entry ? entry->version : 0;
    const QByteArray tableName = table.toUtf8();
    const char *caption = desc->caption ? desc->caption : "";
    // New means neither a version row nor a table. A table without a version row is dropped and
    // made anew only if the progress record shows that its creation broke off; if the drop fails,
    // it is treated as an existing table.
    bool fresh = !entry && !present.contains(table.toLower());
    if (!entry && !fresh && CUpgradeProgress::LeftHalfMade(recordset, table))
        fresh = Recordset::Execute(recordset, QStringLiteral("DROP TABLE %1").arg(table));
    bool shown = false;
    CUpgradeProgress progress(table, entry ? entry->id : QString(), stored, fresh, [&](int from, int to) {
        if (m_turn)
            m_turn->StillHeld();   // a loss ends the run after this table
        // A new table is announced once, however many steps build it; an existing one gets a line
        // for each step with its from and to versions.
        if (!onStep || (fresh && shown))
            return;
        shown = true;
        onStep(fresh ? QString::asprintf(VarrickText::kCreatingTable, caption, tableName.constData())
                     : QString::asprintf(VarrickText::kUpgradeStep, caption, tableName.constData(), from, to));
    });
    progress.WatchSessions([this](IDbRecordset *stepRecordset) {
        if (m_turn)
            m_turn->NoteSession(stepRecordset);
    });
    progress.Begin(recordset);
    // Starts at the stored version, so if no handler answers, the table counts as not moved:
    // stored 3 with a registered version of 4 stays 3 and is noted as behind.
    int32_t reached = stored;
    {
        // The braces end the scope before Finish, so steps can report to this progress object only
        // during the broadcast.
        const CUpgradeSteps::CProgressScope scope(&progress);
        BusSend<PM_TABLE_UPGRADE>(m_busSend, tableName.constData(), &reached);
    }
    progress.Finish(recordset, reached);
    NoteBehind(desc, reached, progress.StepFailed(), progress.TriggersRefusedForBinaryLog());
    sink(QString::asprintf(VarrickText::kUpgradeResult, caption, tableName.constData(), stored, reached));
}

// Owners number their registered version either as the last step or as the
// version it leaves: a table is behind when a step failed or it stayed below.
void CSchemaUpgrade::NoteBehind(TABLE_DESC *desc, int reached, bool stepFailed, bool triggersRefused)
{
    const QString table = desc->record->GetTableName();
    if (triggersRefused)
        m_triggersRefused.insert(table);
    else
        m_triggersRefused.remove(table);
    // With a registered version of 4, reaching 4 or 5 is enough and 3 is behind. A failed step
    // counts as behind even when the number was reached.
    if (!stepFailed && reached >= desc->version) {
        m_behind.remove(table);
        return;
    }
    m_behind.insert(table, QString::asprintf(VarrickText::kTableBehind, desc->caption ? desc->caption : "",
                                             table.toUtf8().constData(), reached, desc->version + 1));
}

void CSchemaUpgrade::TellTablesBehind() const
{
    if (m_behind.isEmpty())
        return;
    const QStringList lines = m_behind.values();
    QString text = QString::fromUtf8(VarrickText::kTablesBehind) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    // The hint about the server setting is added once at most, and only if a table whose triggers
    // were refused is itself behind. A refusal alone does not bring it up.
    for (const QString &table : m_triggersRefused) {
        if (m_behind.contains(table)) {
            text += QLatin1Char('\n') + QString::fromUtf8(VarrickText::kTriggersNeedBinaryLogSetting);
            break;
        }
    }
    ShowMessageBox(text, QString::fromUtf8(VarrickText::kCaption));
}
