/*
 * Breaks a case row into lines of positioned pieces (header, caption, text, tooth cross, picture)
 * and paints such lines. Lay and LayText produce the lines through the same wrapping code, and
 * Height sums what Lay returns. Piece positions are relative to the line, so painting needs an
 * origin per line, moved down by each line's height. Measuring and painting share the metrics and
 * width fixed at construction. Laying out an unfolded card can also store decoded pictures in the
 * row, which is why the row is not const.
 */
#include "cardlayout.h"

#include "thumbnailloader.h"

#include <QFile>
#include <QPainter>

#include <cmath>

namespace {

const QColor kCaptionColour(29, 83, 129);
const char kCaptionMark[] = "：";

// Decodes a picture the first time a card with it is laid out, no larger
// than its place on the card; a larger place (a printer) decodes it again.
std::shared_ptr<QImage> Picture(_DATA_ROW &row, int slot, QSize bound)
{
    // A kept picture is enough when it is already at full size or when one side reaches the bound:
    // scaling keeps the aspect ratio, so 200x100 fills a 200x150 place. If the file is absent or
    // decoding fails, the earlier picture, possibly null, is returned unchanged.
    const std::shared_ptr<QImage> &kept = row.picture[slot];
    const bool enough = kept
                        && (kept->size() == CThumbnailLoader::FullSizeOf(*kept)
                            || (kept->width() >= bound.width() || kept->height() >= bound.height()));
    if (!enough && !row.imagePath[slot].isEmpty() && QFile::exists(row.imagePath[slot])) {
        auto image = std::make_shared<QImage>(CThumbnailLoader::DecodeScaled(row.imagePath[slot], bound));
        if (!image->isNull())
            row.picture[slot] = image;
    }
    return row.picture[slot];
}

} // namespace

// The line height and character width are computed from m_metrics, so it must stay declared before
// them in the class. The lower limits keep later arithmetic usable with odd styles. A font height
// of 20 with spacing 1.5 gives lines of 30 + 2 = 32.
CCardLayout::CCardLayout(const CardStyle &style, int width)
    : m_style(style)
    , m_metrics(style.device ? QFontMetrics(style.font, style.device) : QFontMetrics(style.font))
    , m_width(std::max(width, 40))
    , m_lineHeight(int(std::ceil(m_metrics.height() * std::max(style.lineSpacing, 0.5))) + 2)
    , m_charWidth(std::max(m_metrics.averageCharWidth(), 4))
{
}

QString CCardLayout::HeaderText(const _DATA_ROW &row, bool withPatient)
{
    QStringList parts{row.date};
    if (withPatient) {
        parts << QStringLiteral("患者：%1").arg(row.patientName);
        if (!row.recordNumber.isEmpty())
            parts << QStringLiteral("病历号：%1").arg(row.recordNumber);
    }
    parts << (row.origin ? QStringLiteral("初诊") : QStringLiteral("复诊"));
    if (!row.type.isEmpty())
        parts << row.type;
    parts << QStringLiteral("医生：%1").arg(row.doctorName);
    if (!row.assistName.isEmpty())
        parts << QStringLiteral("助理：%1").arg(row.assistName);
    if (row.remote)
        parts << QStringLiteral("[远程]");
    return parts.join(QStringLiteral("  "));
}

int CCardLayout::CharWidth(QChar c)
{
    // The width is cached per UTF-16 unit, which holds because the metrics do not change during
    // the object's life.
    auto found = m_widths.constFind(c.unicode());
    if (found != m_widths.cend())
        return *found;
    const int width = m_metrics.horizontalAdvance(c);
    m_widths.insert(c.unicode(), width);
    return width;
}

