// What the record entry dialog reads and writes: one record by id, the
// record written, and the log line and announcement of a saved record.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QString>

class CTreatmentRecord;
class CSaveWait;

namespace RecordEntryData {

// A typed text as stored: "#" and "$" become the full-width "＃" and "￥".
QString StoredText(const QString &text);

// Runs "select columns from treatment where id=..."; true when a row came back.
bool SelectRecord(IDbRecordset *recordset, const char *columns, const QString &id);
// The record with that id, detached; false when there is no connection or no row.
bool Load(const QString &id, CTreatmentRecord &record);
// Insert (isNew) or the columns changed since the load, with its log line in
// the same transaction; Failed also without a connection, ChangedElsewhere
// when another desk changed or deleted the record meanwhile (nothing written).
// refusal: what the user is told when the record's patient is gone or being
// deleted, or its doctor's rows are being moved to another (Failed then,
// nothing written); nullptr otherwise.
CTableRecord::WriteResult Write(CTreatmentRecord &record, bool isNew, const QString &logNote, const char *&refusal);
// Write while the dialog waits; failureText: what a Failed tells the user.
CTableRecord::WriteResult WriteWaiting(CSaveWait &wait, CTreatmentRecord &record, bool isNew, const QString &logNote,
                                       QString &failureText);
// Characters a text column of the record table holds; 0 when unknown.
int ColumnLength(const char *column);

// The texts whose change the log names: 主诉, 检查, 诊断, 治疗.
struct Watched {
    QString zs, jc, zd, zl;
};
// The change lines of an edited record, in the order 主诉, 检查, 诊断, 治疗.
QString ChangeLines(const Watched &before, const Watched &after);

// The announcement of a record just written.
void Announce(const QString &recordId, const QString &patientId, bool isNew);

} // namespace RecordEntryData
