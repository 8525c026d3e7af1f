// Laying out the plan notice on the printer's pages.
#include "plannoticeprinter.h"

#include "amountincapitals.h"
#include "planqueries.h"
#include "treatplanrecord.h"

#include "configxml.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "workername.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Columns of the plan tab's item grid that the notice prints.
enum { kTeethCol = 1, kNameCol = 2, kUnitCol = 3, kPriceCol = 4, kQuantityCol = 5, kAmountCol = 6 };

const char kTreatPlan[] = "Treat_Plan";

// Sizes are in printer pixels. A stored size that is not a number reads as 0, and QFont rejects a
// pixel size of 0, hence the floor of 1.
QFont NoticeFont(const char *face, int pixels, int weight)
{
    QFont font(QString::fromUtf8(face));
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

PlanNoticeOptions PlanNoticeOptions::Load()
{
    PlanNoticeOptions options;
    const QString group = QString::fromUtf8(kTreatPlan);
    QString text;
    auto read = [&group, &text](const char *key) {
        text.clear();
        return ReadConfigValue(group, QString::fromUtf8(key), text);
    };
    if (read("head"))
        options.head = text;
    if (read("headsize"))
        options.headSize = text.toInt();
    if (read("size"))
        options.size = text.toInt();
    // %[br]% stands for a line break in the stored clause; it becomes CR LF, the only written
    // break DrawWrappedText knows.
    if (read("clause"))
        options.clause = text.replace(QStringLiteral("%[br]%"), QStringLiteral("\r\n"));
    if (read("state"))
        options.state = text.toInt();
    if (read("LineTimes"))
        options.lineTimes = text.toDouble();
    for (auto [key, margin] : {std::pair{"Left", &options.left}, std::pair{"Top", &options.top},
                               std::pair{"Right", &options.right}, std::pair{"Bottom", &options.bottom}}) {
        if (read(key))
            *margin = int(text.toDouble());   // 12.7 mm prints as 12
    }
    return options;
}

// Print reads the plan and the grid while it lays out, so both must stay alive until it returns.
void CPlanNoticePrinter::Set(CTreatPlanRecord *plan, CGridCtrl *items, double total)
{
    m_plan = plan;
    m_items = items;
    m_total = total;
}

bool CPlanNoticePrinter::Print(QPrinter *printer)
{
    if (!m_plan || !m_items)
        return false;
    m_options = PlanNoticeOptions::Load();
    QPrinter chosen(QPrinter::HighResolution);
    if (!printer) {
        QPrintDialog dialog(&chosen);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        printer = &chosen;
    }
    printer->setDocName(QCoreApplication::applicationName());
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const int dpiX = printer->logicalDpiX(), dpiY = printer->logicalDpiY();
    // Whole pixels per millimetre: 600 dpi gives 23.6, cut to 23, so a 15 mm margin is 345 pixels.
    // The font unit is then int(23 * 0.37) = 8, and size 10 becomes 80 pixels. At 72 dpi the unit
    // would be 0, hence the floor of 1.
    const int ppmmX = int(dpiX / 25.4), ppmmY = int(dpiY / 25.4);
    m_pointUnit = std::max(1, int(ppmmX * 0.37));
    m_page = QRect(QPoint(m_options.left * ppmmX, m_options.top * ppmmY),
                   QPoint(printer->width() - m_options.right * ppmmX - 1, printer->height() - m_options.bottom * ppmmY - 1));
    m_gap = int(dpiY / 50.8);
    m_padX = int(dpiX / 50.4);
    m_boldWidth = int(dpiY / 25.4 * 0.6);
    const bool done = PrintPages(*printer, painter);
    // Ending the painter closes the print job, so a failed one has to be aborted first.
    if (!done)
        printer->abort();
    painter.end();
    return done;
}

// The new line is empty, with left equal to right at the page's left edge, so DrawWrappedText
// starts there. Its top is the old exclusive bottom.
CPlanNoticePrinter::Line CPlanNoticePrinter::NextLine(const Line &line, int height) const
{
    return Line{m_page.left(), line.bottom, m_page.left(), line.bottom + height};
}

// The number has to go on before newPage, after which the painter draws on the next page. The line
// handed back has no height and sits at the page top, so NextLine places the first line exactly
// there.
bool CPlanNoticePrinter::NewPage(QPrinter &printer, QPainter &painter, Line &line)
{
    if (m_options.state & PlanNoticeOptions::kPageNumbers)
        PrintPageNumber(painter);
    if (!printer.newPage())
        return false;
    line = Line{m_page.left(), m_page.top(), m_page.left(), m_page.top()};
    ++m_pageNumber;
    return true;
}

// The cursor is one Line: a step takes the line the previous step left and moves below it.
bool CPlanNoticePrinter::PrintPages(QPrinter &printer, QPainter &painter)
{
    const QFont body = NoticeFont("宋体", m_options.size * m_pointUnit, 400);
    const QFont title = NoticeFont("黑体", m_options.headSize * m_pointUnit, 700);
    const QFont label = NoticeFont("宋体", m_options.size * m_pointUnit, 700);
    painter.setFont(title);
    Line line{m_page.left(), m_page.top(), m_page.left(), m_page.top()};
    if ((m_options.state & PlanNoticeOptions::kTitle) && !m_options.head.isEmpty()) {
        // The box is two title lines high and the text sits at its top, so the lower half is the
        // gap above the header.
        const QRect box(m_page.left(), m_page.top(), m_page.width(), 2 * QFontMetrics(title, &printer).height());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_options.head);
        line.bottom = line.top = box.bottom() + 1;
    }
    painter.setFont(body);
    const QFontMetrics metrics(body, &printer);
    m_lineH = int(metrics.height() * m_options.lineTimes);
    m_rowH = int(metrics.height() * 2.2);
    const int average = metrics.averageCharWidth();
    // The fixed columns take 48 average characters; the item name gets what is left of the page
    // width.
    m_teethWidth = average * 18;
    m_unitWidth = average * 6;
    m_priceWidth = average * 9;
    m_quantityWidth = average * 6;
    m_amountWidth = average * 9;
    m_pageNumber = 1;

    line = NextLine(line, m_lineH);
    PrintHeader(painter, line);
    line = NextLine(line, m_lineH);
    PrintTableHead(painter, line);
    const int rows = m_items->GetRowCount();
    for (int row = 1; row < rows; ++row) {
        Line box = NextLine(line, m_rowH);
        if (box.bottom > m_page.bottom()) {
            if (!NewPage(printer, painter, line))
                return false;
            painter.setFont(body);
            line = NextLine(line, m_lineH);
            PrintTableHead(painter, line);
            box = NextLine(line, m_rowH);
        }
        // The second test is the page break of the next turn made in advance, so the closing rule
        // lands under the row that ends a page. With rows of 200 and a page bottom of 6500, a row
        // ending at 6350 is the last, since the next would end at 6550.
        const bool last = row == rows - 1 || box.bottom + m_rowH > m_page.bottom();
        PrintRow(painter, row, box, last);
        line = box;
    }
    line = NextLine(line, m_lineH);
    if (line.bottom > m_page.bottom()) {
        if (!NewPage(printer, painter, line))
            return false;
        line = NextLine(line, m_lineH);
    }
    PrintTotals(painter, line);
    // The remark and the clause go on over as many pages as they need; each
    // page lays the block out again from above its top and draws what falls on it.
    Line start = NextLine(line, m_lineH);
    for (;;) {
        line = start;
        if (!PrintRemarkAndClause(painter, line, body, label))
            break;
        // How far the text got, counted from where its first line began. With start at 2000 and
        // the first line that did not fit at 2800, used is 800; on a page whose top is 300 the
        // layout restarts at -500, and that line falls at 300.
        const int used = line.top - start.top;
        if (!NewPage(printer, painter, line))
            return false;
        if (used <= 0)
            break;   // not even one line fits a page
        start = Line{m_page.left(), m_page.top() - used, m_page.left(), m_page.top() - used + m_lineH};
    }
    painter.setFont(body);
    line = NextLine(line, m_lineH);
    PrintSignatures(painter, line);
    // NewPage numbers only the pages it ends, so the last one is numbered here.
    if (m_options.state & PlanNoticeOptions::kPageNumbers)
        PrintPageNumber(painter);
    return true;
}

