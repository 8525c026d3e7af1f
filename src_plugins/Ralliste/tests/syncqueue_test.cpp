// Queueing a changed record: one row per record and code, from one desk or
// two at once, a carried row waiting again, and what the caller hears.
#include "syncfixture.h"

#include "syncqueue.h"

#include <thread>

// The second call finds the row of the first and must not add another. The last argument, false
// here, makes the outcome appear in a message box; with true the caller is left in peace.
TEST_F(SyncTest, QueueingAgainKeepsOneRowWaiting)
{
    Start();
    CreateQueueTable();
    const int code = NET_SYNC_QUERY;
    EXPECT_EQ(SyncQueue::Queue(&CTestBus::BusSend, "A1", code, false), SyncQueue::kQueued);
    EXPECT_EQ(SyncQueue::Queue(&CTestBus::BusSend, "A1", code, false), SyncQueue::kQueued);
    EXPECT_EQ(db.Value("select count(*) from Ralliste"), "1");
    // Mode 2 is the one the queue list shows as 个性化传送.
    EXPECT_EQ(db.Value("select bDirect from Ralliste"), "2");
    // Plays the carry that has sent the row. Queueing the same record again must set bOK back to
    // 0, or the newer change would never go out. After three calls changes stands at 2, one less
    // than the calls.
    ASSERT_TRUE(db.Exec("update Ralliste set bOK=1"));
    EXPECT_EQ(SyncQueue::Queue(&CTestBus::BusSend, "A1", code, false), SyncQueue::kQueued);
    EXPECT_EQ(db.Rows("select bOK, changes from Ralliste"), (QList<QStringList>{{"0", "2"}}));
    // Every carry reads the waiting rows through their key.
    EXPECT_EQ(db.Rows("select COLUMN_NAME from information_schema.STATISTICS where TABLE_SCHEMA=database() "
                      "and TABLE_NAME='Ralliste' and INDEX_NAME='waiting' order by SEQ_IN_INDEX"),
              (QList<QStringList>{{"bOK"}, {"id"}}));
    EXPECT_EQ(boxes, QStringList({"已经放入传输任务列表！", "已经放入传输任务列表！", "已经放入传输任务列表！"}));
    EXPECT_EQ(SyncQueue::Queue(&CTestBus::BusSend, "A1", 0, false), SyncQueue::kFailed);
    EXPECT_EQ(boxes.size(), 3) << "code 0 does nothing";
}

TEST_F(SyncTest, TwoDesksQueueingAtOnceKeepOneRow)
{
    Start();
    CreateQueueTable();
    // Five rounds with a new id each give the two threads five chances to insert the same pair at
    // the same moment.
    for (int round = 0; round < 5; ++round) {
        const QByteArray id = QByteArray("R") + QByteArray::number(round);
        // Neither value is a result of Queue that the test accepts, and each thread writes its own
        // element, so no lock is needed before the joins.
        int results[2] = {-1, -1};
        std::thread first([&] { results[0] = SyncQueue::Queue(&CTestBus::BusSend, id.constData(), 7, true); });
        std::thread second([&] { results[1] = SyncQueue::Queue(&CTestBus::BusSend, id.constData(), 7, true); });
        first.join();
        second.join();
        EXPECT_EQ(results[0], SyncQueue::kQueued);
        EXPECT_EQ(results[1], SyncQueue::kQueued);
    }
    EXPECT_EQ(db.Value("select count(*) from Ralliste"), "5");
    EXPECT_TRUE(boxes.isEmpty());
}

// Without the database module no connection is lent. The same failure is told in a box when the
// last argument is false, and goes to the trace when it is true, which leaves the box count at 1.
TEST_F(SyncTest, WithoutConnectionQueueFails)
{
    Start(false);
    EXPECT_EQ(SyncQueue::Queue(&CTestBus::BusSend, "A1", 7, false), SyncQueue::kFailed);
    EXPECT_EQ(boxes, QStringList({"操作不成功！原因：无法获得数据库连接。"}));
    EXPECT_EQ(SyncQueue::Queue(&CTestBus::BusSend, "A1", 7, true), SyncQueue::kFailed);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(traces.contains("Error:创建重传记录不成功！原因：无法获得数据库连接。"));
}
