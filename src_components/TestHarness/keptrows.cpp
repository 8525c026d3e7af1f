/*
 * Sets a summary's kept rows beside a fresh sum of its source rows, and waits for summaries to
 * become usable after a login. Both parts first count the summary's triggers in the database,
 * since without them the kept rows do not follow the source. The wait also looks at the marks
 * table, where a summary counts as unknown while marked is above rebuilt.
 */
#include "keptrows.h"

#include "keptsummary.h"
#include "testdatabase.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

KeptRows ReadKeptRows(CTestDatabase &db, const KeptSummary::Definition &summary)
{
    if (db.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema=DATABASE() AND "
                                "trigger_name LIKE '%1'")
                     .arg(summary.TriggerPattern()))
        != QString::number(summary.triggers))
        return {};
    QStringList columns;
    // The key columns are sorted by position: two keys give ORDER BY 1,2. Both queries take the
    // same order, so their rows can be compared one by one, provided the keys come first in each.
    for (int i = 1; i <= summary.keys; ++i)
        columns << QString::number(i);
    const QString order = QStringLiteral(" ORDER BY ") + columns.join(QLatin1Char(','));
    return {db.Rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(summary.table)) + order),
            db.Rows(summary.RebuiltRows() + order)};
}

bool AwaitSummariesKnown(CTestDatabase &db, std::initializer_list<const KeptSummary::Definition *> summaries,
                         int ceilingSeconds)
{
    QStringList names;
    for (const KeptSummary::Definition *summary : summaries)
        names << QStringLiteral("'%1'").arg(QLatin1String(summary->table));
    // Triggers and marks are both read anew at each check; a summary with no pending mark still
    // fails while a trigger is missing.
    const auto known = [&] {
        for (const KeptSummary::Definition *summary : summaries) {
            if (db.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.triggers WHERE "
                                        "trigger_schema=DATABASE() AND trigger_name LIKE '%1'")
                             .arg(summary->TriggerPattern()))
                != QString::number(summary->triggers))
                return false;
        }
        return db.Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE marked>rebuilt AND name IN (%2)")
                            .arg(QLatin1String(KeptSummary::kMarks), names.join(QLatin1Char(','))))
               == QLatin1String("0");
    };
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the ceiling, so summaries already known give true even with a
    // ceiling of 0.
    while (!known()) {
        if (waited.elapsed() > ceilingSeconds * 1000LL)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
