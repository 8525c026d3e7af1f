// Statements behind the stock operation dialog's set-up.
#include "sheetsources.h"

#include "prescriptionqueries.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace SheetSources {

namespace {

// Requisition and purchase lines: the item in codeid.
bool ReadOrderLines(PFN_BUS_SEND busSend, const QString &sql, QList<SourceLine> *lines)
{
    // The recordset is borrowed for this call only and goes back when the lease is destroyed, on
    // each way out of the function.
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    // A result of 0 or less leaves the list as it was and still counts as success; false is kept
    // for the case without a recordset.
    if (recordset.Query(sql) <= 0)
        return true;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        // A fresh line for each row keeps the fields not read here at their defaults, so kind
        // stays 0 and the prescription fields stay empty.
        SourceLine line;
        line.itemId = recordset.Field("codeid");
        line.name = recordset.Field("name");
        line.size = recordset.Field("size");
        line.unit = recordset.Field("unit");
        line.price = recordset.Field("price").toDouble();
        line.quantity = recordset.Field("quantity").toDouble();
        lines->append(line);
    }
    return true;
}

} // namespace

// From the numbers the sheets show (serial), not the row counter: a sheet
// rolled back still took a counter value, and the next sheet must not skip it.
qint64 NextSheetNumber(PFN_BUS_SEND busSend)
{
    // The serial is text, so it is cast before max: as text "9" would rank above "10". The pattern
    // leaves out serials with other characters, and its limit of 18 digits keeps the highest value
    // plus one within a qint64. Stored serials 9, 10 and A7 give 11.
    CRecordsetLease recordset(busSend);
    if (recordset && recordset.Query(QStringLiteral("select max(cast(serial as unsigned)) as BLH from store_sheet "
                                                    "where serial regexp '^[0-9]{1,18}$'")) > 0)
        return recordset.Field("BLH").toLongLong() + 1;
    return 1;
}

// The claimant is written only on Found; on the other two results the caller's string keeps its
// old value.
Lookup RequisitionClaimant(PFN_BUS_SEND busSend, const QString &requisitionId, QString *claimant)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return Lookup::NoConnection;
    if (recordset.Query(QStringLiteral("select claimant from requisition where id=%1").arg(SqlQuote(requisitionId))) <= 0)
        return Lookup::NotFound;
    *claimant = recordset.Field("claimant");
    return Lookup::Found;
}

Lookup FindPrescription(PFN_BUS_SEND busSend, const QString &prescriptionId, PrescriptionHeader *header)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return Lookup::NoConnection;
    // The header is filled only after a row has come back, so a caller must not read it unless the
    // result is Found.
    if (recordset.Query(QStringLiteral("select doctor,date,note,receipt from prescription where id=%1").arg(SqlQuote(prescriptionId))) <= 0)
        return Lookup::NotFound;
    header->doctor = recordset.Field("doctor");
    header->date = recordset.Field("date");
    header->note = recordset.Field("note");
    header->receipt = recordset.Field("receipt");
    return Lookup::Found;
}

bool PrescriptionLines(PFN_BUS_SEND busSend, const QString &prescriptionId, bool storeOnly, QList<SourceLine> *lines)
{
    QList<PrescriptionQueries::Line> stored;
    // The lines are read into a list of their own first, so a failure here leaves the caller's
    // list untouched.
    if (!PrescriptionQueries::LinesOf(busSend, prescriptionId, &stored))
        return false;
    for (const PrescriptionQueries::Line &from : stored) {
        // Type 0 marks a line from the public store. Without storeOnly the other types come
        // through too, and kind lets the caller tell them apart.
        if (storeOnly && from.type != 0)
            continue;
        SourceLine line;
        line.itemId = from.resid;
        line.name = from.name;
        line.size = from.size;
        line.unit = from.unit;
        line.price = from.price;
        line.quantity = from.quantity;
        line.kind = from.type;
        line.lineId = from.id;
        line.useId = from.useId;
        line.batch = from.batch;
        // The sheet's brand is filled from the prescription line's package field; the two
        // structures name it differently.
        line.brand = from.package;
        line.validdate = from.validdate;
        line.srcBatch = from.srcBatch;
        line.producer = from.producer;
        line.regist = from.regist;
        line.licence = from.licence;
        line.usage = from.howUse;
        lines->append(line);
    }
    return true;
}

bool RequisitionLines(PFN_BUS_SEND busSend, const QString &requisitionId, QList<SourceLine> *lines)
{
    // Requisition and purchase lines share one reader that goes by column name, so both detail
    // tables must keep the columns codeid, name, size, unit, price and quantity.
    return ReadOrderLines(busSend, QStringLiteral("select * from requisition_detail where requisition=%1").arg(SqlQuote(requisitionId)),
                          lines);
}

bool PurchaseLines(PFN_BUS_SEND busSend, const QString &purchaseId, QList<SourceLine> *lines)
{
    return ReadOrderLines(busSend, QStringLiteral("select * from purchase_detail where purchase=%1").arg(SqlQuote(purchaseId)), lines);
}

} // namespace SheetSources
