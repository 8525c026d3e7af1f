/*
 * Reads card and operation rows for the windows and deletes a cancelled card. The card readers
 * build a condition text and hand it to Cards, which runs the query on a leased connection and
 * copies each row out, so that the result outlives the lease; lookups of a single card keep the
 * first row. A missing connection, a failed query and no match look alike to the readers' callers:
 * an empty list, null or an empty text. DeleteCancelled tells these cases apart, and does its
 * check, delete and log line in one transaction.
 */
#include "carddata.h"

#include "detachedrecord.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace CardData {

namespace {

CardRow First(std::vector<CardRow> rows)
{
    return rows.empty() ? nullptr : std::move(rows.front());
}

// " and column>='from' and column<'to}'": the text times of the last day sort
// below "}", so the whole day is in.
QString DayRange(const char *column, const QDate &from, const QDate &to)
{
    // One missing end drops the whole range. Otherwise 2024-03-01 to 2024-03-31 gives
    // >='2024-03-01' and <'2024-03-31}', which takes in '2024-03-31 18:20:00'.
    if (!from.isValid() || !to.isValid())
        return QString();
    const QString format = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral(" and %1>=%2 and %1<%3")
        .arg(QString::fromLatin1(column), SqlQuote(from.toString(format)), SqlQuote(to.toString(format) + u'}'));
}

QString Equal(const char *column, const QString &value)
{
    // Both texts go in by one arg call, so a %1 inside the value is not taken for a place marker.
    return value.isEmpty() ? QString() : QStringLiteral(" and %1=%2").arg(QString::fromLatin1(column), SqlQuote(value));
}

QString SearchConditions(const CardSearch &search)
{
    // The 1=1 lets each condition start with its own "and"; a search that asks nothing selects
    // every card.
    return QStringLiteral("1=1 ") + Equal("patientid", search.holderId) + DayRange("startdate", search.openFrom, search.openTo)
           + DayRange("lastdate", search.lastFrom, search.lastTo) + Equal("code", search.code)
           + Equal("membercat", search.typeId);
}

} // namespace

QString SearchStatement(const CardSearch &search)
{
    return QStringLiteral("select * from tessimorbase where ") + SearchConditions(search);
}

std::vector<CardRow> Search(PFN_BUS_SEND busSend, const CardSearch &search)
{
    return Cards(busSend, SearchConditions(search));
}

QString ItemUses(PFN_BUS_SEND busSend, const QString &itemId, const QString &cardId, const QString &span)
{
    CRecordsetLease rs(busSend);
    // With the group by, no stored use gives no row and so an empty text; a bare sum would give
    // one row holding null.
    if (!rs
        || rs.Query(QStringLiteral("select sum(times) as a from item_times where item=%1 and card=%2 and span=%3 "
                                   "group by item,card,span")
                        .arg(SqlQuote(itemId), SqlQuote(cardId), SqlQuote(span)))
               <= 0)
        return QString();
    return rs.Field("a");
}

std::vector<CardRow> Cards(PFN_BUS_SEND busSend, const QString &condition)
{
    std::vector<CardRow> rows;
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from tessimorbase where ") + condition) <= 0)
        return rows;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        rows.push_back(DetachedCopy<CTessimorbaseRecord>(rs.Get()));
    }
    return rows;
}

std::vector<CardRow> UsedSince(PFN_BUS_SEND busSend, const QString &date)
{
    return Cards(busSend, QStringLiteral("lastdate>=%1 order by lastdate desc").arg(SqlQuote(date)));
}

std::vector<CardRow> OfPatient(PFN_BUS_SEND busSend, const QString &patientId)
{
    return Cards(busSend, QStringLiteral("patientid=%1").arg(SqlQuote(patientId)));
}

CardRow ById(PFN_BUS_SEND busSend, const QString &id)
{
    return First(Cards(busSend, QStringLiteral("id=%1").arg(SqlQuote(id))));
}

CardRow ByCode(PFN_BUS_SEND busSend, const QString &code)
{
    return First(Cards(busSend, QStringLiteral("code=%1").arg(SqlQuote(code))));
}

CardRow ActiveById(PFN_BUS_SEND busSend, const QString &id)
{
    return First(Cards(busSend, QStringLiteral("state!=2 and id=%1").arg(SqlQuote(id))));
}

CardRow ActiveOfPatient(PFN_BUS_SEND busSend, const QString &patientId)
{
    // No order is asked for, so with several such cards the database decides which comes first.
    return First(Cards(busSend, QStringLiteral("state!=2 and patientid=%1").arg(SqlQuote(patientId))));
}

OperationRow OperationById(PFN_BUS_SEND busSend, const QString &id)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from tessimoroper where id=%1").arg(SqlQuote(id))) <= 0)
        return nullptr;
    return DetachedCopy<CTessimoroperRecord>(rs.Get());
}

DeleteResult DeleteCancelled(PFN_BUS_SEND busSend, const QString &id, QString *section, const CardOperation::LogLine &logLine)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return DeleteResult::NoConnection;
    return CTransactionGuard::RunFor<DeleteResult>(rs.Get(), DeleteResult::Deleted, DeleteResult::Failed, [&] {
        // A read that failed (a lock wait ended, the server gone) is no card changed elsewhere.
        const int found =
            rs.Query(QStringLiteral("select id,state,section from tessimorbase where id=%1 FOR UPDATE").arg(SqlQuote(id)));
        if (found < 0)
            return DeleteResult::Failed;
        // FOR UPDATE holds the row until the transaction ends, so the state tested here is still
        // its state at the delete.
        if (found == 0 || rs.Field("state").toInt() != 2)
            return DeleteResult::NotCancelled;
        // Read before the delete, after which the row is gone. It stays set even when the delete
        // or the log line then fails.
        if (section)
            *section = rs.Field("section");
        // The log line is written only after the delete went through, and on the same connection,
        // which is what puts it in this transaction.
        return rs.Execute(QStringLiteral("delete from tessimorbase where state=2 and id=%1").arg(SqlQuote(id)))
                       && logLine(rs.Get())
                   ? DeleteResult::Deleted
                   : DeleteResult::Failed;
    });
}

} // namespace CardData
