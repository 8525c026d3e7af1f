// Positions follow the old window-rectangle convention: right and bottom are
// the first pixels outside the work area. The window itself is placed 10
// pixels left of and 40 pixels above the current position, as it always was.
#include "taskbarnotifier.h"

#include "barstyle.h"
#include "notifiertimers.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

namespace {

const char kDefaultTitle[] = "小常识";
constexpr int kPlaceLeft = 10;
constexpr int kPlaceUp = 40;
// Applies to the gap above the first line and to explicit line feeds; automatic wraps advance by
// one plain line height.
constexpr double kLineBreakFactor = 1.3;

// The size comes in tenths of a point, so 90 gives 9.0 points.
QFont StyledFont(const QString &face, int tenthsOfPoint, int style)
{
    QFont font(face);
    font.setPointSizeF(tenthsOfPoint / 10.0);
    font.setWeight((style & 1) ? QFont::Bold : QFont::Normal);
    font.setUnderline(style & 2);
    font.setItalic(style & 4);
    return font;
}

// QRect::right() and bottom() name the last pixel inside, one less than the convention used here.
int Right(const QRect &r) { return r.x() + r.width(); }
int Bottom(const QRect &r) { return r.y() + r.height(); }

// One step of at most kStep from value towards target.
int StepTowards(int value, int target)
{
    // The clamp makes the last step land exactly on the target: from 995 towards 1000 it gives
    // 1000, not 1005. HideTick depends on that, as it ends on equality.
    return value < target ? std::min(value + CTaskbarNotifier::kStep, target)
                          : std::max(value - CTaskbarNotifier::kStep, target);
}

} // namespace

CTaskbarNotifier::CTaskbarNotifier(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_title(QString::fromUtf8(kDefaultTitle)), m_normalColor(133, 146, 181), m_hoverColor(10, 36, 106),
      m_closeRect(BarStyle::Edges(265, 11, 279, 24))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, moves would arrive only while a button is held and the hover look would
    // not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    SetTimers(std::make_unique<CNotifierTimers>());
}

CTaskbarNotifier::~CTaskbarNotifier() = default;

void CTaskbarNotifier::SetTimers(std::unique_ptr<CNotifierTimers> timers)
{
    // The previous timers are destroyed here, so the new object needs its own tick callback before
    // anything starts it.
    m_timers = std::move(timers);
    m_timers->SetTick([this](int id) { OnTimer(id); });
}

void CTaskbarNotifier::SetDesktop(const QRect &screen, const QRect &workArea)
{
    m_screenOverride = screen;
    m_workAreaOverride = workArea;
}

void CTaskbarNotifier::SetSkin(const QPixmap &skin, int red, int green, int blue)
{
    m_skin = skin;
    resize(skin.size());
    // The text area falls back to the whole skin, so SetTextRect has to be called after SetSkin to
    // last.
    m_textRect = QRect(QPoint(0, 0), skin.size());
    if (skin.isNull() || red == -1 || green == -1 || blue == -1)
        return;
    // The old region covered the width rounded down to a multiple of 4.
    const QRect covered(0, 0, skin.width() / 4 * 4, skin.height());
    const QBitmap opaque = skin.createMaskFromColor(QColor(red, green, blue), Qt::MaskInColor);
    // A skin 283 pixels wide has a covered width of 280, which leaves its last three columns
    // outside the window's shape.
    setMask(QRegion(opaque).intersected(covered));
    update();
}

void CTaskbarNotifier::SetTextFont(const QString &face, int tenthsOfPoint, int normalStyle, int hoverStyle)
{
    m_normalFont = StyledFont(face, tenthsOfPoint, normalStyle);
    m_hoverFont = StyledFont(face, tenthsOfPoint, hoverStyle);
}

void CTaskbarNotifier::SetTextColor(const QColor &normal, const QColor &hover)
{
    m_normalColor = normal;
    m_hoverColor = hover;
    update();
}

void CTaskbarNotifier::SetTextRect(const QRect &rect)
{
    m_textRect = rect;
}

void CTaskbarNotifier::SetCloseRect(const QRect &rect)
{
    m_closeRect = rect;
}

void CTaskbarNotifier::SetTitle(const QString &title)
{
    m_title = title;
}

