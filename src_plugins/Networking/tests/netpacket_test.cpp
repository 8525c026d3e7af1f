// Packet building and the checks every received datagram goes through.
#include "netpacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks the packet layout in both directions: four bytes of total length, four bytes of flags,
// then the payload, at most 1024 bytes together. Encoding is compared byte by byte with the help
// of this function, and decoding is fed headers built by hand, so neither test relies on the
// opposite routine. The last test joins the two over all payload sizes. The casts come before the
// shifts because a byte of 0x80 or more, promoted to a signed int, would not fit when shifted by
// 24.
uint32_t BigEndianAt(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

struct EncodeCase {
    const char *name;
    bool hasData;
    uint32_t len;
    size_t expectedTotal;   // 0 = refused
};

TEST(NetPacket, EncodesLengthFlagsAndPayloadOrRefusesOversize)
{
    // The limit applies to header and payload together: 1016 + 8 is exactly 1024 and passes, 1017
    // gives 1025 and is refused. Without data the length of 5 is dropped, which leaves the bare
    // header of 8.
    const EncodeCase cases[] = {
        {"empty payload", true, 0, 8},
        {"one byte", true, 1, 9},
        {"largest payload", true, 1016, 1024},
        {"one byte over", true, 1017, 0},
        {"two bytes over", true, 1018, 0},
        {"null data ignores len", false, 5, 8},
    };
    // Longer than any length in the table, so even the refused rows describe memory that exists.
    // Neighbouring bytes differ, which exposes a payload copied to the wrong offset.
    std::vector<uint8_t> payload(1100);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7 + 1);
    for (const EncodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t out[kNetPacketMax];
        const size_t total = EncodeNetPacket(0x01805011, c.hasData ? payload.data() : nullptr, c.len,
                                             FlagOrder::BigEndian, out);
        ASSERT_EQ(total, c.expectedTotal);
        if (total == 0)
            continue;
        EXPECT_EQ(BigEndianAt(out), total);
        EXPECT_EQ(BigEndianAt(out + 4), 0x01805011u);
        EXPECT_EQ(std::memcmp(out + 8, payload.data(), total - 8), 0);
    }
    uint8_t out[kNetPacketMax];
    // In 32 bits 8 + 0xFFFFFFF9 comes out as 1, which would look like a small packet.
    EXPECT_EQ(EncodeNetPacket(1, payload.data(), 0xFFFFFFF9u, FlagOrder::BigEndian, out), 0u)
        << "8 + len wrapping around must not pass the size check";
}

TEST(NetPacket, LocalServerFormKeepsBigEndianLengthAndNativeFlags)
{
    const char payload[] = "abc";
    uint8_t udp[kNetPacketMax];
    uint8_t local[kNetPacketMax];
    ASSERT_EQ(EncodeNetPacket(0x01005011, payload, 3, FlagOrder::BigEndian, udp), 11u);
    ASSERT_EQ(EncodeNetPacket(0x01005011, payload, 3, FlagOrder::Native, local), 11u);
    EXPECT_EQ(std::memcmp(udp, local, 4), 0);
    uint32_t flags = 0;
    // Copied straight into an integer, with no swapping, because this form carries the flags in
    // the machine's own byte order.
    std::memcpy(&flags, local + 4, 4);
    EXPECT_EQ(flags, 0x01005011u);
    EXPECT_EQ(std::memcmp(udp + 8, local + 8, 3), 0);
}

struct DecodeCase {
    const char *name;
    // Kept apart from lengthField, so that a row can let the received size and the size claimed in
    // the header disagree.
    size_t size;            // bytes received (may exceed what the buffer holds)
    uint32_t lengthField;
    PacketCheck expected;
    uint32_t expectedLen;
};

TEST(NetPacket, AcceptsOnlyDatagramsWhoseLengthFieldMatches)
{
    const DecodeCase cases[] = {
        {"nothing", 0, 0, PacketCheck::Short, 0},
        {"truncated header", 7, 7, PacketCheck::Short, 0},
        {"bare header", 8, 8, PacketCheck::Valid, 0},
        {"payload", 24, 24, PacketCheck::Valid, 16},
        {"largest", 1024, 1024, PacketCheck::Valid, 1016},
        {"field says less than received", 24, 20, PacketCheck::BadLength, 0},
        {"field says more than received", 20, 24, PacketCheck::BadLength, 0},
        {"field below the header", 8, 4, PacketCheck::BadLength, 0},
        {"field huge", 8, 0xFFFFFFFF, PacketCheck::BadLength, 0},
        {"datagram over the limit, field matching", 1025, 1025, PacketCheck::BadLength, 0},
        {"datagram over the limit, field 1024", 1500, 1024, PacketCheck::BadLength, 0},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Larger than the longest size in the table, 1500, so the decoder is never told of bytes
        // that are not there.
        uint8_t bytes[1600] = {};
        bytes[0] = static_cast<uint8_t>(c.lengthField >> 24);
        bytes[1] = static_cast<uint8_t>(c.lengthField >> 16);
        bytes[2] = static_cast<uint8_t>(c.lengthField >> 8);
        bytes[3] = static_cast<uint8_t>(c.lengthField);
        bytes[4] = 0x01;
        bytes[7] = 0x11;
        NetPacketView view;
        ASSERT_EQ(DecodeNetPacket(bytes, c.size, view), c.expected);
        if (c.expected != PacketCheck::Valid)
            continue;
        EXPECT_EQ(view.flags, 0x01000011u);
        EXPECT_EQ(view.len, c.expectedLen);
        // The view points into the received buffer and holds no copy, so it is good only as long
        // as that buffer. An empty payload gives a null pointer, not the address behind the
        // header.
        EXPECT_EQ(view.data, c.expectedLen ? bytes + 8 : nullptr);
    }
}

TEST(NetPacket, RoundTripsEveryPayloadSize)
{
    uint8_t payload[kNetPayloadMax];
    for (size_t i = 0; i < sizeof payload; ++i)
        payload[i] = static_cast<uint8_t>(i ^ 0x5A);
    for (uint32_t len = 0; len <= kNetPayloadMax; ++len) {
        uint8_t packet[kNetPacketMax];
        // len stays far below 0x80000, so the flags differ in each round and a value left from the
        // round before would be noticed.
        const size_t total = EncodeNetPacket(0x80000 | len, payload, len, FlagOrder::BigEndian, packet);
        NetPacketView view;
        ASSERT_EQ(DecodeNetPacket(packet, total, view), PacketCheck::Valid) << len;
        ASSERT_EQ(view.flags, 0x80000 | len);
        ASSERT_EQ(view.len, len);
        // Length 0 is tested first because view.data is null then and must not be passed to
        // memcmp.
        ASSERT_TRUE(len == 0 || std::memcmp(view.data, payload, len) == 0) << len;
    }
}

} // namespace
