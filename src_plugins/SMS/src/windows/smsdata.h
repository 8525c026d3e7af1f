// The statements of the message windows: the outbox lists, deleting queued
// messages, templates, tasks and the settings rows.
#pragma once

#include "bus.h"
#include "smslists.h"
#include "tablerecord.h"

class CSaveWait;

#include <QList>
#include <QStringList>

namespace SmsData {

// Outbox tab: 1 queued, 2 sent, 3 failed.
struct OutboxRow {
    QString id;
    QString number;
    QString date;
    QString sendTime;
    QString reason;
    QString text;
};
// false without a connection.
bool ReadOutbox(PFN_BUS_SEND busSend, int tab, QList<OutboxRow> &rows);
// All the messages or none; false when they were not deleted.
bool DeleteQueued(PFN_BUS_SEND busSend, const QStringList &ids);

// A row of sms_template by id; false without a connection or on failure.
bool DeleteTemplateRow(PFN_BUS_SEND busSend, const QString &id, bool *connected = nullptr);
// A template: insert (new) or update of name, text and type 0. connected: a recordset was lent.
bool SaveTemplate(PFN_BUS_SEND busSend, const SMS_TASK &task, bool isNew, bool *connected);
// The columns the task manager edits in place: active, name, text, time.
// ChangedElsewhere: the row was deleted at another workstation.
CTableRecord::WriteResult UpdateTaskEntries(PFN_BUS_SEND busSend, const SMS_TASK &task, bool *connected);
bool ClearLastRun(PFN_BUS_SEND busSend, const QString &id, bool *connected);
// The settings rows "1" to "3", each saved alone; the module's settings take
// what was stored. False when one of them was not.
bool SaveSettings(PFN_BUS_SEND busSend, const SmsSettings &wanted, SmsSettings &stored);

// After a failed wait: its cause when the server was busy or refused a
// value, otherwise the window's own failure text.
QString FailureText(const CSaveWait &wait, const QString &otherwise);

} // namespace SmsData
