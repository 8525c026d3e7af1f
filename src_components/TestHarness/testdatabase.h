// A database of its own for one test on the private test server (the CTest
// fixture's socket, logged in as the user who runs the tests), dropped again
// at the end, with a direct connection for preparing and checking rows
// behind the modules' backs, and the Config.xml that points the database
// module at it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct st_mysql;

class CTestDatabase {
public:
    // Drops any database of that name and creates it empty; with keep, opens
    // the database of that name as it is and leaves it at the end (a filler
    // of another process's database).
    explicit CTestDatabase(const QString &name, bool keep = false);
    ~CTestDatabase();
    CTestDatabase(const CTestDatabase &) = delete;
    CTestDatabase &operator=(const CTestDatabase &) = delete;

    // The fixture server's unix socket and loopback TCP port (0 when unknown).
    static QString FixtureSocket();
    static int FixturePort();
    // The server's administrator: the user who runs the tests, logged in by
    // unix-socket authentication (no password, no network login).
    static QString AdminUser();

    bool IsReady() const { return m_connection != nullptr; }
    const QString &Name() const { return m_name; }
    const QString &LastError() const { return m_lastError; }

    // Statements run in this database; false and LastError on failure.
    bool Exec(const QString &sql);
    // Every row of a result, columns as texts (NULL as "").
    QList<QStringList> Rows(const QString &sql);
    // The first column of the first row, "" when there is none.
    QString Value(const QString &sql);
    bool TableExists(const QString &table);
    // The patients a module's saves look for (they read his row first): a
    // bare patient table when there is none, and rows of these ids.
    bool AddSavedPatients(const QStringList &ids);
    // The same for the staff saves write (they read each one's row first).
    bool AddSavedWorkers(const QStringList &ids);
    // Ends the statements of other connections that wait for a lock in this
    // database, as the server's lock-wait time-out would; how many were ended.
    // Row lock waits are ended only while this connection's transaction runs
    // (the rows it holds are what they wait for).
    int EndLockWaits();
    // How many other connections of this database (or of none, in a
    // statement naming it) wait for a lock now (a row's, a table's or a
    // named lock of the server).
    int LockWaiters();
    // Their connection ids.
    // What a wait is for: a row's lock, a named lock, a table's (metadata) lock.
    enum LockKind { RowLock = 1, NamedLock = 2, TableLock = 4, AnyLock = 7 };
    QStringList LockWaitingConnections(int kinds = AnyLock);
    // Waits until another connection of this database waits for a lock: a
    // test lets go of what it holds only once the other desk is seen waiting.
    // False when the ceiling came first.
    bool AwaitLockWait();
    // The columns of a table's key in key order, comma-separated, a prefix key's
    // column as "Path(191)"; "" when the table has no key of that name.
    QString KeyColumns(const QString &table, const QString &key);
    // One "table rows checksum" line per table of a database, by name: two
    // databases with equal lists hold the same tables and rows.
    QStringList TableChecksums(const QString &database);
    // The same without the summaries' marks, which count how often each was
    // marked for a rebuild (a restore, a fill that takes the triggers off).
    QStringList DataChecksums(const QString &database);
    // Drops the databases whose names start with prefix (those a test made
    // beside its own).
    void DropDatabasesStartingWith(const QString &prefix);
    // The direct connection (utf8mb4), e.g. for the client library's own escaping.
    st_mysql *Connection() const { return m_connection; }

    // Writes DBConnect of a Config.xml for this database (loopback port, an
    // application account with the default password) and points Q8_CONFIG_XML at it, so that the database module
    // loaded afterwards connects here.
    bool UseForDatabaseModule();
    // The application account a module connects with over loopback (created
    // when missing) and the DBConnect values that name it.
    bool EnsureAppAccount();
    QList<QPair<QString, QString>> ConnectionValues() const;

private:
    // Other connections of this database waiting for a table's lock, and
    // with rowWaits for a row's, with namedLocks for a named lock's.
    QStringList LockWaiterIds(bool rowWaits, bool namedLocks, bool tableLocks = true);

    QString m_name;
    QString m_lastError;
    st_mysql *m_connection = nullptr;
    bool m_keep = false;
    QTemporaryDir m_configDir;
};
