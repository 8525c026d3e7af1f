// The grid control: shape, sizes, cells, selection and notices. The four
// views share the model, the delegate and one selection model; the outer
// scroll bars drive the scrolling view, which the fixed views follow.
#include "gridctrl.h"

#include "gridcellcheck.h"
#include "gridcellcombo.h"
#include "gridcelldatetime.h"
#include "gridcellname.h"
#include "gridcellstat.h"
#include "gridcellteech.h"
#include "griddelegate.h"
#include "gridendedits.h"
#include "gridmodel.h"
#include "gridprinter.h"
#include "gridview.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

// BuildViews has to come before the counts, because SetRowCount and SetColumnCount use the
// delegate and the views. The fixed counts come last: asking for more fixed rows or columns than
// exist makes the grid grow.
CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
    : m_model(std::make_unique<GridModel>(this))
    , m_endEdits(std::make_unique<GridEndEdits>(this, m_model.get()))
{
    // Registration lets the notice struct travel through queued signal connections.
    qRegisterMetaType<NM_GRIDVIEW>();
    setFrameShape(QFrame::StyledPanel);
    m_bkColour = QColor(255, 255, 255);
    BuildViews();
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

// The base class deletes child widgets only after the members, the model among them, are
// destroyed. Deleting the views here turns that order round, and a deleted child leaves its
// parent, so it is not deleted twice.
CGridCtrl::~CGridCtrl()
{
    // Views go before the model they show.
    for (GridView *view : m_views)
        delete view;
}

// The views form a two by two block: Corner and Top above, Left and Main below, with the outer
// bars at the right and bottom edges. The closing calls push the current colour, selection mode
// and sizes into the views, so they need m_views filled.
void CGridCtrl::BuildViews()
{
    m_delegate = new GridDelegate(this);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (int role : {Corner, Top, Left, Main}) {
        auto *view = new GridView(this, role, this);
        view->setModel(m_model.get());
        // Only the scrolling view edits; the fixed views get a delegate of
        // their own, so that editor signals reach one view only.
        view->setItemDelegate(role == Main ? m_delegate : new GridDelegate(this));
        m_views[static_cast<size_t>(role)] = view;
    }
    GridView *main = m_views[Main];
    // setModel gives each view a selection model of its own, so this has to follow the loop above.
    // Sharing Main's gives all four views one current cell and one selection.
    for (int role : {Corner, Top, Left})
        m_views[static_cast<size_t>(role)]->setSelectionModel(main->selectionModel());
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_layout->addWidget(m_views[Corner], 0, 0);
    m_layout->addWidget(m_views[Top], 0, 1);
    m_layout->addWidget(m_views[Left], 1, 0);
    m_layout->addWidget(main, 1, 1);
    m_layout->addWidget(m_vbar, 0, 2, 2, 1);
    m_layout->addWidget(m_hbar, 2, 0, 1, 2);
    // Focus given to the grid lands in the scrolling view, the one that edits.
    setFocusProxy(main);

    QScrollBar *mainV = main->verticalScrollBar();
    QScrollBar *mainH = main->horizontalScrollBar();
    QScrollBar *leftV = m_views[Left]->verticalScrollBar();
    QScrollBar *topH = m_views[Top]->horizontalScrollBar();
    // The bars are tied in both directions, with Main's bar as the hub: a move of the Left view's
    // bar goes to mainV and from there to m_vbar. The circle ends because setValue with an
    // unchanged value emits nothing.
    connect(mainV, &QScrollBar::valueChanged, m_vbar, &QScrollBar::setValue);
    connect(mainV, &QScrollBar::valueChanged, leftV, &QScrollBar::setValue);
    connect(m_vbar, &QScrollBar::valueChanged, mainV, &QScrollBar::setValue);
    connect(leftV, &QScrollBar::valueChanged, mainV, &QScrollBar::setValue);
    connect(mainH, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(mainH, &QScrollBar::valueChanged, topH, &QScrollBar::setValue);
    connect(m_hbar, &QScrollBar::valueChanged, mainH, &QScrollBar::setValue);
    connect(topH, &QScrollBar::valueChanged, mainH, &QScrollBar::setValue);
    connect(mainV, &QScrollBar::rangeChanged, this, [this] { SyncScrollBars(); });
    connect(mainH, &QScrollBar::rangeChanged, this, [this] { SyncScrollBars(); });

    SetBkColor(m_bkColour);
    ApplySelectionMode();
    ApplyAllSizes();
    ApplyFixedLayout();
}

bool CGridCtrl::Create(const QRect &rect, QWidget *parent, int id, bool visible)
{
    // Changing the parent hides a widget, so setVisible has to come after this.
    setParent(parent);
    setGeometry(rect);
    m_id = id;
    setVisible(visible);
    return true;
}

// Notices carry the id given to Create, which lets one receiver tell several grids apart.
void CGridCtrl::Send(int code, int row, int col, int x, int y)
{
    NM_GRIDVIEW nm;
    nm.idFrom = m_id;
    nm.code = code;
    nm.iRow = row;
    nm.iColumn = col;
    nm.x = x;
    nm.y = y;
    emit notify(nm);
}

QItemSelectionModel *CGridCtrl::Selection() const
{
    // The four views share this model, so asking Main answers for the fixed cells too.
    return m_views[Main]->selectionModel();
}

// ---- shape ----

int CGridCtrl::GetRowCount() const { return m_model->rows(); }
int CGridCtrl::GetColumnCount() const { return m_model->cols(); }
int CGridCtrl::GetFixedRowCount() const { return m_model->fixedRows(); }
int CGridCtrl::GetFixedColumnCount() const { return m_model->fixedCols(); }

// The list is empty for a row outside the grid; otherwise it has one entry per column, so
// positions match column numbers.
QStringList CGridCtrl::RowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= GetRowCount())
        return texts;
    for (int col = 0; col < GetColumnCount(); ++col)
        texts.append(GetItemText(row, col));
    return texts;
}

namespace {

// What the first screens of a list show: enough to judge its columns.
constexpr int kGridFirstScreens = 200;

} // namespace

