// Standards of the local branch read from a worksheet whose first row names
// the columns ("项目名称", "单位", "单价" ...), and the stop flags of a sheet.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

class CStandardCache;

namespace StandardImport {

constexpr int kNotOpened = -1;

// One new standard per row with a name, all in the category, each with the
// next free code; they join the local cache. The count stored, or kNotOpened.
// A row whose price is no amount (a unit, a separator, a negative) or that
// the server refuses is left out and named in refused with the reason.
int ImportSheet(PFN_BUS_SEND busSend, CStandardCache &standards, const QString &path, const QString &sheet,
                const QString &categoryId, QStringList *refused = nullptr);
// Stops the local standards whose 编码 a row marked "是" in "是否已停用"
// names. The count of such rows, or kNotOpened.
int ApplyStopFlags(PFN_BUS_SEND busSend, const QString &path, const QString &sheet);

} // namespace StandardImport
