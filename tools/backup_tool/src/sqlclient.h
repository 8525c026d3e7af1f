// Statements of the backup jobs, run through the command-line client with
// the connection's option file: the tool links no database library of its
// own. Rows come back as tab-separated texts.
#pragma once

#include "backupconnection.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class CSqlClient {
public:
    explicit CSqlClient(const BackupConnection &connection);

    bool IsReady() const { return m_ready; }
    const BackupConnection &Connection() const { return m_connection; }
    const QString &LastError() const { return m_lastError; }

    // The statements (";"-separated) in no database; false and LastError on
    // failure. rows, when given, receives the rows of the last result.
    bool Exec(const QString &sql, QList<QStringList> *rows = nullptr);
    // The first column of the first row, "" when there is none or on failure.
    QString Value(const QString &sql);
    // The base tables of a database, by name; false (and LastError) when the
    // listing failed, never an empty list in its place.
    bool Tables(const QString &database, QStringList &tables);
    // The row count of each table, in one statement; false (and LastError)
    // when it failed, -1 for a table it did not answer for.
    bool RowCounts(const QString &database, const QStringList &tables, QList<qint64> &counts);
    bool DatabaseExists(const QString &database);

    // Starts a client program with the option file first and utf8mb4.
    void Start(QProcess &process, const QString &program, const QStringList &arguments) const;

private:
    BackupConnection m_connection;
    COptionFile m_options;
    bool m_ready = false;
    QString m_lastError;
};
