// The cells of a written workbook's first sheet as a spreadsheet program
// takes them: text, number, or date (a number whose style has a date
// format), each with its value; a date as "yyyy-MM-dd".
#pragma once

#include <QMap>
#include <QString>

struct WorkbookCell {
    enum Kind { Text, Number, Date };
    Kind kind = Text;
    QString value;
    bool operator==(const WorkbookCell &other) const { return kind == other.kind && value == other.value; }
};

// By reference ("B2"); empty when the file cannot be read.
QMap<QString, WorkbookCell> WorkbookCells(const QString &path);
