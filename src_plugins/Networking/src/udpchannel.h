// The UDP socket of modes 2 and 3: set-up (buffers, address reuse, the
// adapter address to work on, broadcast permission or group join), sending
// one packet and receiving one datagram. Used by the socket thread only,
// except send, which any sending thread may call while the socket is open.
#pragma once

#include "netaddress.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

struct UdpSetup {
    uint16_t mode = 3;          // 2 multicast, 3 broadcast; others never get a send socket
    QString groupAddress;
    uint16_t port = 0;
    QString wantedAddress;      // the configured bound address; may be empty
    std::function<bool()> multicastLoop;   // asked only in mode 2
};

class CUdpChannel {
public:
    CUdpChannel() = default;
    ~CUdpChannel();
    CUdpChannel(const CUdpChannel &) = delete;
    CUdpChannel &operator=(const CUdpChannel &) = delete;

    // Writes the debug line of the failing step and returns false.
    bool open(const UdpSetup &setup);
    void close();

    int handle() const { return m_socket; }
    bool canSend() const { return m_canSend; }
    // The address actually worked on, dotted (0.0.0.0 when on any address).
    QString boundAddress() const { return DottedAddress(m_bound.address); }

    // 0 on success, else the errno of the failed send.
    int send(const uint8_t *packet, size_t size) const;

    // One datagram into buffer (capacity bytes). Returns its real size, which
    // may exceed capacity, or -1 with errno set.
    long receive(uint8_t *buffer, size_t capacity, uint32_t &source) const;

private:
    bool bindSocket(const UdpSetup &setup);
    bool joinGroup(const UdpSetup &setup);

    int m_socket = -1;
    bool m_canSend = false;
    AdapterAddress m_bound;
    uint32_t m_destination = 0;
    uint16_t m_port = 0;
};
