// The fixed-field payloads and log notes of what the charge module
// announces and logs once a change is stored (chargeevents.h sends them).
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CReceiptRecord;

namespace ChargeNotices {

// The text's UTF-8 bytes cut to size - 1 and padded with zero bytes.
QByteArray Field(const QString &text, int size);
// Receipt added or changed: id, Client, Server (34 each), type (4), ispayed; 108 bytes.
QByteArray ReceiptData(CReceiptRecord &receipt);
// The log note of a receipt, without the configurable payment methods.
QString ReceiptNote(PFN_BUS_SEND busSend, const QString &patientName, CReceiptRecord &receipt);
// The same followed by each enabled payment method with its amount.
QString ReceiptNoteWithMethods(PFN_BUS_SEND busSend, const QString &patientName, CReceiptRecord &receipt,
                               const QList<PAY_METHOD> &methods);

} // namespace ChargeNotices
