// One mutex guards the pending list, so an entry always leaves it when its
// worker ends and a reply is never dropped for want of the list. Workers show
// no boxes: what can fail is reported by the handler on the sender's thread.
#include "syncrequests.h"

#include "syncpacket.h"

#include "messagebox.h"
#include "trace.h"
#include "waitgate.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstring>
#include <system_error>

namespace {

// Read when a job is built, so SetTimeouts leaves waits already running as they are; both values
// are shared by all instances.
std::chrono::milliseconds g_syncTimeout{30000};
std::chrono::milliseconds g_syncDataPushTimeout{120000};

const char *const kSyncRequestCaption = "数据同步";

void TellSyncFailure(const char *text)
{
    ShowWarning(QString::fromUtf8(text), QString::fromUtf8(kSyncRequestCaption));
}

QByteArray TextOrEmpty(const char *text)
{
    return text ? QByteArray(text) : QByteArray();
}

// A queued call on the application's thread; the notify object may be gone by then.
template <typename Call>
void PostToNotify(QObject *notify, Call call)
{
    if (!notify)
        return;
    QPointer<QObject> target(notify);
    // The answer reloads the window: a save that waits there holds it.
    CWaitGate::Post(QCoreApplication::instance(), [target, call] {
        if (target)
            call(target.data());
    });
}

} // namespace

CSyncRequests::CSyncRequests(PFN_BUS_SEND busSend) : m_busSend(busSend) {}

CSyncRequests::~CSyncRequests()
{
    {
        // The flag is set under the mutex the workers test it with; otherwise a worker between its
        // test and its sleep could miss the wake-up and hold the join until its time-out.
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_answered.notify_all();
    JoinFinished(true);
}

void CSyncRequests::SetTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds dataPush)
{
    g_syncTimeout = normal;
    g_syncDataPushTimeout = dataPush;
}

int CSyncRequests::PendingCount()
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_pending.size());
}

void CSyncRequests::Query(const char *key, const SYNC_QUERY *query)
{
    // A key of 34 bytes or more is refused, since the packet would carry it cut short and a reply
    // with the cut key could not match the entry.
    if (!key || !query || std::strlen(key) >= SyncPacket::kQueryKeyField)
        return;
    Job job;
    job.flags = NET_FLAG_REQUEST | NET_SYNC_QUERY;
    job.data = SyncPacket::Query(QByteArray(key), query->kind);
    Awaits(job, QByteArray(key), query->kind);
    job.timeout = g_syncTimeout;
    const QString keyText = QString::fromUtf8(key);
    QObject *notify = query->notify;
    job.done = [notify, keyText](int result) {
        PostToNotify(notify, [keyText, result](QObject *target) {
            // The method is looked up by name and argument types at run time, so a renamed one
            // still compiles but is no longer called.
            QMetaObject::invokeMethod(target, "syncQueryDone", Q_ARG(QString, keyText), Q_ARG(int, result));
        });
    };
    Start(std::move(job), "创建无法创建线程，远程查询操作失败!");
}

void CSyncRequests::Refresh(const SYNC_REQUEST *request, const char *text)
{
    if (!request || !request->key)
        return;
    // The reply is matched on this new id, not on the caller's key, so two refreshes of one key
    // under way keep their answers apart.
    const QByteArray id = NewId();
    if (id.isEmpty())
        return;
    Job job;
    job.flags = request->flags | NET_SYNC_REFRESH;
    // The top bit is an instruction to this method and is cleared before sending: with it
    // NET_FLAG_REQUEST is not added, without it the flag is.
    if (request->flags & 0x80000000u)
        job.flags &= ~0x80000000u;
    else
        job.flags |= NET_FLAG_REQUEST;
    job.data = SyncPacket::Texts({id, request->key, TextOrEmpty(request->where), TextOrEmpty(text)});
    job.timeout = g_syncTimeout;
    if (QObject *notify = request->notify) {
        Awaits(job, id);
        const QString keyText = QString::fromUtf8(request->key);
        job.done = [notify, keyText](int result) {
            PostToNotify(notify, [keyText, result](QObject *target) {
                QMetaObject::invokeMethod(target, "syncRefreshDone", Q_ARG(QString, keyText), Q_ARG(int, result));
            });
        };
    }
    Start(std::move(job), "创建无法创建线程，远程查询操作失败!");
}

