// Mode 1: every record is delivered locally and relayed to the local
// communication server (here a fake one in a folder of the test's own);
// the module opens no socket and starts no thread.
#include "fakerelayserver.h"
#include "workstation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives mode 1 through real driver processes and inspects both ends: the RECV lines a driver
// prints for local delivery, and the raw packets the fake server collected. The fixture puts the
// server in a temporary folder and hands the same folder to each driver it starts as TMPDIR, so
// the two meet there. Tests send commands, wait for the printed lines, then take the packets and
// cut them apart with Split. One test stands outside the fixture, because it needs a folder in
// which no server listens.
struct Packet {
    uint32_t length = 0;
    uint32_t flags = 0;
    QByteArray payload;
};

// Cuts a packet into its 8-byte header and the rest. Fewer than 8 bytes give an all-zero Packet,
// so a short packet shows up as a failed length check instead of a read past the end.
Packet Split(const QByteArray &bytes)
{
    Packet packet;
    if (bytes.size() < 8)
        return packet;
    packet.length = qFromBigEndian<uint32_t>(bytes.constData());
    std::memcpy(&packet.flags, bytes.constData() + 4, 4);   // machine order in mode 1
    packet.payload = bytes.mid(8);
    return packet;
}

class RelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(m_server.listen(QDir(m_tmp.path()).filePath(QStringLiteral("Morvex通讯服务器"))));
    }

    // A mode-1 workstation whose local sockets resolve in the test's folder.
    void start(Workstation &station, QStringList args = {})
    {
        // The mode and user go after the test's own options, so a test passes only what is special
        // to it, such as --head-office.
        args += {QStringLiteral("--mode"), QStringLiteral("1"), QStringLiteral("--user"), QStringLiteral("u1")};
        ASSERT_TRUE(station.start(args, QString(), {QStringLiteral("TMPDIR=") + m_tmp.path()}));
    }

    QTemporaryDir m_tmp;
    FakeRelayServer m_server;
};

TEST_F(RelayTest, TwoWorkstationsHandTheirRecordsToTheServer)
{
    Workstation first;
    Workstation second;
    start(first);
    start(second);

    // The local record keeps the flags as sent, 00805011. The relayed one has 0x800000 removed and
    // 0x01000000 added, which gives 01005011.
    first.command(QStringLiteral("send 805011 726f772d61"));   // "row-a", 0x800000 set by mistake
    EXPECT_EQ(first.waitFor(QStringLiteral("RECV")),
              QStringLiteral("RECV b=1 thread=main flags=00805011 len=5 data=726f772d61"));
    EXPECT_EQ(first.waitFor(QStringLiteral("SENT")), QStringLiteral("SENT 01005011"));
    second.command(QStringLiteral("sendbg 5012 726f772d62"));
    EXPECT_EQ(second.waitFor(QStringLiteral("RECV")),
              QStringLiteral("RECV b=1 thread=other flags=00005012 len=5 data=726f772d62"));

    // The second workstation gets its command only after the first has printed SENT, so packets[0]
    // is expected to be "row-a".
    const QList<QByteArray> packets = m_server.take(2);
    ASSERT_EQ(packets.size(), 2);
    const Packet a = Split(packets[0]);
    // The length field counts the header too: 8 + 5 bytes of "row-a" = 13.
    EXPECT_EQ(a.length, 13u);
    EXPECT_EQ(a.flags, 0x01005011u);
    EXPECT_EQ(a.payload, QByteArray("row-a"));
    const Packet b = Split(packets[1]);
    EXPECT_EQ(b.length, 13u);
    EXPECT_EQ(b.flags, 0x01005012u);
    EXPECT_EQ(b.payload, QByteArray("row-b"));

    for (Workstation *station : {&first, &second}) {
        station->command(QStringLiteral("status"));
        EXPECT_EQ(station->waitFor(QStringLiteral("STATUS")), QStringLiteral("STATUS mode=1 socket=0"));
        station->command(QStringLiteral("addr"));
        // The space after ADDR belongs to the expected line: an empty address follows it.
        EXPECT_EQ(station->waitFor(QStringLiteral("ADDR")), QStringLiteral("ADDR "));
        // Records from other workstations are marked b=0. Neither process may have one, though
        // both handed a record to the same server.
        EXPECT_TRUE(station->lines(QStringLiteral("RECV b=0")).isEmpty());
        EXPECT_TRUE(station->finish());
    }
}