// The result is what the columns leave free in pixels. With 500 inside the frame, a visible
// 16-pixel bar and columns of 100 and 300, it is 84. It turns negative when the columns are wider
// than the grid.
int CGridCtrl::RoomBesideColumns() const
{
    int used = 0;
    for (int col = 0; col < m_model->cols(); ++col)
        used += ColumnPixels(col);
    return contentsRect().width() - (m_vbar && m_vbar->isVisible() ? m_vbar->width() : 0) - used;
}

// The width column col's texts need on the first screens; 0 when they fit.
int CGridCtrl::CutColumnNeeds(int col) const
{
    // A column of zero width is hidden on purpose and must not be reported or widened.
    const int width = ColumnPixels(col);
    if (width <= 0)
        return 0;
    const QFontMetrics metrics(font());
    int needs = 0;
    for (int row = 0; row < std::min(m_model->rows(), kGridFirstScreens); ++row) {
        const CGridCell *cell = m_model->cell(row, col);
        // Cells merged across columns are skipped, since their text has more room than this
        // column, and so are hidden rows, whose text nobody sees.
        if (cell && m_model->spanAt(row, col).GetColSpan() == 1 && RowPixels(row) > 0)
            needs = std::max(needs, cell->GetContentSize(metrics).width());
    }
    // Two pixels of overrun are tolerated: at width 80 a need of 82 returns 0, while 83 returns
    // 83.
    return needs > width + 2 ? needs : 0;
}

QStringList CGridCtrl::CutColumns() const
{
    QStringList cut;
    if (RoomBesideColumns() <= 8)
        return cut;   // the columns fill the grid: the user widens one by scrolling
    // A cut column is named by its text in row 0, or by its number when that text is empty.
    for (int col = 0; col < m_model->cols(); ++col)
        if (CutColumnNeeds(col) > 0)
            cut.append(GetItemText(0, col).isEmpty() ? QString::number(col) : GetItemText(0, col));
    return cut;
}

// Columns are served from left to right until the free room is used up. With 50 pixels free and
// two columns short by 30 and 40, the first gets its 30 and the second the remaining 20. No column
// gets narrower.
void CGridCtrl::WidenCutColumns()
{
    int room = RoomBesideColumns();
    for (int col = 0; col < m_model->cols() && room > 0; ++col) {
        const int needs = CutColumnNeeds(col);
        if (needs <= 0)
            continue;
        const int wider = std::min(needs - ColumnPixels(col), room);
        // The width is already in pixels, so it goes straight to the model; SetColumnWidth would
        // convert it in metric mode.
        m_model->setColWidth(col, ColumnPixels(col) + wider);
        ApplyColumnSize(col);
        room -= wider;
    }
}

bool CGridCtrl::SetRowCount(int count)
{
    if (count < 0)
        return false;
    if (count == m_model->rows())
        return true;
    // The open editor may sit in a row that is about to vanish, so it is closed while its cell
    // still exists.
    m_delegate->EndEditing();
    m_model->setRowCount(count);
    // Fixed rows may not outnumber the rows, since sizes and layout run over the fixed count.
    if (m_model->fixedRows() > count)
        m_model->setFixedRows(count);
    ApplySpans();
    ApplyFixedLayout();
    return true;
}

bool CGridCtrl::SetColumnCount(int count)
{
    if (count < 0)
        return false;
    if (count == m_model->cols())
        return true;
    m_delegate->EndEditing();
    const int before = m_model->cols();
    m_model->setColumnCount(count);
    // Rules of dropped columns go too, or columns added later would inherit them. With count 5,
    // the keys 5 and 7 are erased and 4 stays.
    m_amountRules.erase(m_amountRules.lower_bound(count), m_amountRules.end());
    m_maxLengths.erase(m_maxLengths.lower_bound(count), m_maxLengths.end());
    if (m_model->fixedCols() > count)
        m_model->setFixedCols(count);
    // Added columns need their width and hidden state in each view; when the count shrinks, this
    // loop does not run.
    for (int c = before; c < count; ++c)
        ApplyColumnSize(c);
    ApplySpans();
    ApplyFixedLayout();
    return true;
}

bool CGridCtrl::SetFixedRowCount(int count)
{
    if (count < 0)
        return false;
    // Asking for more fixed rows than exist adds the rows instead of failing; SetFixedColumnCount
    // does the same for columns.
    if (count > m_model->rows())
        SetRowCount(count);
    m_model->setFixedRows(count);
    ApplyFixedLayout();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int count)
{
    if (count < 0)
        return false;
    if (count > m_model->cols())
        SetColumnCount(count);
    m_model->setFixedCols(count);
    ApplyFixedLayout();
    return true;
}

// A negative position or one past the end appends. The result is the row's index, or -1 in a grid
// without columns, where the heading would have no cell.
int CGridCtrl::InsertRow(const QString &heading, int before)
{
    if (m_model->cols() == 0)
        return -1;
    const int row = (before < 0 || before >= m_model->rows()) ? m_model->rows() : before;
    m_model->addRows(row, 1);
    if (!heading.isEmpty())
        m_model->ensureCell(row, 0)->SetText(heading);
    // Setting the spans again walks all of them in four views, so filling a grid without merged
    // cells row by row skips it.
    if (!m_model->spans().empty())
        ApplySpans();
    // A row put in at or above the fixed boundary changes which rows the views must hide. Further
    // down the boundary is untouched, so appending to a long list avoids the pass.
    if (row <= m_model->fixedRows())
        ApplyFixedLayout();
    ScheduleRepaint();
    return row;
}

int CGridCtrl::InsertColumn(const QString &heading, unsigned format, int before)
{
    const int col = (before < 0 || before >= m_model->cols()) ? m_model->cols() : before;
    m_model->addColumn(col);
    // Rules stay with their columns: inserting at 2 moves the rule of column 2 to 3 and leaves the
    // new column without one.
    ShiftColumnRules(col, 1);
    // The heading is stored in row 0, so a grid without rows gets one first.
    if (m_model->rows() == 0)
        SetRowCount(1);
    CGridCell *cell = m_model->ensureCell(0, col);
    cell->SetText(heading);
    cell->SetFormat(format);
    ApplyColumnSize(col);
    if (!m_model->spans().empty())
        ApplySpans();
    ApplyFixedLayout();
    return col;
}

