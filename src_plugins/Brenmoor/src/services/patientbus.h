// The patient module's side of the bus: the send function kept by
// PluginInterface, the module's own handle, and the few questions every part
// of the module asks (a recordset, a system parameter).
#pragma once

#include "asktext.h"
#include "bus.h"
#include "hostnow.h"
#include "recordsetlease.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

void BindPatientBus(PFN_BUS_SEND busSend, MODULE_HANDLE self);
PFN_BUS_SEND PatientBus();
MODULE_HANDLE PatientModule();

// Sends go through BusSend<Id>(PatientBus(), a, b); nothing is sent before PluginInterface.

using Recordset::Field;
// A system parameter; empty when absent or nobody answers.
QString GetParameter(const char *name);
void SetParameter(const char *name, const QString &value);
bool IsSelfMode();
// The logged-in user's staff id; empty before a login.
QString CurrentUserId();

// PM_NET_SEND of one workstation record (no data pointer when data is empty).
void SendNetRecord(uint32_t flags, const QByteArray &data);
// PM_LOG_WRITE of one operation-log entry.
void WriteOperationLog(const char *oper, const char *object, const QString &objectId, const QString &note,
                       uint16_t token);
// The same on a save's connection inside its open transaction, so the line
// goes with the rows (the branch queue is made from the log); false when it
// was not written.
bool WriteOperationLogOn(IDbRecordset *connection, const char *oper, const char *object, const QString &objectId,
                         const QString &note, uint16_t token);
// A new row id from the database module (empty when nobody answers).
QString NewRowId();
// PM_PATIENT_GET_NAME; empty for an empty or unknown id.
QString PatientName(const QString &patientId);
