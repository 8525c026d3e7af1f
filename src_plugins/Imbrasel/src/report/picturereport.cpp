/*
 * Paints the page by stacking blocks: each step starts from the box.bottom left by the one before
 * and leaves its own for the next. Since y runs upward, line heights and gaps are negative and
 * adding one moves down the page; Turned and the direct drawing calls negate y for Qt. Draw scales
 * the painter first, so font pixel sizes, measured text and boxes share one unit.
 */
#include "picturereport.h"

#include "qznimagebox.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

namespace {

constexpr double kReportUnitsPerPoint = 254.0 / 72.0;   // 0.1 mm per point

} // namespace

QFont CPictureReport::ReportFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL UMing CN")});
    // A font pixel is one layout unit here: 9 points give 9 * 254 / 72 = 31.75, rounded to 32
    // units or 3.2 mm.
    font.setPixelSize(qRound(points * kReportUnitsPerPoint));
    return font;
}

QRect CPictureReport::Turned(const Box &box)
{
    // A QRect made from two corners includes both, so a box from 0 down to -100 covers rows 0 to
    // 100 and is 101 high.
    return QRect(QPoint(box.left, -box.top), QPoint(box.right, -box.bottom));
}

int CPictureReport::LineHeight(QPainter &painter) const
{
    // Ten units of spacing are added, and the sign is turned so that top + LineHeight gives the
    // bottom.
    return -(QFontMetrics(painter.font()).height() + 10);
}

// Here lineHeight is positive, unlike the result of LineHeight(). With width 100 and averageWidth
// 10 a line holds five wide characters or nine narrow ones: after the ninth, cx is 90 and 90 + 20
// passes 100, so the next character starts a new line whatever its own width.
QList<CPictureReport::Glyph> CPictureReport::WrapText(const QString &text, int x, int y, int width, int averageWidth, int lineHeight)
{
    QList<Glyph> glyphs;
    int cx = x, cy = y;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            cx = x;
            cy -= lineHeight;
            continue;
        }
        glyphs.append({QString(ch), QPointF(cx, cy)});
        cx += ch.unicode() >= 0x80 ? 2 * averageWidth : averageWidth;
        if (cx + 2 * averageWidth > x + width) {
            cx = x;
            cy -= lineHeight;
        }
    }
    // The line under way ends the block.
    glyphs.append({QString(), QPointF(cx, cy - lineHeight)});
    return glyphs;
}

int CPictureReport::DrawWrappedText(QPainter &painter, int x, int y, int width, const QString &text) const
{
    const QFontMetrics metrics(painter.font());
    const QList<Glyph> glyphs = WrapText(text, x, y, width, metrics.averageCharWidth(), metrics.height());
    for (const Glyph &glyph : glyphs) {
        // The empty glyph only marks the end of the block. For the others drawText wants the
        // baseline, while a glyph stores its top, hence the ascent.
        if (!glyph.text.isEmpty())
            painter.drawText(QPointF(glyph.topLeft.x(), -glyph.topLeft.y() + metrics.ascent()), glyph.text);
    }
    // WrapText ends with the marker even for empty text, so last() always exists. One line of
    // height 40 from y = -30 puts the marker at -70, and -40 is returned.
    return int(glyphs.last().topLeft.y()) - y;
}

void CPictureReport::DrawTextInRect(QPainter &painter, const QString &text, Box &box, int mode, int edges) const
{
    const QRect rect = Turned(box);
    switch (mode) {
    case AlignLeftText:
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
        break;
    case AlignCentreText:
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, text);
        break;
    case AlignRightText:
        painter.drawText(rect, Qt::AlignRight | Qt::AlignTop, text);
        break;
    default:
        // Wrapped text sets its own height: the bottom passed in is replaced, and both the edges
        // drawn below and the caller's next block follow the new one. The other modes leave the
        // box alone.
        box.bottom = box.top + DrawWrappedText(painter, box.left, box.top, box.right - box.left, text);
        break;
    }
    const QRect drawn = Turned(box);
    painter.save();
    painter.setPen(QPen(Qt::black, 2));
    if (edges & EdgeTop)
        painter.drawLine(drawn.topLeft(), QPoint(drawn.right() + 1, drawn.top()));
    if (edges & EdgeBottom)
        painter.drawLine(QPoint(drawn.left(), drawn.bottom() + 1), QPoint(drawn.right() + 1, drawn.bottom() + 1));
    if (edges & EdgeLeft)
        painter.drawLine(drawn.topLeft(), QPoint(drawn.left(), drawn.bottom() + 1));
    if (edges & EdgeRight)
        painter.drawLine(QPoint(drawn.right() + 1, drawn.top()), QPoint(drawn.right() + 1, drawn.bottom() + 1));
    painter.restore();
}

