// Talks to the server through the client library directly, so that checks
// do not depend on the database module under test.
#include "testdatabase.h"

#include "serverwait.h"
#include "sqlquote.h"

#include "configxml.h"
#include "sqlmode.h"

#include <QFile>
#include <QRegularExpression>

#include <mysql.h>

#include <pwd.h>
#include <unistd.h>

namespace {
// The account the modules under test log in with over TCP, as a clinic's
// application account does; its password is the setting's default.
const char *const kAppUser = "q8test";
const char *const kAppPassword = "w8";
} // namespace

QString CTestDatabase::AdminUser()
{
    // The effective user counts, as that is whom socket authentication sees; a uid without a
    // passwd entry falls back to root.
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

QString CTestDatabase::FixtureSocket()
{
    return qEnvironmentVariable("Q8_TEST_DB_SOCKET");
}

int CTestDatabase::FixturePort()
{
    // With the variable unset the file name is empty and the open fails, which gives 0; text that
    // is not a number gives 0 as well.
    QFile file(qEnvironmentVariable("Q8_TEST_DB_PORT_FILE"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(file.readAll()).trimmed().toInt();
}

CTestDatabase::CTestDatabase(const QString &name, bool keep)
    : m_name(name)
    , m_keep(keep)
{
    const QByteArray socket = FixtureSocket().toUtf8();
    if (socket.isEmpty()) {
        m_lastError = QStringLiteral("Q8_TEST_DB_SOCKET is not set: run the test through ctest");
        return;
    }
    // The options have to be set before the connect. The init command runs as part of connecting,
    // so strict mode already holds for the first statement sent here.
    MYSQL *connection = mysql_init(nullptr);
    mysql_options(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(connection, MYSQL_INIT_COMMAND, kStrictSqlModeStatement);
    // No password and no database are passed: the server knows the user by the socket, and the
    // database may not exist yet, so it is chosen further down.
    if (!mysql_real_connect(connection, "localhost", AdminUser().toUtf8().constData(), nullptr, nullptr, 0,
                            socket.constData(), 0)) {
        m_lastError = QString::fromUtf8(mysql_error(connection));
        mysql_close(connection);
        return;
    }
    const QByteArray quoted = QByteArrayLiteral("`") + m_name.toUtf8() + QByteArrayLiteral("`");
    // The client calls return non-zero on failure, so the chain stops at the first step that fails
    // and its error text is still there to read. With keep, drop and create are skipped and
    // selecting fails if there is no such database.
    if ((!keep && (mysql_query(connection, ("DROP DATABASE IF EXISTS " + quoted).constData())
                   || mysql_query(connection, ("CREATE DATABASE " + quoted).constData())))
        || mysql_select_db(connection, m_name.toUtf8().constData())) {
        m_lastError = QString::fromUtf8(mysql_error(connection));
        mysql_close(connection);
        return;
    }
    // Set only when all steps went through: a non-null m_connection means connected with the
    // database selected, and each early return above leaves it null with LastError filled.
    m_connection = connection;
}

CTestDatabase::~CTestDatabase()
{
    if (!m_connection)
        return;
    if (m_keep) {
        mysql_close(m_connection);
        return;
    }
    const QByteArray drop = "DROP DATABASE IF EXISTS `" + m_name.toUtf8() + "`";
    mysql_query(m_connection, drop.constData());
    mysql_close(m_connection);
}

bool CTestDatabase::Exec(const QString &sql)
{
    if (!m_connection)
        return false;
    // LastError is not cleared by a later success, so it tells something only right after a
    // failure.
    if (mysql_query(m_connection, sql.toUtf8().constData())) {
        m_lastError = QString::fromUtf8(mysql_error(m_connection));
        return false;
    }
    // A result set has to be fetched and freed even if nobody wants it, or the next statement on
    // this connection fails as out of sync. Statements without a result set give null here.
    if (MYSQL_RES *result = mysql_store_result(m_connection))
        mysql_free_result(result);
    return true;
}

QList<QStringList> CTestDatabase::Rows(const QString &sql)
{
    QList<QStringList> rows;
    if (!m_connection)
        return rows;
    if (mysql_query(m_connection, sql.toUtf8().constData())) {
        m_lastError = QString::fromUtf8(mysql_error(m_connection));
        return rows;
    }
    // The whole result is brought to the client at once, so callers may run further statements on
    // this connection while they walk the returned rows.
    MYSQL_RES *result = mysql_store_result(m_connection);
    if (!result)
        return rows;
    const unsigned int columns = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        QStringList values;
        for (unsigned int i = 0; i < columns; ++i)
            values.append(row[i] ? QString::fromUtf8(row[i]) : QString());
        rows.append(values);
    }
    mysql_free_result(result);
    return rows;
}

QString CTestDatabase::Value(const QString &sql)
{
    const QList<QStringList> rows = Rows(sql);
    // No row, NULL and an empty text all come out as an empty string, and so does a failed
    // statement.
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

QStringList CTestDatabase::LockWaiterIds(bool rowWaits, bool namedLocks, bool tableLocks)
{
    QStringList waits;
    // Matches states such as "Waiting for table metadata lock".
    if (tableLocks)
        waits << QStringLiteral("STATE LIKE 'Waiting for%lock%'");
    if (namedLocks)
        waits << QStringLiteral("STATE='User lock'");
    // The statement gives one row of type, name and status text, hence column 2; if it fails, the
    // value() calls yield an empty text and no thread is found.
    if (rowWaits) {
        // From InnoDB's own status: its transaction list (INNODB_TRX) is a
        // cache that can miss a wait for seconds on a busy server.
        const QString status = Rows(QStringLiteral("SHOW ENGINE INNODB STATUS")).value(0).value(2);
        // The number is the connection's id as PROCESSLIST shows it: "thread id 57" adds 57 to the
        // ID list below.
        static const QRegularExpression thread(QStringLiteral("thread id (\\d+)"));
        QStringList threads;
        // The first piece is what stands before the first transaction, so mid(1) drops it.
        for (const QString &transaction : status.split(QStringLiteral("---TRANSACTION ")).mid(1)) {
            const QRegularExpressionMatch match = thread.match(transaction);
            if (transaction.contains(QStringLiteral("\nLOCK WAIT ")) && match.hasMatch())
                threads << match.captured(1);
        }
        if (!threads.isEmpty())
            waits << QStringLiteral("ID IN (%1)").arg(threads.join(u','));
    }
    // Reached when only row waits were asked for and none was found; an empty condition would make
    // the statement below invalid.
    if (waits.isEmpty())
        return {};
    // A client without a database of its own (a restore's sessions) names it in its statement.
    const QString sql = QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE (DB='%1' OR (DB IS NULL AND "
                                       "LOCATE('%1', INFO) > 0)) AND ID<>CONNECTION_ID() AND (%2")
                            .arg(m_name, waits.join(QStringLiteral(" OR ")));
    QStringList ids;
    // The parenthesis closes the group of waits joined by OR, so that the database and
    // own-connection conditions apply to each of them.
    for (const QStringList &row : Rows(sql + u')'))
        ids << row.value(0);
    return ids;
}

int CTestDatabase::EndLockWaits()
{
    // Once this connection's transaction has ended, a row's waiter may be a
    // retry already running on the same connection, which must not be ended.
    const bool holdsRows = Value(QStringLiteral("SELECT @@in_transaction")) == QLatin1String("1");
    int ended = 0;
    // Table lock waits are included through the default argument and named lock waits are left
    // alone. KILL QUERY ends the statement but keeps its connection, and only accepted kills are
    // counted.
    for (const QString &id : LockWaiterIds(holdsRows, false))
        ended += Exec(QStringLiteral("KILL QUERY %1").arg(id)) ? 1 : 0;
    return ended;
}

int CTestDatabase::LockWaiters()
{
    return int(LockWaitingConnections().size());
}

QStringList CTestDatabase::LockWaitingConnections(int kinds)
{
    // Each bit becomes one of the flags: RowLock | TableLock is 5, which asks for rows and tables
    // but not named locks.
    return LockWaiterIds(kinds & RowLock, kinds & NamedLock, kinds & TableLock);
}

bool CTestDatabase::AwaitLockWait()
{
    // Each kind of lock counts, so a wait for a named lock ends this as well as a row's.
    return AwaitServer([this] { return LockWaiters() > 0; });
}

bool CTestDatabase::TableExists(const QString &table)
{
    return !Rows(QStringLiteral("SHOW TABLES LIKE '%1'").arg(table)).isEmpty();
}

namespace {

// A bare table of the rows saves look for, with the mark that refuses them.
bool AddSavedRows(CTestDatabase &db, const char *table, const char *mark, const QStringList &ids)
{
    // A table that is already there, such as one a module made in full, is kept with its own
    // columns.
    if (!db.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id char(32) NOT NULL PRIMARY KEY, %2)")
                     .arg(QLatin1String(table), QLatin1String(mark))))
        return false;
    for (const QString &id : ids) {
        // IGNORE lets an id that is already stored keep its row and mark, and turns a full table's
        // missing column values into warnings.
        if (!db.Exec(QStringLiteral("INSERT IGNORE INTO %1 (id) VALUES ('%2')").arg(QLatin1String(table), id)))
            return false;
    }
    return true;
}

} // namespace

bool CTestDatabase::AddSavedPatients(const QStringList &ids)
{
    return AddSavedRows(*this, "patient", "deleting tinyint NOT NULL default 0", ids);
}

bool CTestDatabase::AddSavedWorkers(const QStringList &ids)
{
    return AddSavedRows(*this, "worker", "replacing varchar(32) NOT NULL default ''", ids);
}

QString CTestDatabase::KeyColumns(const QString &table, const QString &key)
{
    // sub_part is NULL for a column indexed whole. A key over the first 191 characters of Path and
    // then id gives "Path(191),id"; without such a key GROUP_CONCAT is NULL and the result "".
    return Value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(column_name, IF(sub_part IS NULL, '', CONCAT('(', sub_part, ')'))) "
                                "ORDER BY seq_in_index) FROM information_schema.statistics WHERE table_schema=DATABASE() "
                                "AND table_name='%1' AND index_name='%2'")
                     .arg(table, key));
}

QStringList CTestDatabase::TableChecksums(const QString &database)
{
    QStringList lines;
    const QString schema = SqlQuote(database);
    for (const QStringList &row : Rows(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                      "WHERE TABLE_SCHEMA = %1 ORDER BY TABLE_NAME")
                                           .arg(schema))) {
        // Names carry the database, as it need not be the one this connection has selected.
        const QString table = SqlQuoteName(database) + u'.' + SqlQuoteName(row.value(0));
        // CHECKSUM TABLE answers with table name and checksum, hence column 1; a table item of two
        // rows gives "item 2 " and its checksum.
        lines << row.value(0) + u' ' + Value(QStringLiteral("SELECT COUNT(*) FROM ") + table) + u' '
                     + Rows(QStringLiteral("CHECKSUM TABLE ") + table).value(0).value(1);
    }
    return lines;
}

