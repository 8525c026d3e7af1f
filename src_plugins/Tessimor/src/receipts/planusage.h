// Promotion uses across the life of a receipt in the charge dialog: uses
// granted while it is priced (pending), the stored uses of a saved receipt
// that is edited again (reopened, given back while it is edited), storing
// them when the receipt is saved, and forgetting them when it is abandoned.
// Module-wide: one receipt is charged at a time on a workstation.
#pragma once

#include "bus.h"
#include "itemtimesrecord.h"
#include "plancache.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CPlanUsage {
public:
    CPlanUsage(PFN_BUS_SEND busSend, CPlanCache &cache);

    // Uses of a limited item still open for the card in the span key ("%Y",
    // or "0" for all time); 0 without a connection.
    int GetRemainingUses(const QString &card, const QString &spanKey, const QString &itemId, int limit);
    // limit and name: the discount item's uses allowed in its span and its
    // content, checked again when the receipt is saved.
    void AddPendingUse(const QString &itemId, const QString &card, const QString &spanKey, int uses, int limit,
                       const QString &name);
    int GetPendingUses(const QString &itemId, const QString &card) const;

    void Reset(bool all);                     // PM_CARD_RESET_PLAN_CACHE
    void Reopen(CARD_CONTEXT *context);       // PM_CARD_REOPEN_RECEIPT
    // PM_CARD_COMMIT_PLAN_USAGE: on the store's connection inside the charge
    // save's transaction (without one, in a transaction of its own).
    void Commit(const CARD_CONTEXT *context, CARD_USAGE_STORE *store);

    const QString &ReopenedPlanId() const { return m_reopenedPlanId; }

private:
    using Uses = std::vector<std::unique_ptr<CItemTimesRecord>>;

    bool LimitedPlan(const QString &planId);
    // The refusal's text, empty when stored; *moved: plans whose count moved.
    QString Store(IDbRecordset *rs, const CARD_CONTEXT &context, QStringList *moved);
    QString CheckItemLimits(IDbRecordset *rs, const CARD_CONTEXT &context);
    bool WritePlanRow(IDbRecordset *rs, const CARD_CONTEXT &context, const QString &now);
    bool WriteItemRows(IDbRecordset *rs, const CARD_CONTEXT &context, const QString &now);
    void Committed(const CARD_CONTEXT &context, const QStringList &moved);
    QString NewId();

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    Uses m_pending;
    struct Limit {
        int times = 0;
        QString name;
    };
    QHash<QString, Limit> m_limits;   // discount item id -> its limit, for the pending uses
    Uses m_reopened;
    QString m_reopenedPlanId;
    // A reopened receipt saved without a new pricing keeps its stored uses.
    bool m_priced = false;
};

// The line shown under a card in the charge dialog: its expiry, else its balances.
QString CardStatusText(PFN_BUS_SEND busSend, const QString &endDate, double money, double bonus);
// Announces a change of a plan's use count to every workstation.
void AnnouncePlanChanged(PFN_BUS_SEND busSend, const QString &planId);
