// How the charge module tells others of a change it stored: a workstation
// record with the row's id, and a line of the operation log.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

void AnnounceChargeChange(PFN_BUS_SEND busSend, uint16_t code, const QByteArray &data);
// False when the log module could not write the line: a receipt's number
// counts these lines, so a new receipt is not stored without its line.
// connection: a save's connection inside its open transaction, where the
// line is written so that it stands or falls with the rows it describes
// (the numbering and the transfer station read the log).
bool LogChargeChange(PFN_BUS_SEND busSend, const char *action, const char *object, const QString &id,
                     const QString &note, uint16_t token, IDbRecordset *connection);
