// The grid control: a table of cells with fixed (header) rows and columns,
// merged cells, cell kinds, in-place editing, header sort, printing, and
// notices to its parent as signals with the codes of gridtypes.h. Rows and
// columns count from 0 and include the fixed ones; indices out of range are
// ignored (setters answer false, getters empty or 0).
//
// Inside it is four Qt table views over one model: the fixed corner, the
// fixed rows, the fixed columns and the scrolling cells, kept in step.
#pragma once

#include "formatamount.h"
#include "gridcell.h"
#include "gridtypes.h"

#include <QFrame>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CGridMgr;
class CGridRowLook;
class GridDelegate;
class GridEndEdits;
class GridModel;
class GridView;
class QGridLayout;
class QItemSelectionModel;
class QPainter;
class QPrinter;
class QScrollBar;

class CGridCtrl : public QFrame
{
    Q_OBJECT
    // What a user reads off the grid, for test drivers outside the library.
    Q_PROPERTY(int rowCount READ GetRowCount)
    Q_PROPERTY(int focusRow READ FocusRow)
public:
    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;

    // Makes the grid a child of parent at rect; id comes back in every notice.
    bool Create(const QRect &rect, QWidget *parent, int id, bool visible = true);
    int GetDlgCtrlID() const { return m_id; }
    void SetGridMgr(CGridMgr *mgr) { m_mgr = mgr; }
    CGridMgr *GetGridMgr() const { return m_mgr; }

    // Shape.
    bool SetRowCount(int count);
    bool SetColumnCount(int count);
    bool SetFixedRowCount(int count);
    bool SetFixedColumnCount(int count);
    int GetRowCount() const;
    int GetColumnCount() const;
    int GetFixedRowCount() const;
    // The texts of a row's cells (empty past the last row), and the focus cell's row.
    Q_INVOKABLE QStringList RowTexts(int row) const;
    // The headings of the columns whose texts are cut although the columns
    // leave room at the grid's right: a layout fault a test driver reports.
    Q_INVOKABLE QStringList CutColumns() const;
    // Widens the columns whose texts are cut to their content, as far as the
    // room at the grid's right goes (a list called after it is filled).
    void WidenCutColumns();
    // A list whose cut columns are widened so each time it is refreshed or resized.
    void SetWidenCutColumns(bool widen = true) { m_widenCut = widen; }
    int FocusRow() const { return GetFocusCell().row; }
    int GetFixedColumnCount() const;
    // The heading goes into column 0; -1 appends. Returns the new row or -1.
    int InsertRow(const QString &heading, int before = -1);
    // The heading goes into row 0 with format; -1 appends. Returns the column or -1.
    int InsertColumn(const QString &heading, unsigned format = GridFormat::FixedDefault,
                     int before = -1);
    bool DeleteRow(int row);
    bool DeleteColumn(int col);
    bool DeleteNonFixedRows();
    // A large list's row, rows made before by SetRowCount: its texts and cell
    // names from column 0 on kept packed, each cell made with the column's
    // look only when it is touched (drawn, written, asked for), so that a
    // list of a million rows holds its texts, not a cell object a cell.
    // Asks for no repaint: the caller refreshes once after the last row.
    bool SetPackedRow(int row, const QStringList &texts, const QStringList &names,
                      const std::shared_ptr<const CGridRowLook> &look);
    bool DeleteAllItems();
    // Drops all content (texts, data, kinds, looks, merges); the shape stays.
    void Clear();

    // Sizes in pixels, or tenths of a millimetre after SetMapMode(MM_LOMETRIC).
    // A size of 0 hides the row or column.
    bool SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    bool SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;
    void SetDefCellHeight(int height);
    int GetDefCellHeight() const;
    void SetDefCellWidth(int width);
    int GetDefCellWidth() const;
    void SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    void AutoSize();
    void AutoSizeColumn(int col);
    void AutoSizeRow(int row);

