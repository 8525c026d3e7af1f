// Standards of the local branch read from a worksheet whose first row names
// the columns ("项目名称", "单位", "单价" ...), and the stop flags of a sheet.
#pragma once

#include "bus.h"

#include <QString>
#include <QList>
#include <QStringList>

class CStandardCache;
class CStandardRecord;

namespace StandardImport {

constexpr int kNotOpened = -1;
// The server failed or kept the rows waiting: none of them is stored.
constexpr int kFailed = -2;

// One new standard per row with a name, all in the category, with codes from
// firstCode on, in one transaction; the stored records into stored (the
// caller's). The count stored, kNotOpened or kFailed. A row whose price is no
// amount (a unit, a separator, a negative) or a value too long for its column
// is left out and named in refused with the reason. Touches no cache: it may
// run on a worker thread.
int StoreSheet(PFN_BUS_SEND busSend, int firstCode, const QString &path, const QString &sheet,
               const QString &categoryId, QList<CStandardRecord *> &stored, QStringList *refused = nullptr);
// The stored records join the local cache, which takes them.
void Keep(CStandardCache &standards, const QList<CStandardRecord *> &stored);
// StoreSheet with the cache's next code, then Keep.
int ImportSheet(PFN_BUS_SEND busSend, CStandardCache &standards, const QString &path, const QString &sheet,
                const QString &categoryId, QStringList *refused = nullptr);
// Stops the local standards whose 编码 a row marked "是" in "是否已停用"
// names, in one transaction. The count of such rows, kNotOpened or kFailed.
int ApplyStopFlags(PFN_BUS_SEND busSend, const QString &path, const QString &sheet);

} // namespace StandardImport
