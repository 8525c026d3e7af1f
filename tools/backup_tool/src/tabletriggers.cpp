/*
 * Carries triggers over a move of their tables. Read copies them from information_schema into a
 * list, Drops turns that list into text for the caller to run, and Create makes the triggers again
 * from it. Read has to come before the drops are run, since the list is then what Create works
 * from.
 */
#include "tabletriggers.h"

#include "sqlclient.h"

#include "sqlquote.h"

#include <QStringList>

namespace TableTriggers {

namespace {

QString TriggerName(const QString &database, const QString &name)
{
    return SqlQuoteName(database) + u'.' + SqlQuoteName(name);
}

} // namespace

bool Read(CSqlClient &client, const QString &database, QList<TableTrigger> &triggers)
{
    triggers.clear();
    QList<QStringList> rows;
    // A new trigger fires after those with the same timing and event, so creating them in
    // ACTION_ORDER keeps their firing order.
    if (!client.Exec(QStringLiteral("SELECT TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, "
                                    "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1 "
                                    "ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER")
                         .arg(SqlQuote(database)),
                     &rows))
        return false;
    for (const QStringList &row : rows)
        if (row.size() >= 5)
            triggers.append({row.at(0), row.at(1), row.at(2), row.at(3), row.at(4)});
    return true;
}

QString Drops(const QString &database, const QList<TableTrigger> &triggers)
{
    QStringList drops;
    for (const TableTrigger &trigger : triggers)
        drops << QStringLiteral("DROP TRIGGER IF EXISTS ") + TriggerName(database, trigger.name);
    return drops.join(QStringLiteral("; "));
}

bool Create(CSqlClient &client, const QString &database, const QList<TableTrigger> &triggers)
{
    if (triggers.isEmpty())
        return true;
    // A body holds ";" of its own, as in a dump.
    QString sql = QStringLiteral("DELIMITER ;;\n");
    // All six values go in by one arg call, so a "%1" inside a trigger's body is not taken for a
    // placeholder.
    for (const TableTrigger &trigger : triggers)
        sql += QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4.%5 FOR EACH ROW %6;;\n")
                   .arg(TriggerName(database, trigger.name), trigger.timing, trigger.event, SqlQuoteName(database),
                        SqlQuoteName(trigger.table), trigger.body);
    return client.Exec(sql + QStringLiteral("DELIMITER ;\n"));
}

} // namespace TableTriggers
