// A stand-in for a pooled connection that records its statements, fails
// inserts on demand and notices when two threads use it at once.
#pragma once

#include "bus.h"

#include <QStringList>

#include <atomic>
#include <mutex>

class FakeRecordset : public IDbRecordset {
public:
    explicit FakeRecordset(bool executeSucceeds = true) : m_succeeds(executeSucceeds) {}

    int32_t Query(const char *) override { return -1; }
    bool Execute(const char *sql) override;
    const char *GetField(const char *) override { return ""; }
    bool IsEOF() override { return true; }
    void MoveNext() override {}
    void MovePrev() override {}
    void MoveFirst() override {}
    void Release() override { ++m_releases; }
    uint32_t GetAffectedRows() override { return 0; }

    QStringList Statements() const;
    int Releases() const { return m_releases; }
    bool Overlapped() const { return m_overlapped; }

private:
    const bool m_succeeds;
    std::atomic<int> m_users{0};
    std::atomic<bool> m_overlapped{false};
    std::atomic<int> m_releases{0};
    mutable std::mutex m_mutex;
    QStringList m_statements;
};
