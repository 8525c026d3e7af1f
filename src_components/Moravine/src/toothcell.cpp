// Painting of one tooth position.
#include "toothcell.h"

#include "toothpicture.h"

#include <QPainter>

namespace {

// Quadrant digits of the FDI numbers, permanent and primary, for positions
// 0-7, 8-15, 16-23 and 24-31.
constexpr char kPermanentQuadrant[] = {'1', '2', '4', '3'};
// Indexed by position / 8, so the lower pair reads 8 before 7, because positions 16-23 are the
// patient's right side. Position 19 gives 19 / 8 = 2, hence '8', and with tooth digit 5 the number
// 85.
constexpr char kPrimaryQuadrant[] = {'5', '6', '8', '7'};

char ToothDigit(int index)
{
    // The digit falls towards the middle line and rises after it: position 5 gives 3, 12 gives 5,
    // 18 gives 6 and 25 gives 2.
    const int digit = index < 8 ? 8 - index : index < 16 ? index - 7 : index < 24 ? 24 - index : index - 23;
    return char('0' + digit);
}

} // namespace

CToothCell::CToothCell(int index, QWidget *chart)
    : QWidget(chart)
    , m_index(index)
{
    // Without this the cell would take the mouse events itself, and the chart could not decide on
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const char digit = ToothDigit(index);
    m_fdiPermanent = QString(QLatin1Char(kPermanentQuadrant[index / 8])) + QLatin1Char(digit);
    m_fdiPrimary = QString(QLatin1Char(kPrimaryQuadrant[index / 8])) + QLatin1Char(digit);
}

void CToothCell::SetMark(int mark)
{
    m_mark = mark;
    update();
}

void CToothCell::SetSelected(bool selected)
{
    m_selected = selected;
    update();
}

void CToothCell::SetShown(bool shown)
{
    m_shown = shown;
    update();
}

void CToothCell::SetPermanent(int permanent)
{
    m_permanent = permanent;
    update();
}

void CToothCell::paintEvent(QPaintEvent *)
{
    // Hidden cells leave before the picture, so they show neither frame nor number.
    if (!m_shown)
        return; // the chart's white shows through
    QPainter painter(this);
    ToothPicture::Draw(painter, ToothPicture::BitmapId(m_index, m_permanent != 0, m_mark != 0));

    // The frame comes after the picture, whose white background would otherwise cover it.
    if (m_selected) {
        const QColor topLeft = palette().color(QPalette::Dark), bottomRight = palette().color(QPalette::Shadow);
        const QRect frame(0, 0, ToothPicture::Width, ToothPicture::Height + 1);
        painter.fillRect(frame.left(), frame.top(), frame.width() - 1, 1, topLeft);
        painter.fillRect(frame.left(), frame.top(), 1, frame.height() - 1, topLeft);
        painter.fillRect(frame.right(), frame.top(), 1, frame.height(), bottomRight);
        painter.fillRect(frame.left(), frame.bottom(), frame.width(), 1, bottomRight);
    }

    painter.setPen(QColor::fromRgb(NumberColour));
    // Puts the number on the crown: a cell 57 high gives y = 33 in the upper row, while lower
    // crowns begin near the top.
    const int textTop = IsTopRow() ? height() - 24 : 4;
    painter.drawText(QRect(7, textTop, width() - 7, fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, Fdi());
}
