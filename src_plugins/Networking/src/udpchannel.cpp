// POSIX datagram socket of workstation messaging. Linux hands broadcast and
// group datagrams only to sockets bound to the any-address, so the socket
// listens there and sends from the chosen adapter address (IP_PKTINFO),
// which the receivers' echo filter compares with.
#include "udpchannel.h"

#include "trace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Opens, uses and closes one datagram socket for broadcast or multicast. Opening binds to the
// port, records the chosen adapter address in m_bound and then prepares the destination for the
// mode; sending and receiving rely on that state. Addresses are kept in host byte order and
// converted where they enter or leave a system structure. System errors are traced during opening,
// while send and receive leave reporting to the caller.
constexpr int kSocketBufferSize = 1048576;
constexpr int kMulticastTtl = 8;

sockaddr_in SocketAddress(uint32_t address, uint16_t port)
{
    sockaddr_in in {};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(address);
    in.sin_port = htons(port);
    return in;
}

bool SetOption(int socket, int level, int name, int value)
{
    return setsockopt(socket, level, name, &value, sizeof value) == 0;
}

} // namespace

CUdpChannel::~CUdpChannel()
{
    close();
}

// A failure after the socket is made leaves it open; close() or the destructor releases it. Modes
// other than 2 and 3 give a socket that receives but does not report itself able to send.
bool CUdpChannel::open(const UdpSetup &setup)
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        Trace("NetWorking: socket()/WSASocket() failed with error %d", errno);
        return false;
    }
    // A refused buffer size is only traced, as the socket works with the system's default too.
    if (!SetOption(m_socket, SOL_SOCKET, SO_RCVBUF, kSocketBufferSize))
        Trace("NetWorking: setsockopt SO_RCVBUF failed with error %d", errno);
    if (!SetOption(m_socket, SOL_SOCKET, SO_SNDBUF, kSocketBufferSize))
        Trace("NetWorking: setsockopt SO_SNDBUF failed with error %d", errno);
    // Has to come before bind() to let several workstations on one machine share the port.
    SetOption(m_socket, SOL_SOCKET, SO_REUSEADDR, 1);
    if (!bindSocket(setup))
        return false;

    m_port = setup.port;
    if (setup.mode == 3) {
        m_destination = INADDR_BROADCAST;
        if (!SetOption(m_socket, SOL_SOCKET, SO_BROADCAST, 1)) {
            Trace("NetWorking: setsockopt(SO_BROADCAST) failed with error: %d", errno);
            return false;
        }
        m_canSend = true;
    } else if (setup.mode == 2) {
        if (!joinGroup(setup))
            return false;
        Trace("NetWorking error: FD_CONNECTED!");
        m_canSend = true;
    }
    return true;
}

bool CUdpChannel::bindSocket(const UdpSetup &setup)
{
    bool listed = false;
    const QList<AdapterAddress> adapters = ListAdapterAddresses(listed);
    if (!listed) {
        Trace("NetWorking: GetAdaptersInfo failed with error %d", errno);
        return false;
    }
    // Not the address bound below: it becomes the source of sent packets and the interface for the
    // group membership.
    m_bound = ChooseBindAddress(adapters, setup.wantedAddress);
    const sockaddr_in any = SocketAddress(INADDR_ANY, setup.port);
    if (bind(m_socket, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0) {
        Trace("NetWorking: bind failed with error: %d", errno);
        return false;
    }
    Trace("NetWorking: bind to address: %s", qPrintable(boundAddress()));
    return true;
}

bool CUdpChannel::joinGroup(const UdpSetup &setup)
{
    // The system default of 1 would keep group datagrams within the local network.
    if (!SetOption(m_socket, IPPROTO_IP, IP_MULTICAST_TTL, kMulticastTtl)) {
        Trace("NetWorking: setsockopt(IP_MULTICAST_TTL) failed with error: %d", errno);
        return false;
    }
    // Loopback is on by default, so the option is touched only when it is to be switched off.
    if (!setup.multicastLoop() && !SetOption(m_socket, IPPROTO_IP, IP_MULTICAST_LOOP, 0)) {
        Trace("NetWorking: setsockopt(IP_MULTICAST_LOOP) failed with error: %d", errno);
        return false;
    }
    ip_mreq request {};
    request.imr_interface.s_addr = htonl(m_bound.address);
    // Also fills the destination that send() uses, so group packets go to the very address joined
    // here.
    if (!ParseDottedAddress(setup.groupAddress, m_destination)) {
        Trace("NetWorking: WSAJoinLeaf() failed with error: %d", EINVAL);
        return false;
    }
    request.imr_multiaddr.s_addr = htonl(m_destination);
    if (setsockopt(m_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0) {
        Trace("NetWorking: WSAJoinLeaf() failed with error: %d", errno);
        return false;
    }
    return true;
}

// May be called repeatedly: run() closes the channel and the destructor then finds -1.
void CUdpChannel::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_canSend = false;
}

int CUdpChannel::send(const uint8_t *packet, size_t size) const
{
    sockaddr_in to = SocketAddress(m_destination, m_port);
    iovec part {const_cast<uint8_t *>(packet), size};
    msghdr message {};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Leave by the chosen adapter with its address as the source.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    // Without a chosen address no control data is attached, and routing decides adapter and
    // source.
    if (m_bound.address != INADDR_ANY) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        // CMSG_LEN leaves out the trailing padding that CMSG_SPACE reserves: with 12 bytes of
        // in_pktinfo on a 64-bit system, 28 against 32.
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info {};
        info.ipi_ifindex = static_cast<int>(m_bound.interfaceIndex);
        info.ipi_spec_dst.s_addr = htonl(m_bound.address);
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    // Returns 0 or the errno value, taken at once before another call can change it.
    return sendmsg(m_socket, &message, MSG_NOSIGNAL) < 0 ? errno : 0;
}

long CUdpChannel::receive(uint8_t *buffer, size_t capacity, uint32_t &source) const
{
    sockaddr_in from {};
    socklen_t fromSize = sizeof from;
    // MSG_TRUNC makes the result the datagram's real length: 1500 bytes read into a 1024-byte
    // buffer return 1500, which DecodeNetPacket then rejects. MSG_DONTWAIT keeps a false wake-up
    // from blocking the thread where stop could not reach it.
    const ssize_t size = recvfrom(m_socket, buffer, capacity, MSG_TRUNC | MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr *>(&from), &fromSize);
    if (size >= 0)
        source = ntohl(from.sin_addr.s_addr);
    return size;
}