// box.right is not set here; it must come in from the caller, as it limits the wrapped text. On
// return box.bottom lies on the rule, ready for the next block.
void CPictureReport::DrawLabelledBlock(QPainter &painter, Box &box, const QString &label, const QString &text, int margin,
                                       int right, int gap)
{
    box.top = box.bottom + gap;
    // One line high for the label only; the wrapped text replaces this bottom with its own.
    box.bottom = box.top - 10 + LineHeight(painter);
    box.left = margin;
    DrawTextInRect(painter, label, box, AlignLeftText, 0);
    // Later lines of the text start at this x too, so they hang beside the label and not under it.
    box.left = margin + QFontMetrics(painter.font()).horizontalAdvance(label) + 10;
    DrawTextInRect(painter, text, box, WrapTextMode, 0);
    box.bottom += gap;
    painter.save();
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPoint(margin, -box.bottom), QPoint(right, -box.bottom));
    painter.restore();
}

void CPictureReport::DrawPictures(QPainter &painter, Box &box, int margin, int width, int gap)
{
    const int top = box.bottom + gap;
    // The caller's gap counts only above the first row; further rows are 30 units apart, as the
    // columns are.
    gap = -30;
    // For a page 2100 wide the cell is 1050 - 210 - 50 = 790 units square: the left one spans 210
    // to 1000, the right one 1030 to 1820.
    const int cell = width / 2 - (margin + 60) - 50;
    Box picture{margin + 60, top, margin + 60 + cell, top - cell};
    m_cells.clear();
    for (int i = 0; i < m_content.paths.size() && i < kMaxPictures; ++i) {
        // Index 0 keeps the starting cell, 1 and 3 move right, and 2 opens the second row.
        if (i > 0 && i % 2 == 0) {
            const int rowTop = picture.bottom + gap;
            picture = Box{margin + 60, rowTop, margin + 60 + cell, rowTop - cell};
        } else if (i % 2 == 1) {
            picture.left += cell + 30;
            picture.right += cell + 30;
        }
        m_cells.append(Turned(picture));
        CQZNImageBox::DrawImage(m_content.paths.at(i), &painter, Turned(picture));
    }
    box.bottom = picture.bottom;
}

void CPictureReport::Draw(QPainter &painter)
{
    QPaintDevice *device = painter.device();
    // Without a physical size the divisions below would be by zero; nothing is drawn then, and
    // Cells() keeps its former content.
    if (!device || device->widthMM() <= 0 || device->heightMM() <= 0)
        return;
    const int width = device->widthMM() * 10, height = device->heightMM() * 10;
    painter.save();
    painter.scale(double(device->width()) / width, double(device->height()) / height);
    const int margin = 150, right = width - 300, gap = -15;
    Box box{margin, 0, right, -30};

    painter.setFont(ReportFont(15));
    int lineHeight = LineHeight(painter);
    if (!m_content.title.isEmpty()) {
        box.top = box.bottom;
        box.bottom = box.top + lineHeight;
        DrawTextInRect(painter, m_content.title, box, AlignCentreText, 0);
    }
    painter.setFont(ReportFont(9));
    lineHeight = LineHeight(painter);
    box.top = box.bottom + gap - 100;
    box.bottom = box.top + lineHeight;
    DrawTextInRect(painter,
                   QStringLiteral("患者姓名：%1       病历号：%2       打印日期：%3").arg(m_content.name, m_content.number, m_content.date),
                   box, AlignLeftText, EdgeBottom);
    if (!m_content.diagnosis.isEmpty())
        DrawLabelledBlock(painter, box, QStringLiteral("医生诊断："), m_content.diagnosis, margin, right, gap);
    if (!m_content.plan.isEmpty())
        DrawLabelledBlock(painter, box, QStringLiteral("治疗方案："), m_content.plan, margin, right, gap);
    DrawPictures(painter, box, margin, width, gap);
    if (!m_content.endLine.isEmpty()) {
        // The closing line hangs on the page's lower edge, 100 units or 10 mm above it, however
        // far the pictures reach. lineHeight is negative, so subtracting it puts the top above the
        // bottom.
        Box end{margin, 0, right, -height + 100};
        end.top = end.bottom - lineHeight;
        DrawTextInRect(painter, m_content.endLine, end, AlignRightText, 0);
    }
    painter.restore();
}