// What the push's notify object hears: 0 done, -1 no answer, kPushNotSetUp
// when the head office's station is not given that branch's database.
int CSyncRequests::PushOutcome(int result)
{
    // Run gives -1 or an unsigned 16-bit result: -1 stays -1, 0 becomes -2, and 1 or 7 becomes 0.
    return result < 0 ? -1 : result == 0 ? kPushNotSetUp : 0;
}

void CSyncRequests::Push(const SYNC_REQUEST *request, const char *text)
{
    if (!request || !request->key || !text)
        return;
    const QByteArray id = NewId();
    if (id.isEmpty())
        return;
    Job job;
    job.flags = request->flags | NET_SYNC_PUSH;
    job.data = SyncPacket::Texts({id, request->key, TextOrEmpty(request->where), QByteArray(text)});
    job.timeout = g_syncTimeout;
    if (QObject *notify = request->notify) {
        Awaits(job, id);
        const QString key = QString::fromUtf8(request->key);
        const QString where = QString::fromUtf8(TextOrEmpty(request->where));
        const QString pushed = QString::fromUtf8(text);
        job.done = [notify, key, where, pushed](int result) {
            PostToNotify(notify, [key, where, pushed, result](QObject *target) {
                QMetaObject::invokeMethod(target, "syncPushDone", Q_ARG(QString, key), Q_ARG(QString, where),
                                          Q_ARG(QString, pushed), Q_ARG(int, PushOutcome(result)));
            });
        };
    }
    Start(std::move(job), "创建无法创建线程，远程推送操作失败!");
}

void CSyncRequests::PushData(const SYNC_REQUEST *request, const SYNC_PUSH_VALUE *value)
{
    if (!request || !request->key || !value)
        return;
    const QByteArray id = NewId();
    if (id.isEmpty())
        return;
    Job job;
    job.flags = request->flags | NET_FLAG_PUSH | NET_SYNC_PUSH_DATA;
    job.data = SyncPacket::PushData(id, request->key, value->value, TextOrEmpty(value->text));
    // A data push waits on its own, longer limit: 120 seconds by default against 30 for the other
    // requests.
    job.timeout = g_syncDataPushTimeout;
    if (QObject *notify = request->notify) {
        Awaits(job, id);
        const QString key = QString::fromUtf8(request->key);
        const QString text = QString::fromUtf8(TextOrEmpty(value->text));
        const int number = value->value;
        job.done = [notify, key, number, text](int result) {
            PostToNotify(notify, [key, number, text, result](QObject *target) {
                // The result goes on as received, or as -1; PushOutcome's mapping applies to Push
                // alone.
                QMetaObject::invokeMethod(target, "syncPushDataDone", Q_ARG(QString, key), Q_ARG(int, number),
                                          Q_ARG(QString, text), Q_ARG(int, result));
            });
        };
    }
    Start(std::move(job), "创建无法创建线程，远程推送操作失败!");
}

void CSyncRequests::Awaits(Job &job, const QByteArray &key, uint16_t kind)
{
    job.pending = std::make_shared<Pending>();
    job.pending->key = key;
    job.pending->kind = kind;
}

QByteArray CSyncRequests::NewId()
{
    // Stays empty when the bus gives no id; the warning is shown here, on the caller's thread, so
    // callers only have to return.
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    if (id.isEmpty())
        TellSyncFailure("生成GUID失败!");
    return id.toUtf8();
}

