// The payloads of the order announcements between workstations: ids and
// short texts in fixed 34-byte fields, the last one as the tail.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace OrderNotice {

// fixed: texts padded to 34 bytes; tail: the one text after them.
QByteArray Pack(const QStringList &fixed, const QString &tail = QString());
// Field n (0-based) of the fixed part; with n at or past the fixed count,
// the rest of the payload.
QString Field(const NET_RECORD &record, int n, int fixedCount);

// Sends the record of a committed change.
void Announce(PFN_BUS_SEND busSend, uint16_t event, const QByteArray &payload);
// The log line of a change on the save's own connection inside its open
// transaction, which the line then goes with (false when the log did not take it).
bool Log(PFN_BUS_SEND busSend, const char *action, const QString &orderId, const QString &note, uint16_t token,
         IDbRecordset *connection);

} // namespace OrderNotice
