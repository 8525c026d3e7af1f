// The grid's manager: the grid style, the export to an Excel workbook, and
// the sheet functions: row numbers, cell names ("E3"), formulas and their
// calculation, and inserting rows that take the look of their neighbours.
#pragma once

#include <QString>

#include <functional>

class CGridCtrl;

class CGridMgr
{
public:
    CGridMgr() = default;
    CGridMgr(const CGridMgr &) = delete;
    CGridMgr &operator=(const CGridMgr &) = delete;

    void SetGridCtrl(CGridCtrl *grid) { m_grid = grid; }
    CGridCtrl *GetGridCtrl() const { return m_grid; }
    // 1: a sheet or a print layout (borders can be dragged on any cell);
    // 2: a list (borders only on the fixed cells).
    void SetGridStyle(int style);
    int GetGridStyle() const { return m_style; }
    // Kept for the print layouts that use it.
    void EnableDataLineValid(bool enable = true) { m_dataLineValid = enable; }
    bool IsDataLineValid() const { return m_dataLineValid; }

    // Writes the grid as shown (fixed rows too, hidden rows and columns
    // left out) to an .xlsx file; an empty path asks the user for one.
    bool ExportToExcel(const QString &path = QString());
    // Stands in for the file dialog (tests); an empty answer cancels.
    static void SetExportFileChooser(std::function<QString()> chooser);

    // Writes each row's number into column 0 (the fixed column).
    void UpdateRowIndex();
    // Names every cell after its column letter and row ("C3").
    void SetAllCellName();
    // Makes the cell a formula cell with this formula.
    bool SetCellFormula2(int row, int col, const QString &formula);
    bool SetCellFormula2(const QString &cellName, const QString &formula);
    // Empty when the cell has no formula.
    QString GetCellFormula(int row, int col) const;
    QString GetCellFormula(const QString &cellName) const;
    // Removes the formula; the cell stays a formula cell until its type changes.
    bool DeleteFormula(int row, int col);
    bool DeleteFormula(const QString &cellName);
    // Writes every formula's result ("%.2f") into its cell; a formula that
    // cannot be computed leaves its cell empty and writes a debug line.
    void CalAllMath();
    // Inserts a row before row (-1 appends); the new cells take the kinds
    // and looks of the row pushed down, or of the last row when appending.
    int AddRow(int before = -1);
    int InsertRow(int before = -1) { return AddRow(before); }
    bool DeleteRow(int row);

private:
    CGridCtrl *m_grid = nullptr;
    int m_style = 2;
    bool m_dataLineValid = false;
};
