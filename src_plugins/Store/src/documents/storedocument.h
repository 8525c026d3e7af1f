// What the stock documents (requisitions, purchase orders) share in the
// database: new ids and numbers, the date range of a list, the stored state
// read under a lock, a state change made only from the states expected,
// and the deletion of a document with its lines while it is still new.
#pragma once

#include "bus.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <QList>

class CTableRecord;

class CRecordsetLease;
class IDbRecordset;

namespace StoreDocument {

enum class Read { Found, Missing, NoConnection };
// WorkerGone: a worker the change names is gone or being replaced; nothing was written.
enum class Saved { Saved, NoConnection, Missing, Reviewed, WorkerGone, Failed };
enum class Deleted { Deleted, NoConnection, Missing, Reviewed, Failed };

// The log line a change writes with its rows, in its transaction, so the
// head office's copy of the log never misses it nor sees a rolled-back one.
struct LogLine {
    const char *oper = nullptr;
    const char *object = nullptr;
    QString note;
    uint16_t token = 0;
};

// The state every document starts in, the only one that may be changed or deleted.
constexpr int kNew = 0;

// The background of a list row: new, approved (or shipped by the head
// office, 4), being handled at the head office (5); the rest white.
QColor StateColour(int state);

QString NewId(PFN_BUS_SEND busSend);   // empty when none was given

// Every time of the last day compares below its date followed by "}".
QString DateRange(const QString &from, const QString &to);

// The row of the table with that id into the record, detached (recordset given back unbound).
Read LoadRecord(CRecordsetLease &rs, const char *table, const QString &id, CTableRecord &record);

// The rows of the table dated in the days from..to ("yyyy-MM-dd"), newest
// first; state -1 for every state; scope an SQL condition (empty: everyone).
QString ListStatement(const char *table, const QString &from, const QString &to, int state, const QString &scope);

// The next number after the largest of this branch's rows of the table,
// six digits; the caller holds the stock module's named lock (CStoreSaveLock)
// until the new row is committed.
QString NextNumber(IDbRecordset *recordset, const char *table);

// The stored state, locked until the transaction ends; -1 when gone, -2 on failure.
int LockedState(CRecordsetLease &rs, const char *table, const QString &id);
// The same as a save's answer: Saved while the document is still new.
Saved LockedNewState(CRecordsetLease &rs, const char *table, const QString &id);

// "update <table> set state=<to>, <sets> where id=<id> and state in (<from>)".
// Reviewed when the row is gone or in none of those states. With a log
// line it is written in the same transaction; Failed when it is not. The
// workers the change writes are read shared first (WorkerGone).
Saved ChangeState(PFN_BUS_SEND busSend, const char *table, const QString &id, const QList<int> &from, int to,
                  const QString &sets, const LogLine *log = nullptr, const QStringList &workers = {});

// The line for the document id on the connection; true when there is none to write.
bool WriteLog(PFN_BUS_SEND busSend, IDbRecordset *connection, const LogLine *log, const QString &id);

// The header with its lines (detailTable rows whose detailColumn names it),
// in one transaction and only while it is still new, with the log line if any.
Deleted Delete(PFN_BUS_SEND busSend, const char *table, const char *detailTable, const char *detailColumn, const QString &id,
               const LogLine *log = nullptr);

} // namespace StoreDocument
