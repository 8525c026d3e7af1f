/*
 * Deletes treatment records and tells the other workstations and the operation log, counts visits
 * per month for up to three years, and moves records from one doctor to another. Each public
 * function leases a recordset for its own run and returns without doing anything when it gets
 * none. Rows to be deleted are first read into memory, since the same recordset then carries out
 * the deletes.
 */
#include "treatmentdata.h"

#include "treatmentbus.h"

#include "sqlquote.h"
#include "workername.h"

#include <QList>

namespace TreatmentData {

namespace {

const char kDelete[] = "删除";
const char kRecord[] = "病历";

struct Row {
    QString id;
    QString patient;
    QString doctor;
    QString date;
    QString section;
};

bool DeleteRow(IDbRecordset *recordset, const QString &id)
{
    return Execute(recordset, QStringLiteral("delete from treatment where id=%1").arg(SqlQuote(id)));
}

// Call this only after the delete has succeeded. The suffix lets the log tell a record removed
// along with its patient from one deleted by itself.
void Announce(const Row &row, const QString &patientName, const QString &suffix)
{
    SendNetRecord(NET_TREAT_DELETED, row.id.toUtf8());
    const QString note = QStringLiteral("患者：%1 就诊日期：%2,就诊医生：%3")
                             .arg(patientName, row.date, GetWorkerName(TreatmentBus(), row.doctor)) +
                         suffix;
    WriteOperationLog(kDelete, kRecord, row.id, note, NET_TREAT_DELETED);
}

// The callers select different columns: the query by patient leaves out patient, the one by id
// leaves out id.
QList<Row> ReadRows(IDbRecordset *recordset, const QString &sql)
{
    QList<Row> rows;
    if (Query(recordset, sql) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            rows.append({Field(recordset, "id"), Field(recordset, "patient"), Field(recordset, "doctor"),
                         Field(recordset, "date"), Field(recordset, "section")});
        }
    }
    return rows;
}

} // namespace

// Either id may be empty, which skips its half. With both given the patient's records go first, so
// a record among them is no longer found by the second half and is not announced twice.
void DeleteTreatment(const QString &patientId, const QString &recordId)
{
    CRecordsetLease recordset;
    if (!recordset)
        return;
    if (!patientId.isEmpty()) {
        const QList<Row> rows = ReadRows(
            recordset.get(),
            QStringLiteral("select id,doctor,date,section from treatment where patient=%1").arg(SqlQuote(patientId)));
        const QString name = rows.isEmpty() ? QString() : PatientName(patientId);
        for (const Row &row : rows) {
            // A record with a section is deleted as well, but without notice or log entry.
            if (DeleteRow(recordset.get(), row.id) && row.section.isEmpty())
                Announce(row, name, QStringLiteral(", 删除患者时被关联删除"));
        }
    }
    if (!recordId.isEmpty()) {
        QList<Row> rows = ReadRows(
            recordset.get(),
            QStringLiteral("select patient,doctor,date,section from treatment where id=%1").arg(SqlQuote(recordId)));
        if (!rows.isEmpty()) {
            Row &row = rows.first();
            // The query did not select the id, and both the notice and the log need it.
            row.id = recordId;
            const QString name = PatientName(row.patient);
            if (DeleteRow(recordset.get(), recordId))
                Announce(row, name, QString());
        }
    }
}

void AnswerAnnualQuery(const STAT_QUERY &query, STAT_MONTH_ROWS &rows)
{
    CRecordsetLease recordset;
    if (!recordset)
        return;
    // A result row has three values, so further years are ignored and a negative count becomes 0.
    const int years = qBound(0, query.yearCount, 3);
    for (int i = 0; i < years; ++i) {
        int months[12] = {};
        const int year = query.year[i];
        const QString y = QString::number(year);
        const QString sql =
            QStringLiteral("select date from treatment where date >='") + y + QStringLiteral("0101' and date <='") + y +
            QStringLiteral("1231' order by date");
        if (Query(recordset.get(), sql) > 0) {
            for (; !recordset->IsEOF(); recordset->MoveNext()) {
                // The month is the fifth and sixth character: 20240305 gives 03 and counts in
                // months[2]. Text without a month from 1 to 12 there is not counted.
                const int month = Field(recordset.get(), "date").mid(4, 2).toInt();
                if (month >= 1 && month <= 12)
                    ++months[month - 1];
            }
        }
        for (int m = 0; m < 12; ++m) {
            // The first year creates the twelve rows; later years fill their own value by index
            // from 0, so the list must come in empty for the months to match.
            if (i == 0)
                rows.append(STAT_MONTH_ROW{QStringLiteral("%1月").arg(m + 1), {months[m], 0, 0}});
            else if (m < rows.size())
                rows[m].value[i] = months[m];
        }
    }
}

// Changes the doctor column alone, in one statement, with no notice and no log entry.
void ReplaceDoctor(const QString &oldId, const QString &newId)
{
    CRecordsetLease recordset;
    if (!recordset)
        return;
    Execute(recordset.get(),
            QStringLiteral("update treatment set doctor=%1 where doctor=%2").arg(SqlQuote(newId), SqlQuote(oldId)));
}

} // namespace TreatmentData
