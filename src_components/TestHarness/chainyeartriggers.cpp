// Reading, dropping and checking the triggers of the year's database.
#include "chainyeartriggers.h"

#include "sqlquote.h"
#include "testdatabase.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace ChainYearTriggers {

namespace {

// The login rebuilds on a worker: until every taken-off trigger is back and
// no summary is marked, or what is still marked has had no rebuild at work
// for a few seconds on end (it gave up), under a ceiling of an hour.
void AwaitLoginsRebuild(CTestDatabase &db, const QList<Trigger> &takenOff)
{
    constexpr int kIdleChecks = 15;
    QElapsedTimer waited;
    waited.start();
    for (int idle = 0; idle < kIdleChecks && waited.elapsed() < 3600 * 1000LL;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool triggersBack = db.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.triggers WHERE "
                                                          "trigger_schema=DATABASE()"))
                                  .toInt()
                                  >= takenOff.size();
        const QString marked = QStringLiteral("SELECT COUNT(*) FROM information_schema.tables t JOIN kept_summaries k ON "
                                              "k.name=t.table_name WHERE t.table_schema=DATABASE() AND k.marked>k.rebuilt");
        if (triggersBack && db.Value(marked) == QLatin1String("0"))
            return;
        const bool working = db.Value(marked + QStringLiteral(" AND IS_USED_LOCK(CONCAT('q8_kept_',DATABASE(),'_',k.name)) "
                                                              "IS NOT NULL")) != QLatin1String("0");
        idle = working ? 0 : idle + 1;
    }
}

} // namespace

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
    AwaitLoginsRebuild(db, takenOff);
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
