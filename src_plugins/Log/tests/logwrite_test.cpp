// PM_LOG_WRITE on a bus of fakes: the three tries, the kept connection and
// writers on several threads at once.
#include "fakerecordset.h"
#include "logmodule.h"
#include "testbus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

enum class Lend { None, Failing, Working };

// The database module as the log sees it: answers PM_DB_GET_RECORDSET from
// a script, then with working connections (or none, once scripted so).
class FakePool {
public:
    explicit FakePool(std::vector<Lend> script = {}, Lend afterwards = Lend::Working)
        : m_script(script.begin(), script.end()), m_afterwards(afterwards)
    {
        CTestBus::Instance().AddHandler(PM_DB_GET_RECORDSET, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<IDbRecordset **>(b) = Next();
        });
    }

    int Asks() const { return m_asks; }
    // Every connection lent so far, in the order lent.
    std::vector<FakeRecordset *> Lent() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<FakeRecordset *> lent;
        for (const auto &recordset : m_lent)
            lent.push_back(recordset.get());
        return lent;
    }

private:
    FakeRecordset *Next()
    {
        std::lock_guard lock(m_mutex);
        ++m_asks;
        Lend what = m_afterwards;
        if (!m_script.empty()) {
            what = m_script.front();
            m_script.pop_front();
        }
        if (what == Lend::None)
            return nullptr;
        m_lent.push_back(std::make_unique<FakeRecordset>(what == Lend::Working));
        return m_lent.back().get();
    }

    mutable std::mutex m_mutex;
    std::deque<Lend> m_script;
    Lend m_afterwards;
    int m_asks = 0;
    std::vector<std::unique_ptr<FakeRecordset>> m_lent;
};

// True when the row was written (the log leaves objId alone).
bool Write(CLogModule &module)
{
    LOG_RECORD record{"新增", "患者", "0123456789abcdef0123456789abcdef", "姓名：王", NET_PATIENT_ADDED};
    module.OnLogWrite(&record, nullptr);
    return record.objId != nullptr;
}

class LogWriteTest : public ::testing::Test {
protected:
    void TearDown() override { CTestBus::Instance().Exit(); }
};

TEST_F(LogWriteTest, TriesThreeConnectionsThenClearsObjId)
{
    const struct {
        const char *name;
        std::vector<Lend> script;
        int asks;
        bool written;
    } cases[] = {
        {"no connection at all", {Lend::None, Lend::None, Lend::None}, 3, false},
        {"every insert fails", {Lend::Failing, Lend::Failing, Lend::Failing}, 3, false},
        {"second connection works", {Lend::Failing, Lend::Working}, 2, true},
        {"third connection works", {Lend::None, Lend::Failing, Lend::Working}, 3, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakePool pool(c.script, Lend::None);
        CLogModule module(&CTestBus::BusSend, nullptr);
        EXPECT_EQ(Write(module), c.written);
        EXPECT_EQ(pool.Asks(), c.asks);
        // A failed connection goes back at once; the one that worked is kept.
        const std::vector<FakeRecordset *> lent = pool.Lent();
        for (size_t i = 0; i < lent.size(); ++i)
            EXPECT_EQ(lent[i]->Releases(), c.written && i + 1 == lent.size() ? 0 : 1);
        CTestBus::Instance().Exit();
    }
}

TEST_F(LogWriteTest, KeepsTheFirstConnectionUntilExit)
{
    FakePool pool;
    CLogModule module(&CTestBus::BusSend, nullptr);
    EXPECT_TRUE(Write(module));
    EXPECT_TRUE(Write(module));
    EXPECT_TRUE(Write(module));
    ASSERT_EQ(pool.Asks(), 1);
    FakeRecordset *kept = pool.Lent().front();
    EXPECT_EQ(kept->Statements().size(), 3);
    EXPECT_EQ(kept->Releases(), 0);

    module.OnHostExit();
    EXPECT_EQ(kept->Releases(), 1);
    // After the exit nothing is kept any more.
    EXPECT_TRUE(Write(module));
    ASSERT_EQ(pool.Asks(), 2);
    EXPECT_EQ(pool.Lent().back()->Releases(), 1);
    EXPECT_EQ(kept->Releases(), 1);
}

TEST_F(LogWriteTest, WritersOnSeveralThreadsNeverShareAConnection)
{
    FakePool pool;
    CLogModule module(&CTestBus::BusSend, nullptr);
    constexpr int kThreads = 8;
    constexpr int kWrites = 25;
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kWrites; ++i)
                written += Write(module) ? 1 : 0;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(written, kThreads * kWrites);
    qsizetype statements = 0;
    for (FakeRecordset *recordset : pool.Lent()) {
        EXPECT_FALSE(recordset->Overlapped());
        statements += recordset->Statements().size();
    }
    EXPECT_EQ(statements, kThreads * kWrites);
    // One connection is kept; those borrowed while it was busy went back
    // after their write.
    const std::vector<FakeRecordset *> lent = pool.Lent();
    const auto released = [&](int times) {
        return std::count_if(lent.begin(), lent.end(),
                             [&](FakeRecordset *recordset) { return recordset->Releases() == times; });
    };
    EXPECT_EQ(released(0), 1);
    EXPECT_EQ(released(1), std::ssize(lent) - 1);
    module.OnHostExit();
    EXPECT_EQ(released(1), std::ssize(lent));
}

} // namespace
