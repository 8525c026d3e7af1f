// What the charge module tells others once a change is stored: workstation
// announcements with their fixed-field payloads and operation-log entries.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QString>

class CReceiptRecord;

namespace ChargeNotices {

void Announce(PFN_BUS_SEND busSend, uint16_t code, const QByteArray &data);
void Log(PFN_BUS_SEND busSend, const char *action, const char *object, const QString &id, const QString &note,
         uint16_t token);
// The text's UTF-8 bytes cut to size - 1 and padded with zero bytes.
QByteArray Field(const QString &text, int size);
// Receipt added or changed: id, Client, Server (34 each), type (4), ispayed; 108 bytes.
QByteArray ReceiptData(CReceiptRecord &receipt);
// The log note of a receipt, without the configurable payment methods.
QString ReceiptNote(PFN_BUS_SEND busSend, const QString &patientName, CReceiptRecord &receipt);

} // namespace ChargeNotices
