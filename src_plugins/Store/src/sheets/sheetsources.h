// What the stock operation dialog reads before a sheet is entered: the next
// sheet number, and the requisition, purchase or prescription the sheet
// serves with its lines. Each borrows a recordset and gives it back.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

namespace SheetSources {

enum class Lookup { NoConnection, NotFound, Found };

// One above the highest stored sheet number; 1 with none or no connection.
qint64 NextSheetNumber(PFN_BUS_SEND busSend);

Lookup RequisitionClaimant(PFN_BUS_SEND busSend, const QString &requisitionId, QString *claimant);

struct PrescriptionHeader {
    QString doctor, date, note, receipt;
};
Lookup FindPrescription(PFN_BUS_SEND busSend, const QString &prescriptionId, PrescriptionHeader *header);

// A line of the document, as the sheet takes it over. The fields after
// quantity come with prescription lines only.
struct SourceLine {
    QString itemId, name, size, unit;
    double price = 0, quantity = 0;
    int kind = 0;
    QString lineId, useId, batch, brand, validdate, srcBatch, producer, regist, licence, usage;
};
// storeOnly keeps the lines taken from the public store. False without a
// connection.
bool PrescriptionLines(PFN_BUS_SEND busSend, const QString &prescriptionId, bool storeOnly, QList<SourceLine> *lines);
bool RequisitionLines(PFN_BUS_SEND busSend, const QString &requisitionId, QList<SourceLine> *lines);
bool PurchaseLines(PFN_BUS_SEND busSend, const QString &purchaseId, QList<SourceLine> *lines);

} // namespace SheetSources