CTaskbarNotifier::Edge CTaskbarNotifier::TaskbarEdge(const QRect &screen, const QRect &workArea)
{
    // Width is compared first, so a side bar wins over a top one. On a 1920x1080 screen, a work
    // area of 1860x1080 starting at the same left edge gives EdgeRight. Equal areas, with no bar
    // taking space, end up as EdgeBottom.
    if (workArea.width() < screen.width())
        return workArea.left() == screen.left() ? EdgeRight : EdgeLeft;
    if (workArea.height() < screen.height() && workArea.top() != screen.top())
        return EdgeTop;
    return EdgeBottom;
}

void CTaskbarNotifier::Desktop(QRect &screen, QRect &workArea) const
{
    if (!m_screenOverride.isEmpty()) {
        screen = m_screenOverride;
        workArea = m_workAreaOverride;
        return;
    }
    QScreen *where = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    screen = where ? where->geometry() : QRect();
    workArea = where ? where->availableGeometry() : QRect();
}

void CTaskbarNotifier::Show(const QString &text, int appearMs, int stayMs, int hideMs, int)
{
    m_text = text;
    m_appearMs = appearMs;
    m_stayMs = stayMs;
    m_hideMs = hideMs;
    // What a new message does depends on the phase. A hidden window starts its slide; one sliding
    // in only swaps the text and uses the new stay time once it arrives; a waiting one restarts
    // its wait if auto-hide is on; one sliding out jumps back. The per-step delays are computed
    // only in StartShowing, so new slide times do not alter a window already on screen.
    switch (m_state) {
    case StateHidden:
        StartShowing();
        break;
    case StateAppearing:
        update();
        break;
    case StateWaiting:
        update();
        if (m_autoHide)
            m_timers->Start(TimerWait, m_stayMs);
        break;
    case StateDisappearing:
        BackToShown();
        break;
    }
}

void CTaskbarNotifier::StartShowing()
{
    QRect screen, work;
    Desktop(screen, work);
    m_edge = TaskbarEdge(screen, work);
    const int width = m_skin.width();
    const int height = m_skin.height();
    // A skin narrower than one step would divide by zero.
    const int steps = std::max(1, (m_edge == EdgeLeft || m_edge == EdgeRight ? width : height) / kStep);
    // The slide time is spread over the steps: a skin 120 pixels high at a bottom bar takes 12
    // steps, so 600 ms gives 50 ms per tick. The division drops any remainder.
    m_appearDelay = m_appearMs / steps;
    m_hideDelay = m_hideMs / steps;
    // The start lies just beyond the work area on the bar's side, aligned to the right or bottom
    // end along the other axis.
    switch (m_edge) {
    case EdgeRight: m_start = QPoint(Right(work), Bottom(work) - height); break;
    case EdgeLeft: m_start = QPoint(work.left() - width, Bottom(work) - height); break;
    case EdgeTop: m_start = QPoint(Right(work) - width, work.top() - height); break;
    case EdgeBottom: m_start = QPoint(Right(work) - width, Bottom(work)); break;
    }
    m_current = m_start;
    // Positioned before show(), so the window does not first appear at its old place.
    Place();
    show();
    m_timers->Start(TimerAppear, m_appearDelay);
}

// Jumps to the shown position instead of sliding. The hide timer has to stop first, or its next
// tick would pull the window back out.
void CTaskbarNotifier::BackToShown()
{
    m_timers->Stop(TimerHide);
    m_timers->Start(TimerWait, m_stayMs);
    m_current = ShownPosition();
    m_state = StateWaiting;
    Place();
    update();
}

void CTaskbarNotifier::Hide()
{
    // The state doubles as a timer id: appearing, waiting and disappearing have the same values, 1
    // to 3, as their timers. Keep both enums in step.
    if (m_state != StateHidden)
        m_timers->Stop(m_state);
    move(0, 0);
    hide();
    m_state = StateHidden;
}

QPoint CTaskbarNotifier::ShownPosition() const
{
    // Dividing by kStep leaves a unit direction, so the offset is exactly the skin's extent, 116
    // pixels for a height of 116.
    return m_start + Inward() / kStep * Extent();
}

int CTaskbarNotifier::Extent() const
{
    return m_edge == EdgeLeft || m_edge == EdgeRight ? m_skin.width() : m_skin.height();
}

QPoint CTaskbarNotifier::Inward() const
{
    switch (m_edge) {
    case EdgeTop: return QPoint(0, kStep);
    case EdgeLeft: return QPoint(kStep, 0);
    case EdgeRight: return QPoint(-kStep, 0);
    case EdgeBottom: break;
    }
    return QPoint(0, -kStep);
}

