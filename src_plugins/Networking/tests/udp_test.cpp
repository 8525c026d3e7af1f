// Modes 2 and 3 between workstations in two network namespaces of the
// test's own: exchange by broadcast and multicast, the source and length
// checks, a burst of random datagrams and the restart of the socket thread.
// Without namespaces (no root, no ip tool) these tests skip.
#include "netnamespaces.h"
#include "workstation.h"

#include <QSet>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

namespace {

// Runs driver processes in two network namespaces and compares the lines they print with lines
// built by the same helpers that build the datagrams. Tests either let two workstations exchange
// records, or send hand-made datagrams from a raw socket to one of them. A record with known
// content often closes a sequence: once it has arrived, the earlier ones have been dealt with and
// the collected lines can be counted. The fixture creates the namespaces before each test and
// skips the test where that isn't possible.
constexpr uint16_t kPort = 9002;

// Builds header and payload with both header fields big-endian, unlike mode 1, where the flags are
// in machine order. lengthChange falsifies only the length field: 16 bytes of payload with -4 make
// a datagram that says 20 while 24 bytes arrive.
QByteArray Datagram(uint32_t flags, const QByteArray &payload, int lengthChange = 0)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<uint32_t>(static_cast<uint32_t>(8 + payload.size() + lengthChange), bytes.data());
    qToBigEndian<uint32_t>(flags, bytes.data() + 4);
    return bytes + payload;
}

// The RECV line a driver prints for a record from another workstation.
QString Received(uint32_t flags, const QByteArray &payload, bool hasData = true)
{
    // Flags are padded to eight hex digits, so 0x5011 with "c" gives "flags=00005011 len=1
    // data=63". Without data the driver prints the word null, not an empty string.
    return QStringLiteral("RECV b=0 thread=main flags=%1 len=%2 data=%3")
        .arg(flags, 8, 16, QLatin1Char('0'))
        .arg(payload.size())
        .arg(hasData ? QString::fromLatin1(payload.toHex()) : QStringLiteral("null"));
}

// The flags go out in hex without padding: 0x5011 with "row-1" becomes "send 5011 726f772d31". An
// empty payload leaves the line ending in a space.
QString SendCommand(uint32_t flags, const QByteArray &payload)
{
    return QStringLiteral("send %1 %2").arg(flags, 0, 16).arg(QString::fromLatin1(payload.toHex()));
}

// Pads a user id with zero bytes to the 34 bytes that precede the text of an addressed record or a
// login notice. The id must not be longer than that; "ua" gets 32 zeros.
QByteArray IdField(const QByteArray &id)
{
    return id + QByteArray(34 - id.size(), '\0');
}

class UdpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also keeps the test body from running, so no driver is started on
        // the machine's own network.
        if (geteuid() != 0)
            GTEST_SKIP() << "creating network namespaces needs root; broadcast and multicast are never "
                            "tested on the machine's own interfaces";
        const QString error = m_ns.create();
        if (!error.isEmpty())
            GTEST_SKIP() << "cannot create network namespaces (" << error.toStdString()
                         << "); broadcast and multicast are never tested on the machine's own interfaces";
    }

    void start(Workstation &station, const QString &ns, const QStringList &args)
    {
        ASSERT_TRUE(station.start(args, ns)) << station.trace().toStdString();
        // A datagram that arrives before the socket is bound is lost, so a test may send only
        // after the driver reports the socket as ready.
        ASSERT_TRUE(station.waitForSocket()) << station.trace().toStdString();
    }

    // Workstations are locals of the test bodies, so their processes have ended before this member
    // is destroyed.
    NetNamespaces m_ns;
};

// Sends a record from one side and checks that the other sees it once with
// b = 0 and the sender only its local delivery.
void ExpectExchange(Workstation &from, Workstation &to, uint32_t code, const QByteArray &payload)
{
    // The code is passed without 0x01000000. The local line shows it that way, while the other
    // side sees it with the bit set, because the module adds it on transmission.
    from.command(SendCommand(code, payload));
    EXPECT_EQ(from.waitFor(QStringLiteral("RECV b=1")),
              QStringLiteral("RECV b=1 thread=main flags=%1 len=%2 data=%3")
                  .arg(code, 8, 16, QLatin1Char('0')).arg(payload.size()).arg(QString::fromLatin1(payload.toHex())));
    // An empty payload prints differently on the two sides: "data=" with nothing after it at the
    // sender, "data=null" at the receiver.
    EXPECT_EQ(to.waitFor(QStringLiteral("RECV b=0")), Received(0x01000000 | code, payload, !payload.isEmpty()));
}

