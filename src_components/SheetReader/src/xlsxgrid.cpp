// Text is gathered only where it is kept: a cell's value, an inline
// string's runs, a named shared string's runs; phonetic runs are no part
// of a text.
#include "xlsxgrid.h"

#include "xmlpartreader.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

// Builds the grid of one sheet in two passes. ReadSheet streams the sheet part: StartRow fixes the
// row, a cell's start resets the open cell, Gather collects its text, and Place converts and
// stores it at the cell's end. Cells that name a shared string are queued there, and
// ReadSharedStrings fills them in afterwards, so it has to follow ReadSheet and precede TakeCells.
// The row, column and text counters are members, and the text limit spans both passes.
CXlsxGrid::Outcome GridOutcome(CXmlPartReader::Outcome outcome)
{
    switch (outcome) {
    case CXmlPartReader::Outcome::Read: return CXlsxGrid::Outcome::Read;
    case CXmlPartReader::Outcome::Missing: return CXlsxGrid::Outcome::Missing;
    case CXmlPartReader::Outcome::TooLarge: return CXlsxGrid::Outcome::TooLarge;
    default: return CXlsxGrid::Outcome::Damaged;
    }
}

// A serial day as the .xls reader gives it: "yyyy-MM-dd", with the time, or
// the time alone. In the 1900 system days below 61 count the 1900 leap day
// that never was; the 1904 system counts from 1904-01-01.
QString SerialText(double serial, DateShape shape, bool date1904)
{
    const qint64 days = qint64(std::floor(serial));
    // For 46372.75 the fraction gives 64800 seconds, 18:00:00. A fraction just under one can round
    // to 86400; the division below then carries a day and the remainder restarts the time at
    // midnight.
    const qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    // With these starts, serial 1 is 1900-01-01 and serial 61 is 1900-03-01.
    const QDate first = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, days < 61 ? 31 : 30);
    const QDate date = first.addDays(days).addDays(seconds / 86400);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    switch (shape) {
    case DateShape::Date: return date.toString(QStringLiteral("yyyy-MM-dd"));
    case DateShape::DateTime: return date.toString(QStringLiteral("yyyy-MM-dd")) + time.toString(QStringLiteral(" HH:mm:ss"));
    case DateShape::Time: return time.toString(QStringLiteral("HH:mm:ss"));
    case DateShape::None: break;
    }
    return {};
}

// "C12" -> column 2 (zero-based); -1 when the reference has no letters.
int ColumnOf(QStringView reference)
{
    int column = 0;
    bool any = false;
    // "AB7" runs 1, then 1 * 26 + 2 = 28, and returns 27. The limit on column ends a long run of
    // letters before the int can overflow; the result is then past the last column and Place drops
    // it.
    for (qsizetype i = 0; i < reference.size() && reference[i] >= QLatin1Char('A') && reference[i] <= QLatin1Char('Z')
                          && column <= 16384;
         ++i) {
        column = column * 26 + (reference[i].unicode() - 'A' + 1);
        any = true;
    }
    return any ? column - 1 : -1;
}

} // namespace

CXlsxGrid::CXlsxGrid(std::vector<DateShape> styles, bool date1904)
    : m_styles(std::move(styles))
    , m_date1904(date1904)
{
}

CXlsxGrid::Outcome CXlsxGrid::ReadSheet(CZipPackage &zip, const QString &part)
{
    CXmlPartReader xml(zip, part, kMaxPartBytes);
    bool inData = false;
    bool inPhonetic = false;
    QString *gathering = nullptr;
    OpenCell open;
    qint64 cellsRead = 0;
    while (xml.Next()) {
        if (xml.IsText()) {
            if (gathering && !inPhonetic && !Gather(*gathering, xml.Text()))
                return Outcome::TooLarge;
        } else if (xml.IsStart("sheetData") || xml.IsEnd("sheetData")) {
            inData = xml.IsStart("sheetData");
        } else if (!inData) {
            continue;
        } else if (xml.IsStart("row")) {
            if (!StartRow(xml))
                return Outcome::TooLarge;
        } else if (xml.IsStart("c")) {
            // Counted before the cell is placed, so cells that are later dropped or hold nothing
            // still use up the limit.
            if (++cellsRead > kMaxCells)
                return Outcome::TooLarge;
            const int column = ColumnOf(xml.Attribute("r"));
            const QString style = xml.Attribute("s");
            // Replaces the value and text of the previous cell as well. A cell without a reference
            // takes the column after the one before it.
            open = {column < 0 ? m_nextColumn : column, xml.Attribute("t"), style.isEmpty() ? -1 : style.toInt(), {}, {}};
            m_nextColumn = open.column + 1;
        } else if (xml.IsEnd("c")) {
            if (!Place(open))
                return Outcome::TooLarge;
        } else if (xml.IsStart("v")) {
            gathering = &open.value;
        } else if (xml.IsStart("t")) {
            gathering = &open.inlineText;
        } else if (xml.IsEnd("v") || xml.IsEnd("t")) {
            gathering = nullptr;
        } else if (xml.IsStart("rPh") || xml.IsEnd("rPh")) {
            inPhonetic = xml.IsStart("rPh");
        }
    }
    return GridOutcome(xml.Result());
}

