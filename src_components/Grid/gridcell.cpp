// Plain cell: storage of what callers put in, drawing of text with the
// caller's format flags, and editing through a line edit.
#include "gridcell.h"

#include "gridmodel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

// Fields held behind one pointer, so a cell that uses none of them pays only for that pointer.
struct CGridCell::Extras {
    QString cellMemo;
    QString itemMemo;
    std::unique_ptr<QFont> font;
    unsigned borders = 0;
};

CGridCell::CGridCell() = default;
CGridCell::~CGridCell() = default;

// Creates the extras on first write. The getters test m_extras instead, so that merely reading a
// cell allocates nothing.
CGridCell::Extras &CGridCell::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

void CGridCell::SetText(const QString &text)
{
    m_text = text;
    Changed();
}

void CGridCell::SetFormat(unsigned format)
{
    m_format = format;
    m_formatSet = true;
    Changed();
}

// The fallback is chosen at each call, so a cell without its own format follows along when it
// becomes fixed or stops being so.
unsigned CGridCell::GetFormat() const
{
    if (m_formatSet)
        return m_format;
    return IsFixed() ? GridFormat::FixedDefault : GridFormat::Default;
}

void CGridCell::SetState(unsigned state)
{
    // Selection, focus and fixedness belong to the model, which GetState asks each time. Storing
    // these bits would leave a cell looking selected after the selection has moved on.
    m_state = state & ~(GVIS_SELECTED | GVIS_FOCUSED | GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
    Changed();
}

unsigned CGridCell::GetState() const
{
    unsigned state = m_state;
    if (IsSelected())
        state |= GVIS_SELECTED;
    if (IsFocused())
        state |= GVIS_FOCUSED;
    if (IsFixed())
        state |= GVIS_FIXED;
    return state;
}

bool CGridCell::IsSelected() const
{
    // A cell that belongs to no model is neither selected nor focused nor fixed.
    return m_model && m_model->cellSelected(this);
}

bool CGridCell::IsFocused() const
{
    return m_model && m_model->cellFocused(this);
}

bool CGridCell::IsFixed() const
{
    return m_model && m_model->cellFixed(this);
}

void CGridCell::SetName(const QString &name)
{
    m_name = name;
    Changed();
}

void CGridCell::SetCellMemo(const QString &memo)
{
    // Reports no change, unlike SetText: Draw does not use the memos.
    extras().cellMemo = memo;
}

QString CGridCell::GetCellMemo() const
{
    return m_extras ? m_extras->cellMemo : QString();
}

void CGridCell::SetItemMemo(const QString &memo)
{
    extras().itemMemo = memo;
}

QString CGridCell::GetItemMemo() const
{
    return m_extras ? m_extras->itemMemo : QString();
}

void CGridCell::SetBackClr(const QColor &colour)
{
    m_bk = colour;
    Changed();
}

void CGridCell::SetTextClr(const QColor &colour)
{
    m_fg = colour;
    Changed();
}

void CGridCell::SetFont(const QFont &font)
{
    extras().font = std::make_unique<QFont>(font);
    Changed();
}

// Null means the cell has no font of its own, and DrawFont falls back to the context's. The
// pointer stays valid only until the font is next set or copied over.
const QFont *CGridCell::GetFont() const
{
    return m_extras ? m_extras->font.get() : nullptr;
}

// Copies format, colours, font and borders but not text or name, and does not tell the model. The
// m_formatSet flag goes along, so a cell on the default format stays on it.
void CGridCell::CopyLookFrom(const CGridCell &other)
{
    m_format = other.m_format;
    m_formatSet = other.m_formatSet;
    m_bk = other.m_bk;
    m_fg = other.m_fg;
    // Clones the font, so the two cells share nothing. When the other has none, an old font is
    // dropped without creating extras for it.
    if (const QFont *font = other.GetFont())
        extras().font = std::make_unique<QFont>(*font);
    else if (m_extras)
        m_extras->font.reset();
    // Existing extras are written even with 0, which clears old borders; a cell without extras
    // gets them only for a real border.
    if (other.GetBorders() != 0 || m_extras)
        extras().borders = other.GetBorders();
}

void CGridCell::SetBorders(unsigned sides)
{
    extras().borders = sides & GridBorder::All;
    Changed();
}

unsigned CGridCell::GetBorders() const
{
    return m_extras ? m_extras->borders : 0;
}

// Lines lie inside the rect, so that a neighbour's fill cannot hide them.
void CGridCell::DrawBorders(QPainter *painter, const QRect &rect) const
{
    const unsigned sides = GetBorders();
    if (sides == 0)
        return;
    painter->save();
    painter->setPen(QPen(Qt::black, 0));
    const int l = rect.left();
    const int t = rect.top();
    // The last column inside the rect: left 5 and width 10 give 14. Together with the pen of width
    // 0, which Qt draws one pixel wide, the line stays within the cell.
    const int r = rect.left() + rect.width() - 1;
    const int b = rect.top() + rect.height() - 1;
    if (sides & GridBorder::Left)
        painter->drawLine(l, t, l, b);
    if (sides & GridBorder::Top)
        painter->drawLine(l, t, r, t);
    if (sides & GridBorder::Right)
        painter->drawLine(r, t, r, b);
    if (sides & GridBorder::Bottom)
        painter->drawLine(l, b, r, b);
    painter->restore();
}

// Takes over content as well as look. The model pointer is left alone and no change is reported.
void CGridCell::CopyContentFrom(const CGridCell &other)
{
    CopyLookFrom(other);
    m_text = other.m_text;
    m_name = other.m_name;
    m_data = other.m_data;
    m_state = other.m_state;
    if (other.m_extras) {
        extras().cellMemo = other.m_extras->cellMemo;
        extras().itemMemo = other.m_extras->itemMemo;
    }
}

// The new cell has the look only: no text, and no model until it is given one.
std::unique_ptr<CGridCell> CGridCell::CloneLook() const
{
    auto cell = std::make_unique<CGridCell>();
    cell->CopyLookFrom(*this);
    return cell;
}

void CGridCell::Changed() const
{
    if (m_model)
        m_model->cellChanged();
}

// Center wins over Right and VCenter over Bottom when both bits are set; with neither, text goes
// left and top. SingleLine cancels WordBreak.
int CGridCell::ToQtFlags(unsigned format)
{
    int flags = 0;
    if (format & GridFormat::Center)
        flags |= Qt::AlignHCenter;
    else if (format & GridFormat::Right)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & GridFormat::VCenter)
        flags |= Qt::AlignVCenter;
    else if (format & GridFormat::Bottom)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if ((format & GridFormat::WordBreak) && !(format & GridFormat::SingleLine))
        flags |= Qt::TextWordWrap;
    return flags;
}

