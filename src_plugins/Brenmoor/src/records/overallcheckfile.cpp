#include "overallcheckfile.h"

#include "overallcheckrecord.h"
#include "patientbus.h"

#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace OverallCheckFile {

namespace {

bool RowExists(IDbRecordset *rs, const QString &id)
{
    return Recordset::Query(rs, QStringLiteral("select id from overall_check where id=%1").arg(SqlQuote(id))) > 0;
}

bool PatientHasRow(IDbRecordset *rs, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select id from overall_check where patient=%1").arg(SqlQuote(patient))) > 0;
}

// The record works on the lease's connection for one call only.
struct Bound {
    Bound(COverallCheckRecord &record, IDbRecordset *rs)
        : record(record)
    {
        record.m_pRecordset = rs;
    }
    ~Bound() { record.m_pRecordset = nullptr; }
    COverallCheckRecord &record;
};

} // namespace

bool Load(const QString &patient, COverallCheckRecord &record)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return false;
    record.Clear();
    if (Recordset::Query(rs, QStringLiteral("select * from overall_check where patient=%1").arg(SqlQuote(patient))) >= 1) {
        Bound bound(record, rs);
        record.CopyRow();
    }
    return true;
}

namespace {

// Save's writes inside its transaction.
Saved WriteOverallCheck(IDbRecordset *rs, const QString &patient, COverallCheckRecord &record)
{
    const QString id = record.GetValueMap()->value(QStringLiteral("id"));
    bool written = false;
    Bound bound(record, rs);
    if (!id.isEmpty()) {
        const CTableRecord::WriteResult updated = record.Update();
        written = updated == CTableRecord::WriteResult::Done;
        // The row may have gone meanwhile: the page is the patient's only one.
        if (updated == CTableRecord::WriteResult::ChangedElsewhere) {
            if (RowExists(rs, id))
                return Saved::ChangedElsewhere;
            record.ForgetLoaded();
            written = record.Insert();
        }
    } else {
        const QString newId = NewRowId();
        if (!newId.isEmpty()) {
            record.SetId(newId);
            record.SetPatient(patient);
            // Neither urgent nor chronic ticked: the column's own "none".
            if (record.GetValue(QStringLiteral("urgency")).isEmpty())
                record.SetValue(QStringLiteral("urgency"), QStringLiteral("0"));
            written = record.Insert();
            if (!written) {
                record.GetValueMap()->remove(QStringLiteral("id"));
                // Another desk made the patient's page meanwhile: its row is
                // the one, never a second beside it nor overwritten.
                if (PatientHasRow(rs, patient))
                    return Saved::ChangedElsewhere;
            }
        }
    }
    return written ? Saved::Written : Saved::Failed;
}

} // namespace

Saved Save(const QString &patient, COverallCheckRecord &record)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return Saved::NoConnection;
    return CTransactionGuard::RunForFrom<Saved>(rs, Saved::Written, Saved::Failed, [&] {
        // His row shared until the commit: a deletion waits for this save or refuses it.
        if (const auto refused = RefusalOf(LockPatientForSave(rs, patient), Saved::PatientGone, Saved::Failed))
            return *refused;
        return WriteOverallCheck(rs, patient, record);
    }, record);
}

} // namespace OverallCheckFile
