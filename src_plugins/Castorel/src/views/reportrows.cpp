/*
 * Maps the key of a record to a grid row and adds counts and amounts into that row's cells. RowOf
 * picks the key by the report's kind; doctors and days get their row on first use, while months
 * need AddMonthRows beforehand. A row of -1 means the record has no place, and the adding methods
 * skip it. Counts live in the cell text itself, amounts in a hash beside the grid.
 */
#include "reportrows.h"

#include "gridctrl.h"
#include "reportfilter.h"

CReportRows::CReportRows(CGridCtrl *grid, int kind, NameOf nameOf)
    : m_grid(grid), m_kind(kind), m_nameOf(std::move(nameOf))
{
}

int CReportRows::NewRow(const QString &key, const QString &text, bool keyAsName)
{
    const int row = m_grid->InsertRow(text);
    if (keyAsName)
        m_grid->SetCellName(row, 0, key);
    m_rowOfKey.insert(key, row);
    return row;
}

void CReportRows::AddMonthRows(const QDate &begin, const QDate &end)
{
    // Starts on the first of the month: stepping from 15 January would reach 15 March and miss
    // March when the range ends on the 3rd.
    for (QDate month(begin.year(), begin.month(), 1); month <= end; month = month.addMonths(1))
        NewRow(month.toString(QStringLiteral("yyyy-MM")), month.toString(QStringLiteral("yyyy年MM月")), true);
}

int CReportRows::RowOf(const QString &doctorId, const QString &dateTime)
{
    switch (m_kind) {
    case ReportFilter::kByDoctor: return RowOfDoctor(doctorId);
    case ReportFilter::kByDay: return RowOfDay(dateTime);
    case ReportFilter::kByMonth: return RowOfMonth(dateTime);
    default: return -1;
    }
}

// A visit or receipt no doctor took yet is counted on a row of its own, so
// the report's total is the day's; an id nobody knows stays out.
int CReportRows::RowOfDoctor(const QString &doctorId)
{
    if (const auto found = m_rowOfKey.constFind(doctorId); found != m_rowOfKey.cend())
        return *found;
    if (doctorId.isEmpty())
        return NewRow(doctorId, QStringLiteral("未指定医生"), true);
    // A missing name is not remembered, so the same id is asked for again at its next record.
    const QString name = m_nameOf ? m_nameOf(doctorId) : QString();
    return name.isEmpty() ? -1 : NewRow(doctorId, name, true);
}

int CReportRows::RowOfDay(const QString &dateTime)
{
    const QString day = dateTime.left(10);
    if (const auto found = m_rowOfKey.constFind(day); found != m_rowOfKey.cend())
        return *found;
    return NewRow(day, day, false);
}

int CReportRows::RowOfMonth(const QString &dateTime) const
{
    return m_rowOfKey.value(dateTime.left(7), -1);
}

void CReportRows::AddCount(int row, int col, int count)
{
    if (row < 0)
        return;
    // The cell is the counter: its text is read, an empty one as 0, and written back increased.
    m_grid->SetItemText(row, col, QString::number(CellValue(m_grid, row, col) + count));
}

void CReportRows::AddAmount(int row, int col, double amount)
{
    if (row < 0)
        return;
    // Row and column share one key, the column in the low 16 bits: row 3, column 2 is 3 * 65536 +
    // 2 = 196610. Columns must stay below 65536.
    double &sum = m_amounts[(qint64(row) << 16) | col];
    // Adding to the unrounded sum keeps fractions: 1.004 twice shows "2.01", where adding to the
    // shown "1.00" would give "2.00".
    sum += amount;
    m_grid->SetItemText(row, col, QString::asprintf("%.2f", sum));
    m_grid->SetItemFormat(row, col, kAmountCellFormat);
}

double CReportRows::Amount(int row, int col) const
{
    return m_amounts.value((qint64(row) << 16) | col, 0.0);
}

void CReportRows::FillEmptyWithZero(int firstCol, int lastCol)
{
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row)
        for (int col = firstCol; col <= lastCol; ++col)
            if (m_grid->GetItemText(row, col).isEmpty())
                m_grid->SetItemText(row, col, QStringLiteral("0"));
}

// Stops at the first character that is no digit, after an optional minus: "-12.50" gives -12. An
// empty text or a lone "-" gives 0.
int CReportRows::CellValue(const CGridCtrl *grid, int row, int col)
{
    const QString text = grid->GetItemText(row, col).trimmed();
    int end = 0;
    if (end < text.size() && text[end] == QLatin1Char('-'))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    return text.left(end).toInt();
}

QString CReportRows::DashedDay(const QString &eightDigits)
{
    return eightDigits.left(4) + QLatin1Char('-') + eightDigits.mid(4, 2) + QLatin1Char('-') + eightDigits.mid(6, 2);
}
