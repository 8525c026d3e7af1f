// The rows of a report table found by their key and made the first time a
// key occurs, so rows stand in the order of first appearance:
//   by doctor: the doctor id is the hidden cell name of column 0, the text
//              the doctor's name (a doctor without a name makes no row);
//   by day:    the first 10 characters of a date-time, also the text;
//   by month:  one row per calendar month of the range, made beforehand,
//              text "2015年05月", cell name "2015-05".
// Counts and amounts add into cells; amounts are summed in double.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>

class CGridCtrl;

// Amount cells: right-aligned, vertically centred, one line; headers centred.
constexpr unsigned kAmountCellFormat = 0x26;
constexpr unsigned kHeaderCellFormat = 0x25;

class CReportRows {
public:
    using NameOf = std::function<QString(const QString &doctorId)>;

    CReportRows(CGridCtrl *grid, int kind, NameOf nameOf);

    void AddMonthRows(const QDate &begin, const QDate &end);
    // The row of a record: its doctor for kind 1, else its date-time; -1 when
    // the record has no row (a doctor without a name, a day outside the months).
    int RowOf(const QString &doctorId, const QString &dateTime);
    int RowOfDoctor(const QString &doctorId);
    int RowOfDay(const QString &dateTime);
    int RowOfMonth(const QString &dateTime) const;

    void AddCount(int row, int col, int count);
    void AddAmount(int row, int col, double amount);
    double Amount(int row, int col) const;
    // Empty cells of the data rows from column first on become "0".
    void FillEmptyWithZero(int firstCol, int lastCol);

    // "20150514" as "2015-05-14", the form the keys of days take.
    static QString DashedDay(const QString &eightDigits);
    // The leading whole number of a cell's text ("45%" is 45).
    static int CellValue(const CGridCtrl *grid, int row, int col);

private:
    int NewRow(const QString &key, const QString &text, bool keyAsName);

    CGridCtrl *m_grid;
    int m_kind;
    NameOf m_nameOf;
    QHash<QString, int> m_rowOfKey;
    QHash<qint64, double> m_amounts;
};