TEST_F(UdpTest, BroadcastWithDefaultSettingsReachesTheOtherWorkstationOnce)
{
    Workstation first;
    Workstation second;
    start(first, m_ns.first, {"--user", "ua", "--name", "甲"});   // no Mode, no port: broadcast on 9002
    start(second, m_ns.second, {"--user", "ub", "--name", "乙"});
    first.command(QStringLiteral("status"));
    EXPECT_EQ(first.waitFor(QStringLiteral("STATUS")), QStringLiteral("STATUS mode=3 socket=1"));
    first.command(QStringLiteral("addr"));
    EXPECT_EQ(first.waitFor(QStringLiteral("ADDR")), QStringLiteral("ADDR 10.77.0.1"));

    ExpectExchange(first, second, 0x5011, "row-1");
    ExpectExchange(second, first, 0x5012, "row-2");

    first.command(QStringLiteral("login"));
    // The id field of 34 bytes and one character of 3 bytes in UTF-8 make the 37 bytes expected
    // below.
    const QByteArray login = IdField("ua") + QByteArray("甲");
    EXPECT_EQ(second.waitFor(QStringLiteral("RECV b=0")), Received(0x01001003, login));
    EXPECT_FALSE(first.waitFor(QStringLiteral("RECV b=1 thread=main flags=00001003 len=37")).isEmpty());

    // Addressed records: delivered without the id only where that user is logged in.
    first.command(SendCommand(0x15007, IdField("uz") + "no"));
    // The record for "uz", who is logged in on neither side, went out just before. If it were
    // delivered, the next wait would find it first and fail. This one arrives as "hi", with the
    // 34-byte id cut off.
    first.command(SendCommand(0x15007, IdField("ub") + "hi"));
    first.command(SendCommand(0x15008, "ub"));   // too short to carry an id: unchanged
    EXPECT_EQ(second.waitFor(QStringLiteral("RECV b=0")), Received(0x01015007, "hi"));
    EXPECT_EQ(second.waitFor(QStringLiteral("RECV b=0")), Received(0x01015008, "ub"));

    first.command(QStringLiteral("logout ua"));
    // The logout notice carries the id as it is, without the padding that the login notice uses.
    EXPECT_EQ(second.waitFor(QStringLiteral("RECV b=0")), Received(0x01001004, "ua"));
    // The single record is "row-2" from the second workstation. lines() also counts those already
    // returned by waitFor, so the totals cover the whole test.
    EXPECT_EQ(first.lines(QStringLiteral("RECV b=0")).size(), 1) << "no own echo";
    // The five are "row-1", the login, "hi", the short "ub" and the logout.
    EXPECT_EQ(second.lines(QStringLiteral("RECV b=0")).size(), 5) << "each record once";
    EXPECT_TRUE(second.finish());
    EXPECT_TRUE(first.finish());
}

TEST_F(UdpTest, MulticastOnTheDefaultGroupSkipsTheOwnEcho)
{
    Workstation first;
    Workstation second;
    // Chain mode keeps multicast loopback on, so the first one hears its own group.
    start(first, m_ns.first, {"--mode", "2", "--user", "ua", "--chain"});
    // This side names port 9002 and the first one leaves it out, so the exchange works only if the
    // default is the same. Neither names a group.
    start(second, m_ns.second, {"--mode", "2", "--port", "9002", "--user", "ub"});
    ExpectExchange(first, second, 0x5021, "booking");
    ExpectExchange(second, first, 0x5022, QByteArray());
    // This last exchange gives an echo of "booking" time to appear before the lines are counted.
    ExpectExchange(first, second, 0x5023, "marker");
    EXPECT_EQ(first.lines(QStringLiteral("RECV b=0")).size(), 1);
    EXPECT_EQ(second.lines(QStringLiteral("RECV b=0")).size(), 2);
    EXPECT_TRUE(first.finish());
    EXPECT_TRUE(second.finish());
}

