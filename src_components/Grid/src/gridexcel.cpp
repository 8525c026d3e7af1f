// The .xlsx writer behind CGridMgr::ExportToExcel, on CXlsxBook. A cell
// that shows an amount or a count is written as a number and a date as a
// date, so a sheet can sum them; codes keep their text: leading zeros, ID
// and phone numbers (more than nine digits without a point) stay as shown.
#include "gridexcel.h"

#include "gridctrl.h"
#include "trace.h"
#include "xlsxbook.h"

#include <QFile>
#include <QHash>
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
    // Merges write into rows already passed, which a row-by-row book has let go.
    CXlsxBook book(path, grid.GetMergedRanges().empty() ? CXlsxBook::Mode::RowByRow : CXlsxBook::Mode::Normal);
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
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        const int x = cols[static_cast<size_t>(c)];
        if (x >= 0)
            book.SetColumnWidth(x, x, grid.ColumnPixels(c) / 7.0);
    }
    const auto textOf = [&grid](int r, int c) { return grid.GetCell(r, c)->GetShownText(); };
    for (int r = 0; r < grid.GetRowCount(); ++r) {
        const int y = rows[static_cast<size_t>(r)];
        if (y < 0)
            continue;
        book.SetRowHeight(y, grid.RowPixels(r) * 0.75);
        const bool fixed = r < grid.GetFixedRowCount();
        for (int c = 0; c < grid.GetColumnCount() && !book.Failed(); ++c) {
            const int x = cols[static_cast<size_t>(c)];
            if (x < 0)
                continue;
            const QString text = textOf(r, c);
            const SheetValue value = fixed ? SheetValue() : SheetValueOf(text);
            if (value.kind == SheetValue::Number)
                book.WriteNumber(y, x, value.number, typedFormat(value.numberFormat));
            else if (value.kind == SheetValue::Date)
                book.WriteDate(y, x, value.when, typedFormat(value.numberFormat));
            else
                book.WriteText(y, x, text, fixed ? heading : plain);
        }
        if (book.Failed())
            break;
    }
    for (const CCellRange &span : grid.GetMergedRanges()) {
        // The merged block as far as it is shown.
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
        book.Merge(y1, y2, x1, x2, textOf(span.minRow, span.minCol),
                   span.minRow < grid.GetFixedRowCount() ? heading : plain);
    }
    if (book.Save())
        return true;
    if (error && book.Failed())
        *error = book.LastError();
    Trace("TOLV:GRID cannot write %s: %s TOLV.Error", QFile::encodeName(path).constData(),
          book.LastError().toUtf8().constData());
    return false;
}
