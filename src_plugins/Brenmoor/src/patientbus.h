// The patient module's side of the bus: the send function kept by
// PluginInterface, the module's own handle, and the few questions every part
// of the module asks (a recordset, the time, a system parameter).
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QString>

void BindPatientBus(PFN_BUS_SEND busSend, MODULE_HANDLE self);
PFN_BUS_SEND PatientBus();
MODULE_HANDLE PatientModule();

// Sends on the module's bus; nothing happens before PluginInterface.
void BusSend(int id, intptr_t a = 0, intptr_t b = 0);

// A pooled recordset, or nullptr without a database connection.
IDbRecordset *GetRecordset();
// The host's time (the database server's when it knows it), else this workstation's clock.
QDateTime HostNow();
// A system parameter; empty when absent or nobody answers.
QString GetParameter(const char *name);
void SetParameter(const char *name, const QString &value);
bool IsSelfMode();
// The logged-in user's staff id; empty before a login.
QString CurrentUserId();
