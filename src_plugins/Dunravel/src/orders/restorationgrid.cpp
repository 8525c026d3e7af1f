// See restorationgrid.h.
#include "restorationgrid.h"

#include "labcatalogue.h"

#include "formatamount.h"
#include "gridcellteech.h"
#include "gridctrl.h"

namespace RestorationGrid {

namespace {

// Restorations may be counted in parts (a fraction of a unit), never below zero.
constexpr AmountRule kRestorationQuantity = AmountRule::Quantity(4);

// Each stored row is one line, so a line break left inside a cell's text would split the row in
// two when Load reads it back.
QString WithoutBreaks(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

} // namespace

void TakeColumnRules(CGridCtrl *grid)
{
    grid->SetColumnAmountRule(kQuantity, kRestorationQuantity);
}

void AddRow(CGridCtrl *grid, const OTHER_ITEM &item, bool editable)
{
    const int row = grid->InsertRow(QString());
    if (row < 0)
        return;
    grid->SetCellType<CGridCellTeech>(row, kTeeth);
    grid->SetCellName(row, kTeeth, item.pos);
    // A product id the catalogue does not know leaves both texts blank, yet the id still goes into
    // the cell's name below, so StoredText keeps the row.
    const LabCatalogue::ProductNames *names = LabCatalogue::GetProductNames(item.productId);
    grid->SetItemText(row, kOrderType, names ? names->orderType : QString());
    grid->SetItemText(row, kProduct, names ? names->product : QString());
    grid->SetCellName(row, kProduct, item.productId);
    grid->SetItemText(row, kShade, item.color);
    grid->SetItemText(row, kQuantity, item.quantity);
    grid->SetItemText(row, kPeriod, item.period);
    for (int col = kTeeth; col <= kPeriod; ++col) {
        // Order type and product stay read-only even in an editable row: their texts are looked up
        // from the product id, and it is the id that StoredText saves.
        const bool fixed = col == kOrderType || col == kProduct || !editable;
        grid->SetItemState(row, col, fixed ? GVIS_READONLY : 0);
    }
}

void Load(CGridCtrl *grid, const QString &stored, bool editable)
{
    for (const OTHER_ITEM &item : OtherItem::ParseStored(stored))
        AddRow(grid, item, editable);
}

QString StoredText(const CGridCtrl *grid)
{
    QString stored;
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        // The cell's name holds the product id; the text beside it is only for display and is not
        // stored.
        const QString product = grid->GetCellName(row, kProduct);
        if (product.isEmpty())
            continue;
        const OTHER_ITEM item{product, grid->GetCellName(row, kTeeth), WithoutBreaks(grid->GetItemText(row, kQuantity)),
                              WithoutBreaks(grid->GetItemText(row, kShade)), WithoutBreaks(grid->GetItemText(row, kPeriod))};
        stored += OtherItem::Format(item, false) + QLatin1Char('\n');
    }
    return stored;
}

bool QuantityParses(const QString &text)
{
    return ParseAmount(text, kRestorationQuantity).has_value();
}

bool QuantitiesParse(const CGridCtrl *grid)
{
    // Rows without a product are checked too, although StoredText leaves them out. A grid with
    // nothing but fixed rows passes.
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        if (!QuantityParses(grid->GetItemText(row, kQuantity)))
            return false;
    }
    return true;
}

std::vector<OrderFee::Restoration> FeeParts(const CGridCtrl *grid)
{
    // One entry for each data row in grid order, with an empty id where no product is set.
    std::vector<OrderFee::Restoration> parts;
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
        parts.push_back({grid->GetCellName(row, kProduct),
                         ParseAmount(grid->GetItemText(row, kQuantity), kRestorationQuantity).value_or(0)});
    return parts;
}

void TakeTeethCount(CGridCtrl *grid, int row)
{
    // A tooth is a token of three characters, a star, the quadrant and the digit, so "*11*12*46"
    // has nine characters and gives "3". No teeth give "0".
    const double teeth = grid->GetCellName(row, kTeeth).size() / 3;
    grid->SetItemText(row, kQuantity, QString::asprintf("%.0f", teeth));
}

} // namespace RestorationGrid
