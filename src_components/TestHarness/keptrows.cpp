#include "keptrows.h"

#include "keptsummary.h"
#include "testdatabase.h"

KeptRows ReadKeptRows(CTestDatabase &db, const KeptSummary::Definition &summary)
{
    if (db.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema=DATABASE() AND "
                                "trigger_name LIKE '%1'")
                     .arg(summary.TriggerPattern()))
        != QString::number(summary.triggers))
        return {};
    QStringList columns;
    for (int i = 1; i <= summary.keys; ++i)
        columns << QString::number(i);
    const QString order = QStringLiteral(" ORDER BY ") + columns.join(QLatin1Char(','));
    return {db.Rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(summary.table)) + order),
            db.Rows(summary.RebuiltRows() + order)};
}
