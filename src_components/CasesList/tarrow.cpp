/*
 * Keeps copies of visit records as cards, stacks them in a scrolled viewport, and prints all or
 * the selected ones. A change to rows, folding, options or width marks heights or offsets stale;
 * UpdateOffsets measures what is stale and renews the scroll range, and painting, the mouse
 * handlers and RowRect call it before they read an offset. Offsets are content coordinates, so
 * mouse positions get the scroll value added and painting takes it off. One cached CCardLayout
 * serves the screen, while printing builds its own against the printer's metrics.
 */
#include "tarrow.h"

#include "cardlayout.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kGap = 6;        // between cards and around them
constexpr int kPad = 8;        // inside a card
constexpr int kFoldMark = 16;  // room of the fold triangle before the header

const QColor kCardColour(Qt::white);
const QColor kRemoteColour(255, 250, 232);
const QColor kSelectedColour(51, 122, 183);
const QColor kBorderColour(200, 208, 216);
const QColor kTextColour(29, 83, 129);

} // namespace

CTarrow::CTarrow(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(20);
}

// Defined here because the header only forward-declares CCardLayout, and destroying the unique_ptr
// to it needs the complete type.
CTarrow::~CTarrow() = default;

// Reparenting hides a widget in Qt, so show() has to come after setParent().
bool CTarrow::Create(QWidget *parent, int id)
{
    setParent(parent);
    m_id = id;
    show();
    return true;
}

void CTarrow::SetOptions(uint16_t options)
{
    m_options = options;
    Relayout();
}

CardStyle CTarrow::ScreenStyle() const
{
    CardStyle style;
    style.font = font();
    style.font.setPixelSize((m_options & BigFont) ? 15 : 12);
    style.hideEmpty = (m_options & HideEmpty) != 0;
    style.roman = (m_options & Roman) != 0;
    style.patientHeader = (m_options & PatientHeader) != 0;
    return style;
}

// Sizes are in points here, not pixels as on the screen, so the text keeps its physical size at
// whatever resolution the printer has. The device and the picture height are left for PrintPages
// to fill in.
CardStyle CTarrow::PrintStyle(double) const
{
    CardStyle style;
    style.font = font();
    style.font.setPointSizeF((m_options & BigFont) ? 12 : 10.5);
    style.lineSpacing = lineSpacing;
    style.hideEmpty = (m_options & HideEmpty) != 0;
    style.roman = (m_options & Roman) != 0;
    style.patientHeader = (m_options & PatientHeader) != 0;
    style.printing = true;
    style.doctorRemark = (m_options & DoctorRemark) != 0;
    style.images = (m_options & PrintImage) != 0;
    style.signature = (m_options & PrintTail) != 0;
    return style;
}

// Created on first use and kept until Relayout drops it, together with the options it was built
// from. The width leaves out gap and padding on both sides: a 500 pixel viewport gives 500 - 2 *
// (6 + 8) = 472.
CCardLayout &CTarrow::ScreenLayout()
{
    if (!m_layout)
        m_layout = std::make_unique<CCardLayout>(ScreenStyle(), viewport()->width() - 2 * (kGap + kPad));
    return *m_layout;
}

// Options or width changed: every card is measured again when shown.
void CTarrow::Relayout()
{
    m_layout.reset();
    for (Card &card : m_cards)
        card.height = -1;
    m_offsetsValid = false;
    viewport()->update();
}

// Each row lives in its own heap block, so pointers handed out by GetRow or notify stay valid
// while m_cards grows or shifts, until that card is deleted. Nothing is repainted here; Refresh
// after a batch of inserts measures and shows them.
void CTarrow::InsertRow(const _DATA_ROW *row, bool append)
{
    if (!row)
        return;
    Card card{std::make_unique<_DATA_ROW>(*row), false, -1};
    if (append)
        m_cards.push_back(std::move(card));
    else
        m_cards.insert(m_cards.begin(), std::move(card));
    m_offsetsValid = false;
}

// Rows changed in place by the caller are measured again.
void CTarrow::Refresh()
{
    for (Card &card : m_cards)
        card.height = -1;
    m_offsetsValid = false;
    UpdateOffsets();
    viewport()->update();
}

void CTarrow::DeleteAllItems()
{
    m_cards.clear();
    m_offsetsValid = false;
    viewport()->update();
}

int CTarrow::FindCard(const QString &id) const
{
    for (size_t i = 0; i < m_cards.size(); ++i) {
        if (m_cards[i].row->id == id)
            return int(i);
    }
    return -1;
}

_DATA_ROW *CTarrow::GetRow(const QString &id)
{
    const int index = FindCard(id);
    return index < 0 ? nullptr : m_cards[index].row.get();
}

_DATA_ROW *CTarrow::GetRowAt(int index)
{
    return index >= 0 && index < int(m_cards.size()) ? m_cards[index].row.get() : nullptr;
}