QStringList CTestDatabase::DataChecksums(const QString &database)
{
    QStringList lines = TableChecksums(database);
    // The space after the name keeps tables whose names merely begin alike in the list.
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("kept_summaries ")); });
    return lines;
}

void CTestDatabase::DropDatabasesStartingWith(const QString &prefix)
{
    // The closing % is added after the escaping, so that it stays a wildcard while the prefix is
    // matched as text.
    for (const QStringList &row : Rows(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                      "WHERE SCHEMA_NAME LIKE %1")
                                           .arg(SqlQuote(SqlLikeEscape(prefix) + u'%'))))
        Exec(QStringLiteral("DROP DATABASE ") + SqlQuoteName(row.value(0)));
}

bool CTestDatabase::EnsureAppAccount()
{
    // Several tests run at once: every step may find the account there already.
    const QString account = QStringLiteral("'%1'@'127.0.0.1'").arg(QLatin1String(kAppUser));
    return Exec(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY '%2'").arg(account, QLatin1String(kAppPassword)))
           && Exec(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1").arg(account));
}

QList<QPair<QString, QString>> CTestDatabase::ConnectionValues() const
{
    return {{QStringLiteral("serverIP"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("port"), QString::number(FixturePort())},
            {QStringLiteral("dbname"), m_name},
            {QStringLiteral("username"), QLatin1String(kAppUser)},
            {QStringLiteral("password"), QLatin1String(kAppPassword)},
            {QStringLiteral("bAutoStart"), QStringLiteral("false")}};
}

bool CTestDatabase::UseForDatabaseModule()
{
    // Checked in this order so that no account is made when there is nowhere to write the file or
    // no port to connect to.
    if (!m_configDir.isValid() || FixturePort() <= 0 || !EnsureAppAccount())
        return false;
    // Set before the write, which is given no path of its own. The folder goes with this object,
    // so it must outlive the module's use of the file.
    qputenv("Q8_CONFIG_XML", QFile::encodeName(m_configDir.filePath(QStringLiteral("Config.xml"))));
    return WriteConfigValues(QStringLiteral("DBConnect"), ConnectionValues());
}
