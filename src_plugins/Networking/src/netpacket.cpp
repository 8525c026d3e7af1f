// Packet building and checking; every received datagram passes through
// DecodeNetPacket before any byte of it is trusted.
#include "netpacket.h"

#include <QtEndian>

#include <cstring>

size_t EncodeNetPacket(uint32_t flags, const void *data, uint32_t len, FlagOrder order, uint8_t *out)
{
    std::memset(out, 0, kNetPacketMax);
    size_t total = kNetHeaderSize;
    if (data) {
        // Compare the payload, not 8 + len: a huge len must not wrap around.
        if (len > kNetPayloadMax)
            return 0;
        total += len;
        std::memcpy(out + kNetHeaderSize, data, len);
    }
    if (order == FlagOrder::BigEndian)
        qToBigEndian<uint32_t>(flags, out + 4);
    else
        std::memcpy(out + 4, &flags, sizeof flags);
    qToBigEndian<uint32_t>(static_cast<uint32_t>(total), out);
    return total;
}

PacketCheck DecodeNetPacket(const uint8_t *bytes, size_t size, NetPacketView &out)
{
    if (size < kNetHeaderSize)
        return PacketCheck::Short;
    const uint32_t total = qFromBigEndian<uint32_t>(bytes);
    if (size > kNetPacketMax || total != size)
        return PacketCheck::BadLength;
    out.flags = qFromBigEndian<uint32_t>(bytes + 4);
    out.len = total - static_cast<uint32_t>(kNetHeaderSize);
    out.data = out.len ? bytes + kNetHeaderSize : nullptr;
    return PacketCheck::Valid;
}
