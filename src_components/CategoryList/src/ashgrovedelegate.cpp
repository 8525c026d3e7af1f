// Category list line drawing.
#include "ashgrovedelegate.h"

#include <QPainter>

// Draws the whole line without calling the base class, so check boxes, icons and focus frames
// would not appear.
void AshgroveDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool header = index.data(HeaderRole).toBool();
    // The view uses one painter for many lines; restoring it keeps a header's bold font and pen
    // from reaching the next line.
    painter->save();
    QBrush back = header ? QBrush(QColor(225, 230, 240)) : option.palette.base();
    if (selected)
        back = option.palette.highlight();
    painter->fillRect(option.rect, back);
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    QString text = index.data().toString();
    // Items start 18 pixels in, headers 4, which sets the items below their header.
    QRect box = option.rect.adjusted(18, 0, -2, 0);
    if (header) {
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        text.prepend(index.data(OpenRole).toBool() ? QStringLiteral("▼ ") : QStringLiteral("▶ "));
        box = option.rect.adjusted(4, 0, -2, 0);
    }
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

QSize AshgroveDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Leaves at least 6 pixels beyond the font height: a 16 pixel font gives a line of 22 or more.
    size.setHeight(qMax(size.height(), option.fontMetrics.height() + 6));
    return size;
}
