// Statements of the doctors' small stores and the use-change notice.
#include "doctorstoredata.h"

#include "logline.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "resuserecord.h"
#include "sqlquote.h"
#include "storenetrecords.h"
#include "transactionguard.h"
#include "workername.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace DoctorStoreData {

namespace {

// Room for both parts of the notice: the 34-byte id field and 34 bytes for the receiver, of which
// BuildUseChanged fills at most 33.
constexpr int kUseNoticeSize = 68;

// Begins with "and" so that it can follow an existing condition. It names the table resinfo, which
// is why UsedLines gives resuse that alias; without it the condition would not fit there.
QString ItemCondition(const QString &itemId)
{
    return itemId.isEmpty() ? QString() : QStringLiteral(" and resinfo.res=%1 ").arg(SqlQuote(itemId));
}

// Appends to lines without clearing them. batchMode and described must match the columns of the
// statement, since they decide which fields are read.
bool ReadHoldings(PFN_BUS_SEND busSend, const QString &sql, bool batchMode, QList<HoldingLine> *lines, bool described = false)
{
    CRecordsetLease recordset(busSend);
    // Zero rows and a failed query both end here, so false does not tell the caller which of the
    // two happened.
    if (!recordset || recordset.Query(sql) <= 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        HoldingLine line;
        line.res = recordset.Field("res");
        line.name = recordset.Field("name");
        line.size = recordset.Field("size");
        line.unit = recordset.Field("unit");
        if (batchMode) {
            line.batch = recordset.Field("batch");
            line.validdate = recordset.Field("validdate");
        }
        // Only the batch statement of ReceivedLines selects these columns; for used lines they
        // keep their defaults.
        if (described) {
            line.brand = recordset.Field("brand");
            line.date = recordset.Field("date");
            line.srcBatch = recordset.Field("srcBatch");
            line.producer = recordset.Field("producer");
            line.regist = recordset.Field("regist");
            line.licence = recordset.Field("licence");
            line.price = recordset.Field("price").toDouble();
            line.priceOut = recordset.Field("price_out").toDouble();
        }
        line.type = recordset.Field("type").toInt();
        line.quantity = recordset.Field("quantity").toDouble();
        lines->append(line);
    }
    return true;
}

// Unlike ReadHoldings, this returns true when the query yields nothing: an empty history is a
// normal answer, and only a missing connection gives false.
bool ReadHistory(PFN_BUS_SEND busSend, const QString &sql, QList<HistoryLine> *lines)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    if (recordset.Query(sql) <= 0)
        return true;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        HistoryLine line;
        // The statements of ReceiveHistory select neither id nor patient, so only lines from
        // UseHistory carry them.
        line.id = recordset.Field("id");
        line.date = recordset.Field("date");
        line.receiver = recordset.Field("receiver");
        line.operatorId = recordset.Field("operator");
        line.patient = recordset.Field("patient");
        line.type = recordset.Field("type").toInt();
        line.quantity = recordset.Field("quantity").toDouble();
        lines->append(line);
    }
    return true;
}


} // namespace