    // Look and behaviour.
    void SetBkColor(const QColor &colour);
    QColor GetBkColor() const { return m_bkColour; }
    void SetGridLines(int lines);
    int GetGridLines() const { return m_gridLines; }
    void SetEditable(bool editable = true);
    bool IsEditable() const { return m_editable; }
    void SetListMode(bool listMode = true);
    bool GetListMode() const { return m_listMode; }
    void SetSingleRowSelection(bool single = true);
    bool GetSingleRowSelection() const { return m_singleRow; }
    void SetHeaderSort(bool sort = true) { m_headerSort = sort; }
    bool GetHeaderSort() const { return m_headerSort; }
    void EnableSelection(bool enable = true);
    bool IsSelectable() const { return m_selectable; }
    void EnableTitleTips(bool enable = true) { m_titleTips = enable; }
    bool GetTitleTips() const { return m_titleTips; }
    void SetFixedColumnSelection(bool enable = true) { m_fixedColumnSelection = enable; }
    bool GetFixedColumnSelection() const { return m_fixedColumnSelection; }
    // Borders can be dragged on every cell (sheets) or only on fixed cells (lists).
    void SetBorderDragEverywhere(bool everywhere) { m_dragEverywhere = everywhere; }
    bool GetBorderDragEverywhere() const { return m_dragEverywhere; }
    // Off: no scroll bars, whatever the size (a page layout shown whole).
    void EnableScrollBars(bool enable = true);
    // A mark for the caller, also set by every edit of the user.
    void SetGridChanged(bool changed = true) { m_changed = changed; }
    bool GetGridChanged() const { return m_changed; }

    // Cells. A cell name such as "E3" means column E (5), row 3.
    bool SetItemText(int row, int col, const QString &text);
    bool SetItemText(const QString &cellName, const QString &text);
    QString GetItemText(int row, int col) const;
    QString GetItemText(const QString &cellName) const;
    bool SetItem(const GV_ITEM *item);
    bool GetItem(GV_ITEM *item) const;
    bool SetItemFormat(int row, int col, unsigned format);
    unsigned GetItemFormat(int row, int col) const;

    // A column of typed numbers: its cell editor refuses at the key what the
    // shared parser would refuse under the rule ("50元", "1,200", "abc", a
    // minus where none is allowed), and an edit left unparsable ("-") keeps
    // the cell's text. The rule moves with the column when columns are
    // inserted or deleted before it.
    void SetColumnAmountRule(int col, AmountRule rule);
    void ClearColumnAmountRule(int col);
    std::optional<AmountRule> ColumnAmountRule(int col) const;
    // A column of a text column's cells: its cell editor takes at most
    // `length` characters (0: no limit), typed or pasted; it moves with the
    // column like the amount rule.
    void SetColumnMaxLength(int col, int length);
    int ColumnMaxLength(int col) const;
    // The cell's number read by the shared parser under its column's rule
    // (Payment() when the column has none); nothing when it does not parse.
    std::optional<double> GetItemAmount(int row, int col) const;
    bool SetItemBkColour(int row, int col, const QColor &colour = QColor());
    QColor GetItemBkColour(int row, int col) const;
    bool SetItemFgColour(int row, int col, const QColor &colour = QColor());
    QColor GetItemFgColour(int row, int col) const;
    bool SetItemFont(int row, int col, const QFont &font);
    QFont GetItemFont(int row, int col) const;
    bool SetCellFont(int row, int col, int pointSize, bool bold, const QString &face);
    bool SetItemData(int row, int col, intptr_t data);
    intptr_t GetItemData(int row, int col) const;
    bool SetItemState(int row, int col, unsigned state);
    unsigned GetItemState(int row, int col) const;
    bool SetCellName(int row, int col, const QString &name);
    QString GetCellName(int row, int col) const;
    bool SetCellMemo(int row, int col, const QString &memo);
    QString GetCellMemo(int row, int col) const;
    bool SetItemMemo(int row, int col, const QString &memo);
    QString GetItemMemo(int row, int col) const;

    // Merges the cell with extraRows below and extraCols beside it; the text
    // of the top-left cell shows over the block.
    bool SetCellCombine(int row, int col, int extraRows, int extraCols);
    bool UnMergeCell(int row, int col);
    // The merged block holding the cell, or the cell alone.
    CCellRange GetMergedRange(int row, int col) const;
    std::vector<CCellRange> GetMergedRanges() const;

    // Cell kinds: the new cell keeps the content of the old one.
    template <class Cell> Cell *SetCellType(int row, int col)
    {
        return static_cast<Cell *>(PutCell(row, col, std::make_unique<Cell>()));
    }
    // By class name ("CGridCell", "CGridCellCheck", "CGridCellCombo",
    // "CGridCellDateTime", "CGridCellTeech", "CGridCellStat").
    bool SetCellType(int row, int col, const QString &className);
    QString GetCellType(int row, int col) const;
    // nullptr outside the grid.
    CGridCell *GetCell(int row, int col) const;
    template <class Cell> Cell *GetCellAs(int row, int col) const
    {
        return dynamic_cast<Cell *>(GetCell(row, col));
    }

