// The row count of every table of a dump, counted while the dump streams
// past: a table appears with its "CREATE TABLE" line, and its rows are the
// parenthesised rows of its "INSERT INTO" statements, on the statement's
// line or one to a line after it.
// Its text form is one "name<TAB>count" line per table.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class CDumpManifest {
public:
    using Tables = QList<QPair<QString, qint64>>;

    void Feed(const char *bytes, qint64 size);
    const Tables &Counts() const { return m_tables; }

    QByteArray Text() const;
    // False when a line is not "name<TAB>count".
    static bool Parse(const QByteArray &text, Tables &tables);

private:
    void EndLine();
    void Count(const QString &table, qint64 rows);

    static constexpr qsizetype kHeadBytes = 512;   // enough for any statement's head
    QByteArray m_head;
    QString m_insertTable;   // the table of the INSERT statement going on
    bool m_statementEnded = false;
    char m_quote = 0;   // the quote the dump is inside, 0 outside
    bool m_escaped = false;
    int m_depth = 0;
    qint64 m_tuples = 0;
    Tables m_tables;
};
