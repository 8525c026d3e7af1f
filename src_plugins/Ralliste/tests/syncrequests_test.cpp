// The records the requests send, and how replies reach the notify object:
// matched by key and kind, read inside their length, dropped when late.
#include "syncfixture.h"

#include "syncpacket.h"
#include "syncrequests.h"

#include <cstring>

namespace {

// Low byte first, as the records carry numbers: 20608 is 0x5080 and becomes 80 50.
QByteArray LeU16(uint16_t value)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
    return bytes;
}

// A query's reply: the request's key field and kind, then the result.
SentRecord QueryReply(const SentRecord &sent, uint16_t kind, uint16_t result)
{
    // The key field goes back byte for byte, padding included. The kind is a parameter so that a
    // test can answer with a wrong one.
    QByteArray data = sent.data.left(SyncPacket::kQueryKeyField) + LeU16(kind) + LeU16(result);
    return {NET_FLAG_REPLY | NET_SYNC_QUERY, data};
}

QByteArray LeadingText(const QByteArray &data)
{
    // The constructor from a plain pointer stops at the first zero byte, which cuts off everything
    // behind the leading text.
    return QByteArray(data.constData());
}

} // namespace

// The kind sits at offset 34, so the key field holds 34 bytes with its closing zero. A key of 32
// characters fits, one of 34 does not.
TEST_F(SyncTest, QueryRecordCarriesKeyFieldAndKind)
{
    Start();
    const QByteArray key(32, 'a');
    // Without a notify object the query is still sent, but nobody is told of the outcome.
    SYNC_QUERY query{20608, nullptr};
    requests->Query(key.constData(), &query);
    SYNC_QUERY tooLong{20608, &probe};
    requests->Query(QByteArray(34, 'b').constData(), &tooLong);
    // Queries are sent from worker threads, so the list of sent records is complete only after
    // they have been joined.
    AwaitAllReplies();

    const std::vector<SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "a key of 34 characters sends nothing";
    EXPECT_EQ(sent[0].flags, NET_FLAG_REQUEST | NET_SYNC_QUERY);
    ASSERT_EQ(sent[0].data.size(), 36);
    EXPECT_EQ(sent[0].data.left(33), key + '\0');
    EXPECT_EQ(sent[0].data.mid(34, 2), LeU16(20608));
    EXPECT_TRUE(probe.calls.isEmpty());
}

TEST_F(SyncTest, QueryRepliesReachTheNotifyObject)
{
    struct Case {
        const char *name;
        uint32_t flags;       // of the reply
        uint16_t kind;        // 0: the request's
        uint16_t result;
        bool late;            // let go once the query has timed out
        QString expected;
    };
    // Apart from the first, each case spoils one thing about the reply, and the query must then
    // end in -1 by its time-out. 0x5100 differs from the request's 0x5101 in the low byte alone,
    // so both bytes have to be compared.
    const Case cases[] = {
        {"answered", NET_FLAG_REPLY | NET_SYNC_QUERY, 0, 7, false, QStringLiteral("query K 7")},
        {"kind with zero low byte", NET_FLAG_REPLY | NET_SYNC_QUERY, 0x5100, 7, false, QStringLiteral("query K -1")},
        {"other kind", NET_FLAG_REPLY | NET_SYNC_QUERY, 0x5101, 7, false, QStringLiteral("query K -1")},
        {"no reply flag", NET_SYNC_QUERY, 0, 7, false, QStringLiteral("query K -1")},
        {"after the time-out", NET_FLAG_REPLY | NET_SYNC_QUERY, 0, 7, true, QStringLiteral("query K -1")},
    };
    Start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        probe.calls.clear();
        // The function refers to the current case. That holds because AwaitAllReplies ends all
        // threads of a case before the loop moves on.
        headOffice = [&c](const SentRecord &sent) -> std::optional<SentRecord> {
            SentRecord reply = QueryReply(sent, c.kind ? c.kind : 0x5101, c.result);
            reply.flags = c.flags;
            return reply;
        };
        // A reply that answers comes long before the time-out, however busy the machine.
        c.expected.endsWith(QStringLiteral(" -1")) ? ShortTimeOuts() : LongTimeOuts();
        // In the late case the reply stays back until the -1 has arrived and is let go below, when
        // no query waits for it any more.
        HoldReplies(c.late);
        // The request asks for 0x5101, except where the reply itself says 0x5101; there it asks
        // for 0x5102 so that the two differ.
        SYNC_QUERY query{c.kind == 0x5101 ? uint16_t(0x5102) : uint16_t(0x5101), &probe};
        requests->Query("K", &query);
        ASSERT_TRUE(WaitForCalls(1));
        EXPECT_EQ(probe.calls.value(0), c.expected);
        HoldReplies(false);
        EXPECT_EQ(requests->PendingCount(), 0);
        AwaitAllReplies();
        // Still one call after everything has run: a reply that came late or didn't match adds no
        // second one.
        EXPECT_EQ(probe.calls.size(), 1);
        // AwaitAllReplies has destroyed the request object, so the next case needs a new one.
        requests = std::make_unique<CSyncRequests>(&CTestBus::BusSend);
    }
}

