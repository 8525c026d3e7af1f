// The reads and the clearing of table operlog that the log windows make:
// the statements, built from what the user typed (values quoted, the event
// code only as a number, dates in one fixed form), and the rows they give.
#pragma once

#include "bus.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One entry as the lists show it.
struct LogRow {
    QString date;
    QString client;
    QString oper;
    QString obj;
    QString note;
    QString token;
    bool operator==(const LogRow &) const = default;
};

// The query window's filters; an empty text filters nothing.
struct LogFilter {
    QDate from;
    QDate to;
    QString client;
    QString oper;
    QString obj;
    QString note;    // matched anywhere in the description
    QString token;   // a decimal event code
};

class COperlogQuery {
public:
    explicit COperlogQuery(PFN_BUS_SEND busSend);

    // The entries not cleared in the range that pass the filters, oldest
    // first; none when no connection could be had (the caller keeps what it
    // shows). A failed query, or an event code that is no number (the
    // window refuses it first), gives an empty list.
    std::optional<QList<LogRow>> Find(const LogFilter &filter);
    // Every entry of one object, cleared ones too; empty without a connection.
    QList<LogRow> History(const QString &objId);
    // Hides every entry from the query window; false when no connection
    // could be had.
    bool ClearAll();

    // Null when the event code is not a number.
    static std::optional<QString> FilterStatement(const LogFilter &filter);
    static QString HistoryStatement(const QString &objId);

private:
    static QList<LogRow> Rows(IDbRecordset *recordset, const QString &sql);

    PFN_BUS_SEND m_busSend;
};