// Takes characters until the line passes wrapLimit. Before a character is taken the line ends at
// or before boundRight - widest, so it still fits. With the right edge at 500 and widest 20, a
// line at 475 takes a 12 wide character, reaches 487 and ends. An empty text returns false and
// leaves the line alone.
bool CPlanNoticePrinter::DrawWrappedText(QPainter &painter, const QString &text, Line &line, const QRect &bound)
{
    if (text.isEmpty())
        return false;
    const QFontMetrics metrics(painter.font(), painter.device());
    const int widest = metrics.maxWidth();
    const int boundRight = bound.right() + 1;
    const int wrapLimit = boundRight - widest;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        line.left = line.right;
        const int start = i;
        int end = i;
        bool lineEnded = false;
        while (i < n) {
            if (n - i >= 2 && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n')) {
                end = i;
                i += 2;
                lineEnded = true;
                break;
            }
            // Met when the previous text already filled the line: no character is taken, and the
            // outer loop goes round again on the next line.
            if (line.left > boundRight - widest) {
                line.right = boundRight;
                end = i;
                lineEnded = true;
                break;
            }
            ++i;
            end = i;
            line.right = line.left + metrics.horizontalAdvance(text.mid(start, i - start));
            if (line.right > wrapLimit) {
                line.right = boundRight;
                lineEnded = true;
                break;
            }
        }
        // Lines above the bound are laid out but not drawn; PrintPages relies on this when it
        // replays the remark and the clause on a further page.
        if (line.bottom > bound.top() && end > start)
            painter.drawText(QRect(line.left, line.top, std::max(0, line.right - line.left), line.Height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.mid(start, end - start));
        // A break at the very end of the text does not move down, so a caller that wants the new
        // line must let characters follow the CR LF. On true the line is the one that did not fit,
        // which PrintPages measures.
        if (lineEnded && i < n) {
            const int height = line.Height();
            line = Line{bound.left(), line.bottom, bound.left(), line.bottom + height};
            if (line.bottom > bound.bottom() + 1)
                return true;
        }
    }
    return false;
}

