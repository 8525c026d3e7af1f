// See smsdata.h.
#include "smsdata.h"

#include "smstemplaterecord.h"

#include "recordsetlease.h"
#include "savewait.h"
#include "sqlquote.h"
#include "systemtexts.h"

namespace SmsData {

namespace {

// Runs the SQL behind the message windows against notemsg and sms_template. Each function that
// touches the database borrows its own recordset over the bus for the length of one call and fails
// when none is lent, so nothing is kept between calls. Caller values placed in SQL text go through
// SqlQuote; task entries and settings rows are written through CSmsTemplateRecord instead.
// Template and task functions also report whether a recordset was lent, which separates a missing
// connection from a statement that failed.
const char *const kOutboxQueries[] = {
    "select ID,Number,Text,Date,Reason from notemsg where Box='Send'",
    "select ID,Number,Text,Date,sendTime from notemsg where Box='Sdok' order by Date desc limit 1000",
    "select ID,Number,Text,Date,Reason,sendTime from notemsg where Box='Fail' order by Date desc limit 1000",
};

void SetConnected(bool *connected, bool value)
{
    if (connected)
        *connected = value;
}

} // namespace

bool ReadOutbox(PFN_BUS_SEND busSend, int tab, QList<OutboxRow> &rows)
{
    // Cleared before the checks, so a refused tab or a missing connection leaves no rows of the
    // tab shown before.
    rows.clear();
    if (tab < 1 || tab > 3)
        return false;
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Tabs count from 1 and the array from 0: tab 2 runs the Sdok query at index 1.
    if (rs->Query(kOutboxQueries[tab - 1]) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            rows.append({rs.Field("ID"), rs.Field("Number"), rs.Field("Date"), rs.Field("sendTime"), rs.Field("Reason"),
                         rs.Field("Text")});
    }
    return true;
}

bool DeleteQueued(PFN_BUS_SEND busSend, const QStringList &ids)
{
    // An empty list would produce "in ()", a syntax error in MySQL; having nothing to delete
    // counts as success and needs no connection.
    if (ids.isEmpty())
        return true;
    CRecordsetLease rs(busSend);
    QStringList quoted;
    for (const QString &id : ids)
        quoted << SqlQuote(id);
    // One statement: all of them go, or none.
    return rs && rs.Execute(QStringLiteral("delete from notemsg where id in (%1)").arg(quoted.join(u',')));
}

bool DeleteTemplateRow(PFN_BUS_SEND busSend, const QString &id, bool *connected)
{
    CRecordsetLease rs(busSend);
    SetConnected(connected, bool(rs));
    return rs && rs.Execute(QStringLiteral("delete from sms_template where id=%1").arg(SqlQuote(id)));
}

bool SaveTemplate(PFN_BUS_SEND busSend, const SMS_TASK &task, bool isNew, bool *connected)
{
    CRecordsetLease rs(busSend);
    SetConnected(connected, bool(rs));
    if (!rs)
        return false;
    // The three values go into one arg call, which fills all markers in a single pass. With
    // chained calls a "%2" typed into the template text would be replaced by the next value.
    if (isNew)
        return rs.Execute(QStringLiteral("insert into sms_template (id, name, text, type) value(%1, %2, %3, '0')")
                              .arg(SqlQuote(task.id), SqlQuote(task.name), SqlQuote(task.text)));
    return rs.Execute(QStringLiteral("update sms_template set name=%1, text=%2, type=0 where id=%3")
                          .arg(SqlQuote(task.name), SqlQuote(task.text), SqlQuote(task.id)));
}

CTableRecord::WriteResult UpdateTaskEntries(PFN_BUS_SEND busSend, const SMS_TASK &task, bool *connected)
{
    CRecordsetLease rs(busSend);
    SetConnected(connected, bool(rs));
    if (!rs)
        return CTableRecord::WriteResult::Failed;
    // Writes through the leased recordset, so the lease has to outlive the record.
    CSmsTemplateRecord record(rs.Get());
    record.SetActive(task.active);
    record.SetName(task.name);
    record.SetTextValue(task.text);
    record.SetTime(task.time);
    record.SetId(task.id);
    return record.Update();
}

bool ClearLastRun(PFN_BUS_SEND busSend, const QString &id, bool *connected)
{
    CRecordsetLease rs(busSend);
    SetConnected(connected, bool(rs));
    return rs && rs.Execute(QStringLiteral("update sms_template set lasttime='' where id=%1").arg(SqlQuote(id)));
}

bool SaveSettings(PFN_BUS_SEND busSend, const SmsSettings &wanted, SmsSettings &stored)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    auto save = [&rs](const char *id, const QString &name, const QString &text) {
        CSmsTemplateRecord record(rs.Get());
        record.SetId(QString::fromLatin1(id));
        record.SetName(name);
        record.SetTextValue(text);
        return record.Save() == CTableRecord::WriteResult::Done;
    };
    bool all = true;
    // The stored settings change only after their row was written, and a failure does not stop the
    // next row. If only row "2" fails, user, password and phone are taken over, hospital keeps its
    // old value and the result is false.
    if (save("1", wanted.user, wanted.password)) {
        stored.user = wanted.user;
        stored.password = wanted.password;
    } else {
        all = false;
    }
    if (save("2", QString(), wanted.hospital))
        stored.hospital = wanted.hospital;
    else
        all = false;
    if (save("3", QString(), wanted.phone))
        stored.phone = wanted.phone;
    else
        all = false;
    return all;
}

QString FailureText(const CSaveWait &wait, const QString &otherwise)
{
    const QString text = wait.FailureText();
    // The wait's text wins on server trouble or when it is more specific than kOperationFailed;
    // only that general text gives way to the window's own.
    return wait.ServerTrouble() || text != QString::fromUtf8(SystemText::kOperationFailed) ? text : otherwise;
}

} // namespace SmsData
