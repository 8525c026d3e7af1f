/*
 * Builds the select statements for the log windows, runs them on a leased connection and copies
 * the result into plain rows. Find and History each take a lease for the one call, hand their
 * statement to Rows and return the list; ClearAll takes a lease of its own for one update. The
 * statement builders are static and need no connection, so they can be used without a database.
 * Nothing is kept between calls except the bus function.
 */
#include "operlogquery.h"

#include "sqlquote.h"

#include <QLocale>
#include "recordsetlease.h"

namespace {

constexpr char kDateFormat[] = "yyyy-MM-dd";

// " and column='text'" for a filter the user filled in.
QString TextCondition(const char *column, const QString &text)
{
    // An empty filter adds nothing, so the caller can append every result without checking.
    if (text.isEmpty())
        return QString();
    // Both values go into one arg call, which replaces in a single pass: a "%1" typed by the user
    // stays text.
    return QStringLiteral(" and %1=%2").arg(QLatin1String(column), SqlQuote(text));
}

} // namespace

COperlogQuery::COperlogQuery(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

std::optional<QString> COperlogQuery::FilterStatement(const LogFilter &filter)
{
    // The date column is text, and its fixed form makes text order equal time order. With both
    // days 2024-03-05 the bounds are '2024-03-05', which sorts before any time of that day, and
    // '2024-03-05 23:59:59', which includes its last second.
    QString sql = QStringLiteral("select * from operlog where date>='%1' and date<='%2 23:59:59' and isDeleted=0")
                      .arg(filter.from.toString(QLatin1String(kDateFormat)),
                           filter.to.toString(QLatin1String(kDateFormat)));
    sql += TextCondition("client", filter.client);
    sql += TextCondition("oper", filter.oper);
    sql += TextCondition("obj", filter.obj);
    // The percent signs are joined on before quoting, so that the whole pattern becomes one
    // literal.
    if (!filter.note.isEmpty())
        sql += QStringLiteral(" and note like ") + SqlQuote(QLatin1Char('%') + filter.note + QLatin1Char('%'));
    if (!filter.token.isEmpty()) {
        bool number = false;
        // Parsed and printed again, so only a number reaches the statement: "20600" gives
        // token=20600, "20600a" gives no statement at all.
        const qlonglong token = QLocale::c().toLongLong(filter.token, &number);
        if (!number)
            return std::nullopt;
        sql += QStringLiteral(" and token=") + QString::number(token);
    }
    return sql + QStringLiteral(" order by date");
}

QString COperlogQuery::HistoryStatement(const QString &objId)
{
    // No isDeleted condition here: the history keeps what clearing hides from the query window.
    return QStringLiteral("select * from operlog where obj_id=%1 order by date").arg(SqlQuote(objId));
}

std::optional<QList<LogRow>> COperlogQuery::Find(const LogFilter &filter)
{
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return std::nullopt;
    const std::optional<QString> sql = FilterStatement(filter);
    QList<LogRow> rows = sql ? Rows(recordset, *sql) : QList<LogRow>();
    return rows;
}

QList<LogRow> COperlogQuery::History(const QString &objId)
{
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return {};
    QList<LogRow> rows = Rows(recordset, HistoryStatement(objId));
    return rows;
}

bool COperlogQuery::ClearAll()
{
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return false;
    // The rows are marked, not deleted, which is why History can still list them.
    recordset->Execute("update operlog set isDeleted=1");
    return true;
}


QList<LogRow> COperlogQuery::Rows(IDbRecordset *recordset, const QString &sql)
{
    QList<LogRow> rows;
    // Zero and negative results both end as an empty list, so callers cannot tell a failed query
    // from one without rows.
    if (recordset->Query(sql.toUtf8().constData()) <= 0)
        return rows;
    const auto field = [recordset](const char *column) { return QString::fromUtf8(recordset->GetField(column)); };
    // The values follow the member order of LogRow; a new member must be added at the same place
    // in both.
    for (; !recordset->IsEOF(); recordset->MoveNext())
        rows.append({field("date"), field("client"), field("oper"), field("obj"), field("note"), field("token")});
    return rows;
}
