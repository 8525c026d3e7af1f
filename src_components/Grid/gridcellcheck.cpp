// Check-box cell: the box follows the cell's horizontal alignment when the
// cell has no text, otherwise it stands left of the text.
#include "gridcellcheck.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// The text offset in Draw and the sizes in GetContentSize are built on this side length in pixels,
// so they follow when it changes.
constexpr int kBox = 13;
}

void CGridCellCheck::SetCheck(bool checked)
{
    m_checked = checked;
    Changed();
}

QString CGridCellCheck::GetShownText() const
{
    if (!GetText().isEmpty())
        return GetText();
    return m_checked ? QStringLiteral("√") : QString();
}

QRect CGridCellCheck::BoxRect(const QRect &rect) const
{
    // In a cell 100 wide and 20 high at the origin the box gets top 3 and left 3. Without text,
    // Center gives left 43 and Right gives 99 - 13 - 3 = 83. Center is tested first and wins when
    // both bits are set.
    const int top = rect.top() + (rect.height() - kBox) / 2;
    int left = rect.left() + 3;
    if (GetText().isEmpty()) {
        const unsigned format = GetFormat();
        if (format & GridFormat::Center)
            left = rect.left() + (rect.width() - kBox) / 2;
        else if (format & GridFormat::Right)
            left = rect.right() - kBox - 3;
    }
    return {left, top, kBox, kBox};
}

void CGridCellCheck::Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const
{
    DrawBackground(painter, rect, ctx);
    const QRect box = BoxRect(rect);
    painter->save();
    painter->setPen(QPen(TextColour(ctx), 1));
    painter->setBrush(Qt::white);
    // A one-pixel outline paints one pixel past the rectangle's width and height, so the rectangle
    // is cut by one to stay inside the 13-pixel box.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    if (m_checked) {
        QPen pen(Qt::black, 2);
        painter->setPen(pen);
        const QPoint a(box.left() + 3, box.top() + 6);
        const QPoint b(box.left() + 5, box.bottom() - 3);
        const QPoint c(box.right() - 2, box.top() + 3);
        painter->drawLine(a, b);
        painter->drawLine(b, c);
    }
    painter->restore();
    if (!GetText().isEmpty())
        DrawText(painter, rect.adjusted(kBox + 4, 0, 0, 0), ctx, GetText());
    DrawFocus(painter, rect, ctx);
}

bool CGridCellCheck::OnClickDown(const QRect &rect, const QPoint &pos)
{
    // The target reaches 3 pixels past the box on each side, 19 by 19 in all, so a near miss still
    // toggles it.
    if (IsReadOnly() || !BoxRect(rect).adjusted(-3, -3, 3, 3).contains(pos))
        return false;
    SetCheck(!m_checked);
    return true;
}

QSize CGridCellCheck::GetContentSize(const QFontMetrics &metrics) const
{
    QSize size = CGridCell::GetContentSize(metrics);
    // An empty cell counts no text width, so its column can shrink to 21 pixels.
    const int text = GetText().isEmpty() ? 0 : size.width();
    return {kBox + 8 + text, qMax(size.height(), kBox + 4)};
}

std::unique_ptr<CGridCell> CGridCellCheck::CloneLook() const
{
    auto cell = std::make_unique<CGridCellCheck>();
    cell->CopyLookFrom(*this);
    return cell;
}
