// Lending, connecting and the keep-alive walk. Only the walk over the list,
// the in-use marking and the append happen under the mutex; connecting and
// the settings question happen outside it, so two threads may each make a
// new connection at the same time.
#include "dbpool.h"

#include "mydbconn.h"
#include "sqlmode.h"

#include "trace.h"

#include <QMutexLocker>

namespace {

const char *const kNoUiConnectError = "无法连接数据库! 请检查连接配置及数据库服务是否正常。";

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

CDbPool::CDbPool(CDbSettingsStore &settings)
    : m_settings(settings)
{
}

CDbPool::~CDbPool()
{
    qDeleteAll(m_connections);
    m_connections.clear();
}

int CDbPool::Size()
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_connections.size());
}

IDbRecordset *CDbPool::Acquire()
{
    if (m_refused || !m_initialised)
        return nullptr;
    if (CMyDBConn *idle = TakeIdle())
        return idle;
    IDbRecordset *connection = Connect();
    if (!connection && !m_refused)
        NoteUnreachable();
    return connection;
}

void CDbPool::NoteUnreachable()
{
    if (m_reportUnreachable && !m_toldUnreachable.exchange(true))
        m_reportUnreachable();
}

QString CDbPool::LastFailure() const
{
    QMutexLocker lock(&m_failureMutex);
    return m_lastFailure;
}

void CDbPool::NoteFailure(MYSQL *handle)
{
    QMutexLocker lock(&m_failureMutex);
    m_lastFailure = QString::fromUtf8(mysql_error(handle));
}

CMyDBConn *CDbPool::TakeIdle()
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        CMyDBConn *connection = *it;
        if (connection->m_inUse) {
            ++it;
            continue;
        }
        if (connection->m_valid) {
            connection->m_inUse = true;
            const int count = static_cast<int>(m_connections.size());
            lock.unlock();
            Trace("_DB_:旧连接:%llx, 连接总数:%d! \n", connection->Identity(), count);
            return connection;
        }
        Trace("_DB_:删除无效连接:%llx! \n", connection->Identity());
        delete connection;
        it = m_connections.erase(it);
    }
    return nullptr;
}

bool CDbPool::OpenHandle(MYSQL *handle, const DbSettings &settings)
{
    const bool local = !settings.socketPath.isEmpty();
    return mysql_real_connect(handle, local ? "localhost" : Utf8(settings.serverIP).constData(),
                              Utf8(settings.userName).constData(), Utf8(settings.password).constData(),
                              Utf8(settings.dbName).constData(), static_cast<unsigned int>(settings.port),
                              local ? Utf8(settings.socketPath).constData() : nullptr, CLIENT_FOUND_ROWS)
           != nullptr;
}

MYSQL *CDbPool::NewHandle(const DbSettings &settings)
{
    MYSQL *handle = mysql_init(nullptr);
    if (!handle) {
        Trace("_DB_:mysql_init faile!\n");
        return nullptr;
    }
    // Every session behaves alike whatever the server's own defaults are: a
    // value that does not fit is an error, never cut. Matched rows count as
    // affected, so an update that changes nothing still finds its row.
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(handle, MYSQL_INIT_COMMAND, kStrictSqlModeStatement);
    SetTimeouts(handle, settings);
    return handle;
}

IDbRecordset *CDbPool::Adopt(MYSQL *handle)
{
    auto *connection = new CMyDBConn;
    connection->m_connection = handle;
    connection->m_pool = this;
    connection->m_inUse = true;
    connection->m_valid = true;
    NoteReachable();
    QMutexLocker lock(&m_mutex);
    m_connections.append(connection);
    Trace("_DB_:新连接:%llx, 连接总数:%d! \n", connection->Identity(), static_cast<int>(m_connections.size()));
    return connection;
}

MYSQL *CDbPool::Reopen()
{
    if (m_refused)
        return nullptr;
    const DbSettings settings = m_settings.Get();
    MYSQL *handle = NewHandle(settings);
    if (handle && !OpenHandle(handle, settings)) {
        NoteFailure(handle);
        mysql_close(handle);
        return nullptr;
    }
    if (handle)
        NoteReachable();
    return handle;
}

// A cancelled question gives up this borrow only: the next one connects
// afresh, so a server that is back is used without restarting the program.
IDbRecordset *CDbPool::Connect()
{
    DbSettings settings = m_settings.Get();
    if (settings.serverIP.isEmpty() || settings.dbName.isEmpty()) {
        Trace("_DB_:数据库地址或数据库名为空，不能创建数据库连接!\n");
        return nullptr;
    }
    MYSQL *handle = NewHandle(settings);
    if (!handle)
        return nullptr;
    for (;;) {
        if (OpenHandle(handle, settings))
            return Adopt(handle);
        NoteFailure(handle);
        LogNotice("database connection failed: error %u", mysql_errno(handle));
        if (settings.noUserInterface) {
            mysql_close(handle);
            if (m_reportError)
                m_reportError(QString::fromUtf8(kNoUiConnectError));
            return nullptr;
        }
        Trace("_DB_:connect to host:%s,port:%d,db:%s,user:%s fail with err:%s!\n",
              Utf8(settings.serverIP).constData(), settings.port, Utf8(settings.dbName).constData(),
              Utf8(settings.userName).constData(), mysql_error(handle));
        if ((m_questionPossible && !m_questionPossible()) || !m_askSettings || !m_askSettings(settings)) {
            mysql_close(handle);
            return nullptr;
        }
        m_settings.Set(settings);
        SetTimeouts(handle, settings);
    }
}

void CDbPool::SetTimeouts(MYSQL *handle, const DbSettings &settings)
{
    const unsigned int connect = static_cast<unsigned int>(settings.connectTimeout);
    const unsigned int read = static_cast<unsigned int>(settings.readTimeout);
    const unsigned int write = static_cast<unsigned int>(settings.writeTimeout);
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &connect);
    mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &read);
    mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &write);
}

// The pings run outside the lock, on connections marked in use meanwhile:
// a server that stopped answering holds up the keep-alive only, never a
// borrower waiting for the lock.
void CDbPool::DropDeadIdle()
{
    QList<CMyDBConn *> checked;
    {
        QMutexLocker lock(&m_mutex);
        for (CMyDBConn *connection : std::as_const(m_connections)) {
            if (!connection->m_inUse && connection->m_valid) {
                connection->m_inUse = true;
                checked.append(connection);
            }
        }
    }
    QList<CMyDBConn *> dead;
    for (CMyDBConn *connection : std::as_const(checked)) {
        if (mysql_ping(connection->m_connection) != 0)
            dead.append(connection);
        else
            connection->m_inUse = false;
    }
    if (dead.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    for (CMyDBConn *connection : std::as_const(dead)) {
        Trace("_DB_:连接:%llx经过mysql_ping检查，发现已经无效，被关闭! \n", connection->Identity());
        m_connections.removeOne(connection);
        delete connection;
    }
}
