// Open XML workbooks (.xlsx): a zip archive read with minizip, its parts
// streamed. Only what a plain data sheet needs: the sheet list, the shared
// strings its cells name, the cell values, which styles show dates and the
// date system.
#include "sheettable.h"

#include "xlsxbook.h"
#include "xlsxgrid.h"
#include "zippackage.h"

bool ReadXlsxSheet(const QString &path, const QString &sheet, SheetTable &table, QString &error)
{
    CZipPackage zip(path);
    XlsxBook book;
    const QString damaged = QStringLiteral("Excel文件过大或已损坏，无法导入: %1").arg(path);
    const XlsxBook::Outcome opened = book.Read(zip);
    if (opened != XlsxBook::Outcome::Read) {
        error = opened == XlsxBook::Outcome::TooLarge ? damaged : QStringLiteral("无法打开Excel文件: %1").arg(path);
        return false;
    }
    const QString part = book.PartOf(sheet);
    if (part.isEmpty()) {
        error = QStringLiteral("找不到工作表: %1").arg(sheet);
        return false;
    }
    std::vector<DateShape> styles;
    if (!book.ReadStyleShapes(zip, styles)) {
        error = damaged;
        return false;
    }
    CXlsxGrid grid(std::move(styles), book.date1904);
    CXlsxGrid::Outcome read = grid.ReadSheet(zip, part);
    if (read == CXlsxGrid::Outcome::Read)
        read = grid.ReadSharedStrings(zip, book.sharedStringsPart);
    if (read != CXlsxGrid::Outcome::Read) {
        error = read == CXlsxGrid::Outcome::Missing ? QStringLiteral("无法读取工作表: %1").arg(sheet) : damaged;
        return false;
    }
    table = SheetTable::FromGrid(grid.TakeCells());
    return true;
}

QStringList ListXlsxSheets(const QString &path)
{
    CZipPackage zip(path);
    XlsxBook book;
    QStringList names;
    if (book.Read(zip) == XlsxBook::Outcome::Read) {
        for (const XlsxBook::Sheet &entry : book.sheets)
            names << entry.name;
    }
    return names;
}