void CTaskbarNotifier::OnTimer(int id)
{
    if (id == TimerAppear)
        AppearTick();
    else if (id == TimerWait)
        WaitTick();
    else if (id == TimerHide)
        HideTick();
}

void CTaskbarNotifier::AppearTick()
{
    m_state = StateAppearing;
    const QPoint moved = m_current - m_start;
    // Only one coordinate differs from the start, so the sum is the distance travelled. Whole
    // steps may pass the extent: a height of 116 stops after 120 pixels.
    if (std::abs(moved.x()) + std::abs(moved.y()) < Extent()) {
        m_current += Inward();
    } else {
        m_timers->Stop(TimerAppear);
        m_timers->Start(TimerWait, m_stayMs);
        m_state = StateWaiting;
    }
    Place();
}

void CTaskbarNotifier::WaitTick()
{
    // With auto-hide off the tick changes nothing, and the window stays until Hide() is called.
    if (!m_autoHide)
        return;
    m_timers->Stop(TimerWait);
    m_timers->Start(TimerHide, m_hideDelay);
}

void CTaskbarNotifier::HideTick()
{
    m_state = StateDisappearing;
    // Tested before moving, so the window is hidden one tick after it has reached the start.
    if (m_current == m_start) {
        m_timers->Stop(TimerHide);
        Hide();
        return;
    }
    m_current = QPoint(StepTowards(m_current.x(), m_start.x()), StepTowards(m_current.y(), m_start.y()));
    Place();
}

void CTaskbarNotifier::Place()
{
    setGeometry(m_current.x() - kPlaceLeft, m_current.y() - kPlaceUp, m_skin.width(), m_skin.height());
}

// Places characters on a grid of estimated widths, giving the top left of each. With rect at 0,0
// and 40 wide, character width 6 and line height 12, the first line is at y 15 and takes ASCII
// characters at x 0, 6, 12, 18 and 24; the next starts at y 27.
QList<CTaskbarNotifier::TextUnit> CTaskbarNotifier::LayoutText(const QString &text, const QRect &rect,
                                                               int charWidth, int lineHeight)
{
    QList<TextUnit> units;
    const int left = rect.left();
    const int right = rect.left() + rect.width();
    int x = left;
    int y = static_cast<int>(rect.top() + lineHeight * kLineBreakFactor);
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            x = left;
            y = static_cast<int>(y + lineHeight * kLineBreakFactor);
        } else {
            units.append({QPoint(x, y), QString(c)});
            // Characters from code 128 up count as two cells, whatever their real advance in the
            // font.
            x += c.unicode() >= 128 ? 2 * charWidth : charWidth;
        }
        // Room for a double-width character is demanded after every character, since the next
        // one's width is not yet known.
        if (x + 2 * charWidth > right) {
            x = left;
            y += lineHeight;
        }
    }
    return units;
}

void CTaskbarNotifier::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_skin);
    const QFont &font = m_textHover ? m_hoverFont : m_normalFont;
    p.setFont(font);
    p.setPen(QColor(255, 255, 0));
    p.drawText(BarStyle::Edges(30, 15, m_textRect.width(), m_textRect.height()), Qt::AlignLeft | Qt::AlignTop,
               m_title);
    p.setPen(m_textHover ? m_hoverColor : m_normalColor);
    // LayoutText gives line tops while drawText takes a baseline, hence the ascent added below.
    const QFontMetrics metrics(font);
    for (const TextUnit &unit : LayoutText(m_text, m_textRect, metrics.averageCharWidth(), metrics.height()))
        p.drawText(unit.pos + QPoint(0, metrics.ascent()), unit.text);
}

void CTaskbarNotifier::mouseMoveEvent(QMouseEvent *event)
{
    // Everything outside the close mark counts as text hover.
    const bool hover = !m_closeRect.contains(event->position().toPoint());
    if (hover != m_textHover) {
        m_textHover = hover;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CTaskbarNotifier::leaveEvent(QEvent *event)
{
    // No more moves arrive once the pointer has left, so the hover look has to be cleared here.
    m_textHover = false;
    update();
    QWidget::leaveEvent(event);
}

void CTaskbarNotifier::mouseReleaseEvent(QMouseEvent *event)
{
    // Nothing here hides the window; that is left to whoever receives the signal.
    emit clicked(m_closeRect.contains(event->position().toPoint()) ? 1 : 0);
    QWidget::mouseReleaseEvent(event);
}
