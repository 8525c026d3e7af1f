// SQL of the prescriptions view.
#include "prescriptionqueries.h"

#include "logline.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace PrescriptionQueries {

namespace {

// Reads, edits and deletes stored prescriptions through SQL built here, and reads the patient
// fields a printout needs. Each call borrows its own recordset, quotes the ids and texts it puts
// into a statement, and copies rows into plain structs that outlive the recordset. The header
// readers share one function that copies the current row without moving. Only the deletion runs
// several statements together, checking the header under a row lock before it removes anything.
Prescription ReadPrescription(CRecordsetLease &rs)
{
    Prescription p;
    p.id = rs.Field("id");
    p.number = rs.Field("number").toInt();
    p.patient = rs.Field("patient");
    p.doctor = rs.Field("doctor");
    p.receipt = rs.Field("receipt");
    p.date = rs.Field("date");
    p.note = rs.Field("note");
    // Any non-zero number counts as given; empty or non-numeric text gives 0, so not given.
    p.given = rs.Field("isGive").toInt() != 0;
    return p;
}

// The caller's struct is written only when a row came back; without a connection, on a failed
// query or with no match it keeps what it held.
bool ReadOne(PFN_BUS_SEND busSend, const QString &sql, Prescription *prescription)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(sql) <= 0)
        return false;
    *prescription = ReadPrescription(rs);
    return true;
}

} // namespace

bool OfPatient(PFN_BUS_SEND busSend, const QString &patientId, QList<Prescription> *prescriptions)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int rows = rs.Query(QStringLiteral("select * from prescription where patient=%1").arg(SqlQuote(patientId)));
    // The first row is current after the query, so each pass reads before it moves on. A failed or
    // empty query skips the loop, and rows are added to whatever the list already holds.
    for (int i = 0; i < rows; ++i, rs->MoveNext())
        prescriptions->append(ReadPrescription(rs));
    return true;
}

bool FindOfPatient(PFN_BUS_SEND busSend, const QString &patientId, const QString &id, Prescription *prescription)
{
    return ReadOne(busSend,
                   QStringLiteral("select * from prescription where patient=%1 and id=%2").arg(SqlQuote(patientId), SqlQuote(id)),
                   prescription);
}

bool Find(PFN_BUS_SEND busSend, const QString &id, Prescription *prescription)
{
    return ReadOne(busSend, QStringLiteral("select * from prescription where id=%1").arg(SqlQuote(id)), prescription);
}

bool LinesOf(PFN_BUS_SEND busSend, const QString &prescriptionId, QList<Line> *lines)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int rows = rs.Query(QStringLiteral("select * from prescription_detail where prescription=%1").arg(SqlQuote(prescriptionId)));
    for (int i = 0; i < rows; ++i, rs->MoveNext()) {
        Line line;
        line.id = rs.Field("id");
        line.resid = rs.Field("resid");
        line.name = rs.Field("name");
        line.package = rs.Field("package");
        line.size = rs.Field("size");
        line.unit = rs.Field("unit");
        line.howUse = rs.Field("HowUse");
        line.batch = rs.Field("batch");
        line.validdate = rs.Field("validdate");
        line.srcBatch = rs.Field("srcBatch");
        line.producer = rs.Field("producer");
        line.regist = rs.Field("regist");
        line.licence = rs.Field("licence");
        line.useId = rs.Field("useid");
        line.price = rs.Field("price").toDouble();
        line.quantity = rs.Field("quantity").toDouble();
        line.type = rs.Field("type").toInt();
        lines->append(line);
    }
    return true;
}

bool SetUsage(PFN_BUS_SEND busSend, const QString &lineId, const QString &usage)
{
    // Both values go in through one arg call, which fills the placeholders in a single pass: a
    // usage text containing %2 is stored as typed, not replaced by the line id.
    return CRecordsetLease::ExecuteOne(
        busSend, QStringLiteral("update prescription_detail set HowUse=%1 where id=%2").arg(SqlQuote(usage), SqlQuote(lineId)));
}

bool SetQuantity(PFN_BUS_SEND busSend, const QString &lineId, double value)
{
    // Plain decimals with a point whatever the locale, no exponent: 2.5 becomes 2.500000.
    return CRecordsetLease::ExecuteOne(busSend, QStringLiteral("update prescription_detail set quantity=%1 where id=%2")
                                                    .arg(QString::number(value, 'f', 6), SqlQuote(lineId)));
}

DeleteResult Delete(PFN_BUS_SEND busSend, const QString &id, bool withUses, const QString &logNote)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return DeleteResult::NoConnection;
    const QString quoted = SqlQuote(id);
    return CTransactionGuard::RunFor<DeleteResult>(rs.Get(), DeleteResult::Deleted, DeleteResult::Failed, [&] {
        // The header row stays locked until the transaction ends, so a save changing this
        // prescription waits at its own locked read. No row found counts as failed.
        if (rs.Query(QStringLiteral("select receipt,isGive from prescription where id=%1 for update").arg(quoted)) <= 0)
            return DeleteResult::Failed;
        // Tested before the receipt: a prescription both dispensed and billed reports Given.
        if (rs.Field("isGive").toInt() != 0)
            return DeleteResult::Given;
        if (!rs.Field("receipt").isEmpty())
            return DeleteResult::Billed;
        // Use rows go first, because the subselect finds them through the detail rows that the
        // next statement deletes.
        if (withUses
            && !rs.Execute(QStringLiteral("delete from resUse where id IN(select useid from prescription_detail where "
                                          "prescription=%1 and useid!='')")
                               .arg(quoted)))
            return DeleteResult::Failed;
        if (!rs.Execute(QStringLiteral("delete from prescription_detail where prescription=%1").arg(quoted))
            || !rs.Execute(QStringLiteral("delete from prescription where id=%1").arg(quoted))
            || !WriteLogLine(busSend, rs.Get(), "删除", "处方", id, logNote, NET_PRESCRIPTION_DELETED))
            return DeleteResult::Failed;
        return DeleteResult::Deleted;
    });
}

// The struct is filled by position, so the fields must be read in the order PrintedPatient
// declares them; str1 lands in number. A patient not found leaves the struct untouched.
bool PatientForPrint(PFN_BUS_SEND busSend, const QString &patientId, PrintedPatient *patient)
{
    CRecordsetLease rs(busSend);
    if (!rs
        || rs.Query(QStringLiteral("select str1,name,sex,birthdaydate,address,phone,mobile,birthday from patient where id=%1")
                        .arg(SqlQuote(patientId)))
               <= 0)
        return false;
    *patient = {rs.Field("str1"),  rs.Field("name"),  rs.Field("sex"),   rs.Field("birthdaydate"),
                rs.Field("address"), rs.Field("phone"), rs.Field("mobile"), rs.Field("birthday")};
    return true;
}

} // namespace PrescriptionQueries
