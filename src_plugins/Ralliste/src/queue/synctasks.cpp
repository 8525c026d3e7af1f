// Table names come from the registry only; every value read from a row goes
// back through SqlQuote, the log id as a number.
#include "synctasks.h"

#include "rallistemodule.h"
#include "syncqueue.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"
#include "trace.h"
#include "transactionguard.h"

#include <QSet>

#include <vector>

namespace SyncTasks {

namespace {

struct LogEntry {
    qint64 id = 0;
    QString objId;
    int token = 0;
};

// Copies the entries out before any is handled, because CheckEntry runs its own queries on the
// same recordset and would replace the result being walked.
std::vector<LogEntry> UncheckedEntries(CRecordsetLease &rs)
{
    std::vector<LogEntry> entries;
    if (rs.Query(QStringLiteral("select id,obj_id,token from operlog where token>0 and SynChecked=0 order by id")) <= 0)
        return entries;
    for (; !rs->IsEOF(); rs->MoveNext())
        entries.push_back({rs.Field("id").toLongLong(), rs.Field("obj_id"), rs.Field("token").toInt()});
    return entries;
}

// At the head office a change travels only while its row is there and
// belongs to a branch.
bool BelongsToBranch(PFN_BUS_SEND busSend, CRecordsetLease &rs, const LogEntry &entry)
{
    TABLE_DESC *desc = nullptr;
    // Tables are looked up by the low 16 bits of the token: 0x10005 finds the table of code 5.
    // GetTransferMode gets the same bits through its cast, while the queue row keeps the full
    // token.
    BusSend<PM_TABLE_FIND_BY_CODE>(busSend, static_cast<intptr_t>(entry.token & 0xFFFF), &desc);
    if (!desc || !desc->record)
        return false;
    const QString sql = QStringLiteral("select section from %1 where id=%2")
                            .arg(desc->record->GetTableName(), SqlQuote(entry.objId));
    return rs.Query(sql) > 0 && !rs.Field("section").isEmpty();
}

// Another desk may have checked the entry meanwhile: its mark is read under lock.
bool CheckEntry(PFN_BUS_SEND busSend, CRecordsetLease &rs, const LogEntry &entry, bool headOffice)
{
    // Lock, queue row and mark share this transaction, so an entry is not marked without its task
    // being stored. Commit comes last; each earlier return leaves without it.
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return false;
    // A read that failed (a lock wait ended, the server gone) leaves the entry for the next look.
    const int found = rs.Query(QStringLiteral("select SynChecked from operlog where id=%1 FOR UPDATE").arg(entry.id));
    if (found < 0)
        return false;
    // An entry that is gone or already marked counts as success, since nothing is left to do for
    // it.
    if (found == 0 || rs.Field("SynChecked").toInt() != 0)
        return true;
    const int mode = CRallisteModule::GetTransferMode(busSend, static_cast<uint16_t>(entry.token));
    // A negative mode means no table knows the code. Such an entry, like one at the head office
    // that belongs to no branch, skips Pend but is still marked below, so it is not looked at
    // again. Only a failed Pend leaves the mark unset.
    if (mode >= 0 && (!headOffice || BelongsToBranch(busSend, rs, entry)) && !SyncQueue::Pend(rs.Get(), entry.objId, entry.token, mode))
        return false;
    return rs.Execute(QStringLiteral("update operlog set SynChecked=1 where id=%1").arg(entry.id)) && transaction.Commit();
}

// The bus hands the list back as an integer holding its address; if nothing answers, it stays 0
// and the result is null.
const std::vector<TABLE_DESC *> *TableList(PFN_BUS_SEND busSend)
{
    intptr_t list = 0;
    BusSend<PM_TABLE_GET_LIST>(busSend, 0, &list);
    return reinterpret_cast<const std::vector<TABLE_DESC *> *>(list);
}

// Takes rows whatever their bOK, so a record transferred earlier under either code counts as
// queued and is not added again.
QSet<QString> QueuedIds(CRecordsetLease &rs, const TABLE_DESC &desc)
{
    QSet<QString> ids;
    if (rs.Query(QStringLiteral("select distinct appId from Ralliste WHERE token IN(%1,%2)")
                     .arg(desc.addCode).arg(desc.changeCode)) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            ids.insert(rs.Field("appId"));
    }
    return ids;
}

// Two recordsets are needed because the reader is still walking its result while the writer
// inserts. The writer is free by then, as QueuedIds has copied its ids into a set.
void QueueOriginals(CRecordsetLease &reader, CRecordsetLease &writer, const TABLE_DESC &desc)
{
    const QSet<QString> queued = QueuedIds(writer, desc);
    if (reader.Query(QStringLiteral("select id from %1 where section=''").arg(desc.record->GetTableName())) <= 0)
        return;
    for (; !reader->IsEOF(); reader->MoveNext()) {
        const QString id = reader.Field("id");
        if (!queued.contains(id))
            writer.Execute(QStringLiteral("insert into Ralliste(appId,token) VALUES(%1,%2)").arg(SqlQuote(id)).arg(desc.addCode));
    }
}

} // namespace

Outcome FromLog(PFN_BUS_SEND busSend, bool headOffice)
{
    CRecordsetLease check(busSend);
    if (!check)
        return Outcome::NoConnection;
    // The count itself is not used; the query only shows whether the table can be read.
    if (check.Query(QStringLiteral("select count(*) from Ralliste")) < 0)
        return Outcome::NoQueueTable;
    CRecordsetLease rs(busSend);
    if (!rs)
        return Outcome::NoConnection;
    for (const LogEntry &entry : UncheckedEntries(rs)) {
        // A failed entry is traced and the loop goes on, so Done does not mean that each entry got
        // through.
        if (!CheckEntry(busSend, rs, entry, headOffice))
            Trace("Error:日志%lld未能生成传送任务", entry.id);
    }
    return Outcome::Done;
}

Outcome FromRecords(PFN_BUS_SEND busSend)
{
    const std::vector<TABLE_DESC *> *descs = TableList(busSend);
    if (!descs || descs->empty())
        return Outcome::NoTableList;
    CRecordsetLease reader(busSend);
    CRecordsetLease writer(busSend);
    if (!reader || !writer)
        return Outcome::NoConnection;
    for (const TABLE_DESC *desc : *descs) {
        // Both codes must be set because QueuedIds searches under the two of them, and record
        // supplies the table name.
        if ((desc->flags & TABLE_FLAG_BUSINESS) && desc->record && desc->addCode && desc->changeCode)
            QueueOriginals(reader, writer, *desc);
    }
    return Outcome::Done;
}

} // namespace SyncTasks
