// The repair runs of the charge settings: they bring receipts made before
// strict charging in line with it and mend known damage. None writes the
// operation log or tells other workstations, except the bonus repair.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ChargeRepairs {

enum class Outcome { NoConnection, NoReceipts, Done };

// Every receipt's details add up to its receivable amount ("调整应收"
// details), every detail is paid in full, and debts move to "调整欠费".
Outcome AdjustStrict(PFN_BUS_SEND busSend);
// Each patient's debt as a "调整欠费" detail on his latest receipt; a debt
// already carried there is not added again.
Outcome AdjustDebt(PFN_BUS_SEND busSend);
// Of a receipt id stored more than once, the branch copies go when a local
// copy stays. The count of ids repaired; nothing without a connection.
std::optional<int> RepairDuplicateIds(PFN_BUS_SEND busSend);
// A member-card receipt's bonus money set to what its card operations used;
// patientId "": every patient's. Each receipt with its log line in one transaction.
Outcome RepairBonus(PFN_BUS_SEND busSend, const QString &patientId = QString());
// The same without telling: each mended receipt's notice into mended, for
// AnnounceBonus on the interface thread. Touches no widget.
Outcome StoreBonus(PFN_BUS_SEND busSend, const QString &patientId, QList<QByteArray> &mended);
void AnnounceBonus(PFN_BUS_SEND busSend, const QList<QByteArray> &mended);

} // namespace ChargeRepairs