// Type is part of the grouping, so issues (2) and returns (3) arrive as separate lines with
// positive quantities. The sign is applied later, in SumHoldings.
bool ReceivedLines(PFN_BUS_SEND busSend, const QString &receiver, const QString &itemId, bool batchMode,
                   QList<HoldingLine> *lines)
{
    const QString sql = batchMode
        ? QStringLiteral("select resinfo.res, resinfo.name as name,resinfo.type, resinfo.batch as batch, resinfo.validdate,resinfo.size as size, resinfo.unit as unit, sum(resinfo.quantity) as quantity, resinfo.brand,resinfo.price,resinfo.price_out,resinfo.date as date,resinfo.srcBatch,resinfo.producer,resinfo.regist,resinfo.licence from resinfo,store_sheet where resinfo.sheet = store_sheet.id and (resinfo.type=2 or resinfo.type=3) and resinfo.quantity>0.0001 and resinfo.receiver=%1 and store_sheet.patient = '' %2 group by resinfo.name,resinfo.type,resinfo.size, resinfo.batch")
        : QStringLiteral("select resinfo.res, resinfo.name as name,resinfo.type,resinfo.size as size,resinfo.unit as unit,  sum(resinfo.quantity) as quantity from resinfo,store_sheet where resinfo.sheet = store_sheet.id and (resinfo.type=2 or resinfo.type=3) and resinfo.quantity>0.0001 and resinfo.receiver=%1 and store_sheet.patient = '' %2 group by resinfo.name,resinfo.type,resinfo.size");
    // The two-argument form of arg fills both markers in one pass, so a percent sign with a digit
    // inside the receiver is not taken for a marker. The last batchMode asks for the batch
    // description, which only that statement selects.
    return ReadHoldings(busSend, sql.arg(SqlQuote(receiver), ItemCondition(itemId)), batchMode, lines, batchMode);
}

// Uses (1) and undone uses (2) stay separate lines, both positive. A recipient who has used
// nothing gives false, the same as a failed read.
bool UsedLines(PFN_BUS_SEND busSend, const QString &receiver, const QString &itemId, bool batchMode,
               QList<HoldingLine> *lines)
{
    const QString sql = batchMode
        ? QStringLiteral("select res, name, type, batch, validdate,size, unit, sum(quantity) as quantity from resuse as resinfo where (type=1 or type=2) and quantity>0.0001 and receiver=%1 %2 group by name,type,size, batch")
        : QStringLiteral("select res, name, type, size, unit,  sum(quantity) as quantity from resuse as resinfo where (type=1 or type=2) and quantity>0.0001 and receiver=%1 %2 group by name,type,size");
    return ReadHoldings(busSend, sql.arg(SqlQuote(receiver), ItemCondition(itemId)), batchMode, lines);
}

namespace {

// Received lines summed per key (returns subtract), then the recipient's
// uses taken off and undone uses added back where a key was received.
template <typename Key>
bool SumHoldings(PFN_BUS_SEND busSend, const QString &receiver, const QString &itemId, bool batchMode, Key key,
                 QList<Holding> *held)
{
    QList<HoldingLine> received;
    if (!ReceivedLines(busSend, receiver, itemId, batchMode, &received))
        return false;
    // Issues come before returns, so the first line kept for a key is an issue wherever there is
    // one. The stable sort leaves the database's order within each type, and HeldPerBatch passes
    // that order on.
    std::stable_sort(received.begin(), received.end(),
                     [](const HoldingLine &a, const HoldingLine &b) { return a.type < b.type; });
    // Maps a key to its index in held. An index stays valid when the list grows, where a pointer
    // to an entry might not.
    QHash<QString, qsizetype> at;
    for (const HoldingLine &line : received) {
        auto found = at.constFind(key(line));
        if (found == at.cend()) {
            // The size before the append is the index of the new entry. It starts at quantity 0,
            // and the statement after the block adds this line like any later one. With 10 issued
            // and 3 returned, the entry goes 0, 10, 7.
            found = at.insert(key(line), held->size());
            held->append({line.res, batchMode ? line.batch : QString(), 0, line});
        }
        (*held)[*found].quantity += line.type == 3 ? -line.quantity : line.quantity;
    }
    QList<HoldingLine> used;
    // The result is not checked because it is also false when there are no uses; the received sums
    // then stand as they are.
    UsedLines(busSend, receiver, itemId, batchMode, &used);
    for (const HoldingLine &line : used) {
        // Continuing from 7: a use of 4 leaves 3, and an undone 1 brings it back to 4. Uses whose
        // key was never received are skipped, so they add no entry of their own.
        const auto found = at.constFind(key(line));
        if (found != at.cend())
            (*held)[*found].quantity += line.type == kUse ? -line.quantity : line.quantity;
    }
    return true;
}

} // namespace

