/*
 * Checks that a table's upgrade brings back its keys: each is compared on the newly made table,
 * dropped, and compared again after the upgrade has run from the key's stepFrom. Differences are
 * returned as texts, so an empty list means that everything matched.
 */
#include "upgradekeys.h"

#include "testdatabase.h"

#include <QHash>

QStringList MissingKeys(CTestDatabase &db, std::span<const UpgradeKey> keys, const TableUpgrade &upgrade)
{
    QStringList wrong;
    const auto check = [&](const UpgradeKey &key, const char *when) {
        const QString found = db.KeyColumns(QString::fromUtf8(key.table), QString::fromUtf8(key.key));
        if (found != QString::fromUtf8(key.columns))
            wrong << QStringLiteral("%1.%2 %3: '%4'").arg(key.table, key.key, when, found);
    };
    QHash<QString, int> lastVersion;   // a table is made once, its keys checked in turn
    for (const UpgradeKey &key : keys) {
        const QString table = QString::fromUtf8(key.table);
        // The version a new table reaches is what each later upgrade of it must reach too.
        if (!lastVersion.contains(table))
            lastVersion.insert(table, upgrade(key.table, 0));
        const int last = lastVersion.value(table);
        check(key, "made new");
        if (!db.Exec(QStringLiteral("ALTER TABLE %1 DROP KEY `%2`").arg(key.table, key.key))) {
            wrong << QStringLiteral("%1.%2 could not be dropped").arg(key.table, key.key);
            // With the key still in place, the second check would prove nothing.
            continue;
        }
        const int reached = upgrade(key.table, key.stepFrom);
        if (reached != last)
            wrong << QStringLiteral("%1 from %2 reached %3, not %4").arg(key.table).arg(key.stepFrom).arg(reached).arg(last);
        check(key, "brought along");
    }
    return wrong;
}
