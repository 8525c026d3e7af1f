// One worksheet read into memory: the captions of its first row and the
// cells of the rows below, typed as the workbook stored them.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct SheetCell {
    enum Type { Null, Integer, Double, Text, Boolean };
    Type type = Null;
    double number = 0;   // Integer, Double and Boolean (0 or 1)
    QString text;
};

struct SheetTable {
    QStringList captions;
    QVector<QVector<SheetCell>> rows;

    // Turns a grid of cells (row 0 = captions) into captions and data rows.
    static SheetTable FromGrid(QVector<QVector<SheetCell>> grid);
};

// Reads one sheet by name; false with a reason in error when the file is not
// such a workbook or has no sheet of that name.
bool ReadXlsSheet(const QString &path, const QString &sheet, SheetTable &table, QString &error);
bool ReadXlsxSheet(const QString &path, const QString &sheet, SheetTable &table, QString &error);
// The names of the workbook's sheets in workbook order; empty when it cannot be read.
QStringList ListXlsSheets(const QString &path);
QStringList ListXlsxSheets(const QString &path);
