// The row count of every table of a dump, counted while the dump streams
// past: a table appears with its "CREATE TABLE" line, and each of its rows
// is one "INSERT INTO" line (the dump is made without extended inserts).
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
    void Count(const QString &table, bool row);

    static constexpr qsizetype kHeadBytes = 512;   // enough for any statement's head
    QByteArray m_head;
    Tables m_tables;
};