    // Focus and selection.
    CCellID GetFocusCell() const;
    // Row -1 clears the focus and the selection.
    void SetFocusCell(int row, int col);
    void SetFocusCell(const CCellID &cell) { SetFocusCell(cell.row, cell.col); }
    bool IsCellSelected(int row, int col) const;
    CCellRange GetSelectedCellRange() const;
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol);
    void ResetSelectedRange();
    void EnsureVisible(int row, int col);
    // Commits and closes the open editor; the end-of-edit notices still
    // queued go out now (outside a save's wait), before the caller goes on.
    void EndEditing();
    // Orders the non-fixed rows by the texts of col (numbers by value).
    bool SortTextItems(int col, bool ascending);
    int GetSortColumn() const { return m_sortColumn; }
    bool GetSortAscending() const { return m_sortAscending; }
    void Refresh();

    // Printing. Margins are hundredths of a millimetre, in this order:
    // header, footer, left, right, top, bottom, gap between header and cells.
    // Without a printer the print dialog asks for one.
    bool Print(QPrinter *printer = nullptr);
    // Adds the grid's pages to a print job the caller runs (several
    // documents in one job); firstPage is cleared after the first page.
    void PrintPages(QPrinter &printer, QPainter &painter, bool &firstPage) const;
    void GetPrintMarginInfo(int &header, int &footer, int &left, int &right, int &top, int &bottom,
                            int &gap) const;
    void SetPrintMarginInfo(int header, int footer, int left, int right, int top, int bottom,
                            int gap);
    // Stands in for the print dialog (tests): fills in the printer, false cancels.
    static void SetPrintDialogHook(std::function<bool(QPrinter &)> hook);

    // Pixels of a size given in the current units, and back.
    int ToPixels(int size, Qt::Orientation orientation) const;
    int FromPixels(int pixels, Qt::Orientation orientation) const;
    // Sizes in pixels, as drawn.
    int RowPixels(int row) const;
    int ColumnPixels(int col) const;
    // Pixels left at the right of the last column; what a cut column's texts need (0: they fit).
    int RoomBesideColumns() const;
    int CutColumnNeeds(int col) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    void notify(const NM_GRIDVIEW &nm);

private:
    friend class GridView;
    friend class GridDelegate;
    friend class GridEndEdits;
    friend class GridModel;
    friend class GridPrinter;
    friend class CGridMgr;

    enum ViewRole { Corner, Top, Left, Main };

    CGridCell *PutCell(int row, int col, std::unique_ptr<CGridCell> cell);
    CGridCell *WritableCell(int row, int col) const;
    // Runs change on the cell; false outside the grid.
    bool WithCell(int row, int col, const std::function<void(CGridCell &)> &change);
    void Send(int code, int row, int col, int x = 0, int y = 0);
    void BuildViews();
    void ApplyFixedLayout();
    void ApplyRowSize(int row);
    void ApplyColumnSize(int col);
    void ApplyAllSizes();
    void ApplySpans();
    void ApplySelectionMode();
    void UpdateFixedExtent();
    void SyncScrollBars();
    void ScheduleRepaint() const;
    bool RowHiddenIn(ViewRole role, int row) const;
    bool ColumnHiddenIn(ViewRole role, int col) const;
    GridDrawContext DrawContext() const;
    QItemSelectionModel *Selection() const;
    void OnCellPressed(int row, int col, bool onFixed);
    void OnHeaderClicked(int col);
    void DeleteSelectedTexts();
    void ShiftColumnRules(int from, int by);

    std::unique_ptr<GridModel> m_model;
    std::unique_ptr<GridEndEdits> m_endEdits;
    GridDelegate *m_delegate = nullptr;
    std::array<GridView *, 4> m_views{};
    QGridLayout *m_layout = nullptr;
    QScrollBar *m_vbar = nullptr;
    QScrollBar *m_hbar = nullptr;
    CGridMgr *m_mgr = nullptr;
    int m_id = 0;
    int m_defHeight = 21;
    int m_defWidth = 64;
    int m_mapMode = MM_TEXT;
    int m_gridLines = GVL_BOTH;
    QColor m_bkColour;
    bool m_editable = true;
    bool m_listMode = false;
    bool m_singleRow = false;
    bool m_headerSort = false;
    bool m_selectable = true;
    bool m_titleTips = true;
    bool m_widenCut = false;
    bool m_fixedColumnSelection = false;
    bool m_dragEverywhere = false;
    bool m_changed = false;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    int m_shownFixedRows = 0;
    int m_shownFixedCols = 0;
    bool m_syncing = false;
    bool m_scrollBars = true;
    std::array<int, 7> m_margins{0, 0, 1000, 1000, 1000, 1000, 0};
    std::map<int, AmountRule> m_amountRules;   // by column
    std::map<int, int> m_maxLengths;           // by column, characters
};