// Keyed by item id alone, so lines of one item that differ in name or size are added together. The
// empty item id asks for all items, and batch stays empty in the result.
bool HeldPerItem(PFN_BUS_SEND busSend, const QString &receiver, QList<Holding> *held)
{
    if (!SumHoldings(busSend, receiver, QString(), false, [](const HoldingLine &line) { return line.res; }, held))
        return false;
    // Ids as the database orders them.
    std::sort(held->begin(), held->end(),
              [](const Holding &a, const Holding &b) { return a.res.compare(b.res, Qt::CaseInsensitive) < 0; });
    return true;
}

// The key is the batch alone, so itemId has to name one item; with an empty one, equal batch texts
// of different items would be summed together.
bool HeldPerBatch(PFN_BUS_SEND busSend, const QString &receiver, const QString &itemId, QList<Holding> *held)
{
    return SumHoldings(busSend, receiver, itemId, true, [](const HoldingLine &line) { return line.batch; }, held);
}

// Lists single rows by date, not sums. The marker numbers differ between the two statements: the
// receiver is %3 with a batch and %2 without, so the arguments of each arg call must keep their
// order.
bool ReceiveHistory(PFN_BUS_SEND busSend, const QString &itemId, const QString &batch, const QString &receiver,
                    bool batchMode, QList<HistoryLine> *lines)
{
    const QString sql = batchMode
        ? QStringLiteral("select a.date,a.type,a.quantity,a.receiver,a.operator from resInfo as a, store_sheet as b where a.sheet = b.id and b.patient = '' and (a.type=2 or a.type=3) and a.res=%1 and a.batch=%2 and a.receiver=%3 and a.section='' order by a.date")
              .arg(SqlQuote(itemId), SqlQuote(batch), SqlQuote(receiver))
        : QStringLiteral("select a.date,a.type,a.quantity,a.unit,a.receiver,a.operator from resInfo as a, store_sheet as b where a.sheet = b.id and b.patient='' and (a.type=2 or a.type=3) and a.res=%1 and a.receiver=%2 and a.section='' order by a.date")
              .arg(SqlQuote(itemId), SqlQuote(receiver));
    return ReadHistory(busSend, sql, lines);
}

// The id is selected so that a line can be handed on to ReadUse or UndoUse. Undone uses appear as
// rows of their own, told apart by type.
bool UseHistory(PFN_BUS_SEND busSend, const QString &itemId, const QString &batch, const QString &receiver,
                bool batchMode, QList<HistoryLine> *lines)
{
    const QString sql = batchMode
        ? QStringLiteral("select id, date,type,quantity,receiver,operator, patient from resuse where (type=1 or type=2) and res=%1 and batch=%2 and receiver=%3 and section='' order by date")
              .arg(SqlQuote(itemId), SqlQuote(batch), SqlQuote(receiver))
        : QStringLiteral("select id, date,type,quantity,receiver,operator, patient from resuse where (type=1 or type=2) and res=%1 and receiver=%2 and section='' order by date")
              .arg(SqlQuote(itemId), SqlQuote(receiver));
    return ReadHistory(busSend, sql, lines);
}

namespace {

// The use row's log entry, inside its transaction: the branch queue is made
// from the log.
bool LogUse(PFN_BUS_SEND busSend, CResUseRecord &row, IDbRecordset *connection)
{
    const QString note = QStringLiteral("操作人：%1，使用时间：%2，使用物品：%3，批次：%4")
                             .arg(GetWorkerName(busSend, row.GetOperator()), row.GetDate(), row.GetName(), row.GetBatch());
    // Goes through the caller's connection, so the entry shares the fate of the row it describes.
    // An undo is logged as an addition too, since it is a row of its own.
    return WriteLogLine(busSend, connection, "新增", "使用记录", row.GetId(), note, NET_STOCK_USE_CHANGED);
}

// The patient and the workers the row names, shared until the commit: a
// deletion or a replacement waits for the save or refuses it. Saved when held.
WriteResult LockUseSubjects(IDbRecordset *connection, CResUseRecord &row)
{
    // A use without a patient has nothing to lock here, so the check goes straight to the workers.
    if (!row.GetPatient().isEmpty()) {
        if (const auto refused = RefusalOf(LockPatientForSave(connection, row.GetPatient()), WriteResult::PatientGone,
                                           WriteResult::Failed))
            return *refused;
    }
    // The receiver is locked as a worker along with the operator. Saved here only means that
    // nothing was refused; no row has been written yet.
    return RefusalOf(LockWorkersForSave(connection, {row.GetOperator(), row.GetReceiver()}), WriteResult::WorkerGone,
                     WriteResult::Failed)
        .value_or(WriteResult::Saved);
}

} // namespace

