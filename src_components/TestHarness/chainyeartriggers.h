// The busy chain's year filled without the database's triggers: a summary
// kept by triggers costs every row of the fill a summary update (most of the
// fill's time), while its owner's rebuild sums the same rows in one pass.
// The triggers are taken off before the rows go in; afterwards a login's
// rearm makes them again and rebuilds each summary, and the triggers it made
// must be the ones taken off (else a summary was left stale).
#pragma once

#include <QList>
#include <QString>

#include <functional>

class CTestDatabase;

namespace ChainYearTriggers {

struct Trigger {
    QString name;
    QString form;      // table, timing, event and body: what must come back
    QString statement; // SHOW CREATE TRIGGER's, to put it back by hand
    QString sqlMode;
};

// Every trigger of the database, by name.
QList<Trigger> Read(CTestDatabase &db);
// Drops them all; false, the error printed, when one cannot go.
bool TakeOff(CTestDatabase &db, const QList<Trigger> &triggers);
// Runs rearm and checks that it made every trigger taken off, as it was,
// and rebuilt every summary. A trigger it did not make is put back as it
// was and named, a summary left unknown named: false then, since the
// summary misses the filled rows.
bool Rearm(CTestDatabase &db, const QList<Trigger> &takenOff, const std::function<void()> &rearm);

} // namespace ChainYearTriggers
