// The statements behind the employees' rights on charge standards (table
// std_right: one row per employee and standard, with the teeth allowed).
#pragma once

#include "bus.h"
#include "recordcache.h"
#include "stdrightrecord.h"

#include <QStringList>

#include <optional>

namespace StdRightQueries {

// The employee's (or the standard's) rights appended; false without a
// connection or when the query failed.
bool LoadForWorker(PFN_BUS_SEND busSend, const QString &workerId, CRecordCache<CStdRightRecord> &rights);
bool LoadForStandard(PFN_BUS_SEND busSend, const QString &standardId, CRecordCache<CStdRightRecord> &rights);
bool Delete(IDbRecordset *recordset, const QString &id);
// One row's change: its right written (inserted when new) or dropped.
struct RightChange {
    CStdRightRecord *right;
    bool isNew;
    bool drop;
};
// Every change or none, in one transaction. Touches no widget.
bool StoreChanges(IDbRecordset *recordset, const QList<RightChange> &changes);
// Each target employee's rights replaced by copies of the given ones, each
// employee in one transaction. Nothing without a connection, else whether
// every employee was done.
std::optional<bool> CopyRights(PFN_BUS_SEND busSend, const QList<CStdRightRecord *> &rights,
                               const QStringList &targetIds);

} // namespace StdRightQueries