TEST_F(SyncTest, RefreshPushAndDataPushRecords)
{
    Start();
    // Bit 31 keeps the request flag off a refresh.
    SYNC_REQUEST refresh{"worker", "id='1'", 0x80000000u, nullptr};
    requests->Refresh(&refresh, nullptr);
    SYNC_REQUEST push{"plan", nullptr, 0, nullptr};
    requests->Push(&push, "text");
    // Four different bytes show the order on the wire: the value is expected as 04 03 02 01.
    SYNC_PUSH_VALUE value{"select", 0x01020304};
    requests->PushData(&push, &value);
    requests->Push(&push, nullptr);   // a push without text is refused
    EXPECT_EQ(requests->PendingCount(), 0) << "nobody to tell: nothing waits";
    AwaitAllReplies();

    const std::vector<SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    // Each request sends from its own worker and the order of arrival is open, so the records are
    // sorted by event code before they are compared.
    std::vector<SentRecord> byCode(3);
    for (const SentRecord &record : sent)
        byCode[NetEventCode(record.flags) == NET_SYNC_REFRESH ? 0 : NetEventCode(record.flags) == NET_SYNC_PUSH ? 1 : 2] = record;
    EXPECT_EQ(byCode[0].flags, uint32_t(NET_SYNC_REFRESH));
    // The id fills the first 32 bytes, so the comparison starts at its closing zero. Then come
    // key, condition and an empty text for the null argument. The length is given because the
    // zeros inside would otherwise end the literal.
    EXPECT_EQ(byCode[0].data.mid(32), QByteArray("\0worker\0id='1'\0\0", 16));
    EXPECT_EQ(byCode[1].flags, uint32_t(NET_SYNC_PUSH));
    // The null condition is sent as an empty text, which gives the two zeros in a row after the
    // key.
    EXPECT_EQ(byCode[1].data.mid(32), QByteArray("\0plan\0\0text\0", 12));
    EXPECT_EQ(byCode[2].flags, NET_FLAG_PUSH | NET_SYNC_PUSH_DATA);
    // 33 bytes for the id with its zero, 5 for "plan", 4 for the value and 7 for "select", 49 in
    // all.
    EXPECT_EQ(byCode[2].data.size(), 33 + 5 + 4 + 7);
    EXPECT_EQ(byCode[2].data.mid(32), QByteArray("\0plan\0\x04\x03\x02\x01select\0", 17));
}

TEST_F(SyncTest, RepliesOfTheOtherRequests)
{
    Start();
    // Each reply: the request id, then the result; a refresh reply cut short is dropped.
    headOffice = [](const SentRecord &sent) -> std::optional<SentRecord> {
        const QByteArray id = LeadingText(sent.data);
        const uint16_t code = NetEventCode(sent.flags);
        // One byte stands where the result needs two. Reading it as a result would run past the
        // end of the record.
        if (code == NET_SYNC_REFRESH && sent.data.contains("short"))
            return SentRecord{NET_FLAG_REPLY | code, id + '\0' + 'x'};
        return SentRecord{NET_FLAG_REPLY | code, id + '\0' + LeU16(code == NET_SYNC_PUSH_DATA ? 2 : 5)};
    };
    // Replies that answer come long before the time-out; the one cut short
    // is dropped, so its request waits for the short one.
    LongTimeOuts();
    SYNC_REQUEST refresh{"worker", nullptr, 0, &probe};
    requests->Refresh(&refresh, nullptr);
    // Each request is finished before the next is made, which fixes the order of the calls and
    // lets the time-outs change in between.
    ASSERT_TRUE(WaitForCalls(1));
    ShortTimeOuts();
    SYNC_REQUEST shortReply{"short", nullptr, 0, &probe};
    requests->Refresh(&shortReply, nullptr);
    ASSERT_TRUE(WaitForCalls(2));
    LongTimeOuts();
    SYNC_REQUEST push{"plan", "w", 0, &probe};
    requests->Push(&push, "t");
    ASSERT_TRUE(WaitForCalls(3));
    SYNC_PUSH_VALUE value{"page", 3};
    requests->PushData(&push, &value);
    ASSERT_TRUE(WaitForCalls(4));
    // The push ends in 0 although its reply carried 5, while the refresh and the data push hand on
    // the number they received.
    EXPECT_EQ(probe.calls, QStringList({"refresh worker 5", "refresh short -1", "push plan|w|t 0", "data plan|3|page 2"}));
    EXPECT_EQ(Sent().front().flags, NET_FLAG_REQUEST | NET_SYNC_REFRESH);
    EXPECT_EQ(requests->PendingCount(), 0);
}

TEST_F(SyncTest, WithoutIdNothingIsSent)
{
    Start(false);
    // The request gets an empty id, without which no reply could be matched, so nothing may be
    // sent and the user is told.
    giveIds = false;
    SYNC_REQUEST refresh{"worker", nullptr, 0, &probe};
    requests->Refresh(&refresh, nullptr);
    // Waits for any worker there might be, so that the empty list is not merely an early look.
    AwaitAllReplies();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(boxes, QStringList({"生成GUID失败!"}));
}
