// A change of many rows that keeps the summaries set-wise: the triggers,
// which cost one summary update a row, stand aside on this connection, and a
// grouped statement a summary takes the changed rows out before the change
// and sums them in again after it, all in the caller's one transaction.
//
//   CTransactionGuard transaction(rs);
//   CKeptSummaryBulk kept(rs, {&DayVisits::Summary()}, QStringLiteral("r.bOrigin=1"));
//   if (!transaction.IsOpen() || !kept.Begin() || !rs->Execute(bulkUpdate) || !kept.Finish())
//       return false;
//   return transaction.Commit();
//
// The condition is on each summary's source as r and must select the same
// rows before and after the change (a row it moves in or out would be
// counted once too often or not at all): name the rows by what the change
// keeps, e.g. their ids, or both the old and the new value of what it sets.
// The grouped statements read the rows it selects with shared locks (as an
// INSERT ... SELECT does), in the caller's transaction, which already holds them.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace KeptSummary {
struct Definition;
}

class CKeptSummaryBulk {
public:
    CKeptSummaryBulk(IDbRecordset *recordset, std::vector<const KeptSummary::Definition *> summaries,
                     const QString &rows);
    ~CKeptSummaryBulk();   // the triggers back on this connection, the differences dropped
    CKeptSummaryBulk(const CKeptSummaryBulk &) = delete;
    CKeptSummaryBulk &operator=(const CKeptSummaryBulk &) = delete;

    // Before the change: the rows' part taken out, the triggers aside.
    bool Begin();
    // After it: the rows' part summed again and added, the triggers back.
    bool Finish();

private:
    QString Difference(const KeptSummary::Definition &summary) const;
    void End();

    IDbRecordset *m_recordset;
    std::vector<const KeptSummary::Definition *> m_summaries;
    QString m_rows;
    bool m_begun = false;
};