// Locks the named patient and workers, inserts the row and writes its log entry, all in one
// transaction. The caller's row is changed in place, so it must not be used elsewhere while this
// runs.
WriteResult SaveUse(PFN_BUS_SEND busSend, CResUseRecord &row)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return WriteResult::NoConnection;
    // A second run after a deadlock inserts the row as it was given.
    const CResUseRecord given = row;
    const WriteResult result = CTransactionGuard::RunFor<WriteResult>(recordset.Get(), WriteResult::Saved, WriteResult::Failed, [&] {
        row = given;
        // The locks come before the insert, so a patient or worker who is gone ends the save
        // before any row is written.
        if (const WriteResult held = LockUseSubjects(recordset.Get(), row); held != WriteResult::Saved)
            return held;
        // Bound only for the insert. LogUse reads the row through its getters, so the binding has
        // to be gone before it is called.
        row.m_pRecordset = recordset.Get();
        const bool inserted = row.Insert();
        row.m_pRecordset = nullptr;   // a bound record reads through the connection
        // The log entry is tried only after a successful insert, and a failure of either makes the
        // whole save Failed.
        return inserted && LogUse(busSend, row, recordset.Get()) ? WriteResult::Saved : WriteResult::Failed;
    });
    // A refused save leaves the row as it was given.
    if (result != WriteResult::Saved)
        row = given;
    return result;
}

