// The sending station's work: every 30 seconds it starts the automatic tasks
// that are due (PM_SMS_RUN_TASK to the modules that own them, once a day
// each) and posts every due message of the outbox to the gateway, marking
// each row sent or failed by the gateway's answer. A row no post of which
// got an answer stays queued, its reason saying the gateway could not be
// reached, and the station is told once until a post is answered again. It
// runs on a thread of its own and reads tasks and the account from the table
// at each cycle, so it shares no object with the user-interface thread.
#pragma once

#include "bus.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

class CSmsSender {
public:
    // Told on the sender's thread after a task ran: its id and new lasttime.
    using TaskRan = std::function<void(const QString &id, const QString &lasttime)>;
    // Told on the sender's thread when messages could not leave: the text to show.
    using PostFailed = std::function<void(const QString &text)>;

    // The reason a queued row shows while the gateway cannot be reached.
    static constexpr const char *kUnreachable = "无法连接短信网关";

    CSmsSender(PFN_BUS_SEND busSend, QString gatewayHost, TaskRan taskRan = nullptr, PostFailed postFailed = nullptr);
    ~CSmsSender();   // stops and waits
    CSmsSender(const CSmsSender &) = delete;
    CSmsSender &operator=(const CSmsSender &) = delete;

    void SetSending(bool sending) { m_sending = sending; }
    bool IsSending() const { return m_sending; }

    // The thread: a cycle every 30 seconds while this is the sending station.
    void Start();
    // Asks the thread to stop and waits for the cycle in progress.
    void Stop();

    // One cycle at the host's time.
    void RunCycle();
    int PartLength() const { return m_partLength; }

private:
    void Loop();
    void RunDueTasks(IDbRecordset *recordset, const QString &now);
    void PostDueMessages(IDbRecordset *recordset, const QString &now);
    void TellUnsent(IDbRecordset *recordset, const QStringList &unsent);

    PFN_BUS_SEND m_busSend;
    QString m_gatewayHost;
    TaskRan m_taskRan;
    PostFailed m_postFailed;
    bool m_failureTold = false;   // the station was told; reset by an answered post
    std::atomic<bool> m_sending{false};
    std::atomic<bool> m_stop{false};
    int m_partLength = 60;
    QHash<QString, QString> m_ranOn;   // task id -> the date it last ran here
    std::thread m_thread;
};
