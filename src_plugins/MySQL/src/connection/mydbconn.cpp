// The recordset operations: every statement and its outcome is traced with
// the "_DB_" prefix; a failed statement marks the connection dead only when
// the server does not answer a ping after it either.
#include "mydbconn.h"

#include "dbpool.h"

#include "tracestatement.h"

#include "trace.h"

#include <QRegularExpression>

#include <strings.h>


namespace {
const char *const kNoConnection = "_DB_:mysql数据库连接不正确!\n";
const char *const kEmpty = "";
} // namespace

CMyDBConn::~CMyDBConn()
{
    FreeResult();
    if (m_connection)
        mysql_close(m_connection);
}

unsigned long long CMyDBConn::Identity() const
{
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this));
}

void CMyDBConn::FreeResult()
{
    // A streamed result's unread rows are drained from the connection here.
    if (m_result)
        mysql_free_result(m_result);
    m_result = nullptr;
    m_row = nullptr;
    m_streaming = false;
}

void CMyDBConn::CheckAlive()
{
    if (mysql_ping(m_connection) != 0)
        m_valid = false;
}

namespace {

// Plain bytes: a thread_local with a destructor would keep the module from
// being unloaded. Column names are at most 64 characters.
thread_local char t_refusedColumn[256];

// "Data too long for column 'spell' at row 1": a save the user can mend by
// shortening a text, told apart from a failure of the server or network.
void NoteRefusal(MYSQL *connection)
{
    const unsigned int code = mysql_errno(connection);
    constexpr unsigned int kDataTooLong = 1406;
    constexpr unsigned int kOutOfRange = 1264;
    if (code != kDataTooLong && code != kOutOfRange)
        return;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("column '([^']+)'")).match(QString::fromUtf8(mysql_error(connection)));
    if (match.hasMatch())
        qstrncpy(t_refusedColumn, match.captured(1).toUtf8().constData(), sizeof t_refusedColumn);
}

} // namespace

QString CMyDBConn::TakeRefusedColumn()
{
    const QString column = QString::fromUtf8(t_refusedColumn);
    t_refusedColumn[0] = '\0';
    return column;
}

void CMyDBConn::ForgetRefusedColumn()
{
    t_refusedColumn[0] = '\0';
}

namespace {

bool IsLostConnection(unsigned int code)
{
    constexpr unsigned int kServerGone = 2006;   // CR_SERVER_GONE_ERROR
    constexpr unsigned int kServerLost = 2013;   // CR_SERVER_LOST
    return code == kServerGone || code == kServerLost;
}

// A statement that only reads may run again on a new session; a write may
// have been done before the answer was lost, so it never is.
bool IsRead(const char *sql)
{
    const QByteArray text = QByteArray(sql).trimmed();
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == '(')
        ++start;
    const QByteArray word = text.mid(start, 8).toUpper();
    for (const char *read : {"SELECT", "SHOW", "DESC", "EXPLAIN"}) {
        if (word.startsWith(read))
            return true;
    }
    return false;
}

bool InTransaction(MYSQL *connection)
{
    return (connection->server_status & SERVER_STATUS_IN_TRANS) != 0;
}

} // namespace

// After a server restart every pooled session is gone while its flag still
// says valid: a read outside a transaction gets one new session and runs
// again, so a window opened then loads whole.
bool CMyDBConn::ReopenAfterLoss()
{
    if (!m_pool)
        return false;
    MYSQL *fresh = m_pool->Reopen();
    if (!fresh)
        return false;
    mysql_close(m_connection);
    m_connection = fresh;
    Trace("_DB_:连接:%llx已断开，重新连接后再试一次! \n", Identity());
    return true;
}

bool CMyDBConn::RunRead(const char *sql)
{
    const bool inTransaction = InTransaction(m_connection);
    if (mysql_query(m_connection, sql) == 0)
        return true;
    const unsigned int code = mysql_errno(m_connection);
    if (IsLostConnection(code) && !inTransaction && IsRead(sql) && ReopenAfterLoss()
        && mysql_query(m_connection, sql) == 0)
        return true;
    return false;
}

int32_t CMyDBConn::Query(const char *sql)
{
    if (!m_connection) {
        Trace("%s", kNoConnection);
        return -1;
    }
    FreeResult();
    m_cursor = 0;
    if (!RunRead(sql)) {
        NoteFailedRead(sql);
        return -1;
    }
    m_lastError = 0;
    m_result = mysql_store_result(m_connection);
    if (!m_result) {
        // A locking read can be refused with its rows (a deadlock found
        // while they were sent): the number tells the caller so.
        m_lastError = mysql_errno(m_connection);
        Trace("_DB_:mysql_store_result function return NULL!\n");
        return -1;
    }
    m_row = mysql_fetch_row(m_result);
    m_nextFetch = 1;
    const unsigned long long rows = mysql_num_rows(m_result);
    if (TraceOn())
        Trace("_DB_[ok:%llx,numbers:%llu]%s\n", Identity(), rows, TraceStatement(sql).constData());
    return static_cast<int32_t>(static_cast<uint32_t>(rows));
}

