// The module-wide cache of salary items: detached records in the order the
// table returns them, which is the order of item columns and list entries
// everywhere. Filled by the first call that has a connection; kept in step
// with this workstation's own item edits only.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

class CSalaryStanRecord;

namespace SalaryItems {
// The bus the cache reads through (the module's, or a test's).
void SetBus(PFN_BUS_SEND busSend);
// Frees every cached record; the next load reads the table again.
void Free();
void Append(CSalaryStanRecord *item);   // the cache owns it
void Remove(CSalaryStanRecord *item);   // and deletes it
CSalaryStanRecord *Find(const QString &id);
} // namespace SalaryItems

const QList<CSalaryStanRecord *> &GetSalaryItems(bool load = true);