bool CGridCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= m_model->rows())
        return false;
    m_delegate->EndEditing();
    m_model->dropRows(row, 1);
    // The answer is kept because the count changes next: with 2 fixed rows, deleting row 1 is a
    // fixed deletion, but tested after the count drops to 1 it would look like an ordinary one.
    const bool fixed = row < m_model->fixedRows();
    if (fixed)
        m_model->setFixedRows(m_model->fixedRows() - 1);
    if (!m_model->spans().empty())
        ApplySpans();
    if (fixed)
        ApplyFixedLayout();
    ScheduleRepaint();
    return true;
}

bool CGridCtrl::DeleteColumn(int col)
{
    if (col < 0 || col >= m_model->cols())
        return false;
    m_delegate->EndEditing();
    m_model->dropColumn(col);
    // The column's own rules go before the shift. If column 3 is deleted and column 4 has no rule,
    // the old rule of 3 would otherwise stay and apply to the column that moves into its place.
    m_amountRules.erase(col);
    m_maxLengths.erase(col);
    ShiftColumnRules(col + 1, -1);
    if (col < m_model->fixedCols())
        m_model->setFixedCols(m_model->fixedCols() - 1);
    ApplySpans();
    ApplyFixedLayout();
    ScheduleRepaint();
    return true;
}

// Headings in the fixed rows survive. The answer is true even when there was nothing to delete.
bool CGridCtrl::DeleteNonFixedRows()
{
    const int fixed = m_model->fixedRows();
    if (m_model->rows() > fixed) {
        m_delegate->EndEditing();
        m_model->dropRows(fixed, m_model->rows() - fixed);
        ApplySpans();
        ScheduleRepaint();
    }
    return true;
}

bool CGridCtrl::DeleteAllItems()
{
    m_delegate->EndEditing();
    Selection()->clear();
    m_model->clearSpans();
    m_model->setRowCount(0);
    m_model->setColumnCount(0);
    m_model->setFixedRows(0);
    m_model->setFixedCols(0);
    // With no sorted column remembered, the next header click starts ascending again.
    m_sortColumn = -1;
    ApplySpans();
    ApplyFixedLayout();
    ScheduleRepaint();
    return true;
}

// The row, column and fixed counts are kept; the cells are reset one by one and the merged blocks
// dissolved.
void CGridCtrl::Clear()
{
    m_delegate->EndEditing();
    for (int r = 0; r < m_model->rows(); ++r)
        for (int c = 0; c < m_model->cols(); ++c)
            m_model->resetCell(r, c);
    m_model->clearSpans();
    ApplySpans();
    ScheduleRepaint();
}

// ---- sizes ----

int CGridCtrl::ToPixels(int size, Qt::Orientation orientation) const
{
    // In MM_LOMETRIC mode callers give tenths of a millimetre, 254 to the inch; otherwise sizes
    // are pixels already. At 96 dpi a size of 200 becomes 200 * 96 / 254 = 75.6, rounded to 76.
    if (m_mapMode != MM_LOMETRIC)
        return size;
    const int dpi = orientation == Qt::Horizontal ? logicalDpiX() : logicalDpiY();
    return qRound(size * dpi / 254.0);
}

int CGridCtrl::FromPixels(int pixels, Qt::Orientation orientation) const
{
    if (m_mapMode != MM_LOMETRIC)
        return pixels;
    const int dpi = orientation == Qt::Horizontal ? logicalDpiX() : logicalDpiY();
    // Rounding happens in both directions, so a size may come back slightly changed: 200 stored as
    // 76 pixels at 96 dpi reads back as 201.
    return qRound(pixels * 254.0 / dpi);
}

int CGridCtrl::RowPixels(int row) const
{
    if (row < 0 || row >= m_model->rows())
        return 0;
    // A negative stored height means that the row has none of its own and follows the default.
    // Zero is a real value and means hidden, so the test must not treat it as unset.
    const int height = m_model->rowHeight(row);
    return height >= 0 ? height : m_defHeight;
}

// Columns follow the same scheme as rows: negative falls back on the default, zero is hidden. A
// column outside the grid counts as 0 pixels.
int CGridCtrl::ColumnPixels(int col) const
{
    if (col < 0 || col >= m_model->cols())
        return 0;
    const int width = m_model->colWidth(col);
    return width >= 0 ? width : m_defWidth;
}

// Height 0 is accepted and hides the row, because RowHiddenIn treats zero pixels as hidden. The
// model stores pixels, so the current map mode matters only at the moment of the call.
bool CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_model->rows() || height < 0)
        return false;
    m_model->setRowHeight(row, ToPixels(height, Qt::Vertical));
    ApplyRowSize(row);
    return true;
}

int CGridCtrl::GetRowHeight(int row) const
{
    return FromPixels(RowPixels(row), Qt::Vertical);
}

bool CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_model->cols() || width < 0)
        return false;
    m_model->setColWidth(col, ToPixels(width, Qt::Horizontal));
    ApplyColumnSize(col);
    return true;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    return FromPixels(ColumnPixels(col), Qt::Horizontal);
}

// Zero is refused here, unlike in SetRowHeight, since it would hide each row without a height of
// its own.
void CGridCtrl::SetDefCellHeight(int height)
{
    if (height <= 0)
        return;
    m_defHeight = ToPixels(height, Qt::Vertical);
    ApplyAllSizes();
}

int CGridCtrl::GetDefCellHeight() const { return FromPixels(m_defHeight, Qt::Vertical); }

void CGridCtrl::SetDefCellWidth(int width)
{
    if (width <= 0)
        return;
    m_defWidth = ToPixels(width, Qt::Horizontal);
    ApplyAllSizes();
}

int CGridCtrl::GetDefCellWidth() const { return FromPixels(m_defWidth, Qt::Horizontal); }

void CGridCtrl::SetMapMode(int mode)
{
    // Any mode but MM_LOMETRIC counts as pixels. Sizes already stored stay as they are; the mode
    // changes how later calls are converted.
    m_mapMode = mode == MM_LOMETRIC ? MM_LOMETRIC : MM_TEXT;
}

