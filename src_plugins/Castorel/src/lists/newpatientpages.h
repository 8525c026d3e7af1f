// The pages of "新病人来源表": the range's new patients put in the list's
// order once (by source descending, the empty source last, then by day and
// id), then each page's patients read with their visits and receivable, a
// subtotal after each source and the total after the last. Every row ends
// with where the next page starts and the running subtotal and total, so a
// page needs only the row before it.
#pragma once

#include "bus.h"
#include "pagedfill.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace NewPatientPages {

using Page = CPagedFill<QStringList>::Page;

// A patient's place in the list.
struct Key {
    QString id, howKnow, startPatient;
};
using Order = QList<Key>;

// Row kinds in column 0: a patient's, a subtotal's, the total's.
inline const QString kPatientRow = QStringLiteral("p");
inline const QString kSubtotalRow = QStringLiteral("s");
inline const QString kTotalRow = QStringLiteral("t");
// A patient row: kind, source, day, name, number, sex, mobile, doctor,
// visits, amount, id; a subtotal's or the total's: kind and text.
enum Column { kIdColumn = 10, kNextColumn = 11, kSubtotalColumn = 12, kTotalColumn = 13, kColumns = 14 };

// The keys read by keysSql (id, howKnow, start_patient) in the list's order;
// false when the read failed.
bool ReadOrder(PFN_BUS_SEND busSend, const QString &keysSql, Order &order);
// The rows after *after (null: the first page), at most limit patients.
Page ReadPage(PFN_BUS_SEND busSend, const Order &order, const QStringList *after, int limit);
// The rows the whole list has.
qint64 RowCount(const Order &order);

} // namespace NewPatientPages