// A row's number is its r, else the one after the highest so far; a row
// out of range is passed over with its cells.
bool CXlsxGrid::StartRow(const CXmlPartReader &xml)
{
    const QString r = xml.Attribute("r");
    const int number = r.isEmpty() ? m_rows + 1 : r.toInt();
    m_nextColumn = 0;
    m_row = number >= 1 && number <= 1048576 ? number - 1 : -1;
    if (m_row >= 0)
        m_rows = std::max(m_rows, number);
    // A row counts as at least one cell wide, so rows without any cells are bounded too, even
    // before a width is known.
    return qint64(m_rows) * std::max(m_columns, 1) <= kMaxCells;
}

bool CXlsxGrid::Gather(QString &into, QStringView text)
{
    // The total is checked before the text is appended, so the kept text never passes the limit.
    m_textChars += text.size();
    if (m_textChars > kMaxTextChars)
        return false;
    into += text;
    return true;
}

// A damaged file's r attributes must not size the grid: the extent is
// checked before a cell lands.
bool CXlsxGrid::Place(const OpenCell &open)
{
    // A cell out of range is passed over, which is no failure: reading goes on with the next one.
    if (m_row < 0 || open.column > 16383)
        return true;
    m_columns = std::max(m_columns, open.column + 1);
    if (qint64(m_rows) * m_columns > kMaxCells)
        return false;
    // Rows grow only as far as their last cell, so they can differ in length, and a skipped row is
    // an empty vector.
    if (m_grid.size() <= m_row)
        m_grid.resize(m_row + 1);
    QVector<SheetCell> &cells = m_grid[m_row];
    if (cells.size() <= open.column)
        cells.resize(open.column + 1);
    cells[open.column] = CellOf(open);
    if (open.type == QLatin1String("s") && !open.value.isEmpty()) {
        bool number = false;
        const int index = open.value.toInt(&number);
        if (number && index >= 0)
            m_shared.push_back({m_row, open.column, index});
    }
    return true;
}

SheetCell CXlsxGrid::CellOf(const OpenCell &open) const
{
    SheetCell cell;
    const QString &type = open.type;
    // Tested before the empty value below, because an inline string keeps its text in t elements
    // and usually has no v.
    if (type == QLatin1String("inlineStr")) {
        cell.type = SheetCell::Text;
        cell.text = open.inlineText;
    } else if (open.value.isEmpty()) {
        return cell;
    } else if (type == QLatin1String("s")) {
        cell.type = SheetCell::Text;   // its text comes with the shared strings
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        cell.type = SheetCell::Text;
        cell.text = open.value;
    } else if (type == QLatin1String("b")) {
        cell.type = SheetCell::Boolean;
        cell.number = open.value.toInt() != 0;
    } else {
        cell.type = SheetCell::Double;
        cell.number = open.value.toDouble();
        // A style index outside the list counts as no date format, which leaves the cell a plain
        // number.
        const DateShape shape = open.style >= 0 && size_t(open.style) < m_styles.size() ? m_styles[size_t(open.style)]
                                                                                         : DateShape::None;
        if (shape != DateShape::None && cell.number >= 0 && cell.number < 2958466) {
            cell.type = SheetCell::Text;
            cell.text = SerialText(cell.number, shape, m_date1904);
        }
    }
    return cell;
}

// Keeps two parallel lists: wanted holds the distinct indexes in ascending order, and kept[i]
// receives the text of wanted[i]. Cells naming 3, 0 and 3 give wanted = {0, 3}, so a string used
// by many cells is gathered once.
CXlsxGrid::Outcome CXlsxGrid::ReadSharedStrings(CZipPackage &zip, const QString &part)
{
    if (m_shared.empty())
        return Outcome::Read;
    std::vector<int> wanted;
    wanted.reserve(m_shared.size());
    for (const SharedRef &ref : m_shared)
        wanted.push_back(ref.index);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    // The strings come in index order: one pass keeps the wanted ones and
    // stops after the last.
    QList<QString> kept;
    QString text;
    bool keep = false;
    bool inPhonetic = false;
    bool inText = false;
    int index = 0;
    CXmlPartReader xml(zip, part, kMaxPartBytes);
    // The size is tested before Next, so nothing is read after the last wanted string; it also
    // keeps wanted[kept.size()] below within bounds.
    while (kept.size() < qsizetype(wanted.size()) && xml.Next()) {
        if (xml.IsText()) {
            if (keep && inText && !inPhonetic && !Gather(text, xml.Text()))
                return Outcome::TooLarge;
        } else if (xml.IsStart("si")) {
            keep = wanted[size_t(kept.size())] == index;
            text.clear();
        } else if (xml.IsEnd("si")) {
            if (keep)
                kept.append(text);
            ++index;
        } else if (xml.IsStart("t") || xml.IsEnd("t")) {
            inText = xml.IsStart("t");
        } else if (xml.IsStart("rPh") || xml.IsEnd("rPh")) {
            inPhonetic = xml.IsStart("rPh");
        }
    }
    const bool allKept = kept.size() == qsizetype(wanted.size());
    // A fault matters only while strings are still wanted. A list that ends normally but too early
    // is accepted.
    if (!allKept && xml.Result() != CXmlPartReader::Outcome::Read)
        return xml.Result() == CXmlPartReader::Outcome::Missing ? Outcome::Read : GridOutcome(xml.Result());
    for (const SharedRef &ref : m_shared) {
        const size_t at = size_t(std::lower_bound(wanted.begin(), wanted.end(), ref.index) - wanted.begin());
        // kept is a leading part of wanted, so a position past its end means the list had no such
        // string, and that cell's text stays empty.
        if (at < size_t(kept.size()))
            m_grid[ref.row][ref.column].text = kept.at(qsizetype(at));
    }
    m_shared = {};
    return Outcome::Read;
}