void CGridCell::DrawBackground(QPainter *painter, const QRect &rect,
                               const GridDrawContext &ctx) const
{
    // Later choices win: the context's colour, then the cell's own, then the highlight. Fixed
    // cells and printed pages never show the selection.
    QColor bk = ctx.fixed ? ctx.fixedBk : ctx.defaultBk;
    if (m_bk.isValid())
        bk = m_bk;
    if (ctx.selected && !ctx.fixed && !ctx.printing)
        bk = ctx.highlight;
    painter->fillRect(rect, bk);
}

QColor CGridCell::TextColour(const GridDrawContext &ctx) const
{
    // The condition must stay the same as in DrawBackground, or highlighted text could land on an
    // ordinary ground.
    if (ctx.selected && !ctx.fixed && !ctx.printing)
        return ctx.highlightText;
    return m_fg.isValid() ? m_fg : ctx.defaultFg;
}

QFont CGridCell::DrawFont(const GridDrawContext &ctx) const
{
    QFont font = GetFont() ? *GetFont() : ctx.font;
    // Pins the size in pixels, because a point size would be scaled again by the printer's
    // resolution. setPixelSize needs a value above zero, hence the qMax.
    if (ctx.printing)
        font.setPixelSize(qMax(1, QFontInfo(font).pixelSize()));
    return font;
}

void CGridCell::DrawText(QPainter *painter, const QRect &rect, const GridDrawContext &ctx,
                         const QString &text) const
{
    if (text.isEmpty())
        return;
    const unsigned format = GetFormat();
    // Leaves 2 pixels free at the sides and 1 above and below. GetContentSize has to allow for
    // these margins.
    const QRect box = rect.adjusted(2, 1, -2, -1);
    painter->save();
    painter->setFont(DrawFont(ctx));
    painter->setPen(TextColour(ctx));
    QString shown = text;
    if (format & GridFormat::SingleLine) {
        // Joins the lines before shortening, so that "a\r\nb" is measured and drawn as "a b".
        shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        if (format & GridFormat::EndEllipsis)
            shown = painter->fontMetrics().elidedText(shown, Qt::ElideRight, box.width());
    }
    // Narrows the clip already set by the caller instead of replacing it, so a partly visible cell
    // cannot paint outside the allowed area.
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->drawText(box, ToQtFlags(format), shown);
    painter->restore();
}

void CGridCell::DrawFocus(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const
{
    if (!ctx.focused || ctx.listMode || ctx.fixed || ctx.printing)
        return;
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the rect's width and height, so
    // both are reduced by one.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

// The background must come first, since its fill would cover the rest. Borders are not part of
// this; they need their own DrawBorders call.
void CGridCell::Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const
{
    DrawBackground(painter, rect, ctx);
    DrawText(painter, rect, ctx, GetShownText());
    DrawFocus(painter, rect, ctx);
}

QWidget *CGridCell::CreateEditor(QWidget *parent) const
{
    // The parent widget owns the editor and deletes it along with its other children.
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

void CGridCell::SetEditorData(QWidget *editor) const
{
    // Offers the stored text, not GetShownText, so that editing works on the value itself. Other
    // kinds of editor are left untouched.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(m_text);
}

// True only when the text really changed. The model is not told from here, so the caller has to
// act on the result.
bool CGridCell::TakeEditorData(QWidget *editor)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || edit->text() == m_text)
        return false;
    m_text = edit->text();
    return true;
}

QSize CGridCell::GetContentSize(const QFontMetrics &metrics) const
{
    const QString text = GetShownText();
    const QFontMetrics own = GetFont() ? QFontMetrics(*GetFont()) : metrics;
    if (GetFormat() & GridFormat::SingleLine) {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The 6 and 4 cover the margins of DrawText (2 + 2 across, 1 + 1 down) with 2 pixels over:
        // a font 16 high asks for 20.
        return {own.horizontalAdvance(line) + 6, own.height() + 4};
    }
    // The box is far larger than ordinary text and no wrap flag is passed, so lines break only at
    // newlines, even for a WordBreak cell.
    const QRect bound = own.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft, text);
    return {bound.width() + 6, bound.height() + 4};
}