void CGridCtrl::AutoSizeColumn(int col)
{
    if (col < 0 || col >= m_model->cols())
        return;
    const QFontMetrics metrics(font());
    // An empty column keeps 8 pixels, so it stays visible instead of collapsing to the hidden
    // width 0.
    int width = 8;
    for (int r = 0; r < m_model->rows(); ++r) {
        if (const CGridCell *cell = m_model->cell(r, col)) {
            const CCellRange span = m_model->spanAt(r, col);
            // A cell merged across columns would force its whole text width on this one column, so
            // it is left out.
            if (span.GetColSpan() == 1)
                width = std::max(width, cell->GetContentSize(metrics).width());
        }
    }
    m_model->setColWidth(col, width);
    ApplyColumnSize(col);
}

void CGridCtrl::AutoSizeRow(int row)
{
    if (row < 0 || row >= m_model->rows())
        return;
    const QFontMetrics metrics(font());
    int height = metrics.height() + 4;
    for (int c = 0; c < m_model->cols(); ++c) {
        if (const CGridCell *cell = m_model->cell(row, c))
            height = std::max(height, cell->GetContentSize(metrics).height());
    }
    // A height equal to the default is stored as "none of its own", so the row follows later
    // changes of the default and ApplyAllSizes can pass it by.
    m_model->setRowHeight(row, height == m_defHeight ? -1 : height);
    ApplyRowSize(row);
}

void CGridCtrl::AutoSize()
{
    for (int c = 0; c < m_model->cols(); ++c)
        AutoSizeColumn(c);
    for (int r = 0; r < m_model->rows(); ++r)
        AutoSizeRow(r);
}

// ---- keeping the four views in step ----

bool CGridCtrl::RowHiddenIn(ViewRole role, int row) const
{
    if (RowPixels(row) == 0)
        return true;
    // Fixed rows are drawn by Corner and Top, so Main and Left hide them to avoid showing them
    // twice. Corner and Top do not hide the rows below; their fixed height from UpdateFixedExtent
    // cuts those off.
    return (role == Main || role == Left) && row < m_model->fixedRows();
}

bool CGridCtrl::ColumnHiddenIn(ViewRole role, int col) const
{
    if (ColumnPixels(col) == 0)
        return true;
    // Likewise Corner and Left draw the fixed columns, and Main and Top leave them out.
    return (role == Main || role == Top) && col < m_model->fixedCols();
}

void CGridCtrl::ApplyRowSize(int row)
{
    const int pixels = RowPixels(row);
    // The fixed-row views show only the fixed rows, whatever lies below.
    const int first = row < std::max(m_model->fixedRows(), m_shownFixedRows) + 1 ? Corner : Left;
    // The range relies on Left and Main being the last two roles. With 2 fixed rows, now and
    // before, rows 0 to 2 are applied in four views and row 3 onwards in Left and Main alone,
    // which saves half the work on long lists.
    for (int role = first; role <= Main; ++role) {
        GridView *view = m_views[static_cast<size_t>(role)];
        const bool hidden = RowHiddenIn(static_cast<ViewRole>(role), row);
        // A hidden section reports size 0, so a row about to appear is resized first and then
        // shown at its proper height. The comparisons spare the header needless layout work.
        if (!hidden && view->verticalHeader()->sectionSize(row) != pixels)
            view->verticalHeader()->resizeSection(row, pixels);
        if (view->isRowHidden(row) != hidden)
            view->setRowHidden(row, hidden);
    }
    // Other rows do not count towards the height of the fixed area.
    if (row < m_model->fixedRows())
        UpdateFixedExtent();
}

// Columns go through all four views; the shortcut that ApplyRowSize takes for rows below the fixed
// ones is not used here.
void CGridCtrl::ApplyColumnSize(int col)
{
    const int pixels = ColumnPixels(col);
    for (int role = Corner; role <= Main; ++role) {
        GridView *view = m_views[static_cast<size_t>(role)];
        const bool hidden = ColumnHiddenIn(static_cast<ViewRole>(role), col);
        if (!hidden && view->horizontalHeader()->sectionSize(col) != pixels)
            view->horizontalHeader()->resizeSection(col, pixels);
        if (view->isColumnHidden(col) != hidden)
            view->setColumnHidden(col, hidden);
    }
    if (col < m_model->fixedCols())
        UpdateFixedExtent();
}

void CGridCtrl::ApplyAllSizes()
{
    for (GridView *view : m_views) {
        // A new default also resizes visible sections that had a size of their own, so the loops
        // below have to run afterwards to put those sizes back.
        view->verticalHeader()->setDefaultSectionSize(m_defHeight);
        view->horizontalHeader()->setDefaultSectionSize(m_defWidth);
    }
    for (int r = 0; r < m_model->rows(); ++r) {
        // Rows without a height of their own are covered by the header default. Rows up to the
        // fixed boundary go through regardless, because their hidden state differs between the
        // views.
        if (m_model->rowHeight(r) >= 0 || r <= m_model->fixedRows())
            ApplyRowSize(r);
    }
    for (int c = 0; c < m_model->cols(); ++c)
        ApplyColumnSize(c);
    UpdateFixedExtent();
}

void CGridCtrl::ApplyFixedLayout()
{
    // The range spans the old and the new boundary. Going from 3 fixed rows to 1, rows 1 and 2
    // must appear again in Main and Left, and max(1, 3) + 1 takes in rows 0 to 3.
    const int rows = std::min(m_model->rows(), std::max(m_model->fixedRows(), m_shownFixedRows) + 1);
    const int cols = std::min(m_model->cols(), std::max(m_model->fixedCols(), m_shownFixedCols) + 1);
    for (int r = 0; r < rows; ++r)
        ApplyRowSize(r);
    for (int c = 0; c < cols; ++c)
        ApplyColumnSize(c);
    // The applied counts are recorded after the loops, since ApplyRowSize reads the old value to
    // decide which views to touch.
    m_shownFixedRows = m_model->fixedRows();
    m_shownFixedCols = m_model->fixedCols();
    UpdateFixedExtent();
}

// The fixed views are sized to the sum of their rows and columns: two fixed rows of 24 pixels make
// Top 48 high. Hidden ones add 0.
void CGridCtrl::UpdateFixedExtent()
{
    int height = 0;
    for (int r = 0; r < m_model->fixedRows(); ++r)
        height += RowPixels(r);
    int width = 0;
    for (int c = 0; c < m_model->fixedCols(); ++c)
        width += ColumnPixels(c);
    // If all the fixed rows are hidden, the height is 0 and the view disappears with them.
    const bool rowsShown = m_model->fixedRows() > 0 && height > 0;
    const bool colsShown = m_model->fixedCols() > 0 && width > 0;
    m_views[Top]->setFixedHeight(height);
    m_views[Corner]->setFixedSize(width, height);
    m_views[Left]->setFixedWidth(width);
    m_views[Top]->setVisible(rowsShown);
    m_views[Left]->setVisible(colsShown);
    m_views[Corner]->setVisible(rowsShown && colsShown);
}

