// A summary kept by triggers against its rebuild from the rows it sums.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CTestDatabase;

struct KeptRows {
    QList<QStringList> kept;      // the summary's rows
    QList<QStringList> rebuilt;   // what a rebuild makes of the rows now
};

// Both in key order (the first keyColumns columns); both empty when its
// triggers (LIKE pattern triggers) are not all made, since then it is not kept.
KeptRows ReadKeptRows(CTestDatabase &db, const char *table, const char *triggers, int armed, const QString &rebuilt,
                      int keyColumns);