// The pieces run on from one another; a caption that opens with CR LF begins a new line. An empty
// value takes no room.
void CPlanNoticePrinter::PrintHeader(QPainter &painter, Line &line)
{
    const QString pieces[] = {QStringLiteral("治疗计划名称："),
                              m_plan->GetName(),
                              QStringLiteral("\r\n患者："),
                              PlanQueries::PatientText(m_busSend, PM_PATIENT_GET_NAME, m_plan->GetPatient()),
                              QStringLiteral("    病历号："),
                              PlanQueries::PatientText(m_busSend, PM_PATIENT_GET_NUMBER, m_plan->GetPatient()),
                              QStringLiteral("\r\n主治医生："),
                              GetWorkerName(m_busSend, m_plan->GetDoctor()),
                              QStringLiteral("    咨询师："),
                              GetWorkerName(m_busSend, m_plan->GetCounselor()),
                              QStringLiteral("    日期："),
                              m_plan->GetDate()};
    for (const QString &piece : pieces) {
        if (DrawWrappedText(painter, piece, line, m_page))
            return;
    }
}

// save and restore keep the bold pen away from the underlines and signature lines drawn later.
void CPlanNoticePrinter::Rule(QPainter &painter, int y)
{
    painter.save();
    if (m_options.state & PlanNoticeOptions::kBoldRules)
        painter.setPen(QPen(Qt::black, m_boldWidth));
    painter.drawLine(m_page.left(), y, m_page.right(), y);
    painter.restore();
}

