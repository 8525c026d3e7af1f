// See categorywalk.h.
#include "categorywalk.h"

#include "messagebox.h"
#include "nettleby.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace CategoryWalk {

namespace {

// A folder in the type's colour; the registration fee and the quick charge
// carry a mark of their own.
QIcon DrawCategoryIcon(int type)
{
    static const QColor colours[] = {QColor(222, 178, 60), QColor(70, 150, 90), QColor(200, 90, 60)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colours[type].darker(140));
    painter.setBrush(colours[type]);
    painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 10), 1.5, 1.5);
    painter.drawRect(QRectF(1.5, 2.5, 6, 2));
    painter.setPen(QPen(Qt::white, 1.6));
    if (type == 1) {
        painter.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
        painter.drawLine(QPointF(8, 6.5), QPointF(8, 12.5));
    } else if (type == 2) {
        painter.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(6.5, 10), QPointF(9.5, 10), QPointF(7, 13.5)}));
    }
    return QIcon(pixmap);
}

} // namespace

const QIcon &TypeIcon(int type)
{
    // On the heap: the module may still draw while the statics of its library go.
    static auto *icons = new QList<QIcon>{DrawCategoryIcon(0), DrawCategoryIcon(1), DrawCategoryIcon(2)};
    return (*icons)[type >= 0 && type < 3 ? type : 0];
}

void FillCombo(Nettleby *combo, CChargeCache &cache, const QString &rootText, const QString &caption)
{
    QStandardItem *root = combo->AddString(rootText);
    const bool whole = Walk(cache, QString(), root, [combo](CCategoryRecord *category, QStandardItem *parent) {
        QStandardItem *item = combo->GetTree()->InsertItem(category->GetName(), parent);
        combo->SetItemData(item, reinterpret_cast<intptr_t>(category));
        item->setIcon(TypeIcon(category->GetType()));
        return item;
    });
    if (!whole)
        ShowMessageBox(QStringLiteral("数据异常！"), caption);
    combo->ExpandBranch(root);
}

} // namespace CategoryWalk
