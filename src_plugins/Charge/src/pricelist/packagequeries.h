// The stored form of a charge package and its writes. A package's detail
// lists its items as "standard id,quantity;" with nothing between them; a
// token without a comma has quantity "1", text after the last ";" is none.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

class CChargePackageRecord;

struct PackageItem {
    QString standardId;
    QString quantity;   // as typed
};

namespace PackageQueries {

QList<PackageItem> ParseDetail(const QString &detail);
QString BuildDetail(const QList<PackageItem> &items);

// Inserted (new) or updated by id; false without a connection too.
bool Save(PFN_BUS_SEND busSend, CChargePackageRecord &package, bool isNew);
bool Delete(PFN_BUS_SEND busSend, const QString &id);
// The two packages exchange their codes, in the table both or neither; on
// failure the records keep their old codes.
bool SwapCodes(PFN_BUS_SEND busSend, CChargePackageRecord &first, CChargePackageRecord &second);

} // namespace PackageQueries
