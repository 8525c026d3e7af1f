/*
 * Loads, saves and announces one row of treatment. Load fills a detached record; Write puts it
 * back with a log line in one transaction, and WriteWaiting runs that Write through the dialog's
 * wait and turns a failure into a text. ChangeLines lists the edited texts. Announce is separate
 * from the save, so the caller sends it once the write has returned Done.
 */
#include "recordentrydata.h"

#include "patientlock.h"
#include "savewait.h"

#include "treatmentbus.h"
#include "treatmentrecord.h"

#include "columnlimits.h"
#include "logline.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace RecordEntryData {

QString StoredText(const QString &text)
{
    QString stored = text;
    stored.replace(u'#', QChar(0xFF03));
    stored.replace(u'$', QChar(0xFFE5));
    return stored;
}

bool SelectRecord(IDbRecordset *recordset, const char *columns, const QString &id)
{
    // columns goes into the statement as it is and must come from the code, while id is quoted.
    // The row found stays current in recordset for the caller to read.
    const QString sql = QStringLiteral("select %1 from treatment where id=%2").arg(QLatin1String(columns), SqlQuote(id));
    return Query(recordset, sql) > 0 && !recordset->IsEOF();
}

bool Load(const QString &id, CTreatmentRecord &record)
{
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return false;
    if (!SelectRecord(recordset.Get(), "*", id))
        return false;
    // The pointer is lent only for the copy: the recordset belongs to the lease, which ends with
    // this function.
    record.m_pRecordset = recordset.Get();
    record.CopyRow();
    record.m_pRecordset = nullptr;
    return true;
}

CTableRecord::WriteResult Write(CTreatmentRecord &record, bool isNew, const QString &logNote, const char *&refusal)
{
    refusal = nullptr;
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return CTableRecord::WriteResult::Failed;
    // The branch queue is made from the log: the line goes with the row. A
    // refused save leaves the record as the page filled it, so the next one
    // writes it again.
    using Result = CTableRecord::WriteResult;
    return CTransactionGuard::RunForFrom<Result>(recordset.Get(), Result::Done, Result::Failed, [&] {
        refusal = nullptr;
        // His row and the doctor's shared until the commit: a deletion or a
        // replacement waits for this save or refuses it.
        bool failed = false;
        if (const char *refused =
                LockSubjectsForSave(recordset.Get(), record.GetPatient(), record, {QStringLiteral("doctor")}, failed)) {
            // When failed is set the returned text is not passed on, and WriteWaiting gives the
            // wait's failure text instead.
            refusal = failed ? nullptr : refused;
            return Result::Failed;
        }
        record.m_pRecordset = recordset.Get();
        const Result written = record.Write(isNew);
        record.m_pRecordset = nullptr;
        if (written != Result::Done)
            return written;
        // A failed log line makes the whole save Failed, so that no row is kept without its line.
        return WriteLogLine(TreatmentBus(), recordset.Get(), isNew ? "新增" : "修改", "病历", record.GetId(), logNote,
                            isNew ? NET_TREAT_ADDED : NET_TREAT_CHANGED)
                   ? Result::Done
                   : Result::Failed;
    }, record);
}

CTableRecord::WriteResult WriteWaiting(CSaveWait &wait, CTreatmentRecord &record, bool isNew, const QString &logNote,
                                       QString &failureText)
{
    const char *refusal = nullptr;
    const CTableRecord::WriteResult written =
        wait.RunWrite([&] { return Write(record, isNew, logNote, refusal); });
    failureText = refusal ? QString::fromUtf8(refusal) : wait.FailureText();
    return written;
}

int ColumnLength(const char *column)
{
    CRecordsetLease recordset(TreatmentBus());
    return recordset ? CColumnLimits::MaxLength(recordset.Get(), QStringLiteral("treatment"), QLatin1String(column)) : 0;
}

QString ChangeLines(const Watched &before, const Watched &after)
{
    const struct {
        const char *name;
        const QString &old;
        const QString &now;
    } fields[] = {{"主述", before.zs, after.zs}, {"检查", before.jc, after.jc}, {"诊断", before.zd, after.zd},
                  {"治疗", before.zl, after.zl}};
    QString lines;
    // The three-argument arg fills all places in one pass, so a %2 typed by the user stays text.
    // With only zd changed the result is one line; without changes it is empty.
    for (const auto &field : fields) {
        if (field.old != field.now)
            lines += QStringLiteral("\r\n%1被修改，原数据：%2，修改成：%3")
                         .arg(QString::fromUtf8(field.name), field.old, field.now);
    }
    return lines;
}

// The announcement: the record id padded with NULs to 34 bytes, then the patient id.
void Announce(const QString &recordId, const QString &patientId, bool isNew)
{
    const uint16_t token = isNew ? NET_TREAT_ADDED : NET_TREAT_CHANGED;
    // left(34) keeps the padding count from going negative. A 32-byte id gets two NULs, so the
    // patient id starts at offset 34 whatever the id's length.
    QByteArray data = recordId.toUtf8().left(34);
    data.append(QByteArray(34 - data.size(), '\0'));
    data.append(patientId.toUtf8());
    SendNetRecord(token, data);
}

} // namespace RecordEntryData