bool CMyDBConn::QueryStream(const char *sql)
{
    if (!m_connection) {
        Trace("%s", kNoConnection);
        return false;
    }
    FreeResult();
    m_cursor = 0;
    if (!RunRead(sql)) {
        NoteFailedRead(sql);
        return false;
    }
    m_lastError = 0;
    m_result = mysql_use_result(m_connection);
    if (!m_result) {
        Trace("_DB_:mysql_use_result function return NULL!\n");
        return false;
    }
    m_streaming = true;
    m_nextFetch = 0;
    FetchStreamed();
    if (TraceOn())
        Trace("_DB_[ok:%llx,streamed]%s\n", Identity(), TraceStatement(sql).constData());
    return true;
}

// A connection lost halfway ends the rows early: the error number tells it
// from the true end.
void CMyDBConn::FetchStreamed()
{
    m_row = mysql_fetch_row(m_result);
    ++m_nextFetch;
    if (!m_row)
        m_lastError = mysql_errno(m_connection);
}

void CMyDBConn::NoteFailedRead(const char *sql)
{
    const unsigned int code = mysql_errno(m_connection);
    m_lastError = code;   // before the ping below clears it
    LogFailure(code);
    if (TraceOn())
        Trace("_DB_[fail:%llx]%s;with error:%s! code:%d\n", Identity(), TraceStatement(sql).constData(),
              mysql_error(m_connection), static_cast<int>(code));
    NoteRefusal(m_connection);
    CheckAlive();
    if (IsLostConnection(code) && m_pool)
        m_pool->NoteUnreachable();
}

bool CMyDBConn::Execute(const char *sql)
{
    if (!m_connection) {
        Trace("%s", kNoConnection);
        return false;
    }
    if (mysql_query(m_connection, sql) != 0) {
        const unsigned int code = mysql_errno(m_connection);
        m_lastError = code;   // before the ping below clears it
        LogFailure(code);
        if (TraceOn())
            Trace("_DB_[fail:%llx]%s;with error:%s!\n", Identity(), TraceStatement(sql).constData(),
                  mysql_error(m_connection));
        NoteRefusal(m_connection);
        CheckAlive();
        if (IsLostConnection(code) && m_pool)
            m_pool->NoteUnreachable();
        return false;
    }
    m_lastError = 0;
    // A statement that did return rows must not leave them pending on the
    // connection; the current query's rows stay as they were.
    if (mysql_field_count(m_connection) > 0) {
        if (MYSQL_RES *stray = mysql_store_result(m_connection))
            mysql_free_result(stray);
    }
    if (TraceOn())
        Trace("_DB_[ok:%llx]:%s\n", Identity(), TraceStatement(sql).constData());
    return true;
}

const char *CMyDBConn::GetField(const char *column)
{
    if (!m_result || !m_row || !column)
        return kEmpty;
    const unsigned int count = mysql_num_fields(m_result);
    for (unsigned int i = 0; i < count; ++i) {
        const MYSQL_FIELD *field = mysql_fetch_field_direct(m_result, i);
        if (field && field->name && strcasecmp(field->name, column) == 0)
            return m_row[i] ? m_row[i] : kEmpty;
    }
    return kEmpty;
}

bool CMyDBConn::IsNumberField(const char *column)
{
    if (!m_result || !column)
        return false;
    const unsigned int count = mysql_num_fields(m_result);
    for (unsigned int i = 0; i < count; ++i) {
        const MYSQL_FIELD *field = mysql_fetch_field_direct(m_result, i);
        if (!field || !field->name || strcasecmp(field->name, column) != 0)
            continue;
        switch (field->type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool CMyDBConn::IsEOF()
{
    if (m_streaming)
        return !m_row;
    return !m_result || m_cursor >= mysql_num_rows(m_result);
}

void CMyDBConn::SeekCurrent()
{
    // A streamed result only goes forward, one fetch per row.
    if (m_streaming) {
        if (m_row && m_cursor == m_nextFetch)
            FetchStreamed();
        return;
    }
    if (m_result && m_cursor < mysql_num_rows(m_result)) {
        if (m_cursor != m_nextFetch)
            mysql_data_seek(m_result, m_cursor);
        m_row = mysql_fetch_row(m_result);
        m_nextFetch = m_cursor + 1;
    }
}

void CMyDBConn::MoveNext()
{
    ++m_cursor;
    SeekCurrent();
}

void CMyDBConn::MovePrev()
{
    --m_cursor;
    SeekCurrent();
}

void CMyDBConn::MoveFirst()
{
    m_cursor = 0;
    SeekCurrent();
}

void CMyDBConn::Release()
{
    m_failuresExpected = false;
    m_inUse = false;
}

uint32_t CMyDBConn::GetAffectedRows()
{
    if (!m_connection) {
        Trace("%s", kNoConnection);
        return 0;
    }
    return static_cast<uint32_t>(mysql_affected_rows(m_connection));
}

uint32_t CMyDBConn::LastErrorNumber()
{
    return m_lastError;
}

void CMyDBConn::ExpectFailures(bool expected)
{
    m_failuresExpected = expected;
}

namespace {
// Until the start message the tables of a new database are not made yet:
// what modules read while they load finds none.
std::atomic<bool> programStarted{false};
} // namespace

void CMyDBConn::NoteStarted()
{
    programStarted = true;
}

// A failure the borrower expects may be an answer, not a fault: the borrower
// tells the ones that are faults. A lost connection is always told.
void CMyDBConn::LogFailure(unsigned int code) const
{
    constexpr unsigned int kNoSuchTable = 1146;
    const bool expected = m_failuresExpected || (code == kNoSuchTable && !programStarted);
    if (!expected || IsLostConnection(code))
        LogNotice("database statement failed: error %u", code);
}
