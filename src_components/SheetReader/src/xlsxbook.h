// The workbook-level parts of an Open XML workbook: where its parts are, as
// the package's relationships name them (the usual names where a writer left
// one out), its sheets, its date system and which cell styles show dates.
// Each part is streamed; only these few facts are kept.
#pragma once

#include <QList>
#include <QString>

#include <vector>

class CZipPackage;

// How a number format shows a serial day: not at all, as a date, a date and
// time, or a time of day.
enum class DateShape { None, Date, DateTime, Time };

struct XlsxBook {
    enum class Outcome { Read, Unreadable, TooLarge };

    struct Sheet {
        QString name;
        QString part;   // empty when no relationship names it
    };
    QList<Sheet> sheets;
    QString sharedStringsPart;
    QString stylesPart;
    bool date1904 = false;

    Outcome Read(CZipPackage &zip);
    // The sheet's part by name in any letter case; empty when there is none.
    QString PartOf(const QString &sheet) const;

    // The date shape of every cell style (a cell's s attribute), in style
    // order; false when the styles part is damaged or too large.
    bool ReadStyleShapes(CZipPackage &zip, std::vector<DateShape> &shapes) const;
};
