// Old binary workbooks (.xls) through freexl, which hands out UTF-8 text.
#include "sheettable.h"

#include <freexl.h>

namespace {

// Reads one sheet of a binary workbook into a grid of SheetCell and lists a workbook's sheet
// names. ReadXlsSheet opens the file, FindSheet turns the sheet's name into an index, and that
// index is made the active worksheet before ReadGrid runs, because freexl's dimension and cell
// calls act on the active one. Cells are converted on the way, and SheetTable::FromGrid then
// splits the captions from the data rows.
SheetCell FromFreexl(const FreeXL_CellValue &value)
{
    SheetCell cell;
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.type = SheetCell::Integer;
        cell.number = value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.type = SheetCell::Double;
        cell.number = value.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    // freexl delivers dates and times already formatted as text, so they are taken from text_value
    // like any string.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        cell.type = SheetCell::Text;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    default:
        break;
    }
    return cell;
}

bool FindSheet(const void *handle, const QString &sheet, unsigned short &index)
{
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return false;
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK && name
            && QString::fromUtf8(name).compare(sheet, Qt::CaseInsensitive) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

bool ReadGrid(const void *handle, QVector<QVector<SheetCell>> &grid)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return false;
    for (unsigned int r = 0; r < rows; ++r) {
        QVector<SheetCell> row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            // A cell that cannot be read becomes a Null cell rather than being left out, so that
            // later cells stay under their own caption.
            row << (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK ? FromFreexl(value) : SheetCell());
        }
        grid << row;
    }
    return true;
}

} // namespace

bool ReadXlsSheet(const QString &path, const QString &sheet, SheetTable &table, QString &error)
{
    const void *handle = nullptr;
    if (freexl_open(path.toLocal8Bit().constData(), &handle) != FREEXL_OK) {
        // A failed open can still have handed out a handle, which has to be released here.
        if (handle)
            freexl_close(handle);
        error = QStringLiteral("无法打开Excel文件: %1").arg(path);
        return false;
    }
    unsigned short index = 0;
    QVector<QVector<SheetCell>> grid;
    bool ok = FindSheet(handle, sheet, index);
    if (!ok)
        error = QStringLiteral("找不到工作表: %1").arg(sheet);
    else if (freexl_select_active_worksheet(handle, index) != FREEXL_OK || !ReadGrid(handle, grid)) {
        error = QStringLiteral("无法读取工作表: %1").arg(sheet);
        ok = false;
    }
    // The grid holds its own QString copies by now, so the handle can go before the table is
    // built; the failures above pass through this same close.
    freexl_close(handle);
    if (ok)
        table = SheetTable::FromGrid(grid);
    return ok;
}

QStringList ListXlsSheets(const QString &path)
{
    QStringList names;
    const void *handle = nullptr;
    unsigned int count = 0;
    // Opening for information is enough for the names: no cell is read here.
    if (freexl_open_info(path.toLocal8Bit().constData(), &handle) == FREEXL_OK
        && freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK) {
        for (unsigned short i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK && name)
                names << QString::fromUtf8(name);
        }
    }
    if (handle)
        freexl_close(handle);
    return names;
}
