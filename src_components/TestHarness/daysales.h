// A summary of sales per day kept by triggers, the smallest that shows what
// every kept summary shares: day_sales over the table sale, each day's
// amount and count.
#pragma once

#include "keptsummary.h"

namespace DaySales {

inline constexpr char kCreateSale[] =
    "CREATE TABLE sale(id int NOT NULL PRIMARY KEY, day varchar(10), amount decimal(12,2) NOT NULL)ENGINE=InnoDB";

const KeptSummary::Definition &Summary();

} // namespace DaySales
