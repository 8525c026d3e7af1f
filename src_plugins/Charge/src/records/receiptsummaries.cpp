/*
 * Gathers pointers to the definitions of the item, repayment and receipt summaries in one list,
 * built on the first call and shared afterwards.
 */
#include "receiptsummaries.h"

#include "dayitems.h"
#include "dayreceipts.h"
#include "dayrepaid.h"

namespace ReceiptSummaries {

const std::vector<const KeptSummary::Definition *> &All()
{
    static const std::vector<const KeptSummary::Definition *> all = {
        &DayItems::Summary(), &DayRepaid::Summary(), &DayItems::Staff::Summary(), &DayRepaid::Staff::Summary(),
        &DayReceipts::Summary()};
    return all;
}

} // namespace ReceiptSummaries
