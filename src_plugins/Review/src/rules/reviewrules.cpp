// The rule cache behind one mutex, never held across a bus send: loading
// reads the table first and takes the lock only to keep the rows.
#include "reviewrules.h"

#include "recordsetlease.h"

#include <QMutex>
#include <QMutexLocker>

namespace ReviewRules {

namespace {

// Guarded as a unit: loaded tells an empty table that was read from a cache not yet filled, so
// rules.isEmpty() cannot stand in for it.
struct RuleCache {
    QMutex mutex;
    bool loaded = false;
    QList<Rule> rules;
};

RuleCache &Cache()
{
    static RuleCache cache;
    return cache;
}


bool LoadRules(PFN_BUS_SEND busSend, QList<Rule> &rules)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int found = rs.Query(QStringLiteral("select *  from review_config"));
    for (int i = 0; i < found; ++i) {
        Rule rule;
        for (const QString &column : Columns())
            rule.insert(column, rs.Field(column.toUtf8().constData()));
        rules.append(rule);
        rs->MoveNext();
    }
    // Zero rows is a success and the empty list is then cached; a negative count is a failure,
    // stays uncached and is queried again at the next call.
    return found >= 0;
}

} // namespace

const QStringList &Columns()
{
    static const QStringList columns{QStringLiteral("id"),          QStringLiteral("revname"), QStringLiteral("revcheck"),
                                     QStringLiteral("revhalf"),     QStringLiteral("revspantime"),
                                     QStringLiteral("detail"),      QStringLiteral("revman")};
    return columns;
}

QList<Rule> GetRuleCache(PFN_BUS_SEND busSend)
{
    RuleCache &cache = Cache();
    {
        QMutexLocker lock(&cache.mutex);
        if (cache.loaded)
            return cache.rules;
    }
    QList<Rule> rules;
    if (!LoadRules(busSend, rules))
        return {};
    QMutexLocker lock(&cache.mutex);
    // Two threads may both have found the cache unloaded and queried. The first to arrive here
    // fills it and the later list is dropped, so a Store or Remove made since that first load is
    // not undone.
    if (!cache.loaded) {
        // Assigned, not appended: a rule stored before the first load may be among the rows read
        // and would otherwise appear twice.
        cache.rules = rules;
        cache.loaded = true;
    }
    return cache.rules;
}

QList<Rule> SelectRules(PFN_BUS_SEND busSend, bool onlyEnabled, int kind)
{
    QList<Rule> chosen;
    for (const Rule &rule : GetRuleCache(busSend)) {
        // An empty or non-numeric revcheck converts to 0, so such a rule counts as disabled. In
        // the same way an empty revhalf below matches kind 0.
        if (onlyEnabled && rule.value(QStringLiteral("revcheck")).toInt() == 0)
            continue;
        if (kind >= 0 && rule.value(QStringLiteral("revhalf")).toInt() != kind)
            continue;
        chosen.append(rule);
    }
    return chosen;
}

void Store(const Rule &rule)
{
    RuleCache &cache = Cache();
    QMutexLocker lock(&cache.mutex);
    const QString id = rule.value(QStringLiteral("id"));
    for (Rule &cached : cache.rules) {
        if (cached.value(QStringLiteral("id")) == id) {
            // Replaced in place, so an edited rule keeps its position in the order SelectRules
            // returns.
            cached = rule;
            return;
        }
    }
    cache.rules.append(rule);
}

void Remove(const QString &id)
{
    RuleCache &cache = Cache();
    QMutexLocker lock(&cache.mutex);
    cache.rules.removeIf([&id](const Rule &rule) { return rule.value(QStringLiteral("id")) == id; });
}

bool IsRuleChange(const NET_RECORD &record)
{
    // The mask drops the other bits of flags; comparing the whole value would miss a rule event
    // that carries any of them.
    switch (record.flags & NET_EVENT_MASK) {
    case NET_REVIEW_RULE_ADDED:
    case NET_REVIEW_RULE_CHANGED:
    case NET_REVIEW_RULE_DELETED:
        return true;
    default:
        return false;
    }
}

void Reset()
{
    RuleCache &cache = Cache();
    QMutexLocker lock(&cache.mutex);
    cache.rules.clear();
    cache.loaded = false;
}

} // namespace ReviewRules
