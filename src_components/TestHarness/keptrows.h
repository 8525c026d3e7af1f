// A summary kept by triggers against its rebuild from the rows it sums.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
