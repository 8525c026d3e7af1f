#include "keptsummary.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QStringList>

namespace KeptSummary {

namespace {

// The source's months in order: a summary keys its rows by a row's day, so a
// month's rows come mostly from its month's source rows alone.
bool SourceMonths(IDbRecordset *recordset, const Definition &summary, QStringList &months)
{
    if (Recordset::Query(recordset, QStringLiteral("SELECT DISTINCT LEFT(%1,7) AS month FROM %2 WHERE %1>'' ORDER BY month")
                                        .arg(QLatin1String(summary.timeColumn), QLatin1String(summary.source)))
        < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        months << Recordset::Field(recordset, "month");
    return true;
}

// Conditions that part every source row, a NULL or odd time too, into months.
QStringList MonthParts(const Definition &summary, const QStringList &months)
{
    if (months.isEmpty())
        return {QStringLiteral("TRUE")};
    const QString time = QStringLiteral("r.") + QLatin1String(summary.timeColumn);
    QStringList parts = {QStringLiteral("(%1 IS NULL OR %1<%2)").arg(time, SqlQuote(months.first()))};
    for (qsizetype i = 0; i + 1 < months.size(); ++i)
        parts << QStringLiteral("%1>=%2 AND %1<%3").arg(time, SqlQuote(months[i]), SqlQuote(months[i + 1]));
    parts << QStringLiteral("%1>=%2").arg(time, SqlQuote(months.last()));
    return parts;
}

bool Disarm(IDbRecordset *recordset, const Definition &summary)
{
    QStringList names;
    if (Recordset::Query(recordset, QStringLiteral("SELECT trigger_name AS name FROM information_schema.triggers WHERE "
                                                   "trigger_schema=DATABASE() AND trigger_name LIKE %1")
                                        .arg(SqlQuote(summary.TriggerPattern())))
        < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        names << Recordset::Field(recordset, "name");
    for (const QString &name : names)
        if (!recordset->Execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(SqlQuoteName(name)).toUtf8()))
            return false;
    return true;
}

QString Grouping(const Definition &summary)
{
    QStringList keys;
    for (int key = 1; key <= summary.keys; ++key)
        keys << QString::number(key);
    return QStringLiteral(" GROUP BY ") + keys.join(QLatin1Char(','));
}

} // namespace

bool Definition::Install(IDbRecordset *recordset) const
{
    for (const char *sql : statements)
        if (!recordset->Execute(sql))
            return false;
    return Rebuild(recordset);
}

std::function<bool(IDbRecordset *)> Definition::InstallStep() const
{
    return [this](IDbRecordset *recordset) { return Install(recordset); };
}

bool Definition::Rearm(IDbRecordset *recordset) const
{
    const QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE "
                                       "table_schema=DATABASE() AND table_name=%1) AS kept, (SELECT COUNT(*) FROM "
                                       "information_schema.triggers WHERE trigger_schema=DATABASE() AND trigger_name "
                                       "LIKE %2) AS armed")
                            .arg(SqlQuote(QString::fromLatin1(table)), SqlQuote(TriggerPattern()));
    if (Recordset::Query(recordset, sql) <= 0)
        return false;
    const int kept = Recordset::Field(recordset, "kept").toInt();
    const int armed = Recordset::Field(recordset, "armed").toInt();
    if (kept == 0 || armed == triggers)
        return true;
    if (Install(recordset))
        return true;
    Disarm(recordset, *this);
    return false;
}

bool Definition::Rebuild(IDbRecordset *recordset) const
{
    CTransactionGuard transaction(recordset);
    QStringList months;
    if (!transaction.IsOpen() || !SourceMonths(recordset, *this, months)
        || !recordset->Execute(QByteArray("DELETE FROM ") + table))
        return false;
    const QByteArray insert = QByteArray("INSERT INTO ") + table + '(' + columns + ") " + rebuilt;
    const QByteArray grouping = Grouping(*this).toUtf8();
    for (const QString &part : MonthParts(*this, months))
        if (!recordset->Execute(insert + " AND (" + part.toUtf8() + ')' + grouping + merged))
            return false;
    return transaction.Commit();
}

QString Definition::RebuiltRows() const
{
    return QString::fromLatin1(rebuilt) + Grouping(*this);
}

// The underscores of the table's name taken literally.
QString Definition::TriggerPattern() const
{
    return QString::fromLatin1(table).replace(QLatin1Char('_'), QLatin1String("\\_")) + QStringLiteral("\\_%");
}

} // namespace KeptSummary
