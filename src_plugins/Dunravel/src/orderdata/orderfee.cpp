// See orderfee.h.
#include "orderfee.h"

#include "labcatalogue.h"

namespace OrderFee {

namespace {

// Below this a typed quantity counts as none.
constexpr double kLeastRestorationQuantity = 0.001;

} // namespace

double Compute(const QString &productId, double quantity, const std::vector<Restoration> &restorations)
{
    double fee = productId.isEmpty() ? 0 : LabCatalogue::GetTaskTermFee(productId, quantity);
    for (const Restoration &restoration : restorations) {
        if (restoration.quantity >= kLeastRestorationQuantity)
            fee += LabCatalogue::GetTaskTermFee(restoration.productId, restoration.quantity);
    }
    return fee;
}

} // namespace OrderFee