bool CTarrow::IsSelected(const _DATA_ROW *row) const
{
    for (const Card &card : m_cards) {
        if (card.row.get() == row)
            return card.selected;
    }
    return false;
}

// Brings the offsets up to date first, so it can be called straight after an insert. The result
// moves with scrolling: a card at content offset 62 with the bar at 40 starts at y 22.
QRect CTarrow::RowRect(int index)
{
    UpdateOffsets();
    if (index < 0 || index >= int(m_cards.size()))
        return QRect();
    return QRect(kGap, m_offsets[index] - verticalScrollBar()->value(), viewport()->width() - 2 * kGap,
                 m_cards[index].height);
}

void CTarrow::DeleteRow(const QString &id)
{
    const int index = FindCard(id);
    if (index < 0)
        return;
    m_cards.erase(m_cards.begin() + index);
    m_offsetsValid = false;
    viewport()->update();
}

void CTarrow::SetAllFold(bool fold)
{
    for (Card &card : m_cards) {
        card.row->folded = fold ? 1 : 0;
        card.height = -1;
    }
    m_offsetsValid = false;
    UpdateOffsets();
    viewport()->update();
}

// Measures only cards whose height is -1 and takes the others from the cache. Heights of 50 and 70
// give offsets 6 and 62 and a total of 138; with a viewport 100 high the bar then runs from 0 to
// 38. The extra last entry holds the total, so m_offsets isn't empty once this has run, even
// without cards.
void CTarrow::UpdateOffsets()
{
    if (m_offsetsValid)
        return;
    CCardLayout &layout = ScreenLayout();
    m_offsets.resize(m_cards.size() + 1);
    int y = kGap;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        Card &card = m_cards[i];
        if (card.height < 0)
            card.height = layout.Height(*card.row, card.row->folded != 0) + 2 * kPad;
        m_offsets[i] = y;
        y += card.height + kGap;
    }
    m_offsets[m_cards.size()] = y;
    m_offsetsValid = true;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, y - viewport()->height()));
}

// Takes a content y. The total at the end is left out of the search, so the result can't run past
// the last card. With cards at 6 and 62, the first 50 high, y 30 gives 0, y 58 lies in the gap and
// gives -1, and so does y 3 above the first card.
int CTarrow::CardAt(int y) const
{
    if (!m_offsetsValid || m_cards.empty())
        return -1;
    const auto next = std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, y);
    const int index = int(next - m_offsets.begin()) - 1;
    if (index < 0 || y > m_offsets[index] + m_cards[index].height)
        return -1;
    return index;
}

void CTarrow::paintEvent(QPaintEvent *)
{
    UpdateOffsets();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    CCardLayout &layout = ScreenLayout();
    painter.setFont(ScreenStyle().font);
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // The first card reaching into view: the last one starting above its top, or the next.
    int index = std::max(int(std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, top) - m_offsets.begin()) - 1, 0);
    // The view's top can fall in the gap below that card, in which case drawing starts with the
    // next one.
    if (index < int(m_cards.size()) && m_offsets[index] + m_cards[index].height < top)
        ++index;
    const int width = viewport()->width() - 2 * kGap;
    for (; index < int(m_cards.size()) && m_offsets[index] < bottom; ++index) {
        Card &card = m_cards[index];
        const int y = m_offsets[index] - top;
        const QRect box(kGap, y, width, card.height);
        painter.setPen(card.selected ? QPen(kSelectedColour, 2) : QPen(kBorderColour, 1));
        painter.setBrush(card.row->remote ? kRemoteColour : kCardColour);
        painter.drawRoundedRect(box, 4, 4);
        // The fold mark: right-pointing when folded.
        const int markY = y + kPad + layout.LineHeight() / 2;
        const QPointF folded[] = {{kGap + 6.0, markY - 5.0}, {kGap + 12.0, double(markY)}, {kGap + 6.0, markY + 5.0}};
        const QPointF open[] = {{kGap + 4.0, markY - 3.0}, {kGap + 14.0, markY - 3.0}, {kGap + 9.0, markY + 3.0}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(kTextColour);
        painter.drawPolygon(card.row->folded ? folded : open, 3);
        painter.setPen(kTextColour);
        int lineY = y + kPad;
        for (const CCardLayout::Line &line : layout.Lay(*card.row, card.row->folded != 0)) {
            if (lineY > bottom - top)
                break;
            layout.Paint(painter, line, kGap + kPad + kFoldMark / 2, lineY);
            lineY += line.height;
        }
    }
}

void CTarrow::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
    UpdateOffsets();
}

