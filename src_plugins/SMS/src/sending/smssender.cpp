// See smssender.h.
#include "smssender.h"

#include "sendingstation.h"
#include "smsgateway.h"
#include "smslists.h"
#include "smsoutbox.h"
#include "stationtask.h"

#include "hostnow.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "trace.h"

#include <QSysInfo>

#include <chrono>

namespace {

// 300 ticks of 100 ms make 30 seconds. The stop flag is read at every tick, so stopping during the
// wait takes about a tick and not the whole wait.
constexpr int kWaitTicks = 300;   // times 100 ms between cycles
constexpr int kBatchSize = 100;
constexpr int kMobileLength = 11;

struct Outcome {
    const char *status;
    const char *reason;   // null: sent
};
// Only 302 counts as sent. A status not in this table marks nothing: its row keeps Box "Send" and
// is selected again in the next cycle.
const Outcome kOutcomes[] = {
    {"302", nullptr},
    {"502", "用户名密码错误"},
    {"304", "余额不足"},
    {"403", "其他错误原因"},
};

const Outcome *FindOutcome(const QString &status)
{
    for (const Outcome &outcome : kOutcomes) {
        if (status == QLatin1String(outcome.status))
            return &outcome;
    }
    return nullptr;
}

struct QueuedRow {
    QString id;
    QString text;
    QString number;
};

// The numbers of one Number column in batches of at most 100, each number
// followed by ';'. An entry cut short ends the row; what it gathered since
// the last full batch is dropped.
QStringList Batches(const QString &number)
{
    QStringList batches;
    QString batch;
    // A row of 250 full numbers gives batches of 100, 100 and 50; the last, partly filled one is
    // added after the loop.
    int count = 0;
    for (const QString &mobile : SmsOutbox::Numbers(number)) {
        if (mobile.size() < kMobileLength)
            return batches;
        batch += mobile.left(kMobileLength) + QLatin1Char(';');
        if (++count == kBatchSize) {
            batches.append(batch);
            batch.clear();
            count = 0;
        }
    }
    if (count > 0)
        batches.append(batch);
    return batches;
}

void MarkRow(IDbRecordset *recordset, const QString &id, const QString &now, const Outcome &outcome)
{
    // Success also empties Reason, since an earlier cycle may have written there that the gateway
    // could not be reached.
    const QString sql = outcome.reason
        ? QStringLiteral("update notemsg set Box='Fail',sendTime=%1,Reason=%2 where id=%3")
              .arg(SqlQuote(now), SqlQuote(QString::fromUtf8(outcome.reason)), SqlQuote(id))
        : QStringLiteral("update notemsg set Box='Sdok',sendTime=%1,Reason='' where id=%2").arg(SqlQuote(now), SqlQuote(id));
    Recordset::Execute(recordset, sql);
}

void AnnounceTaskChanged(PFN_BUS_SEND busSend, const QString &id)
{
    // The record only points at these bytes, so they must outlive the send.
    const QByteArray data = id.toUtf8();
    NET_RECORD record{NET_SMS_TASK_CHANGED, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

} // namespace

CSmsSender::CSmsSender(PFN_BUS_SEND busSend, QString gatewayHost, TaskRan taskRan, PostFailed postFailed)
    : m_busSend(busSend)
    , m_gatewayHost(std::move(gatewayHost))
    , m_taskRan(std::move(taskRan))
    , m_postFailed(std::move(postFailed))
{
}

CSmsSender::~CSmsSender()
{
    // The thread uses this object's members, and destroying a std::thread that is still joinable
    // ends the program.
    Stop();
}

void CSmsSender::Start()
{
    // A thread that has left its loop stays joinable until Stop, and Stop leaves its flag set. A
    // sender that has ended is therefore not started again; a new object is needed.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Loop(); });
}

void CSmsSender::Stop()
{
    // The flag comes first, or the join would wait for a loop that has no reason to end. The
    // callbacks run on the sender's thread and must not call this: a thread cannot join itself.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Ends at the stop flag, or once another station took over the sending.
void CSmsSender::Loop()
{
    for (;;) {
        // The wait comes before the work, so the first cycle runs about 30 seconds after Start.
        for (int tick = 0; tick < kWaitTicks; ++tick) {
            if (m_stop)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Read only after the wait: SetSending(false) does not cut a cycle short but prevents the
        // next one.
        if (!m_sending)
            return;
        RunCycle();
    }
}

void CSmsSender::RunCycle()
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    // One time serves the whole cycle, so the tasks, the due test and the send times agree even
    // when the minute changes on the way.
    const QDateTime time = HostNow(m_busSend);
    const QString now = time.toString(QLatin1String(SmsOutbox::kDateFormat));
    // The other desks learn from it that messages leave.
    SendingStation::Mark(rs.Get(), QSysInfo::machineHostName(), now);
    // Tasks go first, so that messages they queue with a date not after this cycle's time can
    // leave in the same cycle.
    RunDueTasks(rs.Get(), now);
    PostDueMessages(rs.Get(), now);
}

// A task runs at the first cycle at or after its time, once per date. It
// counts as run only once every message it queued is in the outbox; then its
// lasttime is stored, and a failed store still counts as run here.
void CSmsSender::RunDueTasks(IDbRecordset *recordset, const QString &now)
{
    // From "2024-05-06 08:30" this takes "08:30" and "2024-05-06". Times are compared as text,
    // which needs two-digit hours: "9:00" would sort after "10:00".
    const QString clock = now.mid(11, 5), today = now.left(10);
    // Due tasks are copied out first, because the same recordset later executes the updates.
    QList<SMS_TASK> due;
    if (recordset->Query("select * from sms_template where type > 0 or type < 0 order by time") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            const SMS_TASK task = CSmsLists::ReadTask(recordset);
            if (CSmsLists::IsSettingsRow(task.id) || !task.active || clock < task.time)
                continue;
            // The stored date covers runs before a restart or by another station; m_ranOn covers a
            // run here whose lasttime could not be stored.
            if (task.lasttime.left(10) == today || m_ranOn.value(task.id) == today)
                continue;
            due.append(task);
        }
    }
    for (SMS_TASK &task : due) {
        if (m_stop)
            return;
        task.lasttime = now;
        {
            // The scope covers just this one call. While it lasts, the module's services queue
            // without asking for the user's right and note a failed insert, which Queued() is
            // asked about before the scope ends.
            CStationTask running;
            BusSend<PM_SMS_RUN_TASK>(m_busSend, &task, 0);
            if (!running.Queued()) {
                Trace("TOLV SMS: task %s not queued, tried again", task.id.toUtf8().constData());
                continue;
            }
        }
        m_ranOn.insert(task.id, today);
        if (!Recordset::Execute(recordset, QStringLiteral("update sms_template set lasttime=%1 where id=%2")
                                               .arg(SqlQuote(now), SqlQuote(task.id))))
            continue;
        if (m_taskRan)
            m_taskRan(task.id, now);
        AnnounceTaskChanged(m_busSend, task.id);
    }
}

void CSmsSender::PostDueMessages(IDbRecordset *recordset, const QString &now)
{
    // All rows are read before the first post, since marking a row uses the same recordset.
    QList<QueuedRow> rows;
    if (Recordset::Query(recordset, QStringLiteral("SELECT ID,Text,Number,Date FROM notemsg where Box='Send' and Date<=%1")
                                        .arg(SqlQuote(now))) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            rows.append({Recordset::Field(recordset, "ID"), Recordset::Field(recordset, "Text"),
                         Recordset::Field(recordset, "Number")});
    }
    if (rows.isEmpty())
        return;
    // Starts with every due row; the first answered post of a row takes its id out, whatever the
    // status says.
    QStringList unsent;
    for (const QueuedRow &row : rows)
        unsent << row.id;
    CSmsGateway gateway(m_gatewayHost);
    if (m_gatewayHost.isEmpty() || !gateway.IsOpen()) {
        TellUnsent(recordset, unsent);
        return;
    }
    QString maxOne;
    BusSend<PM_SETTING_GET>(m_busSend, "SMS_MAX_ONE", &maxOne);
    m_partLength = CSmsGateway::PartLength(m_partLength, maxOne);
    SmsSettings account;
    if (recordset->Query("select name,text from sms_template where id='1'") > 0) {
        account.user = Recordset::Field(recordset, "name");
        account.password = Recordset::Field(recordset, "text");
    }
    const int partLength = m_partLength;
    for (const QueuedRow &row : rows) {
        // Each batch gets every part: 250 numbers and a text in three parts make nine posts.
        for (const QString &batch : Batches(row.number)) {
            for (const QString &part : CSmsGateway::SplitText(row.text, partLength)) {
                // Stopping leaves the remaining rows queued and does not report them as
                // unreachable.
                if (m_stop)
                    return;
                const QString status = gateway.PostMessage(account.user, account.password, batch, part);
                if (status.isEmpty())
                    continue;
                unsent.removeAll(row.id);
                Trace("TOLV SMS: QueryInfo return STATUS_CODE : %s", status.toUtf8().constData());
                if (const Outcome *outcome = FindOutcome(status))
                    MarkRow(recordset, row.id, now, *outcome);
            }
        }
    }
    TellUnsent(recordset, unsent);
}

// Rows no post of which was answered stay queued for the next cycle; they
// show why, and the station hears of it once.
void CSmsSender::TellUnsent(IDbRecordset *recordset, const QStringList &unsent)
{
    // Only a cycle with due rows, each of them answered at least once, allows a new notice. An
    // empty outbox returns earlier and leaves the flag as it is.
    if (unsent.isEmpty()) {
        m_failureTold = false;
        return;
    }
    // The condition on Box keeps the reason off a row that left the queue after it was read.
    for (const QString &id : unsent)
        Recordset::Execute(recordset, QStringLiteral("update notemsg set Reason=%1 where id=%2 and Box='Send'")
                                          .arg(SqlQuote(QString::fromUtf8(kUnreachable)), SqlQuote(id)));
    if (m_failureTold || !m_postFailed)
        return;
    m_failureTold = true;
    const QString host = m_gatewayHost.isEmpty() ? QStringLiteral("未设置") : m_gatewayHost;
    m_postFailed(QStringLiteral("%1（%2），%3条短信未能发出，将自动重试。请在“短信相关设置”中检查短信网关地址。")
                     .arg(QString::fromUtf8(kUnreachable), host)
                     .arg(unsent.size()));
}
