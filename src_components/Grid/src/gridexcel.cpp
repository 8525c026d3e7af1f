// The .xlsx writer behind CGridMgr::ExportToExcel, on CXlsxBook, row by row
// so that a large grid takes no more memory than its own. A cell that shows
// an amount or a count is written as a number and a date as a date, so a
// sheet can sum them; codes keep their text: leading zeros, ID and phone
// numbers (more than nine digits without a point) stay as shown, and so does
// every cell of a column that holds such a code. A column of eight-digit
// days ("20240501", as some tables store them) is written as dates.
#include "gridexcel.h"

#include "gridctrl.h"
#include "trace.h"
#include "xlsxbook.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace {

// What a shown text is in a sheet.
struct SheetValue {
    enum Kind { Text, Number, Date } kind = Text;
    double number = 0;
    QDateTime when;
    QString numberFormat;   // for Number and Date
};

SheetValue SheetValueOf(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^-?(0|[1-9][0-9]{0,8})$"));
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]{0,11})\\.([0-9]{1,6})$"));
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}(:[0-9]{2})?)?$"));
    SheetValue value;
    if (whole.match(text).hasMatch()) {
        value = {SheetValue::Number, text.toDouble(), {}, QStringLiteral("0")};
    } else if (const QRegularExpressionMatch m = decimal.match(text); m.hasMatch()) {
        value = {SheetValue::Number, text.toDouble(), {}, QStringLiteral("0.") + QString(m.capturedLength(2), QLatin1Char('0'))};
    } else if (date.match(text).hasMatch()) {
        static const char *const forms[] = {"yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss"};
        static const char *const shown[] = {"yyyy-mm-dd", "yyyy-mm-dd hh:mm", "yyyy-mm-dd hh:mm:ss"};
        const int form = text.size() == 10 ? 0 : text.size() == 16 ? 1 : 2;
        const QDateTime when = form == 0 ? QDateTime(QDate::fromString(text, QString::fromLatin1(forms[0])), QTime(0, 0))
                                         : QDateTime::fromString(text, QString::fromLatin1(forms[form]));
        if (when.isValid() && when.date().year() >= 1900)
            value = {SheetValue::Date, 0, when, QString::fromLatin1(shown[form])};
    }
    return value;
}

// A number as a code writes it: leading zeros, or too long for a count.
bool IsCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^(0[0-9]+|[0-9]{10,})$"));
    return code.match(text).hasMatch();
}

QDate EightDigitDay(const QString &text)
{
    static const QRegularExpression day(QStringLiteral("^(19|20)[0-9]{6}$"));
    return day.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyyMMdd")) : QDate();
}

// How a column's cells are written, from all of its shown cells below the headings.
enum class ColumnKind { Typed, Text, Days };

ColumnKind KindOfColumn(const CGridCtrl &grid, int col)
{
    bool days = false;
    bool allDays = true;
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) {
        if (grid.RowPixels(r) <= 0)
            continue;
        const QString text = grid.GetCell(r, col)->GetShownText();
        if (IsCode(text))
            return ColumnKind::Text;
        if (text.isEmpty())
            continue;
        days = days || EightDigitDay(text).isValid();
        allDays = allDays && EightDigitDay(text).isValid();
    }
    return days && allDays ? ColumnKind::Days : ColumnKind::Typed;
}

// A merged block as far as it is shown, in sheet rows and columns.
struct ShownBlock {
    int y1, y2, x1, x2;
    QString text;
    bool heading;
};

// Grid index -> sheet index, -1 for a hidden row or column.
std::vector<int> ShownIndexes(int count, const std::function<int(int)> &size)
{
    std::vector<int> shown(static_cast<size_t>(count), -1);
    int next = 0;
    for (int i = 0; i < count; ++i)
        if (size(i) > 0)
            shown[static_cast<size_t>(i)] = next++;
    return shown;
}

} // namespace

