// A further restoration of an order (task.otherItems): product id, tooth
// tokens, quantity, shade, warranty period. Stored as the five fields each
// ended by CR, one item after another each ended by LF.
#pragma once

#include <QList>
#include <QString>

struct OTHER_ITEM {
    QString productId;
    QString pos;
    QString quantity;
    QString color;
    QString period;
};

namespace OtherItem {

// display: the grids' form, product name, teeth and quantity on lines of their own.
QString Format(const OTHER_ITEM &item, bool display);
// Fills the fields in order; nothing when the text starts with a CR.
void Parse(OTHER_ITEM &item, const QString &text);
// The items of a stored otherItems text: each complete line of five fields
// with a product; lines cut short are no items.
QList<OTHER_ITEM> ParseStored(const QString &stored);

} // namespace OtherItem
