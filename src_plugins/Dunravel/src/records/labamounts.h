// The typed money of the lab tables: an order's fee and a product's prices
// are DECIMAL(12,2) columns, ten digits before the point.
#pragma once

#include "formatamount.h"

inline constexpr AmountRule kLabMoneyRule{.wholeDigits = 10};