void CTarrow::mousePressEvent(QMouseEvent *event)
{
    UpdateOffsets();
    const int y = int(event->position().y()) + verticalScrollBar()->value();
    const int index = CardAt(y);
    if (index < 0)
        return;
    Card &card = m_cards[index];
    // The header's fold mark folds and unfolds without selecting.
    if (event->position().x() < kGap + kFoldMark + kPad && y < m_offsets[index] + kPad + ScreenLayout().LineHeight()) {
        card.row->folded = card.row->folded ? 0 : 1;
        card.height = -1;
        m_offsetsValid = false;
        viewport()->update();
        return;
    }
    if ((m_options & PickMulti) != 0) {
        card.selected = !card.selected;
    } else {
        for (Card &other : m_cards)
            other.selected = false;
        card.selected = true;
    }
    viewport()->update();
    // Emitted last: a slot may delete rows, after which card would be a dangling reference.
    emit notify(kClicked, card.row.get());
}

void CTarrow::mouseDoubleClickEvent(QMouseEvent *event)
{
    UpdateOffsets();
    const int index = CardAt(int(event->position().y()) + verticalScrollBar()->value());
    if (index < 0)
        return;
    Card &card = m_cards[index];
    if ((m_options & PickMulti) == 0) {
        for (Card &other : m_cards)
            other.selected = false;
    }
    // Qt delivers a press before the double click, and with multi-pick that press may just have
    // deselected the card, so it is set here rather than toggled.
    card.selected = true;
    viewport()->update();
    emit notify(kDoubleClicked, card.row.get());
}

// Cards keep their list order. With nothing to print it returns before a dialog opens or the
// printer is touched, so no output file appears.
int CTarrow::Print(int mode, QPrinter *printer)
{
    std::vector<int> cards;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        if (mode == 0 || m_cards[i].selected)
            cards.push_back(int(i));
    }
    if (cards.empty())
        return 0;
    if (printer)
        return PrintPages(*printer, cards);
    QPrinter chosen(QPrinter::HighResolution);
    QPrintDialog dialog(&chosen, this);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return PrintPages(chosen, cards);
}

int CTarrow::PrintPages(QPrinter &printer, const std::vector<int> &cards)
{
    // Margins come before the page rectangle is read, since the drawable width follows from them.
    // A4 with 20 mm on either side leaves 170 mm, about 8030 dots at 1200 dpi.
    printer.setPageMargins(QMarginsF(marginLeft, marginTop, marginRight, marginBottom), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int width = page.width();
    const int height = page.height();
    CardStyle style = PrintStyle(0);
    style.device = &printer;
    style.imageHeight = printer.resolution();   // an inch
    CCardLayout layout(style, width);
    painter.setFont(style.font);
    painter.setPen(Qt::black);
    int pages = 1;
    int y = 0;
    // Pages break between lines, so a card may continue on the next page. The test for y > 0 keeps
    // a line taller than the page from leaving an empty page before it.
    const auto place = [&](const QList<CCardLayout::Line> &lines) {
        for (const CCardLayout::Line &line : lines) {
            if (y + line.height > height && y > 0) {
                printer.newPage();
                ++pages;
                y = 0;
            }
            layout.Paint(painter, line, 0, y);
            y += line.height;
        }
    };
    if (!title.isEmpty()) {
        QFont heading = style.font;
        heading.setPointSizeF(style.font.pointSizeF() * 1.6);
        heading.setBold(true);
        painter.save();
        painter.setFont(heading);
        const int titleHeight = QFontMetrics(heading, &printer).height() * 2;
        painter.drawText(QRect(0, 0, width, titleHeight), Qt::AlignCenter, title);
        painter.restore();
        y += titleHeight;
    }
    const _DATA_ROW &first = *m_cards[cards.front()].row;
    QStringList patient{QStringLiteral("姓名：%1").arg(first.patientName),
                        QStringLiteral("病历号：%1").arg(first.recordNumber)};
    if (m_options & MorePatient)
        patient << QStringLiteral("性别：%1").arg(first.sex) << QStringLiteral("年龄：%1").arg(first.age);
    if (m_options & Contact)
        patient << QStringLiteral("电话：%1").arg(first.phones) << QStringLiteral("地址：%1").arg(first.address);
    place(layout.LayText(patient.join(QStringLiteral("    "))));
    const int rule = (m_options & PenThick) ? printer.resolution() / 48 : printer.resolution() / 150;
    for (int index : cards) {
        y += layout.LineHeight() / 3;
        // At 1200 dpi the rule is 25 dots with PenThick and 8 without; at 96 dpi the thin one
        // would round down to 0, so at least one dot is drawn.
        painter.fillRect(QRect(0, y, width, std::max(rule, 1)), Qt::black);
        y += layout.LineHeight() / 3;
        // Printed open even when the card is folded on the screen.
        place(layout.Lay(*m_cards[index].row, false));
    }
    if ((m_options & NoteInfo) && !tailNote.isEmpty()) {
        y += layout.LineHeight();
        // replace() works in place, so a copy keeps the owner's note unchanged.
        QString note = tailNote;
        place(layout.LayText(note.replace(QLatin1String("\r\n"), QLatin1String("\n"))));
    }
    painter.end();
    return pages;
}
