// A summary kept by triggers against its rebuild from the rows it sums.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

class CTestDatabase;
namespace KeptSummary {
struct Definition;
}

struct KeptRows {
    QList<QStringList> kept;      // the summary's rows
    QList<QStringList> rebuilt;   // what a rebuild makes of the rows now
};

// Both in key order; both empty when its triggers are not all made, since
// then it is not kept.
KeptRows ReadKeptRows(CTestDatabase &db, const KeptSummary::Definition &summary);
// After a login, whose rebuild runs on a worker: until no summary is marked
// and every one given has all its triggers; false when the ceiling
// (seconds, far above the rebuild's own time) came first.
bool AwaitSummariesKnown(CTestDatabase &db, std::initializer_list<const KeptSummary::Definition *> summaries,
                         int ceilingSeconds = 30);