// The spans are rebuilt from the model's list in each view, because a block may reach into any of
// them. Code that changes the model's spans, or moves rows or columns under them, has to call this
// afterwards.
void CGridCtrl::ApplySpans()
{
    for (GridView *view : m_views) {
        view->clearSpans();
        for (const CCellRange &span : m_model->spans())
            view->setSpan(span.minRow, span.minCol, span.GetRowSpan(), span.GetColSpan());
    }
}

void CGridCtrl::SyncScrollBars()
{
    // Showing or hiding a bar changes Main's size and thereby its scroll range, which calls this
    // again; m_syncing stops that loop. The other two tests cover calls made before the views and
    // bars exist.
    if (m_syncing || !m_views[Main] || !m_vbar)
        return;
    m_syncing = true;
    const QScrollBar *v = m_views[Main]->verticalScrollBar();
    const QScrollBar *h = m_views[Main]->horizontalScrollBar();
    // The range goes before the value, because a scroll bar clamps its value to the range it has
    // at that moment.
    m_vbar->setRange(v->minimum(), v->maximum());
    m_vbar->setPageStep(v->pageStep());
    m_vbar->setSingleStep(std::max(1, m_defHeight));
    m_vbar->setValue(v->value());
    m_hbar->setRange(h->minimum(), h->maximum());
    m_hbar->setPageStep(h->pageStep());
    m_hbar->setSingleStep(std::max(1, m_defWidth / 2));
    m_hbar->setValue(h->value());
    // A bar shows only while there is something to scroll and the caller has not switched the bars
    // off.
    m_vbar->setVisible(m_scrollBars && v->maximum() > 0);
    m_hbar->setVisible(m_scrollBars && h->maximum() > 0);
    m_syncing = false;
}

// Switching off hides the outer bars; Main's own bars stay connected, so EnsureVisible can still
// scroll.
void CGridCtrl::EnableScrollBars(bool enable)
{
    m_scrollBars = enable;
    SyncScrollBars();
}

void CGridCtrl::ScheduleRepaint() const
{
    // update only marks the area, so many calls in a row are merged by Qt into few paints. The
    // setters can therefore ask for a repaint freely.
    for (GridView *view : m_views)
        view->viewport()->update();
}

void CGridCtrl::Refresh()
{
    if (m_widenCut)
        WidenCutColumns();
    ScheduleRepaint();
}

void CGridCtrl::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The free room has changed with the size. Widening works one way: making the grid smaller
    // does not take the extra width back.
    if (m_widenCut)
        WidenCutColumns();
}

// ---- look and behaviour ----

void CGridCtrl::SetBkColor(const QColor &colour)
{
    m_bkColour = colour;
    for (GridView *view : m_views) {
        // The colour becomes the Base of each view's palette. The default background handed to the
        // cells is set separately in DrawContext and does not follow it.
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, colour);
        view->setPalette(palette);
    }
}

void CGridCtrl::SetGridLines(int lines)
{
    m_gridLines = lines;
    // Views can only show the grid in full or not at all, so each value other than GVL_NONE turns
    // it on; the exact value is kept in m_gridLines.
    for (GridView *view : m_views)
        view->setShowGrid(lines != GVL_NONE);
}

void CGridCtrl::SetEditable(bool editable)
{
    // An open editor is finished while the grid still counts as editable.
    if (!editable)
        m_delegate->EndEditing();
    m_editable = editable;
}

void CGridCtrl::SetListMode(bool listMode)
{
    m_listMode = listMode;
    ApplySelectionMode();
}

void CGridCtrl::SetSingleRowSelection(bool single)
{
    m_singleRow = single;
    ApplySelectionMode();
}

void CGridCtrl::EnableSelection(bool enable)
{
    m_selectable = enable;
    // Changing the mode to NoSelection does not remove an existing selection, so it is cleared
    // here.
    if (!enable)
        Selection()->clearSelection();
    ApplySelectionMode();
}

void CGridCtrl::ApplySelectionMode()
{
    const auto behaviour = m_listMode ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    QAbstractItemView::SelectionMode mode = QAbstractItemView::ExtendedSelection;
    // Disabled selection wins over single selection. What "single" means depends on the list mode:
    // one row with it, one cell without.
    if (!m_selectable)
        mode = QAbstractItemView::NoSelection;
    else if (m_singleRow)
        mode = QAbstractItemView::SingleSelection;
    for (GridView *view : m_views) {
        view->setSelectionBehavior(behaviour);
        view->setSelectionMode(mode);
    }
}

// This holds what is the same for the whole grid; selected, focused, fixed and printing keep their
// false defaults for the caller to set per cell.
GridDrawContext CGridCtrl::DrawContext() const
{
    GridDrawContext ctx;
    ctx.listMode = m_listMode;
    ctx.defaultBk = QColor(255, 255, 255);
    ctx.defaultFg = QColor(0, 0, 0);
    ctx.fixedBk = QColor(240, 240, 240);
    // The Active group is named outright, so the selection keeps its colour when the window loses
    // focus.
    ctx.highlight = palette().color(QPalette::Active, QPalette::Highlight);
    ctx.highlightText = palette().color(QPalette::Active, QPalette::HighlightedText);
    ctx.font = font();
    return ctx;
}

// ---- cells ----

CGridCell *CGridCtrl::WritableCell(int row, int col) const
{
    return m_model->ensureCell(row, col);
}

// The single-value setters run through here: the cell is created when the position had none yet,
// and the result is false when there is no cell to change.
bool CGridCtrl::WithCell(int row, int col, const std::function<void(CGridCell &)> &change)
{
    CGridCell *cell = WritableCell(row, col);
    if (!cell)
        return false;
    change(*cell);
    return true;
}

// Although const, this can create the cell, so loops that just read are better served by the
// GetItem methods, which do not fill the model. The model owns the cell.
CGridCell *CGridCtrl::GetCell(int row, int col) const
{
    return WritableCell(row, col);
}

