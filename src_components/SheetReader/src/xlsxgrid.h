// The cells of one worksheet of an Open XML workbook, streamed from its
// sheet part and then from the shared strings. Memory follows the cells
// kept: the sheet is never held as a tree, and of the shared strings only
// those its cells name are kept. Bounds are counted on what is read: the
// cells, the extent (rows by the widest row), the text kept and the bytes.
#pragma once

#include "sheettable.h"
#include "xlsxbook.h"

#include <QString>
#include <QVector>

#include <vector>

class CZipPackage;
class CXmlPartReader;

class CXlsxGrid {
public:
    enum class Outcome { Read, Missing, Damaged, TooLarge };

    CXlsxGrid(std::vector<DateShape> styles, bool date1904);

    Outcome ReadSheet(CZipPackage &zip, const QString &part);
    // Fills the cells that name a shared string; a workbook without the
    // part leaves them empty.
    Outcome ReadSharedStrings(CZipPackage &zip, const QString &part);
    QVector<QVector<SheetCell>> TakeCells() { return std::move(m_grid); }

    // What a plain data sheet may hold.
    static constexpr qint64 kMaxCells = 1000000;
    static constexpr qint64 kMaxTextChars = 64LL * 1024 * 1024;
    // Bounds the time a hostile part takes; memory does not grow with it.
    static constexpr qint64 kMaxPartBytes = 1024LL * 1024 * 1024;

private:
    // The cell being read: its place, attributes and gathered text.
    struct OpenCell {
        int column = 0;
        QString type;
        int style = -1;
        QString value;
        QString inlineText;
    };
    // A cell waiting for the shared string it names.
    struct SharedRef {
        int row;
        int column;
        int index;
    };

    bool StartRow(const CXmlPartReader &xml);
    bool Gather(QString &into, QStringView text);
    bool Place(const OpenCell &open);
    SheetCell CellOf(const OpenCell &open) const;

    std::vector<DateShape> m_styles;
    bool m_date1904;
    QVector<QVector<SheetCell>> m_grid;
    std::vector<SharedRef> m_shared;
    int m_rows = 0;
    int m_columns = 0;
    int m_row = -1;   // zero-based; -1 while in a row out of range
    int m_nextColumn = 0;
    qint64 m_textChars = 0;
};