int CCardLayout::CrossWidth(const ToothNotation::Run &run) const
{
    // Must agree with the advances in PaintCross. With a character width of 8, two right labels
    // and one left take (32 + 4) + (16 + 2) + 2 = 56; a lone left side needs 5 instead of 2, since
    // it draws its own vertical stroke.
    const int w = 2 * m_charWidth;
    int width = 0;
    if (!run.right.isEmpty())
        width += w * int(run.right.size()) + 4;
    if (!run.left.isEmpty())
        width += w * int(run.left.size()) + (run.right.isEmpty() ? 5 : 2);
    return width + 2;
}

void CCardLayout::AddText(QList<Line> &lines, const QString &caption, const QString &text)
{
    Line line{m_lineHeight, {}};
    int x = 0;
    if (!caption.isEmpty()) {
        const QString head = caption + QString::fromUtf8(kCaptionMark);
        const int width = m_metrics.horizontalAdvance(head);
        line.pieces.append({Piece::Caption, 0, width, head, {}, {}});
        x = width;
    }
    // Wrapped lines start under the text, not under the caption.
    const int indent = x;
    QString pending;
    int pendingX = x;
    // Characters gather in pending so that a stretch of text becomes one piece; flush must run
    // before x is moved to a new line or past a cross, because the piece's width is x - pendingX.
    const auto flush = [&] {
        if (!pending.isEmpty())
            line.pieces.append({Piece::Text, pendingX, x - pendingX, pending, {}, {}});
        pending.clear();
    };
    const auto newLine = [&] {
        flush();
        lines.append(line);
        line = Line{m_lineHeight, {}};
        x = indent;
        pendingX = x;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Tested before the single characters, so that a CR LF pair makes one break and not two.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            newLine();
            i += 2;
            continue;
        }
        // A backslash followed by the letter n, stored as two characters, also breaks the line.
        if (c == u'\n' || c == u'\r' || (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'n')) {
            newLine();
            i += c == u'\\' ? 2 : 1;
            continue;
        }
        if (ToothNotation::IsToothToken(text, i)) {
            const ToothNotation::Run run = ToothNotation::ReadRun(text.mid(i), m_style.roman);
            const int width = CrossWidth(run);
            // A cross is never split. The x > indent test lets one wider than the line stand on an
            // empty line instead of leaving a blank line before it.
            if (x + width > m_width && x > indent)
                newLine();
            flush();
            line.pieces.append({Piece::Cross, x, width, QString(), run, {}});
            x += width;
            pendingX = x;
            i += run.consumed;
            continue;
        }
        // With width 100, indent 30 and characters of 14, five fit exactly (30 + 70 = 100) and the
        // sixth wraps.
        const int width = CharWidth(c);
        if (x + width > m_width && x > indent)
            newLine();
        if (pending.isEmpty())
            pendingX = x;
        pending += c;
        x += width;
        ++i;
    }
    flush();
    // Appended even when nothing was added, so empty text still yields one line.
    lines.append(line);
}

QList<CCardLayout::Line> CCardLayout::Lay(_DATA_ROW &row, bool folded)
{
    QList<Line> lines;
    const QString header = HeaderText(row, m_style.patientHeader);
    lines.append({m_lineHeight + 4, {{Piece::Header, 0, m_metrics.horizontalAdvance(header), header, {}, {}}}});
    if (folded)
        return lines;
    for (int i = 0; i < _DATA_ROW::kTexts; ++i) {
        if (i == kDoctorRemarkText && !m_style.doctorRemark)
            continue;
        if (m_style.hideEmpty && row.text[i].trimmed().isEmpty())
            continue;
        AddText(lines, row.caption[i], row.text[i]);
    }
    if (m_style.images) {
        Line pictures{m_style.imageHeight + 4, {}};
        int x = 0;
        for (int slot = 0; slot < 3; ++slot) {
            // Three equal columns with a gap of 8: a width of 600 gives places 192 wide. An absent
            // picture takes no column, so later ones move left.
            const QSize place(std::max(m_width / 3 - 8, 1), std::max(m_style.imageHeight, 1));
            std::shared_ptr<QImage> image = Picture(row, slot, place);
            if (!image)
                continue;
            const QSize size = image->size().scaled(place, Qt::KeepAspectRatio);
            pictures.pieces.append({Piece::Image, x, size.width(), QString(), {}, image});
            x += size.width() + 8;
        }
        if (!pictures.pieces.isEmpty())
            lines.append(pictures);
    }
    if (m_style.signature) {
        const QString line = QStringLiteral("患者签名：____________        医生签名：____________");
        lines.append({m_lineHeight * 2, {{Piece::Text, 0, m_metrics.horizontalAdvance(line), line, {}, {}}}});
    }
    return lines;
}