TEST_F(RelayTest, SizesAtTheLimitAndRecordsWithoutData)
{
    Workstation station;
    start(station);
    // 1016 bytes of data and the 8-byte header make exactly 1024, the largest packet; 1017 bytes
    // make 1025 and are refused.
    const QString largest = QString(QStringLiteral("ab")).repeated(1016);
    const QString tooLong = QString(QStringLiteral("cd")).repeated(1017);
    // The oversize record goes first, so if it were relayed it would turn up as packets[0] and
    // fail the checks below.
    station.command(QStringLiteral("send 5011 ") + tooLong);
    station.command(QStringLiteral("send 5011 ") + largest);
    station.command(QStringLiteral("send 5012 - 5"));

    // Only relaying is limited: the local delivery still takes place with all 1017 bytes.
    ASSERT_TRUE(station.waitFor(QStringLiteral("RECV b=1 thread=main flags=00005011 len=1017")).size());
    EXPECT_FALSE(station.waitForTrace(QStringLiteral("Networking Error: 信息长度超长！")).isEmpty());
    EXPECT_FALSE(station.waitFor(QStringLiteral("RECV b=1 thread=main flags=00005012 len=5 data=null")).isEmpty());

    const QList<QByteArray> packets = m_server.take(2);
    ASSERT_EQ(packets.size(), 2) << "the oversize record must not be relayed";
    const Packet full = Split(packets[0]);
    EXPECT_EQ(full.length, 1024u);
    EXPECT_EQ(full.payload, QByteArray(1016, '\xab'));
    // The record was sent with length 5 but no data. Locally the 5 is kept beside data=null, while
    // the packet is a bare header of 8 bytes.
    const Packet bare = Split(packets[1]);
    EXPECT_EQ(bare.length, 8u);
    EXPECT_EQ(bare.flags, 0x01005012u);
    EXPECT_TRUE(bare.payload.isEmpty());
    EXPECT_TRUE(station.finish());
}

TEST_F(RelayTest, HeadOfficeRelaysOnlyAlerts)
{
    Workstation station;
    start(station, {QStringLiteral("--head-office")});
    station.command(QStringLiteral("send 5011 01"));
    station.command(QStringLiteral("send 85007 02"));
    EXPECT_FALSE(station.waitFor(QStringLiteral("RECV b=1 thread=main flags=00005011")).isEmpty());
    EXPECT_FALSE(station.waitFor(QStringLiteral("RECV b=1 thread=main flags=00085007")).isEmpty());
    // The 5011 record was sent first, yet the first packet must be the alert. The second take must
    // stay empty, or the other record was relayed late.
    const QList<QByteArray> packets = m_server.take(1);
    ASSERT_EQ(packets.size(), 1);
    EXPECT_EQ(Split(packets[0]).flags, 0x01085007u);
    EXPECT_TRUE(m_server.take(1, 300).isEmpty());
    EXPECT_TRUE(station.finish());
}

TEST_F(RelayTest, LogoutIsRelayedButLoginIsNot)
{
    Workstation station;
    // A name is given so that its absence can't be the reason why no login notice appears.
    start(station, {QStringLiteral("--name"), QStringLiteral("张三")});
    station.command(QStringLiteral("login"));
    station.command(QStringLiteral("logout u1"));
    // waitFor returns the oldest matching line, so a login record delivered locally would be found
    // here in place of the logout. 7531 is "u1" in hex.
    EXPECT_EQ(station.waitFor(QStringLiteral("RECV")),
              QStringLiteral("RECV b=1 thread=main flags=00001004 len=2 data=7531"));
    const QList<QByteArray> packets = m_server.take(1);
    ASSERT_EQ(packets.size(), 1);
    EXPECT_EQ(Split(packets[0]).flags, 0x01001004u);
    EXPECT_EQ(Split(packets[0]).payload, QByteArray("u1"));
    EXPECT_TRUE(station.finish());
    EXPECT_EQ(station.lines(QStringLiteral("RECV")).size(), 1) << "mode 1 sends no login notice";
}

TEST(RelayWithoutServer, DeliversLocallyAndSaysTheServerIsMissing)
{
    // With TMPDIR pointing to an empty folder the module finds no server there, and local delivery
    // must work all the same.
    QTemporaryDir empty;
    Workstation station;
    ASSERT_TRUE(station.start({QStringLiteral("--mode"), QStringLiteral("1")}, QString(),
                              {QStringLiteral("TMPDIR=") + empty.path()}));
    station.command(QStringLiteral("send 5011 41"));
    EXPECT_EQ(station.waitFor(QStringLiteral("RECV")),
              QStringLiteral("RECV b=1 thread=main flags=00005011 len=1 data=41"));
    EXPECT_FALSE(station.waitForTrace(QStringLiteral("TOLVLINK: 未找到通讯服务器窗口，发送信息失败！")).isEmpty());
    EXPECT_TRUE(station.finish());
}

} // namespace
