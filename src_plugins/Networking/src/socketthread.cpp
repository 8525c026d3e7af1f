// Threads of modes 2 and 3. The stop flag and an eventfd replace the old
// socket event: once stop is asked the eventfd stays readable, so a socket
// thread that is just starting its wait wakes at once.
#include "socketthread.h"

#include "bus.h"
#include "netpacket.h"
#include "trace.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

namespace {

// Keeps a UDP socket served until stop is asked. A monitor thread launches the socket thread,
// joins it when it ends, pauses and launches it again; each run opens a new channel with newly
// read settings. Received datagrams are checked and passed to the deliver callback, while other
// threads send through the same channel by way of m_sendChannel. That pointer is guarded by
// m_sendMutex, and the stop flag by m_stopMutex.
constexpr auto kRestartPause = std::chrono::seconds(3);

// The receive checks, in order; true when the record may be delivered.
bool AcceptDatagram(const uint8_t *bytes, size_t size, uint32_t source, const QString &ownAddress,
                    NetPacketView &packet)
{
    const PacketCheck check = DecodeNetPacket(bytes, size, packet);
    // Short packets and foreign sources are dropped without a trace, so a bad length is reported
    // only for an accepted source.
    if (check == PacketCheck::Short || !IsAcceptedSource(source))
        return false;
    if (check == PacketCheck::BadLength) {
        Trace("NetWorking:读取到消息长度非法或消息不完整！TOLV.Abnormal");
        return false;
    }
    if ((packet.flags & NET_FLAG_FROM_LAN) && DottedAddress(source) == ownAddress)
        return false;
    return true;
}

void TracePayload(const NetPacketView &packet)
{
    if (!packet.data)
        return;
    const char *text = reinterpret_cast<const char *>(packet.data);
    // The payload need not hold a NUL, so the search for one ends at its length.
    TraceText(QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, packet.len))));
}

} // namespace

CSocketThread::CSocketThread(SetupSource setup, BoundNotice bound, Deliver deliver)
    : m_setup(std::move(setup)), m_bound(std::move(bound)), m_deliver(std::move(deliver))
{
}

CSocketThread::~CSocketThread()
{
    stop();
}

bool CSocketThread::start()
{
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0) {
        Trace("NetWorking: WSACreateEvent() failed with error %d", errno);
        return false;
    }
    try {
        m_monitor = std::thread([this] { monitor(); });
    } catch (const std::system_error &) {
        Trace("NetWorking:: AfxBeginThread MonitorProc Failed!");
        return false;
    }
    return true;
}

void CSocketThread::stop()
{
    {
        // Set under the mutex, so the monitor cannot miss the signal between testing the flag and
        // going to sleep.
        std::lock_guard lock(m_stopMutex);
        m_stop = true;
    }
    m_stopSignal.notify_all();
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    }
    if (m_monitor.joinable())
        m_monitor.join();
    // Closed only after the join, since the socket thread polls this descriptor. With -1 stored, a
    // second stop() does nothing harmful.
    if (m_wake >= 0)
        close(m_wake);
    m_wake = -1;
}

bool CSocketThread::stopping()
{
    std::lock_guard lock(m_stopMutex);
    return m_stop;
}

bool CSocketThread::launch(std::thread &thread)
{
    try {
        thread = std::thread([this] { run(); });
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

void CSocketThread::monitor()
{
    std::thread socketThread;
    if (!launch(socketThread)) {
        Trace("NetWorking: AfxBeginThread WinSocketProc Failed!");
        return;
    }
    for (;;) {
        // Each pass begins with a launched thread. Joining it first also lets the returns below
        // destroy the std::thread, which would end the process if still joinable.
        socketThread.join();
        std::unique_lock lock(m_stopMutex);
        if (m_stopSignal.wait_for(lock, kRestartPause, [this] { return m_stop; }))
            return;
        // Released before the launch, because the new thread takes this mutex in stopping().
        lock.unlock();
        if (!launch(socketThread)) {
            Trace("AfxBeginThread WinSocketProc Failed! TOLV.Error");
            return;
        }
    }
}

void CSocketThread::run()
{
    CUdpChannel channel;
    const UdpSetup setup = m_setup();
    if (channel.open(setup)) {
        const QString ownAddress = channel.boundAddress();
        m_bound(ownAddress);
        // Published only once the channel is open and able to send; from here on other threads may
        // use it.
        if (channel.canSend()) {
            std::lock_guard lock(m_sendMutex);
            m_sendChannel = &channel;
        }
        serve(channel, ownAddress);
    }
    Trace("NetWorking:通讯线程退出! TOLV.Debug");
    // Taking the lock waits for a send in progress. The pointer is cleared and the socket closed
    // under it, so no sender can meet a closed descriptor.
    std::lock_guard lock(m_sendMutex);
    m_sendChannel = nullptr;
    channel.close();
}

void CSocketThread::serve(const CUdpChannel &channel, const QString &ownAddress)
{
    for (;;) {
        pollfd waits[2] = {{m_wake, POLLIN, 0}, {channel.handle(), POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            Trace("NetWorking: WaitForSingleObject failed with %d TOLV.Error", errno);
            return;
        }
        // Tested before the socket, so stop wins even while datagrams keep arriving. The eventfd
        // is not read and thus stays readable.
        if (stopping())
            return;
        if (waits[1].revents & POLLERR) {
            int error = 0;
            socklen_t size = sizeof error;
            // Reading SO_ERROR also clears the pending error; a value of 0 lets the loop go on to
            // any waiting data.
            getsockopt(channel.handle(), SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) {
                Trace("NetWorking: FD_READ failed with %d TOLV.Error", error);
                return;
            }
        }
        if ((waits[1].revents & POLLIN) && !receiveOne(channel, ownAddress))
            return;
    }
}

bool CSocketThread::receiveOne(const CUdpChannel &channel, const QString &ownAddress)
{
    uint8_t buffer[kNetPacketMax] = {};
    uint32_t source = 0;
    const long size = channel.receive(buffer, sizeof buffer, source);
    if (size < 0) {
        // Readiness can prove false, for instance when the kernel discards a datagram with a bad
        // checksum after poll() returned. The thread then just waits again.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        Trace("NetWorking: WSARecv() failed with %d TOLV.Error", errno);
        return false;
    }
    NetPacketView packet;
    if (!AcceptDatagram(buffer, static_cast<size_t>(size), source, ownAddress, packet))
        return true;
    TracePayload(packet);
    Trace("读取到广播消息，长度:%d TOLV.Debug", static_cast<int>(packet.len));
    // Copies the bytes, since the packet view points into the buffer on this stack.
    const QByteArray payload(reinterpret_cast<const char *>(packet.data), packet.data ? packet.len : 0);
    m_deliver(packet.flags, payload, packet.data != nullptr);
    return true;
}

CSocketThread::SendResult CSocketThread::send(const uint8_t *packet, size_t size, int &error)
{
    // Held during the whole send, so run() cannot close the channel underneath it.
    std::lock_guard lock(m_sendMutex);
    if (!m_sendChannel)
        return SendResult::NoSocket;
    error = m_sendChannel->send(packet, size);
    return error == 0 ? SendResult::Sent : SendResult::Failed;
}

bool CSocketThread::hasSendSocket() const
{
    std::lock_guard lock(m_sendMutex);
    return m_sendChannel != nullptr;
}
