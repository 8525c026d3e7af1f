/*
 * Runs SQL by starting the mariadb command-line program once per call, feeding it the statements
 * on standard input and parsing its batch output. The constructor writes the option file, and Exec
 * starts nothing when that failed. The listing and counting methods all go through Exec, so a
 * failure leaves its text in m_lastError; a later success does not clear it.
 */
#include "sqlclient.h"

#include "backuptexts.h"

#include "sqlquote.h"

namespace {

// The client's batch output escapes tabs, line breaks and backslashes.
QString UnescapeBatchField(const QString &field)
{
    // A backslash at the very end has nothing to escape and is kept. An escaped character other
    // than n, t or 0 stands for itself, so two backslashes give one.
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const QChar next = field[++i];
        out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u'0' ? QChar(u'\0') : next;
    }
    return out;
}

} // namespace

CSqlClient::CSqlClient(const BackupConnection &connection)
    : m_connection(connection)
{
    m_ready = m_options.Write(connection);
    if (!m_ready)
        m_lastError = QString::fromUtf8(BackupTexts::kNoOptionFile);
}

void CSqlClient::Start(QProcess &process, const QString &program, const QStringList &arguments) const
{
    // MariaDB programs accept an option-file argument only in first place, so the caller's
    // arguments come last.
    process.start(program, QStringList{m_options.Argument(), QStringLiteral("--default-character-set=utf8mb4")}
                               + arguments);
}

bool CSqlClient::Exec(const QString &sql, QList<QStringList> *rows)
{
    if (!m_ready)
        return false;
    QProcess client;
    Start(client, QStringLiteral("mariadb"), {QStringLiteral("--batch"), QStringLiteral("--skip-column-names")});
    client.write(sql.toUtf8());
    // End of input is what makes the client finish; without it the unlimited wait below would not
    // return.
    client.closeWriteChannel();
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        m_lastError = QString::fromUtf8(client.readAllStandardError()).trimmed();
        // A program that could not be started writes nothing to standard error, so Qt's own reason
        // is used.
        if (m_lastError.isEmpty())
            m_lastError = client.errorString();
        return false;
    }
    if (rows) {
        rows->clear();
        const QString text = QString::fromUtf8(client.readAllStandardOutput());
        // Breaks and tabs inside values arrive escaped, so the raw ones are separators. Splitting
        // must come before unescaping.
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
            QStringList row;
            for (const QString &field : line.split(u'\t'))
                row << UnescapeBatchField(field);
            rows->append(row);
        }
    }
    return true;
}

QString CSqlClient::Value(const QString &sql)
{
    QList<QStringList> rows;
    if (!Exec(sql, &rows) || rows.isEmpty() || rows.first().isEmpty())
        return {};
    return rows.first().first();
}

bool CSqlClient::Tables(const QString &database, QStringList &tables)
{
    tables.clear();
    QList<QStringList> rows;
    if (!Exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                             "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME")
                  .arg(SqlQuote(database)),
              &rows))
        return false;
    for (const QStringList &row : rows)
        tables << row.value(0);
    return true;
}

bool CSqlClient::RowCounts(const QString &database, const QStringList &tables, QList<qint64> &counts)
{
    // A table without an answer keeps the -1 set here.
    counts = QList<qint64>(tables.size(), -1);
    if (tables.isEmpty())
        return true;
    // Each count with its table's place: one client start for all of them.
    QStringList counting;
    // Tables a and b give "SELECT 0, COUNT(*) ... UNION ALL SELECT 1, COUNT(*) ...". The number
    // leads each count back to its table, whatever order the rows come in.
    for (qsizetype i = 0; i < tables.size(); ++i)
        counting << QStringLiteral("SELECT %1, COUNT(*) FROM %2.%3")
                        .arg(QString::number(i), SqlQuoteName(database), SqlQuoteName(tables.at(i)));
    QList<QStringList> rows;
    if (!Exec(counting.join(QStringLiteral(" UNION ALL ")), &rows))
        return false;
    for (const QStringList &row : rows) {
        bool placed = false, counted = false;
        const qsizetype at = row.value(0).toLongLong(&placed);
        const qint64 count = row.value(1).toLongLong(&counted);
        if (placed && counted && at >= 0 && at < counts.size())
            counts[at] = count;
    }
    return true;
}

// A failed query also gives false, because Value returns an empty text for it.
bool CSqlClient::DatabaseExists(const QString &database)
{
    return !Value(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1")
                      .arg(SqlQuote(database)))
                .isEmpty();
}
