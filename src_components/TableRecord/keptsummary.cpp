#include "keptsummary.h"

#include "keptsummaryfix.h"
#include "namedlock.h"
#include "recordsetlease.h"
#include "restoreaside.h"
#include "sqlquote.h"

#include <QStringList>

namespace KeptSummary {

namespace {

// Another desk's rebuild of the same summary is waited for this long.
constexpr int kRebuildTurnSeconds = 600;

// The source's months in order, each cut in three at its 11th and 21st day:
// a summary keys its rows by a row's day, so a part's rows come mostly from
// its part's source rows alone. A whole month of a busy chain's lines under
// each staff kind outlasted the connection's read time-out on a loaded server.
bool SourceMonths(IDbRecordset *recordset, const Definition &summary, QStringList &months)
{
    if (Recordset::Query(recordset, QStringLiteral("SELECT DISTINCT LEFT(%1,7) AS month FROM %2 WHERE %1>'' ORDER BY month")
                                        .arg(QLatin1String(summary.timeColumn), QLatin1String(summary.source)))
        < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        const QString month = Recordset::Field(recordset, "month");
        months << month << month + QStringLiteral("-11") << month + QStringLiteral("-21");
    }
    // An odd time ("2026") gives cuts that sort among the real months': the parts stay one partition in order.
    months.sort();
    months.removeDuplicates();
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

// Its triggers' condition in information_schema.triggers: those on a table a
// restore set aside are not counted.
QString OwnTriggers(const Definition &summary)
{
    return QStringLiteral("trigger_schema=DATABASE() AND trigger_name LIKE %1 AND event_object_table NOT LIKE %2")
        .arg(SqlQuote(summary.TriggerPattern()),
             SqlQuote(QStringLiteral("%") + QString::fromLatin1(kAsideSuffix).replace(QLatin1Char('_'), QLatin1String("\\_"))));
}

// A restore killed after its rename left the live tables aside, with the
// summary's triggers of the same names: they go before they are made again.
bool DropAsideTriggers(IDbRecordset *recordset, const Definition &summary)
{
    const QString aside = QStringLiteral("SELECT trigger_name AS name FROM information_schema.triggers WHERE "
                                         "trigger_schema=DATABASE() AND trigger_name LIKE %1 AND NOT (%2)")
                              .arg(SqlQuote(summary.TriggerPattern()), OwnTriggers(summary));
    QStringList names;
    if (Recordset::Query(recordset, aside) < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        names << Recordset::Field(recordset, "name");
    for (const QString &name : names)
        if (!Recordset::Execute(recordset, QStringLiteral("DROP TRIGGER IF EXISTS `%1`").arg(name)))
            return false;
    return true;
}

// Another desk's rebuild of the same summary waited for a second at a time, so that a stop is seen.
bool TurnTaken(CNamedLock &turn, const std::atomic<bool> *stop)
{
    for (int waited = 0; waited < kRebuildTurnSeconds; ++waited) {
        if (stop && *stop)
            return false;
        if (turn.Acquire(1))
            return true;
        if (!turn.Answered())
            return false;
    }
    return false;
}

QString Grouping(const Definition &summary)
{
    QStringList keys;
    for (int key = 1; key <= summary.keys; ++key)
        keys << QString::number(key);
    return QStringLiteral(" GROUP BY ") + keys.join(QLatin1Char(','));
}

} // namespace

// Its triggers are taken off tables a restore set aside first.
bool Definition::Install(IDbRecordset *recordset, const std::atomic<bool> *stop) const
{
    if (!Mark(recordset) || !DropAsideTriggers(recordset, *this))
        return false;
    for (const char *sql : statements)
        if (!recordset->Execute(sql))
            return false;
    return Rebuild(recordset, stop);
}

std::function<bool(IDbRecordset *)> Definition::InstallStep() const
{
    return [this](IDbRecordset *recordset) { return Install(recordset); };
}

// The triggers are the last statements.
bool Definition::RemakeTriggers(IDbRecordset *recordset) const
{
    for (const char *sql : statements.last(size_t(triggers)))
        if (!recordset->Execute(sql))
            return false;
    return true;
}

std::function<bool(IDbRecordset *)> Definition::RemakeTriggersStep() const
{
    return [this](IDbRecordset *recordset) { return RemakeTriggers(recordset); };
}

bool Definition::Mark(IDbRecordset *recordset) const
{
    return Recordset::Execute(recordset, CreateMarks(QLatin1String(kMarks)))
           && Recordset::Execute(recordset, QStringLiteral("INSERT INTO %1(name,marked) VALUES(%2,1) ON DUPLICATE KEY "
                                                           "UPDATE marked=marked+1")
                                                .arg(QLatin1String(kMarks), SqlQuote(QString::fromLatin1(table))));
}

// Triggers count only on the tables it sums, never on those a restore set aside.
bool Definition::NeedsRearm(IDbRecordset *recordset) const
{
    const QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE "
                                       "table_schema=DATABASE() AND table_name=%1) AS kept, (SELECT COUNT(*) FROM "
                                       "information_schema.triggers WHERE %2) AS armed, (SELECT COUNT(*) FROM "
                                       "information_schema.tables WHERE table_schema=DATABASE() AND table_name=%3) AS marks")
                            .arg(SqlQuote(QString::fromLatin1(table)), OwnTriggers(*this),
                                 SqlQuote(QString::fromLatin1(kMarks)));
    if (Recordset::Query(recordset, sql) <= 0 || Recordset::Field(recordset, "kept").toInt() == 0)
        return false;
    if (Recordset::Field(recordset, "armed").toInt() != triggers)
        return true;
    if (Recordset::Field(recordset, "marks").toInt() == 0)
        return false;
    return Recordset::Query(recordset, QStringLiteral("SELECT 1 FROM %1 WHERE name=%2 AND marked>rebuilt")
                                           .arg(QLatin1String(kMarks), SqlQuote(QString::fromLatin1(table))))
           > 0;
}

bool Definition::Rearm(IDbRecordset *recordset, const std::atomic<bool> *stop) const
{
    return !NeedsRearm(recordset) || Install(recordset, stop);
}

bool Definition::Rebuild(IDbRecordset *recordset, const std::atomic<bool> *stop) const
{
    CNamedLock turn(recordset, QStringLiteral("CONCAT('q8_kept_', DATABASE(), '_', %1)").arg(SqlQuote(QString::fromLatin1(table))));
    if (!Recordset::Execute(recordset, CreateMarks(QLatin1String(kMarks))))
        return false;
    if (!TurnTaken(turn, stop))
        return false;
    CKeptSummaryFix fix(recordset, *this, stop);
    return fix.Run();
}

QString Definition::RebuiltRows() const
{
    return QString::fromLatin1(rebuilt) + Grouping(*this);
}

QString Definition::RebuiltRows(const QString &condition) const
{
    return QString::fromLatin1(rebuilt) + QStringLiteral(" AND (") + condition + QLatin1Char(')') + Grouping(*this);
}

// The figures named by their table: a SELECT's source has the same names.
QString Definition::Upsert(const QString &target) const
{
    QStringList added;
    for (const QString &figure : QString::fromLatin1(columns).split(QLatin1Char(',')).mid(keys))
        added << QStringLiteral("%2.%1=%2.%1+VALUES(%1)").arg(figure, target);
    return QStringLiteral(" ON DUPLICATE KEY UPDATE ") + added.join(QLatin1Char(','));
}

QStringList Definition::Added(const QString &difference) const
{
    const QStringList names = QString::fromLatin1(columns).split(QLatin1Char(','));
    QStringList same;
    for (const QString &key : names.mid(0, keys))
        same << QStringLiteral("s.%1=f.%1").arg(key);
    const QString summary = QString::fromLatin1(table);
    return {QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3 d").arg(summary, QLatin1String(columns), difference)
                + Upsert(summary),
            QStringLiteral("DELETE s FROM %1 s JOIN %2 f ON %3 WHERE s.%4=0")
                .arg(summary, difference, same.join(QStringLiteral(" AND ")), names.last())};
}

// The underscores of the table's name taken literally.
QString Definition::TriggerPattern() const
{
    return QString::fromLatin1(table).replace(QLatin1Char('_'), QLatin1String("\\_")) + QStringLiteral("\\_%");
}

QString CreateMarks(const QString &name)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1(name varchar(64) NOT NULL PRIMARY KEY, marked bigint NOT NULL "
                          "default 0, rebuilt bigint NOT NULL default 0)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
        .arg(name);
}

bool MonthlyRebuilt(IDbRecordset *recordset, const Definition &summary, QStringList &statements)
{
    QStringList months;
    if (!SourceMonths(recordset, summary, months))
        return false;
    const QString rebuilt = QString::fromLatin1(summary.rebuilt);
    const QString grouping = Grouping(summary);
    for (const QString &part : MonthParts(summary, months))
        statements << rebuilt + QStringLiteral(" AND (") + part + QLatin1Char(')') + grouping;
    return true;
}

} // namespace KeptSummary
