// See otheritem.h.
#include "otheritem.h"

#include "labcatalogue.h"

namespace OtherItem {

QString Format(const OTHER_ITEM &item, bool display)
{
    const QChar cr(13);
    if (display)
        return LabCatalogue::GetTaskTermName(item.productId, 1) + cr + QStringLiteral("牙位:") + item.pos + cr
               + QStringLiteral("数量:") + item.quantity + cr + cr;
    // A CR follows the last field too, which gives the five that ParseStored looks for; the LF
    // between items is not added here.
    return item.productId + cr + item.pos + cr + item.quantity + cr + item.color + cr + item.period + cr;
}

void Parse(OTHER_ITEM &item, const QString &text)
{
    const QStringList pieces = text.split(QChar(13));
    QString *fields[] = {&item.productId, &item.pos, &item.quantity, &item.color, &item.period};
    if (pieces.isEmpty() || pieces.first().isEmpty())
        return;
    // Missing pieces leave their fields as they were, and pieces past the fifth, such as the empty
    // one after the closing CR, are ignored.
    for (int i = 0; i < 5 && i < pieces.size(); ++i)
        *fields[i] = pieces[i];
}

QList<OTHER_ITEM> ParseStored(const QString &stored)
{
    QList<OTHER_ITEM> items;
    const QStringList lines = stored.split(QLatin1Char('\n'));
    // The text after the last line feed is no complete line.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // Four CRs mean the fifth field was never ended, so the line is skipped even when it names
        // a product.
        if (lines[i].count(QLatin1Char('\r')) < 5)
            continue;
        OTHER_ITEM item;
        Parse(item, lines[i]);
        if (!item.productId.isEmpty())
            items << item;
    }
    return items;
}

} // namespace OtherItem
