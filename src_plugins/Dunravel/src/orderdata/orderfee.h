// An order's fee from the catalogue: the product's price times the quantity,
// plus each further restoration of at least 0.001 pieces at its own price.
#pragma once

#include <QString>

#include <vector>

namespace OrderFee {

struct Restoration {
    QString productId;
    double quantity = 0;
};

double Compute(const QString &productId, double quantity, const std::vector<Restoration> &restorations);

} // namespace OrderFee
