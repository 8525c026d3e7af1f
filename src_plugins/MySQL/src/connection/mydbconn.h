// One pooled connection to the database server with the stored result of
// its last query and a 64-bit row cursor (or a result read row by row): the only implementation of
// IDbRecordset. Lent to one borrower at a time by CDbPool.
#pragma once

#include "bus.h"

#include <mysql.h>

#include <atomic>

class CDbPool;

class CMyDBConn final : public IDbRecordset {
public:
    CMyDBConn() = default;
    CMyDBConn(const CMyDBConn &) = delete;
    CMyDBConn &operator=(const CMyDBConn &) = delete;

    int32_t Query(const char *sql) override;
    bool QueryStream(const char *sql) override;
    bool Execute(const char *sql) override;
    const char *GetField(const char *column) override;
    bool IsEOF() override;
    void MoveNext() override;
    void MovePrev() override;
    void MoveFirst() override;
    void Release() override;
    uint32_t GetAffectedRows() override;
    uint32_t LastErrorNumber() override;
    bool IsNumberField(const char *column) override;
    void ExpectFailures(bool expected) override;
    virtual ~CMyDBConn();   // frees the result, closes the connection

    MYSQL *m_connection = nullptr;
    std::atomic<bool> m_inUse{false};
    std::atomic<bool> m_valid{false};   // cleared when a statement and a ping after it failed
    CDbPool *m_pool = nullptr;          // reopens the handle after a lost connection

    unsigned long long Identity() const;   // as the debug lines show it

    // The column whose value the server last refused on this thread because
    // it did not fit (too long, out of range); "" when none. Emptied by the
    // taking and whenever the thread borrows a connection.
    static QString TakeRefusedColumn();
    static void ForgetRefusedColumn();
    // The program has started: from here on a missing table is a failure the
    // default log tells (before, the tables of a new database are not made yet).
    static void NoteStarted();

private:
    void FreeResult();
    void SeekCurrent();
    void NoteFailedRead(const char *sql);
    void FetchStreamed();
    void CheckAlive();
    bool RunRead(const char *sql);
    bool ReopenAfterLoss();
    void LogFailure(unsigned int code) const;

    MYSQL_RES *m_result = nullptr;
    uint32_t m_lastError = 0;
    bool m_failuresExpected = false;   // set by the borrower for one run of statements
    MYSQL_ROW m_row = nullptr;
    bool m_streaming = false;   // m_result is read from the server row by row
    uint64_t m_cursor = 0;
    // The row the result hands out next without a seek (a seek walks the
    // rows from the first, so a walk by seeks took quadratic time).
    uint64_t m_nextFetch = 0;
};
