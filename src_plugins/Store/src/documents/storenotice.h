// How a stock document's change is made known: a workstation record whose
// data is the document's id, and an operation-log entry with the same code.
#pragma once

#include "bus.h"

#include <QString>

void SendStoreRecord(PFN_BUS_SEND busSend, uint16_t code, const QString &id);
void WriteStoreLog(PFN_BUS_SEND busSend, const char *oper, const char *obj, const QString &id, const QString &note,
                   uint16_t code);