// Leaves the line's bottom where the first row starts: the captions move down 3 gaps, the lower
// rule lies 1 gap under them and the rows begin 4 gaps below that. The column edges here must
// match those in PrintRow.
void CPlanNoticePrinter::PrintTableHead(QPainter &painter, Line &line)
{
    if (line.top >= m_page.top())
        Rule(painter, line.top);
    line.top += 3 * m_gap;
    line.bottom += 3 * m_gap;
    const int itemRight = m_page.right() + 1 - m_unitWidth - m_priceWidth - m_quantityWidth - m_amountWidth;
    const struct {
        const char *caption;
        int left, right;
    } columns[] = {{"牙  位", m_page.left(), m_page.left() + m_teethWidth},
                   {"治疗项目", m_page.left() + m_teethWidth, itemRight},
                   {"单位", itemRight, itemRight + m_unitWidth},
                   {"单  价", itemRight + m_unitWidth, itemRight + m_unitWidth + m_priceWidth},
                   {"数量", itemRight + m_unitWidth + m_priceWidth, itemRight + m_unitWidth + m_priceWidth + m_quantityWidth},
                   {"金  额", m_page.right() + 1 - m_amountWidth, m_page.right() + 1}};
    for (const auto &column : columns)
        painter.drawText(QRect(column.left, line.top, column.right - column.left, line.Height()),
                         Qt::AlignCenter | Qt::TextSingleLine, QString::fromUtf8(column.caption));
    if (line.bottom <= m_page.bottom())
        Rule(painter, line.bottom + m_gap);
    line.bottom += 5 * m_gap;
}

void CPlanNoticePrinter::PrintRow(QPainter &painter, int row, const Line &box, bool lastOnPage)
{
    if (box.top < m_page.top())
        return;
    const int itemLeft = m_page.left() + m_teethWidth;
    const int itemRight = m_page.right() + 1 - m_unitWidth - m_priceWidth - m_quantityWidth - m_amountWidth;
    Line name{itemLeft, box.top, itemLeft, box.bottom};
    // The bound is one row high, so a name wider than its column is cut after the first line.
    DrawWrappedText(painter, m_items->GetItemText(row, kNameCol), name,
                    QRect(QPoint(itemLeft, box.top), QPoint(itemRight - 1, box.bottom - 1)));
    DrawTeeth(painter, m_items->GetCellName(row, kTeethCol), m_page.left(), box.top - 2 * m_padX);
    const int top = box.top - (2 * m_padX - 4);
    const struct {
        int col, width;
        Qt::Alignment align;
    } cells[] = {{kUnitCol, m_unitWidth, Qt::AlignHCenter},
                 {kPriceCol, m_priceWidth, Qt::AlignRight},
                 {kQuantityCol, m_quantityWidth, Qt::AlignHCenter},
                 {kAmountCol, m_amountWidth, Qt::AlignRight}};
    int x = itemRight;
    for (const auto &cell : cells) {
        painter.drawText(QRect(x, top, cell.width, box.bottom - top), cell.align | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_items->GetItemText(row, cell.col));
        x += cell.width;
    }
    if (lastOnPage && box.bottom <= m_page.bottom())
        Rule(painter, box.bottom + m_padX);
}

// The cross has four quarters: 1 upper left, 2 upper right, 3 lower right, 4 lower left. Number 1
// stands next to the vertical line and 8 outermost. With x0 345 and cx 40 the vertical is at 667;
// quarter 1 puts its 1 at 627 and its 8 at 347, quarter 2 starts at 669. Without tokens only the
// cross is drawn.
void CPlanNoticePrinter::DrawTeeth(QPainter &painter, const QString &tokens, int x0, int y0)
{
    painter.save();
    QFont small(QStringLiteral("宋体"));
    small.setPointSize(10);
    painter.setFont(small);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(small, painter.device());
    const int cx = metrics.averageCharWidth(), cy = metrics.height();
    if (!tokens.isEmpty()) {
        for (int q = 1; q <= 4; ++q) {
            const bool rightwards = q == 2 || q == 3;
            int x = rightwards ? x0 + 2 + 8 * cx + 2 : x0 + 2 + 7 * cx;
            const int y = y0 + 2 + (q >= 3 ? cy : 0);
            for (int n = 1; n <= 8; ++n) {
                // A token is a star and two digits, such as *38; the star keeps a digit pair from
                // matching across two tokens.
                if (tokens.contains(QStringLiteral("*%1%2").arg(q).arg(n)))
                    painter.drawText(QRect(x, y, cx, cy), Qt::AlignLeft | Qt::AlignTop, QString::number(n));
                x += rightwards ? cx : -cx;
            }
        }
    }
    painter.drawLine(x0 + 8 * cx + 2, y0 + 2, x0 + 8 * cx + 2, y0 + 2 * cy + 2);
    painter.drawLine(x0 + 2, y0 + cy + 2, x0 + 16 * cx + 4, y0 + cy + 2);
    painter.restore();
}