TEST_F(UdpTest, OnlyWellFormedDatagramsFromTrustedSourcesArrive)
{
    for (const char *extra : {"8.8.8.8/32", "172.32.0.1/32", "172.20.1.5/32"})
        ASSERT_TRUE(m_ns.ip(m_ns.second, {"addr", "add", extra, "dev", "v2"}));
    Workstation station;
    start(station, m_ns.first, {"--mode", "3", "--user", "ua"});

    // Two pairs of cases mark the limits. From the station's own address a datagram is dropped
    // with 0x01000000 set, as its own echo, but delivered without it. As to size, 1016 + 8 = 1024
    // bytes pass, while 1022 + 8 = 1030 bytes are dropped even though the length field says 1024.
    const struct {
        const char *name;
        bool inFirst;           // sent from inside the station's own namespace
        const char *source;
        const char *target;
        QByteArray bytes;
        QString expected;       // empty: dropped
    } cases[] = {
        {"public source", false, "8.8.8.8", "10.77.0.1", Datagram(0x5011, "a"), {}},
        {"just outside 172.16/12", false, "172.32.0.1", "10.77.0.1", Datagram(0x5011, "b"), {}},
        {"inside 172.16/12", false, "172.20.1.5", "10.77.0.1", Datagram(0x5011, "c"), Received(0x5011, "c")},
        {"neighbour", false, "10.77.0.2", "10.77.0.1", Datagram(0x5011, "d"), Received(0x5011, "d")},
        {"loopback", true, "127.0.0.1", "127.0.0.1", Datagram(0x5011, "e"), Received(0x5011, "e")},
        {"own echo", true, "10.77.0.1", "10.77.0.1", Datagram(0x1005011, "f"), {}},
        {"own address, not transmitted", true, "10.77.0.1", "10.77.0.1", Datagram(0x5011, "g"),
         Received(0x5011, "g")},
        {"length says 20, 24 arrive", false, "10.77.0.2", "10.77.0.1", Datagram(0x5011, QByteArray(16, 'h'), -4), {}},
        {"length says more than arrives", false, "10.77.0.2", "10.77.0.1", Datagram(0x5011, "i", 3), {}},
        {"truncated header", false, "10.77.0.2", "10.77.0.1", Datagram(0x5011, {}).left(7), {}},
        {"over 1024, length matching", false, "10.77.0.2", "10.77.0.1", Datagram(0x5011, QByteArray(1492, 'j')), {}},
        {"over 1024, length says 1024", false, "10.77.0.2", "10.77.0.1",
         Datagram(0x5011, QByteArray(1022, 'k'), -6), {}},
        {"bare header", false, "10.77.0.2", "10.77.0.1", Datagram(0x5014, {}), Received(0x5014, {}, false)},
        {"largest", false, "10.77.0.2", "10.77.0.1", Datagram(0x5015, QByteArray(1016, 'l')),
         Received(0x5015, QByteArray(1016, 'l'))},
    };
    QStringList expected;
    for (const auto &c : cases) {
        // Loopback and the station's own address can be used as a source only from inside its own
        // namespace; the other cases come from the neighbour.
        const int socket = m_ns.boundSocket(c.inFirst ? m_ns.first : m_ns.second, c.source);
        ASSERT_GE(socket, 0) << c.name;
        EXPECT_TRUE(SendDatagram(socket, c.target, kPort, c.bytes)) << c.name;
        close(socket);
        if (!c.expected.isEmpty())
            expected.append(c.expected);
        QThread::msleep(5);   // keep arrival order equal to the table's
    }
    const int neighbour = m_ns.boundSocket(m_ns.second, "10.77.0.2");
    // The closing record is valid, so once it shows up the table's datagrams have been handled and
    // a missing line means a dropped one.
    ASSERT_TRUE(SendDatagram(neighbour, "10.77.0.1", kPort, Datagram(0x5016, "end")));
    close(neighbour);
    expected.append(Received(0x5016, "end"));

    ASSERT_FALSE(station.waitFor(Received(0x5016, "end")).isEmpty());
    // Comparing whole lists checks order, content and that nothing extra arrived, all at once.
    EXPECT_EQ(station.lines(QStringLiteral("RECV b=0")), expected);
    EXPECT_TRUE(station.trace().contains(QStringLiteral("NetWorking:读取到消息长度非法或消息不完整！TOLV.Abnormal")));
    EXPECT_TRUE(station.finish());
}

