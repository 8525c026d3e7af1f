// The catalogue dialog's writes to task_term. Each change that touches more
// than one row is one transaction, and the module's catalogue cache follows
// only after the commit, so a failure leaves table and cache as they were.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QString>

#include <memory>
#include <vector>

class CTaskTermRecord;

namespace CatalogueStore {

// Inserts a new entry; on success it is in the cache (owned there).
CTaskTermRecord *AddEntry(PFN_BUS_SEND busSend, int termClass, const QString &name, const QString &domain,
                          const QString &parent);
// A cell edit writes its one column while it still holds the loaded value;
// ChangedElsewhere leaves the other desk's change stored and in the cache.
CTableRecord::WriteResult Rename(PFN_BUS_SEND busSend, CTaskTermRecord *record, const QString &name);
// Column 1 the period, 2 the price, 3 the price per piece; prices read by the
// shared parser (Failed, nothing written, for a text that is no amount) and
// written from the number.
CTableRecord::WriteResult SetGridValue(PFN_BUS_SEND busSend, CTaskTermRecord *record, int column, const QString &text);
// An order type goes with its products, also those no lab item showed.
bool Remove(PFN_BUS_SEND busSend, CTaskTermRecord *record);

// Copies source (an order type with its products, or a product) onto the
// target's domain, a product under parent; a cut also removes the source.
// The new entries, the copy of source first, are in the cache on success.
struct PasteResult {
    bool done = false;
    std::vector<CTaskTermRecord *> created;
};
PasteResult Paste(PFN_BUS_SEND busSend, CTaskTermRecord *source, const QString &domain, const QString &parent,
                  bool cut);

// The cached products of an order type.
std::vector<CTaskTermRecord *> ProductsOf(const QString &orderTypeId);

} // namespace CatalogueStore