// Built from the right edge leftwards, so the calls stand in the reverse of the reading order.
void CPlanNoticePrinter::PrintTotals(QPainter &painter, const Line &line)
{
    if (line.top < m_page.top())
        return;
    const QFontMetrics metrics(painter.font(), painter.device());
    int right = m_page.right() + 1;
    auto piece = [&](const QString &text, bool underline) {
        const int width = metrics.horizontalAdvance(text);
        painter.drawText(QRect(right - width, line.top, width, line.Height()), Qt::AlignBottom | Qt::TextSingleLine, text);
        if (underline)
            painter.drawLine(right - width, line.bottom - 1, right - 1, line.bottom - 1);
        right -= width;
    };
    piece(FormatAmountInCapitals(m_total), true);
    piece(QStringLiteral("总金额大写："), false);
    right -= 10 * m_padX;
    piece(FormatAmount(m_total), true);
    piece(QStringLiteral("总金额："), false);
}

// Must lay out the same text in the same way on each call, since PrintPages replays it from above
// the page and counts on lines falling where they did before. True means a piece ran past the page
// bottom. The font is set ahead of the text because DrawWrappedText measures with the painter's
// font.
bool CPlanNoticePrinter::PrintRemarkAndClause(QPainter &painter, Line &line, const QFont &body, const QFont &label)
{
    const QFont &labelFont = (m_options.state & PlanNoticeOptions::kBoldLabels) ? label : body;
    if (m_options.state & PlanNoticeOptions::kRemark) {
        painter.setFont(labelFont);
        // The four blanks after the break carry the line down and indent the remark.
        if (DrawWrappedText(painter, QStringLiteral("备注：\r\n    "), line, m_page))
            return true;
        painter.setFont(body);
        const QString remark = m_plan->GetRemark();
        if (DrawWrappedText(painter, remark.isEmpty() ? QStringLiteral("无") : remark, line, m_page))
            return true;
    }
    if (m_options.state & PlanNoticeOptions::kClause) {
        painter.setFont(labelFont);
        if (DrawWrappedText(painter, QStringLiteral("\r\n治疗计划告知书条款："), line, m_page))
            return true;
        painter.setFont(body);
        if (DrawWrappedText(painter, QStringLiteral("\r\n") + m_options.clause, line, m_page))
            return true;
    }
    return false;
}

// Also placed from the right: the doctor's line ends at the right edge, the patient's stands left
// of it. The gap between is taken even without the doctor's line.
void CPlanNoticePrinter::PrintSignatures(QPainter &painter, const Line &line)
{
    if (line.top < m_page.top())
        return;
    const QFontMetrics metrics(painter.font(), painter.device());
    int right = m_page.right() + 1;
    auto signature = [&](const char *caption) {
        const int length = 40 * m_padX;
        painter.drawLine(right - length, line.bottom - 1, right - 1, line.bottom - 1);
        right -= length;
        const QString text = QString::fromUtf8(caption);
        const int width = metrics.horizontalAdvance(text);
        painter.drawText(QRect(right - width, line.top, width, line.Height()), Qt::AlignBottom | Qt::TextSingleLine, text);
        right -= width;
    };
    if (m_options.state & PlanNoticeOptions::kDoctorSignature)
        signature("医生签名：");
    right -= 10 * m_padX;
    if (m_options.state & PlanNoticeOptions::kPatientSignature)
        signature("患者签名：");
}

// Sits just under the page rectangle, in the bottom margin, which must be high enough to hold it.
// save and restore give the caller its font and pen back.
void CPlanNoticePrinter::PrintPageNumber(QPainter &painter)
{
    painter.save();
    QFont small(QStringLiteral("宋体"));
    small.setPointSize(10);
    painter.setFont(small);
    painter.setPen(QColor(100, 100, 100));
    const int height = int(QFontMetrics(small, painter.device()).height() * m_options.lineTimes);
    painter.drawText(QRect(m_page.left(), m_page.bottom() + 1, m_page.width(), height), Qt::AlignCenter | Qt::TextSingleLine,
                     QStringLiteral("第%1页").arg(m_pageNumber));
    painter.restore();
}
