// The treatment module's side of the bus: the send function kept by
// PluginInterface, the module's own handle, and the few questions every part
// of the module asks (a recordset, a parameter, a name, a new id).
#pragma once

#include "asktext.h"
#include "bus.h"
#include "recordsetlease.h"

#include <QByteArray>
#include <QString>

void BindTreatmentBus(PFN_BUS_SEND busSend, MODULE_HANDLE self);
PFN_BUS_SEND TreatmentBus();
MODULE_HANDLE TreatmentModule();

// Sends go through BusSend<Id>(TreatmentBus(), a, b); nothing is sent before PluginInterface.

// The text of a column of the recordset's current row.
QString Field(IDbRecordset *rs, const char *column);
bool Execute(IDbRecordset *rs, const QString &sql);
int32_t Query(IDbRecordset *rs, const QString &sql);

// A system parameter; empty when absent or nobody answers.
QString GetParameter(const char *name);
void SetParameter(const char *name, const QString &value);
bool IsHeadOffice();
// The logged-in user's staff id; empty before a login.
QString CurrentUserId();
// A new row id from the database module (empty when nobody answers).
QString NewRowId();
// PM_PATIENT_GET_NAME; empty for an unknown id.
QString PatientName(const QString &patientId);
// PM_STAFF_CAN_MODIFY or PM_STAFF_CAN_DELETE on the owner and date of a record.
template <int Id>
bool StaffMay(const QString &owner, const QString &date);
// PM_NET_SEND of one workstation record (no data pointer when data is empty).
void SendNetRecord(uint32_t flags, const QByteArray &data);