CGridCell *CGridCtrl::PutCell(int row, int col, std::unique_ptr<CGridCell> cell)
{
    CGridCell *put = m_model->replaceCell(row, col, std::move(cell));
    ScheduleRepaint();
    return put;
}

// The names are those GetClassName returns, compared with regard to case. An unknown name or a
// position outside the grid returns false and leaves the present cell alone.
bool CGridCtrl::SetCellType(int row, int col, const QString &className)
{
    if (!m_model->valid(row, col))
        return false;
    std::unique_ptr<CGridCell> cell;
    if (className == QLatin1String("CGridCell"))
        cell = std::make_unique<CGridCell>();
    else if (className == QLatin1String("CGridCellCheck"))
        cell = std::make_unique<CGridCellCheck>();
    else if (className == QLatin1String("CGridCellCombo"))
        cell = std::make_unique<CGridCellCombo>();
    else if (className == QLatin1String("CGridCellDateTime"))
        cell = std::make_unique<CGridCellDateTime>();
    else if (className == QLatin1String("CGridCellTeech"))
        cell = std::make_unique<CGridCellTeech>();
    else if (className == QLatin1String("CGridCellStat"))
        cell = std::make_unique<CGridCellStat>();
    else
        return false;
    return PutCell(row, col, std::move(cell)) != nullptr;
}

QString CGridCtrl::GetCellType(int row, int col) const
{
    if (!m_model->valid(row, col))
        return QString();
    const CGridCell *cell = m_model->cell(row, col);
    // A valid position that holds no cell object yet is reported as a plain cell, without creating
    // one.
    return QString::fromLatin1(cell ? cell->GetClassName() : "CGridCell");
}

bool CGridCtrl::SetItemText(int row, int col, const QString &text)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetText(text); });
}

// "E3" addresses row 3, column 5. A text that is no cell name becomes (-1, -1), which no grid
// holds, so the result is false.
bool CGridCtrl::SetItemText(const QString &cellName, const QString &text)
{
    const CCellID at = GridCellName::Locate(cellName);
    return SetItemText(at.row, at.col, text);
}

QString CGridCtrl::GetItemText(int row, int col) const
{
    return m_model->text(row, col);
}

bool CGridCtrl::SetPackedRow(int row, const QStringList &texts, const QStringList &names,
                             const std::shared_ptr<const CGridRowLook> &look)
{
    // Column 0 stands for the whole row, so a grid without columns refuses the row as well.
    if (!m_model->valid(row, 0))
        return false;
    m_model->setPackedRow(row, texts, names, look);
    return true;
}

QString CGridCtrl::GetItemText(const QString &cellName) const
{
    const CCellID at = GridCellName::Locate(cellName);
    return GetItemText(at.row, at.col);
}

// The mask decides which fields are taken; the others keep their value in the cell.
bool CGridCtrl::SetItem(const GV_ITEM *item)
{
    if (!item)
        return false;
    CGridCell *cell = WritableCell(item->row, item->col);
    if (!cell)
        return false;
    if (item->mask & GVIF_TEXT)
        cell->SetText(item->strText);
    if (item->mask & GVIF_FORMAT)
        cell->SetFormat(item->nFormat);
    if (item->mask & GVIF_BKCLR)
        cell->SetBackClr(item->crBkClr);
    if (item->mask & GVIF_FGCLR)
        cell->SetTextClr(item->crFgClr);
    if (item->mask & GVIF_PARAM)
        cell->SetData(item->lParam);
    if (item->mask & GVIF_STATE)
        cell->SetState(item->nState);
    return true;
}

bool CGridCtrl::GetItem(GV_ITEM *item) const
{
    if (!item || !m_model->valid(item->row, item->col))
        return false;
    // Reading must not fill the model, so a position without a cell is answered from a stand-by
    // empty one.
    const CGridCell &cell = m_model->cellOrEmpty(item->row, item->col);
    if (item->mask & GVIF_TEXT)
        item->strText = cell.GetText();
    // Format and state are asked from the grid, not from that empty cell, because they depend on
    // the position: whether it is fixed, selected or focused.
    if (item->mask & GVIF_FORMAT)
        item->nFormat = GetItemFormat(item->row, item->col);
    if (item->mask & GVIF_BKCLR)
        item->crBkClr = cell.GetBackClr();
    if (item->mask & GVIF_FGCLR)
        item->crFgClr = cell.GetTextClr();
    if (item->mask & GVIF_PARAM)
        item->lParam = cell.GetData();
    if (item->mask & GVIF_STATE)
        item->nState = GetItemState(item->row, item->col);
    return true;
}

bool CGridCtrl::SetItemFormat(int row, int col, unsigned format)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetFormat(format); });
}

unsigned CGridCtrl::GetItemFormat(int row, int col) const
{
    if (!m_model->valid(row, col))
        return 0;
    if (const CGridCell *cell = m_model->cell(row, col))
        return cell->GetFormat();
    return m_model->isFixed(row, col) ? GridFormat::FixedDefault : GridFormat::Default;
}

bool CGridCtrl::SetItemBkColour(int row, int col, const QColor &colour)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetBackClr(colour); });
}

QColor CGridCtrl::GetItemBkColour(int row, int col) const
{
    const CGridCell *cell = m_model->cell(row, col);
    // An invalid colour means that none was set, so callers should test isValid before using it.
    return cell ? cell->GetBackClr() : QColor();
}

bool CGridCtrl::SetItemFgColour(int row, int col, const QColor &colour)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetTextClr(colour); });
}

QColor CGridCtrl::GetItemFgColour(int row, int col) const
{
    const CGridCell *cell = m_model->cell(row, col);
    return cell ? cell->GetTextClr() : QColor();
}

bool CGridCtrl::SetItemFont(int row, int col, const QFont &font)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetFont(font); });
}

QFont CGridCtrl::GetItemFont(int row, int col) const
{
    const CGridCell *cell = m_model->cell(row, col);
    // A cell without a font of its own answers with the grid's, so the result can be used
    // directly.
    return cell && cell->GetFont() ? *cell->GetFont() : font();
}

