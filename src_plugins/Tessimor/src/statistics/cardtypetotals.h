// The active cards of each card type summed for "会员卡余额统计": those still
// valid and those past their end date. A card ending today counts as expired,
// as the stored end date is a day without a time.
#pragma once

#include "bus.h"

#include <QString>

#include <vector>

struct CardTypeTotal {
    QString type;   // the card type's id
    double count = 0;
    double fee = 0;
    double bonus = 0;
    double consumeall = 0;
};

namespace CardTypeTotals {

// Each list in card-type order; false without a connection.
bool Read(PFN_BUS_SEND busSend, const QString &today, std::vector<CardTypeTotal> *valid,
          std::vector<CardTypeTotal> *expired);

} // namespace CardTypeTotals