QList<CCardLayout::Line> CCardLayout::LayText(const QString &text)
{
    QList<Line> lines;
    AddText(lines, QString(), text);
    return lines;
}

int CCardLayout::Height(_DATA_ROW &row, bool folded)
{
    // Repeats the header height set in Lay to avoid laying out a folded card; the two must change
    // together.
    if (folded)
        return m_lineHeight + 4;
    int height = 0;
    for (const Line &line : Lay(row, folded))
        height += line.height;
    return height;
}

void CCardLayout::Paint(QPainter &painter, const Line &line, int x0, int y) const
{
    // y is the top of the line. Text pieces use the painter's current font, which must match the
    // style's font for the measured positions to hold.
    const int baseline = y + m_metrics.ascent() + 1;
    for (const Piece &piece : line.pieces) {
        switch (piece.kind) {
        case Piece::Header: {
            QFont bold = m_style.font;
            bold.setBold(true);
            painter.save();
            painter.setFont(bold);
            painter.drawText(x0 + piece.x, baseline, piece.text);
            painter.restore();
            break;
        }
        case Piece::Caption:
            painter.save();
            painter.setPen(kCaptionColour);
            painter.drawText(x0 + piece.x, baseline, piece.text);
            painter.restore();
            break;
        case Piece::Text:
            painter.drawText(x0 + piece.x, baseline, piece.text);
            break;
        case Piece::Cross:
            PaintCross(painter, piece.run, x0 + piece.x, y);
            break;
        case Piece::Image:
            // The offset of 2 and the 4 taken off the height undo the margin Lay added to the
            // picture line.
            if (piece.image)
                painter.drawImage(QRect(x0 + piece.x, y + 2, piece.width, line.height - 4), *piece.image);
            break;
        }
    }
}

// Upper jaw: labels above the horizontal stroke; lower jaw: below it. The
// vertical stroke parts the patient's right side from his left.
void CCardLayout::PaintCross(QPainter &painter, const ToothNotation::Run &run, int x, int y) const
{
    const int h = m_metrics.height() - 2;
    const int w = 2 * m_charWidth;
    const int top = y - 1;
    const auto label = [&](const QString &text, int lx) {
        const QRect cell(lx, run.upper ? top : top + 3, w, h);
        painter.drawText(cell, Qt::AlignCenter, text);
    };
    // The horizontal stroke runs just under the labels for the upper jaw and just over them for
    // the lower.
    const int stroke = run.upper ? top + h + 1 : top + 2;
    if (!run.right.isEmpty()) {
        const int n = int(run.right.size());
        painter.drawLine(x, stroke, x + w * n + 2, stroke);
        painter.drawLine(x + w * n + 1, top, x + w * n + 1, top + h + 3);
        for (int k = 0; k < n; ++k)
            label(run.right[k], x + w * k);
        // Leaves the vertical stroke 3 to the left of the new x, where the left side's labels
        // begin.
        x += w * n + 4;
    }
    if (!run.left.isEmpty()) {
        const int n = int(run.left.size());
        // With no right side the vertical stroke has not been drawn yet, so the left side draws it
        // and shifts its labels by 3.
        if (run.right.isEmpty()) {
            painter.drawLine(x + 2, top, x + 2, top + h + 3);
            x += 3;
        }
        painter.drawLine(x - 2, stroke, x + w * n + 2, stroke);
        for (int k = 0; k < n; ++k)
            label(run.left[k], x + w * k);
    }
}