bool CGridCtrl::SetCellFont(int row, int col, int pointSize, bool bold, const QString &face)
{
    // The font is built afresh from the face name, so italics or underlining set earlier on the
    // cell are lost. A size of 0 or less keeps the default size.
    QFont font(face);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    return SetItemFont(row, col, font);
}

bool CGridCtrl::SetItemData(int row, int col, intptr_t data)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetData(data); });
}

intptr_t CGridCtrl::GetItemData(int row, int col) const
{
    const CGridCell *cell = m_model->cell(row, col);
    // Zero stands both for "no cell" and for a stored 0; callers that need the difference must not
    // store 0.
    return cell ? cell->GetData() : 0;
}

bool CGridCtrl::SetItemState(int row, int col, unsigned state)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetState(state); });
}

unsigned CGridCtrl::GetItemState(int row, int col) const
{
    if (!m_model->valid(row, col))
        return 0;
    if (const CGridCell *cell = m_model->cell(row, col))
        return cell->GetState();
    // Without a cell object the state is put together from the position and the selection.
    // Read-only cannot appear here, as that bit is kept in the cell.
    unsigned state = m_model->isFixed(row, col) ? GVIS_FIXED : 0;
    if (IsCellSelected(row, col))
        state |= GVIS_SELECTED;
    if (GetFocusCell() == CCellID(row, col))
        state |= GVIS_FOCUSED;
    return state;
}

bool CGridCtrl::SetCellName(int row, int col, const QString &name)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetName(name); });
}

QString CGridCtrl::GetCellName(int row, int col) const
{
    const CGridCell *cell = m_model->cell(row, col);
    return cell ? cell->GetName() : QString();
}

bool CGridCtrl::SetCellMemo(int row, int col, const QString &memo)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetCellMemo(memo); });
}

QString CGridCtrl::GetCellMemo(int row, int col) const
{
    const CGridCell *cell = m_model->cell(row, col);
    return cell ? cell->GetCellMemo() : QString();
}

bool CGridCtrl::SetItemMemo(int row, int col, const QString &memo)
{
    return WithCell(row, col, [&](CGridCell &cell) { cell.SetItemMemo(memo); });
}

QString CGridCtrl::GetItemMemo(int row, int col) const
{
    const CGridCell *cell = m_model->cell(row, col);
    return cell ? cell->GetItemMemo() : QString();
}

// The counts are rows and columns beyond the first: (1, 1, 0, 2) merges columns 1 to 3 of row 1.
// Both corners are checked, so a block reaching past the edge is refused rather than cut.
bool CGridCtrl::SetCellCombine(int row, int col, int extraRows, int extraCols)
{
    if (!m_model->valid(row, col) || extraRows < 0 || extraCols < 0
        || !m_model->valid(row + extraRows, col + extraCols))
        return false;
    m_model->addSpan(CCellRange(row, col, row + extraRows, col + extraCols));
    ApplySpans();
    ScheduleRepaint();
    return true;
}

bool CGridCtrl::UnMergeCell(int row, int col)
{
    // Without a merged block at this position nothing changes, and the views keep their spans.
    if (!m_model->removeSpanAt(row, col))
        return false;
    ApplySpans();
    ScheduleRepaint();
    return true;
}

CCellRange CGridCtrl::GetMergedRange(int row, int col) const
{
    if (!m_model->valid(row, col))
        return CCellRange();
    return m_model->spanAt(row, col);
}

std::vector<CCellRange> CGridCtrl::GetMergedRanges() const
{
    return m_model->spans();
}

// ---- focus and selection ----

CCellID CGridCtrl::GetFocusCell() const
{
    const QModelIndex current = Selection()->currentIndex();
    return current.isValid() ? CCellID(current.row(), current.column()) : CCellID();
}

void CGridCtrl::SetFocusCell(int row, int col)
{
    // A negative position means no focus: clear drops both the current cell and the selection.
    if (row < 0 || col < 0) {
        Selection()->clear();
        return;
    }
    if (!m_model->valid(row, col))
        return;
    const QModelIndex index = m_model->index(row, col);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_listMode)
        flags |= QItemSelectionModel::Rows;
    // Fixed cells, and all cells while selection is off, can take the focus but leave the
    // selection as it is.
    if (!m_selectable || m_model->isFixed(row, col))
        flags = QItemSelectionModel::NoUpdate;
    Selection()->setCurrentIndex(index, flags);
}

bool CGridCtrl::IsCellSelected(int row, int col) const
{
    if (!m_model->valid(row, col))
        return false;
    return Selection()->isSelected(m_model->index(row, col));
}

