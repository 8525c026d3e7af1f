// Captions from the first row; a caption cell that holds a number counts
// by its text, as the provider shows it.
#include "sheettable.h"

namespace {

QString CaptionText(const SheetCell &cell)
{
    switch (cell.type) {
    case SheetCell::Text:
        return cell.text;
    case SheetCell::Null:
        return QString();
    default:
        return QString::number(cell.number, 'g', 15);
    }
}

} // namespace

SheetTable SheetTable::FromGrid(QVector<QVector<SheetCell>> grid)
{
    SheetTable table;
    if (grid.isEmpty())
        return table;
    for (const SheetCell &cell : grid.first())
        table.captions << CaptionText(cell).trimmed();
    // Rows move across one by one: a large sheet is never held twice.
    table.rows.reserve(grid.size() - 1);
    for (qsizetype r = 1; r < grid.size(); ++r) {
        QVector<SheetCell> row = std::move(grid[r]);
        row.resize(table.captions.size());
        table.rows << std::move(row);
    }
    return table;
}
