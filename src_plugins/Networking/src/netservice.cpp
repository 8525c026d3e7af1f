// Sending, the login notices and the start and stop of the socket thread.
#include "netservice.h"

#include "localmessage.h"
#include "netdelivery.h"
#include "netpacket.h"
#include "socketthread.h"
#include "trace.h"

#include <cstring>

namespace {

// Mode 1 hands packets to the local communication server under this name.
const QString kRelayServerName = QStringLiteral("Morvex通讯服务器");
constexpr int kLoginBufferSize = 2 * NET_ID_FIELD_SIZE;

} // namespace

CNetService::CNetService(PFN_BUS_SEND busSend) : m_busSend(busSend)
{
}

// Joins the threads while the settings, mutex and delivery they use still exist. It is defined
// here because the unique_ptr members need the complete types, which the header only
// forward-declares.
CNetService::~CNetService()
{
    stop();
}

bool CNetService::start()
{
    NetSettings settings;
    if (!LoadNetSettings(settings))
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_settings = settings;
    }
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &m_headOffice);
    // Mode 1 needs neither thread nor delivery, so both pointers stay null and hasSendSocket()
    // reports false.
    if (settings.mode == 1)
        return true;
    // Must exist before the socket thread starts, as the callback below holds a bare pointer to
    // it.
    m_delivery = std::make_unique<CNetDelivery>(m_busSend);
    CNetDelivery *delivery = m_delivery.get();
    m_socketThread = std::make_unique<CSocketThread>(
        [this] { return udpSetup(); }, [this](const QString &address) { setBoundAddress(address); },
        [delivery](uint32_t flags, const QByteArray &payload, bool hasData) {
            delivery->post(flags, payload, hasData);
        });
    m_socketThread->start();
    return true;
}

void CNetService::stop()
{
    // Threads first, so nothing is queued to the delivery any more; deleting
    // it then drops what is still waiting.
    m_socketThread.reset();
    m_delivery.reset();
}

void CNetService::send(NET_RECORD &record)
{
    // The own workstation gets the record with its flags still untouched and b = 1; records from
    // the network arrive with b = 0.
    BusSend<PM_NET_RECEIVED>(m_busSend, &record, 1);
    if (m_headOffice && !(record.flags & NET_FLAG_ALERT))
        return;
    // Read once, so that the socket check, the flag byte order and the route agree even if the
    // settings page changes the mode meanwhile.
    const bool relayed = mode() == 1;
    if (!relayed && !hasSendSocket()) {
        Trace("Networking: 未成功连接，发送信息失败！");
        return;
    }
    // Changes the caller's record too. The receivers' echo filter looks only at packets that carry
    // NET_FLAG_FROM_LAN, so it is set on whatever goes out.
    record.flags = (record.flags & ~NET_FLAG_CLEARED_ON_SEND) | NET_FLAG_FROM_LAN;
    uint8_t packet[kNetPacketMax];
    // A payload of 1016 bytes just fits beside the 8-byte header; 1017 bytes give size 0.
    const size_t size = EncodeNetPacket(record.flags, record.data, record.len,
                                        relayed ? FlagOrder::Native : FlagOrder::BigEndian, packet);
    if (size == 0) {
        Trace("Networking Error: 信息长度超长！");
        return;
    }
    if (relayed)
        relay(packet, size);
    else
        transmit(packet, size);
}

void CNetService::relay(const uint8_t *packet, size_t size)
{
    // The size is passed explicitly because a packet holds zero bytes from the start: a total of
    // 20 begins 00 00 00 14.
    const QByteArray message(reinterpret_cast<const char *>(packet), static_cast<qsizetype>(size));
    if (!SendLocalMessage(kRelayServerName, message))
        Trace("TOLVLINK: 未找到通讯服务器窗口，发送信息失败！");
}

void CNetService::transmit(const uint8_t *packet, size_t size)
{
    int error = 0;
    // The socket can go away between the check in send() and this call, so NoSocket is still
    // possible here.
    switch (m_socketThread->send(packet, size, error)) {
    case CSocketThread::SendResult::Sent:
        break;
    case CSocketThread::SendResult::NoSocket:
        Trace("Networking: 未成功连接，发送信息失败！");
        break;
    case CSocketThread::SendResult::Failed:
        Trace("NetWorking: Send failed with error %d", error);
        break;
    }
}

void CNetService::announceLogin()
{
    if (mode() == 1)
        return;
    QString userId;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &userId);
    const QByteArray id = userId.toUtf8();
    QString userName;
    BusSend<PM_STAFF_GET_NAME>(m_busSend, id.constData(), &userName);
    const QByteArray name = userName.toUtf8();
    // Both go into 34-byte fields with room for their NUL.
    if (id.size() >= NET_ID_FIELD_SIZE || name.size() >= NET_ID_FIELD_SIZE)
        return;
    char buffer[kLoginBufferSize] = {};
    std::memcpy(buffer, id.constData(), static_cast<size_t>(id.size()));
    std::memcpy(buffer + NET_ID_FIELD_SIZE, name.constData(), static_cast<size_t>(name.size()));
    // The name starts at offset 34 and its NUL is not counted: a 6-byte name gives a length of 40.
    NET_RECORD record {NET_USER_LOGIN, buffer, NET_ID_FIELD_SIZE + static_cast<uint32_t>(name.size())};
    send(record);
}

void CNetService::announceLogout(const char *userId)
{
    if (!userId)
        return;
    NET_RECORD record {NET_USER_LOGOUT, userId, static_cast<uint32_t>(std::strlen(userId))};
    send(record);
}

uint16_t CNetService::mode() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.mode;
}

bool CNetService::hasSendSocket() const
{
    // The pointer is null in mode 1 and before start().
    return m_socketThread && m_socketThread->hasSendSocket();
}

QString CNetService::boundAddress() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.localAddress;
}

NetSettings CNetService::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

// The mode counts from the next send(), but group, port and address only when the socket thread
// next starts and calls udpSetup().
void CNetService::setSettings(const NetSettings &settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

// Called on the socket thread after each successful open. The stored address is then also the one
// wanted at the next restart.
void CNetService::setBoundAddress(const QString &address)
{
    std::lock_guard lock(m_mutex);
    m_settings.localAddress = address;
}

UdpSetup CNetService::udpSetup() const
{
    std::lock_guard lock(m_mutex);
    UdpSetup setup;
    setup.mode = m_settings.mode;
    setup.groupAddress = m_settings.groupAddress;
    setup.port = m_settings.port;
    setup.wantedAddress = m_settings.localAddress;
    // Runs later, on the socket thread and without m_mutex, so no bus call is made under the lock.
    // The captured pointer stays valid because stop() joins that thread before the service goes.
    setup.multicastLoop = [this] { return multicastLoop(); };
    return setup;
}

bool CNetService::multicastLoop() const
{
    // Only chain workstations hear their own group datagrams.
    QString chainMode;
    BusSend<PM_SETTING_GET>(m_busSend, "IsChainMode", &chainMode);
    return chainMode.toInt() != 0;
}
