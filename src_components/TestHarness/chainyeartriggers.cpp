// Reading, dropping and checking the triggers of the year's database.
#include "chainyeartriggers.h"

#include "sqlquote.h"
#include "testdatabase.h"

#include <algorithm>
#include <cstdio>

namespace ChainYearTriggers {

QList<Trigger> Read(CTestDatabase &db)
{
    QList<Trigger> triggers;
    // Not their order on one event: the summaries they keep do not read each other.
    const QList<QStringList> rows = db.Rows(QStringLiteral(
        "SELECT trigger_name, concat_ws(' ', event_object_table, action_timing, event_manipulation, "
        "action_statement) FROM information_schema.triggers WHERE trigger_schema=DATABASE() ORDER BY trigger_name"));
    for (const QStringList &row : rows) {
        // Trigger, sql_mode, SQL Original Statement, ...
        const QList<QStringList> shown = db.Rows(QStringLiteral("SHOW CREATE TRIGGER ") + SqlQuoteName(row.at(0)));
        if (shown.isEmpty() || shown.front().size() < 3)
            continue;
        triggers.append({row.at(0), row.at(1), shown.front().at(2), shown.front().at(1)});
    }
    return triggers;
}

bool TakeOff(CTestDatabase &db, const QList<Trigger> &triggers)
{
    for (const Trigger &trigger : triggers) {
        if (!db.Exec(QStringLiteral("DROP TRIGGER ") + SqlQuoteName(trigger.name))) {
            std::printf("trigger %s not dropped: %s\n", qPrintable(trigger.name), qPrintable(db.LastError()));
            return false;
        }
    }
    return true;
}

bool Rearm(CTestDatabase &db, const QList<Trigger> &takenOff, const std::function<void()> &rearm)
{
    if (takenOff.isEmpty())
        return true;
    rearm();
    const QList<Trigger> made = Read(db);
    bool all = true;
    for (const Trigger &trigger : takenOff) {
        const auto back = std::find_if(made.cbegin(), made.cend(), [&](const Trigger &t) { return t.name == trigger.name; });
        if (back != made.cend() && back->form == trigger.form)
            continue;
        all = false;
        std::printf("the rearm did not make trigger %s as it was: put back, its summary misses the year\n",
                    qPrintable(trigger.name));
        if (back != made.cend())
            db.Exec(QStringLiteral("DROP TRIGGER ") + SqlQuoteName(trigger.name));
        db.Exec(QStringLiteral("SET @q8_mode=@@SESSION.sql_mode, SESSION sql_mode='%1'").arg(trigger.sqlMode));
        db.Exec(trigger.statement);
        db.Exec(QStringLiteral("SET SESSION sql_mode=@q8_mode"));
    }
    // A rebuild that gave up (a lock waited out on a loaded machine) leaves its summary
    // marked and empty: the windows would read nothing, and a kept year would keep that.
    for (const QStringList &row : db.Rows(QStringLiteral(
             "SELECT name FROM information_schema.tables t JOIN kept_summaries k ON k.name=t.table_name "
             "WHERE t.table_schema=DATABASE() AND k.marked>k.rebuilt"))) {
        all = false;
        std::printf("the rearm left summary %s unknown: it misses the year\n", qPrintable(row.value(0)));
    }
    return all;
}

} // namespace ChainYearTriggers