bool WriteGridXlsx(const CGridCtrl &grid, const QString &path, QString *error)
{
    CXlsxBook book(path, CXlsxBook::Mode::RowByRow);
    if (!book.AddSheet(QString())) {
        Trace("TOLV:GRID cannot create %s TOLV.Error", QFile::encodeName(path).constData());
        return false;
    }
    const int boldFont = book.AddFont(CXlsxBook::kBlack, true);
    CXlsxBook::Style headingStyle;
    headingStyle.font = boldFont;
    headingStyle.thinBorder = true;
    headingStyle.background = 0xF0F0F0;
    const int heading = book.AddFormat(headingStyle);
    CXlsxBook::Style plainStyle;
    plainStyle.thinBorder = true;
    const int plain = book.AddFormat(plainStyle);
    QHash<QString, int> typedFormats;   // by number format
    const auto typedFormat = [&](const QString &numberFormat) {
        if (!typedFormats.contains(numberFormat)) {
            CXlsxBook::Style style = plainStyle;
            style.numberFormat = numberFormat;
            typedFormats.insert(numberFormat, book.AddFormat(style));
        }
        return typedFormats.value(numberFormat);
    };

    const std::vector<int> rows = ShownIndexes(grid.GetRowCount(), [&](int r) { return grid.RowPixels(r); });
    const std::vector<int> cols = ShownIndexes(grid.GetColumnCount(), [&](int c) { return grid.ColumnPixels(c); });
    std::vector<ColumnKind> kinds(static_cast<size_t>(grid.GetColumnCount()), ColumnKind::Typed);
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        const int x = cols[static_cast<size_t>(c)];
        if (x < 0)
            continue;
        book.SetColumnWidth(x, x, grid.ColumnPixels(c) / 7.0);
        kinds[static_cast<size_t>(c)] = KindOfColumn(grid, c);
    }
    const auto textOf = [&grid](int r, int c) { return grid.GetCell(r, c)->GetShownText(); };
    // Merged blocks are given in their first row; their other cells are the book's.
    std::vector<ShownBlock> blocks;
    QSet<qint64> covered;
    for (const CCellRange &span : grid.GetMergedRanges()) {
        int y1 = -1, y2 = -1, x1 = -1, x2 = -1;
        for (int r = span.minRow; r <= span.maxRow; ++r)
            if (rows[static_cast<size_t>(r)] >= 0) {
                y1 = y1 < 0 ? rows[static_cast<size_t>(r)] : y1;
                y2 = rows[static_cast<size_t>(r)];
            }
        for (int c = span.minCol; c <= span.maxCol; ++c)
            if (cols[static_cast<size_t>(c)] >= 0) {
                x1 = x1 < 0 ? cols[static_cast<size_t>(c)] : x1;
                x2 = cols[static_cast<size_t>(c)];
            }
        if (y1 < 0 || x1 < 0 || (y1 == y2 && x1 == x2))
            continue;
        blocks.push_back({y1, y2, x1, x2, textOf(span.minRow, span.minCol), span.minRow < grid.GetFixedRowCount()});
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                covered.insert(qint64(y) << 16 | x);
    }
    for (int r = 0; r < grid.GetRowCount(); ++r) {
        const int y = rows[static_cast<size_t>(r)];
        if (y < 0)
            continue;
        book.SetRowHeight(y, grid.RowPixels(r) * 0.75);
        const bool fixed = r < grid.GetFixedRowCount();
        for (int c = 0; c < grid.GetColumnCount() && !book.Failed(); ++c) {
            const int x = cols[static_cast<size_t>(c)];
            if (x < 0 || covered.contains(qint64(y) << 16 | x))
                continue;
            const QString text = textOf(r, c);
            const ColumnKind kind = kinds[static_cast<size_t>(c)];
            SheetValue value;
            if (!fixed && kind == ColumnKind::Days && !text.isEmpty())
                value = {SheetValue::Date, 0, QDateTime(EightDigitDay(text), QTime(0, 0)), QStringLiteral("yyyy-mm-dd")};
            else if (!fixed && kind == ColumnKind::Typed)
                value = SheetValueOf(text);
            if (value.kind == SheetValue::Number)
                book.WriteNumber(y, x, value.number, typedFormat(value.numberFormat));
            else if (value.kind == SheetValue::Date)
                book.WriteDate(y, x, value.when, typedFormat(value.numberFormat));
            else
                book.WriteText(y, x, text, fixed ? heading : plain);
        }
        for (const ShownBlock &block : blocks)
            if (block.y1 == y)
                book.Merge(block.y1, block.y2, block.x1, block.x2, block.text, block.heading ? heading : plain);
        if (book.Failed())
            break;
    }
    if (book.Save())
        return true;
    if (error && book.Failed())
        *error = book.LastError();
    Trace("TOLV:GRID cannot write %s: %s TOLV.Error", QFile::encodeName(path).constData(),
          book.LastError().toUtf8().constData());
    return false;
}