TEST_F(UdpTest, SurvivesABurstOfRandomDatagrams)
{
    Workstation station;
    start(station, m_ns.first, {"--mode", "3", "--user", "ua"});
    const int socket = m_ns.boundSocket(m_ns.second, "10.77.0.2");
    ASSERT_GE(socket, 0);

    // A fixed seed makes each run send the same sequence, so a failure can be repeated.
    std::mt19937 random(8102);
    auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    // Collects the lines that may appear. Datagrams can be lost under load, so the test asks that
    // nothing else arrives, not that each of these does.
    QSet<QString> deliverable;
    for (int i = 0; i < 1500; ++i) {
        QByteArray payload(static_cast<qsizetype>(below(1100)), '\0');
        for (char &byte : payload)
            byte = static_cast<char>(below(256));
        QByteArray bytes;
        const uint32_t flags = static_cast<uint32_t>(random());
        switch (below(3)) {
        case 0:   // noise
            bytes = payload;
            break;
        case 1: { // a length field that is off by 1 to 32 either way
            const int change = static_cast<int>(below(32)) + 1;
            bytes = Datagram(flags, payload, below(2) ? change : -change);
            break;
        }
        default:  // well formed when it fits
            // below(1017) gives 0 to 1016, so header and payload together stay within 1024 bytes.
            payload.truncate(below(1017));
            bytes = Datagram(flags, payload);
            // With 0x10000 set and more than 34 bytes, the start of the payload is taken as a user
            // id. Random bytes don't name "ua", so such a record isn't expected; with 34 bytes or
            // fewer it is delivered unchanged.
            const bool addressedElsewhere = (flags & 0x10000) && payload.size() > 34;
            if (!addressedElsewhere)
                deliverable.insert(Received(flags, payload, !payload.isEmpty()));
        }
        ASSERT_TRUE(SendDatagram(socket, "10.77.0.1", kPort, bytes));
        if (i % 50 == 49)
            QThread::msleep(10);   // bounded rate: the receive buffer is not the subject here
    }
    ASSERT_TRUE(SendDatagram(socket, "10.77.0.1", kPort, Datagram(0x5016, "end")));
    close(socket);

    ASSERT_FALSE(station.waitFor(Received(0x5016, "end"), 30000).isEmpty());
    const QStringList received = station.lines(QStringLiteral("RECV b=0"));
    // About 500 of the 1500 datagrams are well formed and roughly half of those are addressed
    // elsewhere, so some 250 can arrive. The limit of 100 leaves room for losses and still proves
    // that records got through.
    EXPECT_GT(received.size(), 100);
    for (const QString &line : received)
        EXPECT_TRUE(line == Received(0x5016, "end") || deliverable.contains(line)) << line.left(120).toStdString();
    // The thread that receives must have outlived the burst with its socket still open.
    station.command(QStringLiteral("status"));
    EXPECT_EQ(station.waitFor(QStringLiteral("STATUS")), QStringLiteral("STATUS mode=3 socket=1"));
    EXPECT_TRUE(station.finish());
}

TEST_F(UdpTest, SocketThreadRestartsAfterAFailedSetUp)
{
    // Holding the port without address reuse makes the module's bind fail.
    const int blocker = m_ns.boundSocket(m_ns.first, "0.0.0.0", kPort);
    ASSERT_GE(blocker, 0);
    Workstation station;
    // The fixture's start() is not used here, because it waits for a ready socket and the port is
    // still taken.
    ASSERT_TRUE(station.start({"--mode", "3"}, m_ns.first));
    // 98 is EADDRINUSE on Linux.
    EXPECT_FALSE(station.waitForTrace(QStringLiteral("NetWorking: bind failed with error: 98")).isEmpty());
    station.command(QStringLiteral("send 5011 41"));
    // Local delivery doesn't depend on the socket: the record arrives here although sending it
    // fails.
    EXPECT_FALSE(station.waitFor(QStringLiteral("RECV b=1 thread=main flags=00005011")).isEmpty());
    EXPECT_FALSE(station.waitForTrace(QStringLiteral("Networking: 未成功连接，发送信息失败！")).isEmpty());
    station.command(QStringLiteral("addr"));
    EXPECT_EQ(station.waitFor(QStringLiteral("ADDR")), QStringLiteral("ADDR "));

    // Only now can a new bind succeed, so a ready socket after this point comes from a restarted
    // thread.
    close(blocker);
    EXPECT_TRUE(station.waitForSocket(8000)) << "the monitor restarts the socket thread 3 seconds later";
    EXPECT_TRUE(station.finish(1000)) << "exit wakes the socket thread at once";
}

TEST_F(UdpTest, LoginNoticeNeedsANameThatFitsItsField)
{
    Workstation station;
    // 12 characters of 3 bytes each: more than the 33 bytes the field holds.
    start(station, m_ns.first, {"--user", "ua", "--name", "一二三四五六七八九十甲乙"});
    station.command(QStringLiteral("login"));
    // Commands are carried out in the order they are written. Once this record is delivered, a
    // login notice would have been printed already, and the count of one covers just this record.
    station.command(SendCommand(0x5016, "end"));
    ASSERT_FALSE(station.waitFor(QStringLiteral("RECV b=1 thread=main flags=00005016")).isEmpty());
    EXPECT_EQ(station.lines(QStringLiteral("RECV")).size(), 1) << "no login notice, not even locally";
    EXPECT_TRUE(station.finish());
}

} // namespace
