// A dump on its way to the loader, with each table's secondary keys built
// after its rows: every CREATE TABLE goes out without its plain and unique
// keys, and once the table's rows are in ("UNLOCK TABLES;", the next table or
// the end of the dump) one ALTER TABLE adds them all, so the server sorts
// each key once instead of filling it row by row, and reads the table once
// for all of them. A duplicate in a unique key fails that ALTER, and with it
// the load, as the dump's own CREATE TABLE would have.
// Kept in the CREATE TABLE: the primary key, a key that starts with the
// auto-increment column (the table needs it), any key line that is not
// plainly names, prefix lengths and punctuation (a comment, a kind, an
// option), and every key before one of those, so that the keys keep their
// order. Everything else passes unchanged.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

class CKeysAfterRows {
public:
    // Appends to out what the loader gets for these bytes.
    void Feed(const char *bytes, qint64 size, QByteArray &out);
    // The end of the dump: whatever is held, and the keys still owed.
    void Finish(QByteArray &out);

private:
    void Line(const QByteArray &line, QByteArray &out);
    void EndCreate(QByteArray &out);
    void AddKeys(QByteArray &out);

    // Enough of a line to tell a CREATE TABLE or UNLOCK TABLES from the rest.
    static constexpr qsizetype kDecideBytes = 64;
    // A CREATE TABLE longer than this goes out as it stands.
    static constexpr qsizetype kHeldBytes = 1 << 20;
    QByteArray m_line;       // the line begun, while it is undecided or held
    bool m_passing = false;  // the rest of the line goes out unread
    QByteArrayList m_held;   // the CREATE TABLE statement's lines so far
    qsizetype m_heldBytes = 0;
    QByteArray m_table;      // the back-quoted name of the table whose keys are owed
    QByteArrayList m_keys;
};