void CSyncRequests::Start(Job job, const char *threadFailure)
{
    // Each new request first joins the workers that have ended, so finished threads do not pile up
    // until the destructor.
    JoinFinished(false);
    // The entry is listed before the record leaves, so an early reply finds it.
    if (job.pending) {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(job.pending);
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // Shared between the worker and this method, because the catch below still needs the job's
    // entry when no thread could be created.
    auto shared = std::make_shared<Job>(std::move(job));
    try {
        std::thread thread([this, shared, finished] {
            Run(*shared);
            finished->store(true);
        });
        std::lock_guard lock(m_workersMutex);
        m_workers.push_back({std::move(thread), finished});
    } catch (const std::system_error &) {
        // No Run will remove this entry, so it is taken off here; left listed, it could take the
        // answer meant for a later query with the same key and kind.
        if (shared->pending) {
            std::lock_guard lock(m_mutex);
            m_pending.remove(shared->pending);
        }
        TellSyncFailure(threadFailure);
    }
}

void CSyncRequests::Run(Job &job)
{
    Send(job);
    if (!job.pending)
        return;
    std::unique_lock lock(m_mutex);
    // The wait ends on the answer, the time-out or closing, and the second test of answered tells
    // the first from the others. The time starts only after Send has returned. An answer that came
    // during Send is seen at once, because the condition is tested before sleeping.
    const bool answered = m_answered.wait_for(lock, job.timeout, [&] { return job.pending->answered || m_closing; })
                          && job.pending->answered;
    const int result = answered ? job.pending->result : -1;
    // Removed under the same lock that read the result, so no reply can be spent on an entry whose
    // worker has stopped waiting.
    m_pending.remove(job.pending);
    lock.unlock();
    // Called without the mutex, so posting the answer does not hold up OnReceived or the other
    // workers.
    if (job.done)
        job.done(result);
}

void CSyncRequests::Send(Job &job)
{
    NET_RECORD record{job.flags, job.data.constData(), static_cast<uint32_t>(job.data.size())};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

void CSyncRequests::OnReceived(const NET_RECORD *record)
{
    if (!record || !(record->flags & NET_FLAG_REPLY))
        return;
    const char *data = static_cast<const char *>(record->data);
    const uint16_t code = NetEventCode(record->flags);
    std::optional<SyncPacket::Reply> reply;
    switch (code) {
    case NET_SYNC_QUERY:
        reply = SyncPacket::ReadQueryReply(data, record->len);
        // A kind whose low byte is 0 is dropped: 0x0100 ends here, 0x0101 goes on. Query entries
        // carry the caller's key instead of a new id, so the kind must match as well.
        if (reply && (reply->kind & 0xFF) != 0) {
            const uint16_t kind = reply->kind;
            Answer(reply->key, code, [kind](const Pending &entry) { return entry.kind == kind; }, reply->result);
        }
        return;
    case NET_SYNC_PUSH:
        // A reply without a result is a push done.
        reply = SyncPacket::ReadReply(data, record->len, true);
        // A packet too short for a result is read again for its key alone; the 1 filled in reaches
        // the notify object as 0 through PushOutcome.
        if (!reply && (reply = SyncPacket::ReadReply(data, record->len, false)))
            reply->result = 1;
        break;
    case NET_SYNC_REFRESH:
    case NET_SYNC_PUSH_DATA:
        reply = SyncPacket::ReadReply(data, record->len, true);
        break;
    default:
        return;
    }
    if (reply)
        Answer(reply->key, code, [](const Pending &) { return true; }, reply->result);
}

void CSyncRequests::Answer(const QByteArray &key, uint16_t, const std::function<bool(const Pending &)> &accepts,
                           uint16_t result)
{
    {
        std::lock_guard lock(m_mutex);
        for (const std::shared_ptr<Pending> &entry : m_pending) {
            // An entry already answered but not yet removed by its worker is passed over, so a
            // second reply with the same key goes to the next one waiting.
            if (entry->answered || entry->key != key || !accepts(*entry))
                continue;
            entry->result = result;
            entry->answered = true;
            break;
        }
    }
    // The workers share one condition variable and each tests its own entry, so waking just one
    // could wake the wrong one.
    m_answered.notify_all();
}

void CSyncRequests::JoinFinished(bool all)
{
    std::list<Worker> done;
    {
        std::lock_guard lock(m_workersMutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            // The node moves to done without touching the thread in it; it++ steps on first, since
            // the iterator passed follows its node out of m_workers.
            if (all || it->finished->load())
                done.splice(done.end(), m_workers, it++);
            else
                ++it;
        }
    }
    // Joined after the lock is released, so a slow worker does not keep m_workersMutex held.
    for (Worker &worker : done)
        worker.thread.join();
}
