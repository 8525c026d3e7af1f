// The wire form of one workstation record: total length (big-endian), flags,
// payload; one UDP datagram, or one local message in mode 1 where the flags
// travel in the machine's own byte order. At most 1024 bytes, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kNetPacketMax = 1024;
constexpr size_t kNetHeaderSize = 8;
constexpr size_t kNetPayloadMax = kNetPacketMax - kNetHeaderSize;

enum class FlagOrder { BigEndian, Native };

// Builds the packet in out (kNetPacketMax bytes). A null data gives a bare
// header whatever len says. Returns the total length, or 0 when the payload
// does not fit (nothing may be sent then).
size_t EncodeNetPacket(uint32_t flags, const void *data, uint32_t len, FlagOrder order, uint8_t *out);

// A received packet; data points into the datagram (null when it has no payload).
struct NetPacketView {
    uint32_t flags = 0;
    const uint8_t *data = nullptr;
    uint32_t len = 0;
};

enum class PacketCheck {
    Valid,
    Short,     // fewer bytes than a header: dropped silently
    BadLength, // length field disagrees with the datagram, or over kNetPacketMax
};

// Checks a datagram of size bytes (its real size, even when more than was
// read) and, when valid, fills out.
PacketCheck DecodeNetPacket(const uint8_t *bytes, size_t size, NetPacketView &out);
