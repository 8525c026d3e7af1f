// The database module on the test bus with a database of the test's own, and
// a fake head office: it keeps every record sent and, when asked, answers
// each request's record after a chosen delay from a thread of its own.
#pragma once

#include "syncnotify.h"

#include "testbus.h"
#include "testdatabase.h"

#include <QByteArray>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CSyncRequests;

struct SentRecord {
    uint32_t flags;
    QByteArray data;
};

class SyncTest : public ::testing::Test {
protected:
    SyncTest();
    ~SyncTest() override;
    void SetUp() override;
    void TearDown() override;

    // Without the database module nobody lends a connection.
    void Start(bool withDatabase = true);
    // The queue and the station registry, as the module's steps make them.
    void CreateQueueTable();
    // The log module's table as its steps leave it.
    void CreateOperlogTable();
    std::vector<SentRecord> Sent();
    // Runs the event loop until the probe has n calls (false at the shared ceiling).
    bool WaitForCalls(int n);
    // Requests made from now on wait for their replies far longer than a
    // reply takes on a loaded machine, or (short) as briefly as SetUp sets.
    static void LongTimeOuts();
    static void ShortTimeOuts();
    // Every request's worker and every reply of the head office has ended;
    // the notify object's calls they queued have run.
    void AwaitAllReplies();
    // The head office keeps its replies until let go (false: answers at once).
    void HoldReplies(bool hold);

    // The answer to a sent record: null = none. Runs on the sender's thread.
    std::function<std::optional<SentRecord>(const SentRecord &)> headOffice;
    std::chrono::milliseconds replyDelay{20};

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    std::unique_ptr<CSyncRequests> requests;
    CSyncNotifyProbe probe;
    QStringList boxes;
    QStringList traces;
    int newIds = 0;
    bool giveIds = true;   // false: PM_DB_NEW_ID answers an empty id
    bool started = false;

private:
    std::mutex m_sentMutex;
    std::vector<SentRecord> m_sent;
    std::vector<std::thread> m_replies;
    std::mutex m_holdMutex;
    std::condition_variable m_letGo;
    bool m_holdReplies = false;
};
