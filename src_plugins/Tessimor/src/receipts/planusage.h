// Promotion uses across the life of a receipt in the charge dialog: uses
// granted while it is priced (pending), the stored uses of a saved receipt
// that is edited again (reopened, given back while it is edited), storing
// them when the receipt is saved, and forgetting them when it is abandoned.
// Module-wide: one receipt is charged at a time on a workstation.
#pragma once

#include "bus.h"
#include "itemtimesrecord.h"
#include "plancache.h"

#include <QString>

#include <memory>
#include <vector>

class CPlanUsage {
public:
    CPlanUsage(PFN_BUS_SEND busSend, CPlanCache &cache);

    // Uses of a limited item still open for the card in the span key ("%Y",
    // or "0" for all time); 0 without a connection.
    int GetRemainingUses(const QString &card, const QString &spanKey, const QString &itemId, int limit);
    void AddPendingUse(const QString &itemId, const QString &card, const QString &spanKey, int uses);
    int GetPendingUses(const QString &itemId, const QString &card) const;

    void Reset(bool all);                     // PM_CARD_RESET_PLAN_CACHE
    void Reopen(CARD_CONTEXT *context);       // PM_CARD_REOPEN_RECEIPT
    void Commit(const CARD_CONTEXT *context); // PM_CARD_COMMIT_PLAN_USAGE

    const QString &ReopenedPlanId() const { return m_reopenedPlanId; }

private:
    using Uses = std::vector<std::unique_ptr<CItemTimesRecord>>;

    bool LimitedPlan(const QString &planId);
    void CountPlanUse(IDbRecordset *rs, const QString &planId, int delta);
    void WritePlanRow(IDbRecordset *rs, const CARD_CONTEXT &context, const QString &now);
    void WriteItemRows(IDbRecordset *rs, const CARD_CONTEXT &context, const QString &now);
    QString NewId();

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    Uses m_pending;
    Uses m_reopened;
    QString m_reopenedPlanId;
    // A reopened receipt saved without a new pricing keeps its stored uses.
    bool m_priced = false;
};

// The line shown under a card in the charge dialog: its expiry, else its balances.
QString CardStatusText(PFN_BUS_SEND busSend, const QString &endDate, double money, double bonus);
// Announces a change of a plan's use count to every workstation.
void AnnouncePlanChanged(PFN_BUS_SEND busSend, const QString &planId);
