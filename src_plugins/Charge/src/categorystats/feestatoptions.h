// The fee statistics options of table account_stand: per option set, which
// price-list items (standard ids, "0" for medicine) are ticked. An item
// without a row is not ticked; (type, id) is unique.
#pragma once

#include "bus.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace FeeStatOptions {

// The items the commission sheet takes out of a doctor's achievement.
constexpr int kDeductedSet = 1;
// The items the charge category statistics count.
constexpr int kCountedSet = 2;
// The id standing for medicine.
inline const QString kMedicineId = QStringLiteral("0");

// Stored ticks of a set by item id.
QHash<QString, bool> Load(IDbRecordset *rs, int set);
// The ticked item ids of a set, in table order.
QStringList TickedIds(IDbRecordset *rs, int set);

struct Item {
    QString id;
    QString name;
    bool ticked = false;
};
// Writes the items whose tick differs from stored (an item never stored
// only when ticked), all or none; stored then holds what was written.
bool Save(IDbRecordset *rs, int set, const QList<Item> &items, QHash<QString, bool> &stored);

} // namespace FeeStatOptions
