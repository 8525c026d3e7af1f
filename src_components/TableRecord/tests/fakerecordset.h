// A recordset that records every statement and answers from one row, for the
// tests of the database client side that need no server.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class FakeRecordset : public IDbRecordset {
public:
    int32_t Query(const char *sql) override { statements << QString::fromUtf8(sql); return queryAnswer; }
    bool Execute(const char *sql) override
    {
        const QString text = QString::fromUtf8(sql);
        statements << text;
        return !failing.contains(text);
    }
    const char *GetField(const char *column) override
    {
        m_text = row.value(QString::fromUtf8(column)).toUtf8();
        return m_text.constData();
    }
    bool IsEOF() override { return row.isEmpty(); }
    void MoveNext() override {}
    void MovePrev() override {}
    void MoveFirst() override {}
    void Release() override { ++releases; }
    uint32_t GetAffectedRows() override { return affectedRows; }
    bool IsNumberField(const char *column) override { return numberColumns.contains(QString::fromUtf8(column)); }

    QStringList statements;
    QStringList failing;      // statements Execute refuses
    int32_t queryAnswer = 0;
    uint32_t affectedRows = 1;   // rows a write matched
    int releases = 0;
    QMap<QString, QString> row;
    QSet<QString> numberColumns;   // columns the result sends as numbers

private:
    QByteArray m_text;
};
