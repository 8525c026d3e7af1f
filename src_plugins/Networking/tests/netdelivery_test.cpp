// Records the socket thread receives while a save waits on the interface
// thread reach the modules after that save, in the order they came, through
// the delivery the module uses in the broadcast and multicast modes.
#include "netdelivery.h"
#include "eventwait.h"
#include "savewait.h"
#include "serverwait.h"
#include "testbus.h"
#include "waitgate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Handled {
    uint32_t flags;
    QByteArray data;
    bool insideAWait;
};

QByteArray Addressed(const char *user, const QByteArray &body)
{
    QByteArray payload(NET_ID_FIELD_SIZE, '\0');
    payload.replace(0, int(qstrlen(user)), user);
    return payload + body;
}

TEST(NetDelivery, RecordsArrivingDuringASaveAreHandledAfterItInOrder)
{
    std::vector<Handled> handled;
    CTestBus &bus = CTestBus::Instance();
    bus.AddHandler(PM_NET_RECEIVED, [&](intptr_t a, intptr_t b) {
        const NET_RECORD *record = BusArgA<PM_NET_RECEIVED>(a);
        if (!record || b != 0)
            return;
        handled.push_back({record->flags, QByteArray(static_cast<const char *>(record->data), int(record->len)),
                           CWaitGate::Waiting()});
    });
    bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("u1"); });

    const struct {
        uint32_t flags;
        QByteArray payload;
    } sent[] = {
        {NET_FLAG_FROM_LAN | 0x5011, "row-a"},
        {NET_FLAG_FROM_LAN | NET_FLAG_ADDRESSED | 0x5012, Addressed("u2", "not ours")},
        {NET_FLAG_FROM_LAN | NET_FLAG_ADDRESSED | 0x5013, Addressed("u1", "row-b")},
        {NET_FLAG_FROM_LAN | 0x5014, "row-c"},
    };
    CNetDelivery delivery(&CTestBus::BusSend);
    QWidget window;
    window.show();
    CSaveWait wait(&window, nullptr);
    ASSERT_TRUE(wait.Run([&] {
        // The socket thread hands over each record as it comes; the save
        // ends once the wait's loop has run what came before a last call.
        std::thread socket([&] {
            for (const auto &record : sent)
                delivery.post(record.flags, record.payload, true);
        });
        socket.join();
        std::atomic<bool> loopRanThem{false};
        QMetaObject::invokeMethod(&delivery, [&loopRanThem] { loopRanThem = true; }, Qt::QueuedConnection);
        return AwaitServer([&loopRanThem] { return loopRanThem.load(); });
    }));
    EXPECT_TRUE(handled.empty()) << "a record was handled inside the save's wait";

    EXPECT_TRUE(RunEventsUntilHolds([&] { return handled.size() >= 3; }));
    ASSERT_EQ(handled.size(), 3u);
    EXPECT_EQ(handled[0].data, QByteArray("row-a"));
    EXPECT_EQ(handled[1].data, QByteArray("row-b"));
    EXPECT_EQ(handled[1].flags, sent[2].flags);
    EXPECT_EQ(handled[2].data, QByteArray("row-c"));
    for (const Handled &record : handled)
        EXPECT_FALSE(record.insideAWait);

    // With nothing waiting, a record is handled as soon as the loop runs.
    delivery.post(NET_FLAG_FROM_LAN | 0x5015, "row-d", true);
    QCoreApplication::processEvents();
    ASSERT_EQ(handled.size(), 4u);
    EXPECT_EQ(handled[3].data, QByteArray("row-d"));
}

} // namespace
