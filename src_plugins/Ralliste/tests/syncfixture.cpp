// The shared fixture of the synchronisation tests.
#include "syncfixture.h"

#include "rallisteschema.h"
#include "syncrequests.h"

#include "eventwait.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <unistd.h>

namespace {
// The trace sink below captures nothing, so it reaches the running test's list through this
// pointer. It is null between tests, and the sink drops a line that comes while it is null.
QStringList *g_syncTraces = nullptr;
}

// Each test gets a database named after itself and the process, so two runs on one server don't
// meet. The name is cut to 40 characters, which with the prefix and the process id stays below
// MySQL's limit of 64. Two tests whose names agree in the first 40 characters would get the same
// name within one process.
SyncTest::SyncTest()
    : db(QStringLiteral("q8_sync_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

SyncTest::~SyncTest() = default;

void SyncTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    // No dialog opens in these tests: the text is kept for the test to compare and the answer is
    // OK. A question is therefore answered with consent, which the batch deletion in the view
    // tests relies on.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Ok;
    });
    g_syncTraces = &traces;
    // Lines are trimmed so that a test can look up a whole line without its line ending.
    SetTraceSink([](const QString &line) {
        if (g_syncTraces)
            *g_syncTraces << line.trimmed();
    });
    // Short is the default, so a request left unanswered ends quickly. A test that needs an answer
    // to win against the time-out asks for the long ones.
    ShortTimeOuts();
}

void SyncTest::LongTimeOuts()
{
    CSyncRequests::SetTimeouts(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
}

void SyncTest::ShortTimeOuts()
{
    CSyncRequests::SetTimeouts(std::chrono::milliseconds(400), std::chrono::milliseconds(600));
}

void SyncTest::HoldReplies(bool hold)
{
    {
        // The flag changes under the mutex the reply threads test it with, so a thread about to
        // wait can't miss the wake-up that follows.
        std::lock_guard lock(m_holdMutex);
        m_holdReplies = hold;
    }
    m_letGo.notify_all();
}

void SyncTest::AwaitAllReplies()
{
    // A held reply would never end and the joins below would block, so letting go comes first.
    // Afterwards requests is null, and a test that goes on sending must make a new object.
    HoldReplies(false);
    const auto joinReplies = [this] {
        std::vector<std::thread> replies;
        {
            std::lock_guard lock(m_sentMutex);
            // The threads are taken out under the lock and joined outside it. A worker still
            // sending needs the same mutex to record its message and add its reply.
            replies.swap(m_replies);
        }
        for (std::thread &thread : replies)
            thread.join();
    };
    joinReplies();
    requests.reset();   // joins its workers, which send before they end
    // The second round collects the replies to whatever the workers sent while they were being
    // joined.
    joinReplies();
    // Calls to the probe are queued for this thread, so without this a test would look at the list
    // before they had run.
    QCoreApplication::sendPostedEvents();
}

void SyncTest::Start(bool withDatabase)
{
    if (withDatabase) {
        // A failed load returns from here with requests still null and started still false, so
        // TearDown leaves out the bus exit.
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    }
    bus.AddHandler(PM_DB_NEW_ID, [this](intptr_t, intptr_t b) {
        // With giveIds off the caller's string stays as it was. Otherwise the counter becomes 32
        // hexadecimal digits padded with zeros: the first id is 31 zeros and a 1, the 26th ends in
        // 1a.
        if (!giveIds)
            return;
        *BusArgB<PM_DB_NEW_ID>(b) = QStringLiteral("%1").arg(++newIds, 32, 16, QLatin1Char('0'));
    });
    bus.AddHandler(PM_NET_SEND, [this](intptr_t a, intptr_t) {
        const NET_RECORD *record = BusArgA<PM_NET_SEND>(a);
        // The bytes are copied because the record belongs to the sender, while the list and the
        // reply outlive this call.
        SentRecord sent{record->flags, QByteArray(static_cast<const char *>(record->data), record->len)};
        {
            // Requests send from worker threads, so the list needs the lock. It is released before
            // headOffice runs, which keeps the test's own function out of the locked part.
            std::lock_guard lock(m_sentMutex);
            m_sent.push_back(sent);
        }
        if (!headOffice)
            return;
        std::optional<SentRecord> reply = headOffice(sent);
        if (!reply)
            return;
        std::lock_guard lock(m_sentMutex);
        // The thread takes its own copies of the reply and the delay, so a test may change
        // headOffice or replyDelay for the next request without touching this one.
        m_replies.emplace_back([this, reply = *reply, delay = replyDelay] {
            std::this_thread::sleep_for(delay);
            {
                std::unique_lock hold(m_holdMutex);
                m_letGo.wait(hold, [this] { return !m_holdReplies; });
            }
            // The answer only borrows the bytes of the reply held by this thread, so it is valid
            // no longer than the send below.
            NET_RECORD answer{reply.flags, reply.data.constData(), static_cast<uint32_t>(reply.data.size())};
            CTestBus::BusSend(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&answer), 0);
        });
    });
    // Replies come back over the bus as received records. The check covers the time after
    // AwaitAllReplies, when there is no request object to take them.
    bus.AddHandler(PM_NET_RECEIVED, [this](intptr_t a, intptr_t) {
        if (requests)
            requests->OnReceived(BusArgA<PM_NET_RECEIVED>(a));
    });
    bus.RunHostInit();
    requests = std::make_unique<CSyncRequests>(&CTestBus::BusSend);
    started = true;
}

void SyncTest::TearDown()
{
    // A thread waiting for m_letGo could not be joined, so held replies are let go first. The
    // message box and trace hooks are global and reach into this object, so they are removed
    // before it goes.
    HoldReplies(false);
    for (std::thread &thread : m_replies)
        thread.join();
    m_replies.clear();
    requests.reset();
    SetMessageBoxAnswerer({});
    SetTraceSink(nullptr);
    g_syncTraces = nullptr;
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

void SyncTest::CreateOperlogTable()
{
    // Nearly all columns have defaults, so a test names just the ones it cares about. The note has
    // none and must be given, if only as an empty text.
    ASSERT_TRUE(db.Exec("CREATE TABLE operlog (id int(11) NOT NULL auto_increment,date varchar(20) NOT NULL default '',"
                        "client char(32) NOT NULL default '',oper varchar(10) default NULL,obj varchar(20) default NULL,"
                        "obj_id char(32) NOT NULL default '',note text NOT NULL,token int(11) NOT NULL default 0,"
                        "SynChecked tinyint(1) NOT NULL default 0,isDeleted tinyint(1) NOT NULL default 0,"
                        "domain char(40) NOT NULL default '',PRIMARY KEY (id),KEY synChecked (SynChecked,id)) ENGINE=InnoDB"));
}

void SyncTest::CreateQueueTable()
{
    // The lease needs the database module, so Start() with its default argument has to come first.
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs);
    // Upgrading from version 0 runs the module's own steps on an empty database, so the tests work
    // on the tables those steps make and not on a copy of their definition.
    for (const char *table : {"Ralliste", "RallisteStation", "RallisteFile"})
        ASSERT_EQ(RallisteSchema::Upgrade(rs.Get(), table, 0), RallisteSchema::RegisteredVersion(table));
}

std::vector<SentRecord> SyncTest::Sent()
{
    std::lock_guard lock(m_sentMutex);
    return m_sent;
}

bool SyncTest::WaitForCalls(int n)
{
    // The count is the total since the list was last cleared, so a test with several requests
    // waits for 1, then 2, then 3.
    return RunEventsUntilHolds([this, n] { return probe.calls.size() >= n; });
}
