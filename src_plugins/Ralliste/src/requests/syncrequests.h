// Remote requests to the chain side: query, refresh, push and data push. Each
// goes out as a workstation record on a worker thread of its own; a request
// with someone to tell waits for its reply (or the time-out) and then gives
// the notify object a queued call with copies of what it needs.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class CSyncRequests {
public:
    static constexpr int kPushNotSetUp = -2;

    explicit CSyncRequests(PFN_BUS_SEND busSend);
    ~CSyncRequests();   // wakes the waiting workers and joins them
    CSyncRequests(const CSyncRequests &) = delete;
    CSyncRequests &operator=(const CSyncRequests &) = delete;

    void Query(const char *key, const SYNC_QUERY *query);
    void Refresh(const SYNC_REQUEST *request, const char *text);
    void Push(const SYNC_REQUEST *request, const char *text);
    void PushData(const SYNC_REQUEST *request, const SYNC_PUSH_VALUE *value);
    void OnReceived(const NET_RECORD *record);

    // Tests wait less.
    static void SetTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds dataPush);
    int PendingCount();

private:
    struct Pending {
        QByteArray key;
        uint16_t kind = 0;
        uint16_t result = 0;
        bool answered = false;
    };
    // Runs on the sender's thread once the wait is over: -1 = no reply.
    using Done = std::function<void(int result)>;
    struct Job {
        uint32_t flags = 0;
        QByteArray data;
        std::shared_ptr<Pending> pending;   // null: fire and forget
        std::chrono::milliseconds timeout{0};
        Done done;
    };

    static int PushOutcome(int result);
    static void Awaits(Job &job, const QByteArray &key, uint16_t kind = 0);
    QByteArray NewId();
    void Start(Job job, const char *threadFailure);
    void Run(Job &job);
    void Send(Job &job);
    void Settle(Job &job, int result);
    void Answer(const QByteArray &key, uint16_t code, const std::function<bool(const Pending &)> &accepts,
                uint16_t result);

    PFN_BUS_SEND m_busSend;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::list<std::shared_ptr<Pending>> m_pending;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void JoinFinished(bool all);
    std::mutex m_workersMutex;
    std::list<Worker> m_workers;
    bool m_closing = false;
};
