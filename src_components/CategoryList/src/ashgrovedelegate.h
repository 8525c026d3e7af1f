// Draws the category list's lines: headers bold on grey with an open or
// closed mark, items indented below them.
#pragma once

#include <QStyledItemDelegate>

class AshgroveDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int HeaderRole = Qt::UserRole + 10;
    static constexpr int OpenRole = Qt::UserRole + 11;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
