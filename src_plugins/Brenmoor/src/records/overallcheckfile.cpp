#include "overallcheckfile.h"

#include "overallcheckrecord.h"
#include "patientbus.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace OverallCheckFile {

namespace {

bool RowExists(IDbRecordset *rs, const QString &id)
{
    return Recordset::Query(rs, QStringLiteral("select id from overall_check where id=%1").arg(SqlQuote(id))) > 0;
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

Saved Save(const QString &patient, COverallCheckRecord &record)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return Saved::NoConnection;
    const QString id = record.GetValueMap()->value(QStringLiteral("id"));
    bool written = false;
    Bound bound(record, rs);
    if (!id.isEmpty()) {
        written = record.Update();
        // The row may have gone meanwhile; an update of nothing wrote nothing.
        if (written && rs->GetAffectedRows() == 0 && !RowExists(rs, id))
            written = record.Insert();
    } else {
        const QString newId = NewRowId();
        if (!newId.isEmpty()) {
            record.SetId(newId);
            record.SetPatient(patient);
            written = record.Insert();
            if (!written)
                record.GetValueMap()->remove(QStringLiteral("id"));
        }
    }
    return written ? Saved::Written : Saved::Failed;
}

} // namespace OverallCheckFile