// To be called after the save has returned Saved; before the commit, other desks could not see the
// row yet.
void AnnounceUse(PFN_BUS_SEND busSend, CResUseRecord &row)
{
    const QByteArray data = BuildUseChanged(row.GetId(), row.GetReceiver());
    // The record only points into data, so data has to stay alive until the send returns.
    NET_RECORD record{NET_STOCK_USE_CHANGED, data.constData(), static_cast<uint32_t>(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

WriteResult ReadUse(PFN_BUS_SEND busSend, const QString &id, CResUseRecord *row)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return WriteResult::NoConnection;
    // An empty id is answered without a query. A failed query is reported as NotFound too; UndoUse
    // is the one that tells these two apart.
    if (id.isEmpty() || recordset.Query(QStringLiteral("select * from resuse where id=%1").arg(SqlQuote(id))) <= 0)
        return WriteResult::NotFound;
    // Bound just long enough to copy the fields. The lease ends with this function, and a pointer
    // left in the caller's row would outlive it.
    row->m_pRecordset = recordset.Get();
    row->CopyRow();
    row->m_pRecordset = nullptr;
    return WriteResult::Saved;
}

// An undo changes neither type nor quantity of the use; it adds a copy of the row with type 2. As
// SumHoldings subtracts type 1 and adds type 2, a use of 3 and its undo cancel out to 0.
WriteResult UndoUse(PFN_BUS_SEND busSend, const QString &id, const QString &operatorId, const QString &date,
                    CResUseRecord *undo)
{
    CResUseRecord &row = *undo;
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return WriteResult::NoConnection;
    if (id.isEmpty())
        return WriteResult::NotFound;
    const QString useId = SqlQuote(id);
    return CTransactionGuard::RunFor<WriteResult>(recordset.Get(), WriteResult::Saved, WriteResult::Failed, [&] {
        // A read that failed (a lock wait ended, the server gone) is no row gone.
        const int found = recordset.Query(QStringLiteral("select * from resuse where id=%1 for update").arg(useId));
        if (found <= 0)
            return found < 0 ? WriteResult::Failed : WriteResult::NotFound;
        // Starts from an empty record, so nothing from an earlier run of this block or from the
        // caller is left in it.
        row = CResUseRecord();
        row.m_pRecordset = recordset.Get();
        row.CopyRow();
        row.m_pRecordset = nullptr;
        // An undo is stored with type 2 and is turned away here, so an undo can't itself be
        // undone.
        if (row.GetType() != kUse)
            return WriteResult::NotFound;
        // A stored undo carries the id of its use in origin. Zero rows is the one answer that lets
        // the undo go on: a negative count is a failed read, a positive one an undo already there.
        const int undone = recordset.Query(QStringLiteral("select id from resuse where origin=%1 for update").arg(useId));
        if (undone != 0)
            return undone < 0 ? WriteResult::Failed : WriteResult::AlreadyUndone;
        QString rowId;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &rowId);
        // Only type, date, operator and id are replaced. Item, batch, quantity, receiver and
        // patient stay those of the use, so the undo gives back exactly what was taken.
        row.SetType(kUseUndone);
        row.SetDate(date);
        row.SetOperator(operatorId);
        row.SetId(rowId);
        // Must follow SetOperator: the worker to lock is the one who undoes, not the one who
        // recorded the use.
        if (const WriteResult held = LockUseSubjects(recordset.Get(), row); held != WriteResult::Saved)
            return held;
        row.m_pRecordset = recordset.Get();
        // The origin link is set by a second statement in the same transaction, and only if the
        // insert worked. useId is already quoted at this point, while rowId is quoted here.
        const bool written = row.Insert()
                             && recordset.Execute(QStringLiteral("update resuse set origin=%1 where id=%2").arg(useId, SqlQuote(rowId)));
        row.m_pRecordset = nullptr;
        return written && LogUse(busSend, row, recordset.Get()) ? WriteResult::Saved : WriteResult::Failed;
    });
}

// Packs the id into a fixed field and puts the receiver right behind it. A three-byte receiver
// gives a notice of 34 + 3 = 37 bytes. ParseUseChanged relies on this layout, so the two must
// change together.
QByteArray BuildUseChanged(const QString &useId, const QString &receiver)
{
    // Filled with zeros so that an id shorter than its field is padded; cutting it to 33 bytes
    // keeps at least one zero behind it.
    QByteArray data(kUseNoticeSize, '\0');
    const QByteArray id = useId.toUtf8().left(NET_ID_FIELD_SIZE - 1);
    // At most 68 - 34 - 1 = 33 bytes, so the copy stays within the buffer.
    const QByteArray to = receiver.toUtf8().left(kUseNoticeSize - NET_ID_FIELD_SIZE - 1);
    std::memcpy(data.data(), id.constData(), id.size());
    std::memcpy(data.data() + NET_ID_FIELD_SIZE, to.constData(), to.size());
    // The receiver is sent without a closing zero; its end follows from the record length. An
    // empty receiver leaves just the 34-byte field, which ParseUseChanged refuses.
    data.truncate(NET_ID_FIELD_SIZE + to.size());
    return data;
}

bool ParseUseChanged(const NET_RECORD &record, QString *useId, QString *receiver)
{
    // The length must exceed the id field, so at least one byte of receiver is there to read. When
    // this test refuses a record, both outputs stay untouched.
    if (NetEventCode(record.flags) != NET_STOCK_USE_CHANGED || !record.data || record.len <= NET_ID_FIELD_SIZE)
        return false;
    *useId = StoreNetRecords::PayloadText(record, 0, NET_ID_FIELD_SIZE);
    *receiver = StoreNetRecords::PayloadText(record, NET_ID_FIELD_SIZE);
    // A notice with an empty id is refused as well, but by now both outputs have been written, so
    // callers should use them only on true.
    return !useId->isEmpty();
}

} // namespace DoctorStoreData
