// Whether some workstation sends the outbox: the sending station marks each
// of its cycles in a row of sms_template of its own (a short id, which the
// task lists pass over), and every desk reads the mark's time. A desk cannot
// see another desk's settings, only that mark.
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QString>

namespace SendingStation {

// The row's id: short ids are the module's own rows, not tasks.
constexpr const char *kMarkId = "9";
// A station that marked no cycle for this long is taken as gone (a cycle runs every 30 seconds).
constexpr int kSilentSeconds = 180;

// Writes the cycle's mark with the station's name and the host time now ("yyyy-MM-dd HH:mm").
bool Mark(IDbRecordset *recordset, const QString &station, const QString &now);
// True when some station marked a cycle within kSilentSeconds before now.
bool Seen(PFN_BUS_SEND busSend, const QDateTime &now);
// What a desk is told while no station sends, with where one is set.
QString NoneText();

} // namespace SendingStation