// The result is the smallest rectangle around all selected parts. With (1, 1) to (2, 1) and the
// cell (5, 3) selected it runs from (1, 1) to (5, 3), so it may hold cells that are not selected;
// ask IsCellSelected for those.
CCellRange CGridCtrl::GetSelectedCellRange() const
{
    CCellRange range;
    const QItemSelection selection = Selection()->selection();
    for (const QItemSelectionRange &part : selection) {
        if (!part.isValid())
            continue;
        if (!range.IsValid()) {
            range = CCellRange(part.top(), part.left(), part.bottom(), part.right());
            continue;
        }
        range.minRow = std::min(range.minRow, part.top());
        range.minCol = std::min(range.minCol, part.left());
        range.maxRow = std::max(range.maxRow, part.bottom());
        range.maxCol = std::max(range.maxCol, part.right());
    }
    return range;
}

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol)
{
    if (!m_model->valid(minRow, minCol) || !m_model->valid(maxRow, maxCol))
        return;
    const QItemSelection selection(m_model->index(minRow, minCol), m_model->index(maxRow, maxCol));
    // The old selection is replaced, while the focus cell stays where it was.
    Selection()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CGridCtrl::ResetSelectedRange()
{
    // clearSelection keeps the focus cell, unlike the clear used by SetFocusCell.
    Selection()->clearSelection();
}

void CGridCtrl::EnsureVisible(int row, int col)
{
    if (!m_model->valid(row, col))
        return;
    m_views[Main]->scrollTo(m_model->index(row, col));
}

// The editor is closed first; then the notices held back in m_endEdits, such as those from
// DeleteSelectedTexts, go out at once instead of later.
void CGridCtrl::EndEditing()
{
    m_delegate->EndEditing();
    m_endEdits->SendQueued();
}

bool CGridCtrl::SortTextItems(int col, bool ascending)
{
    if (col < 0 || col >= m_model->cols())
        return false;
    m_delegate->EndEditing();
    // Sorting starts below the fixed rows, so the headings keep their place.
    m_model->sortRows(col, ascending, m_model->fixedRows());
    m_sortColumn = col;
    m_sortAscending = ascending;
    ScheduleRepaint();
    return true;
}

void CGridCtrl::OnHeaderClicked(int col)
{
    // A second click on the same column turns the order round; another column starts ascending.
    // SortTextItems stores both values, so sorting from code counts as well.
    const bool ascending = col == m_sortColumn ? !m_sortAscending : true;
    SortTextItems(col, ascending);
}

// A press on a fixed cell: sort by a header click, or select the row from
// its fixed column when allowed.
void CGridCtrl::OnCellPressed(int row, int col, bool onFixed)
{
    if (!onFixed)
        return;
    const int fixedRows = m_model->fixedRows();
    const int fixedCols = m_model->fixedCols();
    // The corner cells, fixed in both directions, match neither branch, so a press there neither
    // sorts nor selects.
    if (row < fixedRows && col >= fixedCols && m_headerSort) {
        OnHeaderClicked(col);
        return;
    }
    if (col < fixedCols && row >= fixedRows && m_fixedColumnSelection && m_selectable
        && fixedCols < m_model->cols()) {
        Send(GVN_SELCHANGING, row, fixedCols);
        const QItemSelection line(m_model->index(row, fixedCols),
                                  m_model->index(row, m_model->cols() - 1));
        // The focus moves first without touching the selection, then the row is selected in one
        // step. The two notices enclose both, so a receiver of GVN_SELCHANGED finds focus and
        // selection in place.
        Selection()->setCurrentIndex(m_model->index(row, fixedCols), QItemSelectionModel::NoUpdate);
        Selection()->select(line, QItemSelectionModel::ClearAndSelect);
        Send(GVN_SELCHANGED, row, fixedCols);
    }
}

// The index list is a copy, so changes made on the way do not disturb the loop. Cells that cannot
// be edited or are already empty are passed over and produce no notice.
void CGridCtrl::DeleteSelectedTexts()
{
    const QModelIndexList indexes = Selection()->selectedIndexes();
    for (const QModelIndex &index : indexes) {
        if (!(m_model->flags(index) & Qt::ItemIsEditable))
            continue;
        CGridCell *cell = WritableCell(index.row(), index.column());
        if (!cell || cell->GetText().isEmpty())
            continue;
        cell->SetText(QString());
        m_changed = true;
        // The notice is queued, not sent from inside the loop, so it goes out later or when
        // EndEditing flushes the queue.
        m_endEdits->Queue(index.row(), index.column());
    }
}

// ---- printing ----

void CGridCtrl::GetPrintMarginInfo(int &header, int &footer, int &left, int &right, int &top,
                                   int &bottom, int &gap) const
{
    // The positions in m_margins follow the argument order of SetPrintMarginInfo; both methods
    // have to change together.
    header = m_margins[0];
    footer = m_margins[1];
    left = m_margins[2];
    right = m_margins[3];
    top = m_margins[4];
    bottom = m_margins[5];
    gap = m_margins[6];
}

void CGridCtrl::SetPrintMarginInfo(int header, int footer, int left, int right, int top,
                                   int bottom, int gap)
{
    m_margins = {header, footer, left, right, top, bottom, gap};
}

bool CGridCtrl::Print(QPrinter *printer)
{
    // An edit still open is finished before the pages are drawn. PrintPages does not do this
    // itself, so its callers see to it.
    m_delegate->EndEditing();
    return GridPrinter(*this).Print(printer);
}

void CGridCtrl::PrintPages(QPrinter &printer, QPainter &painter, bool &firstPage) const
{
    GridPrinter(*this).PrintPages(printer, painter, firstPage);
}

void CGridCtrl::SetPrintDialogHook(std::function<bool(QPrinter &)> hook)
{
    // The hook is set on the printer class and not on this grid, so it applies to other grids too.
    GridPrinter::SetDialogHook(std::move(hook));
}

void CGridCtrl::SetColumnAmountRule(int col, AmountRule rule)
{
    // The rule may be set before the column exists, but SetColumnCount drops rules at or past a
    // new count.
    if (col >= 0)
        m_amountRules[col] = rule;
}

void CGridCtrl::ClearColumnAmountRule(int col)
{
    m_amountRules.erase(col);
}

std::optional<AmountRule> CGridCtrl::ColumnAmountRule(int col) const
{
    const auto found = m_amountRules.find(col);
    if (found == m_amountRules.end())
        return std::nullopt;
    return found->second;
}

std::optional<double> CGridCtrl::GetItemAmount(int row, int col) const
{
    // A column without a rule of its own is read by the payment rule.
    return ParseAmount(GetItemText(row, col), ColumnAmountRule(col).value_or(AmountRule::Payment()));
}

void CGridCtrl::SetColumnMaxLength(int col, int length)
{
    if (col < 0)
        return;
    // Zero or less removes the limit, which matches the 0 that ColumnMaxLength returns for a
    // column without one.
    if (length > 0)
        m_maxLengths[col] = length;
    else
        m_maxLengths.erase(col);
}

int CGridCtrl::ColumnMaxLength(int col) const
{
    const auto found = m_maxLengths.find(col);
    return found == m_maxLengths.end() ? 0 : found->second;
}

namespace {

template <typename Rule>
void ShiftGridColumnKeys(std::map<int, Rule> &byColumn, int from, int by)
{
    // A second map is filled because moving keys in place could overwrite a neighbour: with rules
    // on 2 and 3 shifted by +1, 2 would land on 3 before 3 had moved to 4.
    std::map<int, Rule> moved;
    for (const auto &[col, rule] : byColumn)
        moved[col >= from ? col + by : col] = rule;
    byColumn = std::move(moved);
}

} // namespace

// The rules of the columns from `from` on move by `by` places.
void CGridCtrl::ShiftColumnRules(int from, int by)
{
    // Each map keyed by column has to be shifted here; one left out would tie its entries to the
    // wrong columns after an insert or delete.
    ShiftGridColumnKeys(m_amountRules, from, by);
    ShiftGridColumnKeys(m_maxLengths, from, by);
}
