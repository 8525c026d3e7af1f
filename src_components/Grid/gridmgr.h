// The grid's manager: the grid style, the export to an Excel workbook, and
// the sheet functions: row numbers, cell names ("E3"), formulas and their
// calculation, and inserting rows that take the look of their neighbours.
#pragma once

#include "gridtypes.h"

#include <QString>

#include <functional>
#include <vector>

class CGridCtrl;
class QWidget;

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
    // On: a table row of a print data file whose cells are all empty or
    // marked empty takes no row of the layout. Off by default.
    void EnableDataLineValid(bool enable = true) { m_dataLineValid = enable; }
    bool IsDataLineValid() const { return m_dataLineValid; }

    // Print formats (docs/print-formats.md). flag 1: for the designer (grid
    // lines as guides, editable); 0: for printing (no lines, read-only).
    bool ParaseXMLTplFile(const QString &styleFile, int flag);
    // flag 1: only the fields and tables that the format formatId of the
    // control file lists in its Project; 0: every field of the data file.
    bool ParaseXMLFile(const QString &controlFile, const QString &dataFile, const QString &formatId,
                       int flag);
    // Writes the grid's layout; the Print element of the file replaced stays.
    bool OutXMLModeFile(const QString &styleFile);
    // The table regions of the loaded layout.
    const std::vector<GridRegion> &GetRegions() const { return m_regions; }
    void SetRegions(std::vector<GridRegion> regions) { m_regions = std::move(regions); }

    // Writes the grid as shown (fixed rows too, hidden rows and columns
    // left out) to an .xlsx file; an empty path asks the user for one.
    bool ExportToExcel(const QString &path = QString());
    // Stands in for the file dialog (tests); an empty answer cancels.
    static void SetExportFileChooser(std::function<QString()> chooser);
    // The path an export writes: the chooser above, else a save dialog (it
    // asks before overwriting); ".xlsx" added when no suffix was typed; empty
    // when cancelled.
    static QString ChooseExportFile(QWidget *parent, const QString &title, const QString &filter);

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
    std::vector<GridRegion> m_regions;
};
