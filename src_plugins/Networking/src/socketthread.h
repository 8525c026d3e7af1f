// The socket thread of modes 2 and 3 and the monitor that restarts it three
// seconds after it ends. The socket thread only receives, checks and hands
// accepted records on; any thread may send through its socket while it is
// ready.
#pragma once

#include "udpchannel.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CSocketThread {
public:
    using SetupSource = std::function<UdpSetup()>;             // read at each start
    using BoundNotice = std::function<void(const QString &)>;  // the address actually bound
    using Deliver = std::function<void(uint32_t flags, const QByteArray &payload, bool hasData)>;

    CSocketThread(SetupSource setup, BoundNotice bound, Deliver deliver);
    ~CSocketThread();
    CSocketThread(const CSocketThread &) = delete;
    CSocketThread &operator=(const CSocketThread &) = delete;

    bool start();
    // Sets the stop flag, wakes the socket thread and waits for both threads.
    void stop();

    enum class SendResult { NoSocket, Sent, Failed };
    SendResult send(const uint8_t *packet, size_t size, int &error);
    bool hasSendSocket() const;

private:
    void monitor();
    bool launch(std::thread &thread);
    void run();
    void serve(const CUdpChannel &channel, const QString &ownAddress);
    bool receiveOne(const CUdpChannel &channel, const QString &ownAddress);
    bool stopping();

    SetupSource m_setup;
    BoundNotice m_bound;
    Deliver m_deliver;

    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stop = false;
    int m_wake = -1;   // eventfd, readable once stop is asked
    std::thread m_monitor;

    mutable std::mutex m_sendMutex;
    const CUdpChannel *m_sendChannel = nullptr;
};
