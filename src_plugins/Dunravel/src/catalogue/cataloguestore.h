// The catalogue dialog's writes to task_term. Each change that touches more
// than one row is one transaction, and the module's catalogue cache follows
// only after the commit, so a failure leaves table and cache as they were.
// The statements run through the window's wait (off the interface thread);
// the cache and the announcement follow on the caller's thread. After a
// failure the wait's FailureText says why.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QString>

#include <memory>
#include <vector>

class CSaveWait;
class CTaskTermRecord;

namespace CatalogueStore {

// Inserts a new entry; on success it is in the cache (owned there).
CTaskTermRecord *AddEntry(CSaveWait &wait, PFN_BUS_SEND busSend, int termClass, const QString &name, const QString &domain,
                          const QString &parent);
// A cell edit writes its one column while it still holds the loaded value;
// ChangedElsewhere leaves the other desk's change stored and in the cache.
CTableRecord::WriteResult Rename(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *record, const QString &name);
// Column 1 the period, 2 the price, 3 the price per piece; prices read by the
// shared parser (Failed, nothing written, for a text that is no amount) and
// written from the number.
CTableRecord::WriteResult SetGridValue(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *record, int column, const QString &text);
// An order type goes with its products, also those no lab item showed.
bool Remove(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *record);

// Copies source (an order type with its products, or a product) onto the
// target's domain, a product under parent; a cut also removes the source.
// The new entries, the copy of source first, are in the cache on success.
struct PasteResult {
    bool done = false;
    std::vector<CTaskTermRecord *> created;
};
PasteResult Paste(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *source, const QString &domain, const QString &parent,
                  bool cut);

// The cached products of an order type.
std::vector<CTaskTermRecord *> ProductsOf(const QString &orderTypeId);

} // namespace CatalogueStore
