// Grid storage. Cells are created only when written, so that a large list
// costs one object per filled cell. Texts are read by the views through
// data(); repaints are asked for by the grid, not by dataChanged, so that
// filling thousands of cells stays cheap.
#include "gridmodel.h"

#include "gridctrl.h"
#include "gridpackedtexts.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

GridModel::GridModel(CGridCtrl *grid) : m_grid(grid) {}

GridModel::~GridModel() = default;

int GridModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : rows();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !valid(index.row(), index.column()))
        return QVariant();
    // Asking for a cell of a packed row makes its object, so rows a view shows are unpacked cell
    // by cell while the others stay packed.
    const CGridCell *c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return c ? c->GetShownText() : QString();
    case Qt::ToolTipRole:
        if (c && m_grid->GetTitleTips() && !c->GetShownText().isEmpty())
            return c->GetShownText();
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (isFixed(index.row(), index.column()))
        return flags;
    if (m_grid->IsSelectable())
        flags |= Qt::ItemIsSelectable;
    const CGridCell *c = cell(index.row(), index.column());
    // A missing cell counts as a plain editable one, since ensureCell can make it when something
    // is written. Fixed cells have already returned above, neither selectable nor editable.
    if (m_grid->IsEditable() && (!c || (!c->IsReadOnly() && c->IsEditableKind())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Returns null for a position outside the grid and for a cell that was never filled. In a packed
// row the cell is made on first request and stays the same object afterwards; the packed text
// remains, but a made cell takes precedence over it.
CGridCell *GridModel::cell(int row, int col) const
{
    if (!valid(row, col))
        return nullptr;
    GridRow &r = *m_rows[static_cast<size_t>(row)];
    CGridCell *made = static_cast<size_t>(col) < r.cells.size() ? r.cells[static_cast<size_t>(col)].get() : nullptr;
    if (made || r.packed.isEmpty())
        return made;
    // Making a packed cell changes no content the caller can see.
    return const_cast<GridModel *>(this)->unpackCell(r, col);
}

// Reads the stored text without making a cell, so going through a large packed list this way
// leaves it packed. This is GetText, not the shown text, which may differ for other kinds of
// cells.
QString GridModel::text(int row, int col) const
{
    if (!valid(row, col))
        return QString();
    const GridRow &r = *m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(col) < r.cells.size() && r.cells[static_cast<size_t>(col)])
        return r.cells[static_cast<size_t>(col)]->GetText();
    return GridPackedTexts::Text(r.packed, col);
}

CGridCell *GridModel::unpackCell(GridRow &r, int col)
{
    return placeCell(r, col, GridPackedTexts::Text(r.packed, col), GridPackedTexts::Name(r.packed, col));
}

// Makes a cell from its text, its name and the look of its column. With none of the three there is
// nothing to keep and the slot stays empty, so callers must expect null.
CGridCell *GridModel::placeCell(GridRow &r, int col, const QString &text, const QString &name)
{
    const CGridCell *prototype = r.look ? r.look->Prototype(col) : nullptr;
    if (!prototype && text.isEmpty() && name.isEmpty())
        return nullptr;
    std::unique_ptr<CGridCell> made = prototype ? prototype->CloneLook() : std::make_unique<CGridCell>();
    made->m_text = text;
    made->m_name = name;
    // Sized to the full column count at once, so that later cells of this row do not move the
    // vector; ensureCell relies on that while it holds a reference to a slot.
    if (r.cells.size() < static_cast<size_t>(m_cols))
        r.cells.resize(static_cast<size_t>(m_cols));
    adopt(made.get(), &r, col);
    r.cells[static_cast<size_t>(col)] = std::move(made);
    return r.cells[static_cast<size_t>(col)].get();
}

// Turns a packed row into cells for good. Cells already made are kept, as they may have been
// changed since. Packed texts and look go by column number, so this has to run before columns move
// and while m_cols still has its old value.
void GridModel::unpackRow(GridRow &r)
{
    if (r.packed.isEmpty() && !r.look)
        return;
    for (int col = 0; col < m_cols; ++col) {
        if (static_cast<size_t>(col) >= r.cells.size() || !r.cells[static_cast<size_t>(col)])
            unpackCell(r, col);
    }
    r.packed.clear();
    r.look.reset();
}

void GridModel::unpackAll()
{
    for (auto &row : m_rows)
        unpackRow(*row);
}

// A packed plain cell's text is what it shows; another kind shows through its cell.
QString GridModel::shownText(GridRow &r, int col)
{
    CGridCell *made = static_cast<size_t>(col) < r.cells.size() ? r.cells[static_cast<size_t>(col)].get() : nullptr;
    if (!made && !r.packed.isEmpty()) {
        const CGridCell *prototype = r.look ? r.look->Prototype(col) : nullptr;
        if (!prototype || qstrcmp(prototype->GetClassName(), "CGridCell") == 0)
            return GridPackedTexts::Text(r.packed, col);
        made = unpackCell(r, col);
    }
    return made ? made->GetShownText() : QString();
}

void GridModel::setPackedRow(int row, const QStringList &texts, const QStringList &names,
                             const std::shared_ptr<const CGridRowLook> &look)
{
    if (!valid(row, 0))
        return;
    GridRow &r = *m_rows[static_cast<size_t>(row)];
    // Destroys the row's cells, so pointers to them obtained earlier become invalid.
    r.cells.clear();
    r.cells.shrink_to_fit();
    r.packed = GridPackedTexts::Pack(texts.mid(0, m_cols), names.mid(0, m_cols));
    r.look = look;
    // An empty pack is how the other methods recognise a row held as cells. If packing yields
    // nothing, the cells are therefore made now, and the look is dropped since it has been applied
    // to them.
    if (!r.packed.isEmpty())
        return;
    for (int col = 0; col < m_cols; ++col)
        placeCell(r, col, texts.value(col), names.value(col));
    r.look.reset();
}

const CGridCell &GridModel::cellOrEmpty(int row, int col) const
{
    // One shared cell stands in for every missing one and belongs to no grid, so a caller cannot
    // tell from it which position it asked for.
    static const CGridCell empty;
    const CGridCell *c = cell(row, col);
    return c ? *c : empty;
}

// A cell points to its row object, not to a row number, so inserting, deleting or sorting rows
// needs no change in the cells. The column is a plain number, which addColumn and dropColumn must
// correct.
void GridModel::adopt(CGridCell *c, const GridRow *row, int col)
{
    c->m_model = this;
    c->m_row = row;
    c->m_col = col;
}

CGridCell *GridModel::ensureCell(int row, int col)
{
    if (!valid(row, col))
        return nullptr;
    GridRow &r = *m_rows[static_cast<size_t>(row)];
    if (r.cells.size() < static_cast<size_t>(m_cols))
        r.cells.resize(static_cast<size_t>(m_cols));
    auto &slot = r.cells[static_cast<size_t>(col)];
    // Packed content must be made into the cell first; a blank cell put here would hide the packed
    // text. unpackCell fills this same slot, and the reference stays good because the vector
    // already has its full size.
    if (!slot && !r.packed.isEmpty())
        unpackCell(r, col);
    if (!slot) {
        slot = std::make_unique<CGridCell>();
        adopt(slot.get(), &r, col);
    }
    return slot.get();
}

CGridCell *GridModel::replaceCell(int row, int col, std::unique_ptr<CGridCell> fresh)
{
    if (!valid(row, col) || !fresh)
        return nullptr;
    GridRow &r = *m_rows[static_cast<size_t>(row)];
    // Called for its effect: it makes the packed cell, so that its content can be copied into the
    // new one below.
    if (!r.packed.isEmpty())
        cell(row, col);
    if (r.cells.size() < static_cast<size_t>(m_cols))
        r.cells.resize(static_cast<size_t>(m_cols));
    auto &slot = r.cells[static_cast<size_t>(col)];
    if (slot)
        fresh->CopyContentFrom(*slot);
    adopt(fresh.get(), &r, col);
    slot = std::move(fresh);
    return slot.get();
}

void GridModel::resetCell(int row, int col)
{
    if (!valid(row, col))
        return;
    // Without unpacking the row, the next request for this cell would bring its packed text back.
    unpackRow(*m_rows[static_cast<size_t>(row)]);
    auto &cells = m_rows[static_cast<size_t>(row)]->cells;
    if (static_cast<size_t>(col) < cells.size())
        cells[static_cast<size_t>(col)].reset();
}

void GridModel::setRowCount(int count)
{
    if (count > rows())
        addRows(rows(), count - rows());
    else if (count < rows())
        dropRows(count, rows() - count);
}

void GridModel::setColumnCount(int count)
{
    if (count == m_cols)
        return;
    if (count > m_cols) {
        beginInsertColumns(QModelIndex(), m_cols, count - 1);
        m_colWidths.resize(static_cast<size_t>(count), -1);
        m_cols = count;
        endInsertColumns();
        return;
    }
    // Packed texts of the removed columns would otherwise reappear if columns were added again.
    // Growing needs no unpacking, as existing columns keep their numbers.
    unpackAll();
    beginRemoveColumns(QModelIndex(), count, m_cols - 1);
    for (auto &row : m_rows) {
        if (row->cells.size() > static_cast<size_t>(count))
            row->cells.resize(static_cast<size_t>(count));
    }
    m_colWidths.resize(static_cast<size_t>(count));
    m_cols = count;
    // Blocks wholly in the removed columns go, those reaching into them are cut. With 5 columns
    // left, a block over columns 3 to 6 ends at 4.
    std::erase_if(m_spans, [count](const CCellRange &s) { return s.minCol >= count; });
    for (CCellRange &s : m_spans)
        s.maxCol = std::min(s.maxCol, count - 1);
    endRemoveColumns();
}

void GridModel::addRows(int pos, int count)
{
    if (count <= 0)
        return;
    pos = std::clamp(pos, 0, rows());
    beginInsertRows(QModelIndex(), pos, pos + count - 1);
    std::vector<std::unique_ptr<GridRow>> fresh;
    fresh.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        fresh.push_back(std::make_unique<GridRow>());
    m_rows.insert(m_rows.begin() + pos, std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
    // Rows appended at the end get their numbers directly, which keeps filling a list row by row
    // from renumbering the whole grid. An insertion further up moves later rows, so the numbers
    // are left to rowIndex.
    if (pos < rows() - count)
        m_indexDirty = true;
    else
        for (int i = pos; i < rows(); ++i)
            m_rows[static_cast<size_t>(i)]->index = i;
    shiftSpans(true, pos, count);
    endInsertRows();
}

void GridModel::dropRows(int pos, int count)
{
    if (pos < 0 || count <= 0 || pos >= rows())
        return;
    count = std::min(count, rows() - pos);
    beginRemoveRows(QModelIndex(), pos, pos + count - 1);
    m_rows.erase(m_rows.begin() + pos, m_rows.begin() + pos + count);
    m_indexDirty = true;
    shiftSpans(true, pos, -count);
    endRemoveRows();
}

void GridModel::addColumn(int pos)
{
    // Clamping lets a position past the end append a column.
    pos = std::clamp(pos, 0, m_cols);
    unpackAll();
    beginInsertColumns(QModelIndex(), pos, pos);
    for (auto &row : m_rows) {
        // A row's vector may be shorter than the column count, down to empty; where it does not
        // reach pos, nothing has to move.
        if (row->cells.size() > static_cast<size_t>(pos))
            row->cells.insert(row->cells.begin() + pos, nullptr);
        for (size_t c = static_cast<size_t>(pos) + 1; c < row->cells.size(); ++c) {
            if (row->cells[c])
                row->cells[c]->m_col = static_cast<int>(c);
        }
    }
    m_colWidths.insert(m_colWidths.begin() + pos, -1);
    ++m_cols;
    shiftSpans(false, pos, 1);
    endInsertColumns();
}

void GridModel::dropColumn(int pos)
{
    if (pos < 0 || pos >= m_cols)
        return;
    unpackAll();
    beginRemoveColumns(QModelIndex(), pos, pos);
    for (auto &row : m_rows) {
        if (row->cells.size() > static_cast<size_t>(pos))
            row->cells.erase(row->cells.begin() + pos);
        // Starts at pos itself, because the right neighbour has moved into that slot; addColumn
        // starts one later, as its slot at pos is empty.
        for (size_t c = static_cast<size_t>(pos); c < row->cells.size(); ++c) {
            if (row->cells[c])
                row->cells[c]->m_col = static_cast<int>(c);
        }
    }
    m_colWidths.erase(m_colWidths.begin() + pos);
    --m_cols;
    shiftSpans(false, pos, -1);
    endRemoveColumns();
}

// Inserting inside a block grows it, deleting inside shrinks it, as a
// spreadsheet does; blocks that end up one cell large are dropped.
void GridModel::shiftSpans(bool rowsChanged, int pos, int delta)
{
    for (CCellRange &s : m_spans) {
        int &lo = rowsChanged ? s.minRow : s.minCol;
        int &hi = rowsChanged ? s.maxRow : s.maxCol;
        if (delta > 0) {
            // Inserting at the first index pushes the block along, inserting further in up to its
            // last index grows it. One row added to a block over rows 2 to 4 gives 3 to 5 at
            // position 2, 2 to 5 at position 4, and no change at position 5.
            if (pos <= lo) {
                lo += delta;
                hi += delta;
            } else if (pos <= hi) {
                hi += delta;
            }
            continue;
        }
        const int end = pos - delta; // first index after the removed ones
        if (hi < pos)
            continue;
        if (lo >= end) {
            lo += delta;
            hi += delta;
            continue;
        }
        // Counts the block's own lines among the removed ones. For rows 2 to 6 with rows 4 and 5
        // deleted, end is 6, inside is 2 and the block becomes 2 to 4. If the whole block is
        // deleted, hi ends up one below lo.
        const int inside = std::min(hi + 1, end) - std::max(lo, pos);
        const int newLo = std::min(lo, pos);
        // hi is computed from the old lo, so lo may be replaced only afterwards.
        hi = newLo + (hi - lo + 1 - inside) - 1;
        lo = newLo;
    }
    std::erase_if(m_spans, [](const CCellRange &s) {
        return !s.IsValid() || (s.minRow == s.maxRow && s.minCol == s.maxCol);
    });
}

void GridModel::addSpan(const CCellRange &span)
{
    // Blocks must not overlap, as spanAt returns the first hit. A new block therefore replaces
    // those it touches, and a block of a single cell merely removes what was there.
    std::erase_if(m_spans, [&span](const CCellRange &s) {
        return s.minRow <= span.maxRow && span.minRow <= s.maxRow && s.minCol <= span.maxCol
               && span.minCol <= s.maxCol;
    });
    if (span.minRow != span.maxRow || span.minCol != span.maxCol)
        m_spans.push_back(span);
}

bool GridModel::removeSpanAt(int row, int col)
{
    const auto before = m_spans.size();
    std::erase_if(m_spans, [row, col](const CCellRange &s) { return s.InRange(row, col); });
    return m_spans.size() != before;
}

// A cell outside the blocks is returned as a range of its own, so callers need no special case.
CCellRange GridModel::spanAt(int row, int col) const
{
    for (const CCellRange &s : m_spans) {
        if (s.InRange(row, col))
            return s;
    }
    return CCellRange(row, col, row, col);
}

namespace {

struct SortKey {
    bool number = false;
    double value = 0;
    QString text;
};

// Reads numbers in the C locale, so the order does not depend on the user's settings. Blank text
// is not a number and sorts among the texts.
SortKey MakeKey(const QString &text)
{
    SortKey key;
    bool ok = false;
    const QString trimmed = text.trimmed();
    key.value = QLocale::c().toDouble(trimmed, &ok);
    key.number = ok && !trimmed.isEmpty();
    if (!key.number)
        key.text = trimmed;
    return key;
}

} // namespace

void GridModel::sortRows(int col, bool ascending, int first)
{
    if (col < 0 || col >= m_cols || first >= rows() - 1)
        return;
    first = std::max(first, 0);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, because views may create persistent indexes in response to it.
    const QModelIndexList before = persistentIndexList();
    // The row numbers must be the current positions here; the mapping below uses them as the old
    // ones, so they stay untouched until the new order is in place.
    renumber();

    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Digits inside texts compare by value, so "item 2" comes before "item 10".
    collator.setNumericMode(true);
    struct Entry {
        SortKey key;
        QCollatorSortKey collated;
        GridRow *row;
    };
    std::vector<Entry> entries;
    entries.reserve(m_rows.size() - static_cast<size_t>(first));
    for (size_t i = static_cast<size_t>(first); i < m_rows.size(); ++i) {
        GridRow *row = m_rows[i].get();
        const QString text = shownText(*row, col);
        SortKey key = MakeKey(text);
        QCollatorSortKey collated = collator.sortKey(key.text);
        entries.push_back({std::move(key), std::move(collated), row});
    }
    // Numbers come before texts; equal keys keep their order.
    auto less = [](const Entry &a, const Entry &b) {
        if (a.key.number != b.key.number)
            return a.key.number;
        if (a.key.number)
            return a.key.value < b.key.value;
        return a.collated.compare(b.collated) < 0;
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        // Descending swaps the operands instead of reversing the result, so equal rows keep their
        // order this way too. It also puts texts before numbers.
        return ascending ? less(a, b) : less(b, a);
    });

    std::vector<std::unique_ptr<GridRow>> sorted;
    sorted.reserve(m_rows.size());
    for (int i = 0; i < first; ++i)
        sorted.push_back(std::move(m_rows[static_cast<size_t>(i)]));
    std::vector<std::unique_ptr<GridRow>> rest(m_rows.size() - static_cast<size_t>(first));
    for (size_t i = static_cast<size_t>(first); i < m_rows.size(); ++i)
        rest[i - static_cast<size_t>(first)] = std::move(m_rows[i]);
    std::vector<int> oldIndex;
    for (const Entry &e : entries) {
        // rest starts at the row first, hence the offset. Only the owning pointers move; the row
        // objects keep their addresses, so the cells' row pointers and the entries stay valid.
        const size_t old = static_cast<size_t>(e.row->index - first);
        oldIndex.push_back(e.row->index);
        sorted.push_back(std::move(rest[old]));
    }
    m_rows = std::move(sorted);
    // Maps an old row to its new one, starting with rows that stay. With first 1 and the old rows
    // 3, 1, 2 as the new order, row 3 goes to 1, row 1 to 2 and row 2 to 3.
    std::vector<int> newOf(m_rows.size());
    for (int i = 0; i < rows(); ++i)
        newOf[static_cast<size_t>(i)] = i;
    for (size_t k = 0; k < oldIndex.size(); ++k)
        newOf[static_cast<size_t>(oldIndex[k])] = first + static_cast<int>(k);
    renumber();

    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newOf[static_cast<size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::renumber() const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->index = static_cast<int>(i);
    m_indexDirty = false;
}

// Row numbers are brought up to date on request, so a series of insertions or deletions costs one
// pass when a number is next needed. Reading row->index directly is right only after renumber.
int GridModel::rowIndex(const GridRow *row) const
{
    if (m_indexDirty)
        renumber();
    return row->index;
}

// The grid keeps selection and focus by position, so the cell's row pointer is first turned into a
// current row number.
bool GridModel::cellSelected(const CGridCell *c) const
{
    return m_grid->IsCellSelected(rowIndex(c->m_row), c->m_col);
}

bool GridModel::cellFocused(const CGridCell *c) const
{
    return m_grid->GetFocusCell() == CCellID(rowIndex(c->m_row), c->m_col);
}

bool GridModel::cellFixed(const CGridCell *c) const
{
    return isFixed(rowIndex(c->m_row), c->m_col);
}

void GridModel::cellChanged() const
{
    m_grid->ScheduleRepaint();
}
