// Frees the treatment-plan items a receipt charged and recomputes the state
// of every plan they belong to, in one transaction; the announcements
// follow the commit.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

class CPlanRelease {
public:
    explicit CPlanRelease(PFN_BUS_SEND busSend);

    // False when there is no connection or a statement failed (nothing is
    // then changed); true also when the receipt charged no plan item.
    bool Run(const QString &receiptId);
    // Run in two: the transaction (no widget: it may run on a worker), then
    // the announcements of what it committed.
    bool Write(const QString &receiptId);
    void Announce() const;

private:
    struct Item {
        QString id, plan;
    };
    struct PlanChange {
        QString plan, patient;
    };
    bool Store(IDbRecordset *rs, const QString &receiptId);

    PFN_BUS_SEND m_busSend;
    QList<Item> m_items;
    QList<PlanChange> m_plans;
};
