/*
 * Loads patient rows in bulk during construction into a hash keyed by id, then answers each lookup
 * from it. An id the hash lacks becomes a single bus question at the time of the lookup. The hash
 * is not refreshed, so an object shows the table as it was when built.
 */
#include "listpatients.h"

#include "asktext.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

constexpr int kListPatientChunk = 1000;

} // namespace

CListPatients::CListPatients(PFN_BUS_SEND busSend, const QStringList &patientIds)
    : m_busSend(busSend)
{
    QStringList ids = patientIds;
    ids.removeAll(QString());
    ids.removeDuplicates();
    if (ids.isEmpty())
        return;
    CRecordsetLease rs(busSend);
    if (!rs)
        return;
    // 2500 ids make three statements of 1000, 1000 and 500; one that fails or finds nothing is
    // skipped and the next still runs.
    for (qsizetype first = 0; first < ids.size(); first += kListPatientChunk) {
        if (rs.Query(QStringLiteral("select id,name,str1,mobile,phone,bRefuse from patient where id IN(%1)")
                         .arg(SqlQuoteList(ids.mid(first, kListPatientChunk))))
            <= 0)
            continue;
        for (; !rs->IsEOF(); rs->MoveNext())
            m_rows.insert(rs.Field("id"), {rs.Field("name"), rs.Field("str1"), rs.Field("mobile"), rs.Field("phone"),
                                           rs.Field("bRefuse").toInt() != 0});
    }
}

CListPatients CListPatients::OfColumn(PFN_BUS_SEND busSend, IDbRecordset *rs, const char *column)
{
    QStringList ids;
    // Walking starts at the current row, so rs must be non-null and stand at its first row, or
    // earlier patients are missed.
    for (; !rs->IsEOF(); rs->MoveNext())
        ids << Recordset::Field(rs, column);
    rs->MoveFirst();
    return CListPatients(busSend, ids);
}

// The message is a template argument because AskText checks its parameter types at compile time;
// field picks the member returned on a hit.
template <int Message> QString CListPatients::Text(const QString &patientId, QString Row::*field) const
{
    const auto found = m_rows.constFind(patientId);
    return found != m_rows.cend() ? (*found).*field : AskText<Message>(m_busSend, patientId);
}

QString CListPatients::Name(const QString &patientId) const
{
    return Text<PM_PATIENT_GET_NAME>(patientId, &Row::name);
}

QString CListPatients::Number(const QString &patientId) const
{
    return Text<PM_PATIENT_GET_NUMBER>(patientId, &Row::number);
}

QString CListPatients::Mobile(const QString &patientId) const
{
    return Text<PM_PATIENT_GET_MOBILE>(patientId, &Row::mobile);
}

QString CListPatients::Phone(const QString &patientId) const
{
    return Text<PM_PATIENT_GET_PHONE>(patientId, &Row::phone);
}

bool CListPatients::RefusesSms(const QString &patientId) const
{
    const auto found = m_rows.constFind(patientId);
    if (found != m_rows.cend())
        return found->refusesSms;
    // Stays false when nobody answers.
    bool refuses = false;
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_REFUSES_SMS>(m_busSend, id.constData(), &refuses);
    return refuses;
}
