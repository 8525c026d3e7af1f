// What the list reports read on a worker: a page of rows as the named
// columns' texts, or a count alone. Touches no widget and asks nothing of
// other modules.
#pragma once

#include "bus.h"
#include "pagedfill.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ListPages {

using Page = CPagedFill<QStringList>::Page;

// Each row of sql as the texts of columns, in that order.
Page ReadRows(PFN_BUS_SEND busSend, const QString &sql, const QList<const char *> &columns);
// Column column of the first row of sql (empty for none or NULL).
QString ReadValue(PFN_BUS_SEND busSend, const QString &sql, const char *column, bool *lent);
// Column n of a count statement.
Page ReadCount(PFN_BUS_SEND busSend, const QString &sql);

} // namespace ListPages
