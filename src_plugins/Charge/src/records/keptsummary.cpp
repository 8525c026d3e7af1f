/*
 * Creates, checks and refills a summary table that triggers keep in step with the receipts.
 * Install runs the table and trigger statements and ends in Rebuild, which empties the table and
 * fills it from the receipts month by month in one transaction. Rearm compares the server's
 * trigger count with the definition's and goes through Install only when they differ. The calls
 * share one recordset, so a result is read out before the next statement runs.
 */
#include "keptsummary.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QStringList>

namespace KeptSummary {

namespace {

// The receipts' months in order: a summary keys its rows by a receipt's day,
// so a month's rows come mostly from its month's receipts alone.
bool ReceiptMonths(IDbRecordset *recordset, QStringList &months)
{
    // Only a negative result is a failure: no dated receipts leave the list empty, which
    // MonthParts handles.
    if (Recordset::Query(recordset, QStringLiteral("SELECT DISTINCT LEFT(oper_time,7) AS month FROM receipt WHERE "
                                                   "oper_time>'' ORDER BY month"))
        < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        months << Recordset::Field(recordset, "month");
    return true;
}

// Conditions that part every receipt, a NULL or odd time too, into months.
QStringList MonthParts(const QStringList &months)
{
    if (months.isEmpty())
        return {QStringLiteral("TRUE")};
    // With months 2024-01 and 2024-02 the parts are NULL or below '2024-01', from '2024-01' to
    // below '2024-02', and from '2024-02' on. An empty time falls in the first, and no receipt
    // falls in two.
    QStringList parts = {QStringLiteral("(r.oper_time IS NULL OR r.oper_time<%1)").arg(SqlQuote(months.first()))};
    for (qsizetype i = 0; i + 1 < months.size(); ++i)
        parts << QStringLiteral("r.oper_time>=%1 AND r.oper_time<%2").arg(SqlQuote(months[i]), SqlQuote(months[i + 1]));
    parts << QStringLiteral("r.oper_time>=%1").arg(SqlQuote(months.last()));
    return parts;
}

bool Disarm(IDbRecordset *recordset, const Definition &summary)
{
    QStringList names;
    if (Recordset::Query(recordset, QStringLiteral("SELECT trigger_name AS name FROM information_schema.triggers WHERE "
                                                   "trigger_schema=DATABASE() AND trigger_name LIKE %1")
                                        .arg(SqlQuote(QString::fromLatin1(summary.triggerPattern))))
        < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        names << Recordset::Field(recordset, "name");
    for (const QString &name : names)
        if (!recordset->Execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(SqlQuoteName(name)).toUtf8()))
            return false;
    return true;
}

} // namespace

bool Install(IDbRecordset *recordset, const Definition &summary, std::initializer_list<const char *> statements)
{
    for (const char *sql : statements)
        if (!recordset->Execute(sql))
            return false;
    return Rebuild(recordset, summary);
}

bool Rearm(IDbRecordset *recordset, const Definition &summary, std::initializer_list<const char *> statements)
{
    // Two scalar subqueries always make one row, so no row counts as a failure below.
    const QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE "
                                       "table_schema=DATABASE() AND table_name=%1) AS kept, (SELECT COUNT(*) FROM "
                                       "information_schema.triggers WHERE trigger_schema=DATABASE() AND trigger_name "
                                       "LIKE %2) AS armed")
                            .arg(SqlQuote(QString::fromLatin1(summary.table)),
                                 SqlQuote(QString::fromLatin1(summary.triggerPattern)));
    if (Recordset::Query(recordset, sql) <= 0)
        return false;
    const int kept = Recordset::Field(recordset, "kept").toInt();
    const int armed = Recordset::Field(recordset, "armed").toInt();
    // Without the table there is nothing to arm, and that is a success.
    if (kept == 0 || armed == summary.triggers)
        return true;
    if (Install(recordset, summary, statements))
        return true;
    // A half-armed summary would take in some changes and miss others. With its triggers gone the
    // count stays wrong, so the next Rearm tries again.
    Disarm(recordset, summary);
    return false;
}

bool Rebuild(IDbRecordset *recordset, const Definition &summary)
{
    // DELETE stays inside this transaction, where TRUNCATE would commit at once and show readers
    // an empty table.
    CTransactionGuard transaction(recordset);
    QStringList months;
    if (!transaction.IsOpen() || !ReceiptMonths(recordset, months)
        || !recordset->Execute(QByteArray("DELETE FROM ") + summary.table))
        return false;
    // The definition's SELECT must end in its WHERE, as each month is added with AND; the brackets
    // hold the first part's OR together.
    const QByteArray insert = QByteArray("INSERT INTO ") + summary.table + '(' + summary.columns + ") " + summary.rebuilt;
    for (const QString &part : MonthParts(months))
        if (!recordset->Execute(insert + " AND (" + part.toUtf8() + ')' + summary.grouping + summary.merged))
            return false;
    return transaction.Commit();
}

} // namespace KeptSummary
