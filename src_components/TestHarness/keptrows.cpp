#include "keptrows.h"

#include "testdatabase.h"

KeptRows ReadKeptRows(CTestDatabase &db, const char *table, const char *triggers, int armed, const QString &rebuilt,
                      int keyColumns)
{
    if (db.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema=DATABASE() AND "
                                "trigger_name LIKE '%1'")
                     .arg(QLatin1String(triggers)))
        != QString::number(armed))
        return {};
    QStringList columns;
    for (int i = 1; i <= keyColumns; ++i)
        columns << QString::number(i);
    const QString order = QStringLiteral(" ORDER BY ") + columns.join(QLatin1Char(','));
    return {db.Rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)) + order), db.Rows(rebuilt + order)};
}
