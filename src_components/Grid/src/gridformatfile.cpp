// Style files hold one <GridFormat> root: Styles (page margins), Columns and
// Rows (sizes in tenths of a millimetre), Cells (only cells that differ from
// an empty plain cell) and Regions (table rows). Data files fill the cells by
// their names. See docs/print-formats.md.
#include "gridformatfile.h"

#include "gridcell.h"
#include "gridctrl.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace {

const char kRoot[] = "GridFormat";
const char kBorderLetters[] = "LTRB";

// The writers pass c_str() of the returned temporary straight to pugixml, which copies the value
// before the temporary ends.
std::string Utf8(const QString &text)
{
    return text.toStdString();
}

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// False when the file cannot be opened or does not parse, an empty file included. load_buffer
// works on its own copy, so bytes may go when the function returns.
bool Load(pugi::xml_document &doc, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Bit i stands for letter i of kBorderLetters, so L is 1, T 2, R 4 and B 8: "LB" gives 9. Order
// and case of the letters in the text do not matter and other characters are ignored.
// BordersToText goes by the same table, so reordering it changes the meaning of both directions.
unsigned BordersFromText(const QString &text)
{
    unsigned sides = 0;
    for (int i = 0; i < 4; ++i)
        if (text.contains(QLatin1Char(kBorderLetters[i]), Qt::CaseInsensitive))
            sides |= 1u << i;
    return sides;
}

QString BordersToText(unsigned sides)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        if (sides & (1u << i))
            text += QLatin1Char(kBorderLetters[i]);
    return text;
}

void ReadCell(CGridCtrl &grid, const pugi::xml_node &node)
{
    const int row = node.attribute("row").as_int(-1);
    const int col = node.attribute("col").as_int(-1);
    // A missing row or col reads as -1 and the element is skipped, as is one outside the grid. The
    // row and column counts must therefore be set before the cells are read.
    if (row < 0 || col < 0 || row >= grid.GetRowCount() || col >= grid.GetColumnCount())
        return;
    // The type is set before everything else, so that text, name and look are given to a cell that
    // already has its final type.
    const QString type = Text(node.attribute("type").as_string());
    if (!type.isEmpty())
        grid.SetCellType(row, col, type);
    grid.SetItemText(row, col, Text(node.attribute("text").as_string()));
    grid.SetCellName(row, col, Text(node.attribute("name").as_string()));
    if (node.attribute("align"))
        grid.SetItemFormat(row, col, node.attribute("align").as_uint());
    // One of these three attributes is enough to give the cell a font of its own. WriteCell writes
    // the family with every font, so an italic it saved is picked up here too.
    if (node.attribute("font") || node.attribute("size") || node.attribute("bold")) {
        QFont font(Text(node.attribute("font").as_string()));
        if (node.attribute("size").as_int() > 0)
            font.setPointSize(node.attribute("size").as_int());
        font.setBold(node.attribute("bold").as_bool());
        font.setItalic(node.attribute("italic").as_bool());
        grid.SetItemFont(row, col, font);
    }
    if (node.attribute("fg"))
        grid.SetItemFgColour(row, col, QColor(Text(node.attribute("fg").as_string())));
    if (node.attribute("bg"))
        grid.SetItemBkColour(row, col, QColor(Text(node.attribute("bg").as_string())));
    if (CGridCell *cell = grid.GetCell(row, col))
        cell->SetBorders(BordersFromText(Text(node.attribute("border").as_string())));
    // The file holds whole spans, while SetCellCombine takes the rows and columns beyond the
    // first: rowspan 1 with colspan 3 passes 0 and 2. The floor of 0 covers a zero or negative
    // span next to a larger one.
    const int rowSpan = node.attribute("rowspan").as_int(1);
    const int colSpan = node.attribute("colspan").as_int(1);
    if (rowSpan > 1 || colSpan > 1)
        grid.SetCellCombine(row, col, std::max(0, rowSpan - 1), std::max(0, colSpan - 1));
}

void WriteCell(const CGridCtrl &grid, pugi::xml_node cells, int row, int col)
{
    const CGridCell *cell = grid.GetCell(row, col);
    const CCellRange span = grid.GetMergedRange(row, col);
    const bool merged = span.IsValid() && (span.GetRowSpan() > 1 || span.GetColSpan() > 1);
    // Only the top left cell of a merged block is written; its rowspan and colspan stand for the
    // others.
    if (merged && (span.minRow != row || span.minCol != col))
        return;
    const bool plain = !cell
                       || (cell->GetText().isEmpty() && cell->GetName().isEmpty() && !cell->HasFormat()
                           && !cell->GetFont() && !cell->GetTextClr().isValid()
                           && !cell->GetBackClr().isValid() && cell->GetBorders() == 0
                           && QString::fromLatin1(cell->GetClassName()) == QLatin1String("CGridCell"));
    // A plain cell that heads a merge still gets an element, since the span has no other place in
    // the file.
    if (plain && !merged)
        return;
    pugi::xml_node node = cells.append_child("Cell");
    node.append_attribute("row") = row;
    node.append_attribute("col") = col;
    if (merged) {
        node.append_attribute("rowspan") = span.GetRowSpan();
        node.append_attribute("colspan") = span.GetColSpan();
    }
    if (!cell)
        return;
    // The ordinary class is left out, and ReadCell leaves the type alone when the attribute is
    // missing.
    if (QString::fromLatin1(cell->GetClassName()) != QLatin1String("CGridCell"))
        node.append_attribute("type") = cell->GetClassName();
    if (!cell->GetName().isEmpty())
        node.append_attribute("name") = Utf8(cell->GetName()).c_str();
    if (!cell->GetText().isEmpty())
        node.append_attribute("text") = Utf8(cell->GetText()).c_str();
    // An align attribute is written only for a cell with a format of its own, so that a cell
    // without one is still without one after reading.
    if (cell->HasFormat())
        node.append_attribute("align") = cell->GetFormat();
    if (const QFont *font = cell->GetFont()) {
        node.append_attribute("font") = Utf8(font->family()).c_str();
        if (font->pointSize() > 0)
            node.append_attribute("size") = font->pointSize();
        if (font->bold())
            node.append_attribute("bold") = 1;
        if (font->italic())
            node.append_attribute("italic") = 1;
    }
    if (cell->GetTextClr().isValid())
        node.append_attribute("fg") = Utf8(cell->GetTextClr().name()).c_str();
    if (cell->GetBackClr().isValid())
        node.append_attribute("bg") = Utf8(cell->GetBackClr().name()).c_str();
    if (cell->GetBorders() != 0)
        node.append_attribute("border") = Utf8(BordersToText(cell->GetBorders())).c_str();
}

bool InAnyRegion(const std::vector<GridRegion> &regions, int row)
{
    return std::any_of(regions.begin(), regions.end(),
                       [row](const GridRegion &r) { return row >= r.first && row <= r.last; });
}

// The text a data element gives its cells: blank when marked empty.
QString CellValue(const pugi::xml_node &element)
{
    if (QString::fromUtf8(element.attribute("empty").as_string()).compare(QLatin1String("TRUE"), Qt::CaseInsensitive)
        == 0)
        return QString();
    return Text(element.child_value());
}

// A line is empty when no element in it has more than white space to give: one without elements
// counts, and so does one whose elements are all marked empty="TRUE".
bool IsEmptyLine(const pugi::xml_node &rs)
{
    for (pugi::xml_node cell = rs.first_child(); cell; cell = cell.next_sibling())
        if (cell.type() == pugi::node_element && !CellValue(cell).trimmed().isEmpty())
            return false;
    return true;
}

// Appends count rows after the region's last row, each a copy of its look,
// names and merges; regions further down move with them.
void GrowRegion(CGridCtrl &grid, std::vector<GridRegion> &regions, GridRegion &region, int count)
{
    // The old last row stays the pattern for every copy; region.last itself moves only after the
    // loop. New row k goes in at source + k, so the copies follow one another and the pattern row
    // keeps its index.
    const int source = region.last;
    std::vector<CCellRange> merges;
    // Only merges lying wholly within the pattern row are repeated; one that spans several rows is
    // not. They are collected before the loop, which adds merges of its own.
    for (const CCellRange &range : grid.GetMergedRanges())
        if (range.minRow == source && range.maxRow == source)
            merges.push_back(range);
    for (int k = 1; k <= count; ++k) {
        const int row = grid.InsertRow(QString(), source + k);
        if (row < 0)
            return;
        grid.SetRowHeight(row, grid.GetRowHeight(source));
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            const CGridCell *look = grid.GetCell(source, c);
            if (!look)
                continue;
            grid.SetCellType(row, c, QString::fromLatin1(look->GetClassName()));
            // Looked up after the type is set, so that the look and the name go to the cell of the
            // new type.
            if (CGridCell *cell = grid.GetCell(row, c)) {
                cell->CopyLookFrom(*look);
                cell->SetName(look->GetName());
            }
        }
        for (const CCellRange &range : merges)
            grid.SetCellCombine(row, range.minCol, 0, range.maxCol - range.minCol);
    }
    // With last row 5 and 3 new rows, a region at 8 to 9 moves to 11 to 12, and the grown region
    // then ends at 8. Regions above keep their rows.
    for (GridRegion &other : regions)
        if (&other != &region && other.first > source) {
            other.first += count;
            other.last += count;
        }
    region.last += count;
}

void FillRow(CGridCtrl &grid, int row, const pugi::xml_node &rs)
{
    QHash<QString, QString> values;
    // The first element of a name wins and later ones are ignored. A named cell for which the line
    // has no element is not touched.
    for (pugi::xml_node cell = rs.first_child(); cell; cell = cell.next_sibling())
        if (cell.type() == pugi::node_element && !values.contains(Text(cell.name())))
            values.insert(Text(cell.name()), CellValue(cell));
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        const QString name = grid.GetCellName(row, c);
        if (!name.isEmpty() && values.contains(name))
            grid.SetItemText(row, c, values.value(name));
    }
}

} // namespace

namespace GridFormatFile {

// The file is parsed and its root checked before the grid is touched, so a false return leaves
// grid and regions as they were. After that the order matters: counts first, then sizes and cells,
// which need their rows and columns to exist, and last the regions, which are checked against the
// row count.
bool ReadLayout(CGridCtrl &grid, std::vector<GridRegion> &regions, const QString &path,
                bool forEditing)
{
    pugi::xml_document doc;
    if (!Load(doc, path))
        return false;
    const pugi::xml_node root = doc.child(kRoot);
    if (!root)
        return false;
    grid.DeleteAllItems();
    regions.clear();
    // The sizes below are in this mode's unit, a tenth of a millimetre: a width of 250 is 25 mm.
    grid.SetMapMode(MM_LOMETRIC);
    grid.SetGridLines(forEditing ? GVL_BOTH : GVL_NONE);
    grid.SetEditable(forEditing);
    grid.SetBkColor(Qt::white);
    std::vector<int> widths;
    std::vector<int> heights;
    for (pugi::xml_node col : root.child("Columns").children("Column"))
        widths.push_back(col.attribute("width").as_int(0));
    for (pugi::xml_node row : root.child("Rows").children("Row"))
        heights.push_back(row.attribute("height").as_int(0));
    grid.SetColumnCount(static_cast<int>(widths.size()));
    grid.SetRowCount(static_cast<int>(heights.size()));
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(0);
    for (size_t c = 0; c < widths.size(); ++c)
        grid.SetColumnWidth(static_cast<int>(c), std::max(0, widths[c]));
    for (size_t r = 0; r < heights.size(); ++r)
        grid.SetRowHeight(static_cast<int>(r), std::max(0, heights[r]));
    for (pugi::xml_node cell : root.child("Cells").children("Cell"))
        ReadCell(grid, cell);
    for (pugi::xml_node node : root.child("Regions").children("Region")) {
        GridRegion region{Text(node.attribute("id").as_string()), node.attribute("first").as_int(-1),
                          node.attribute("last").as_int(-1)};
        // Later code relies on this check: a region kept here has at least one row and ends inside
        // the grid. In a grid of 5 rows, 3 to 4 is kept and 3 to 5 is dropped.
        if (region.first >= 0 && region.first <= region.last && region.last < grid.GetRowCount())
            regions.push_back(region);
    }
    return true;
}

// Both files are read and checked before the first cell changes, so a false return leaves the grid
// as it was. Then the named cells are blanked, the tables filled and grown, and the plain fields
// placed last, when the regions have their final rows.
bool FillLayout(CGridCtrl &grid, std::vector<GridRegion> &regions, const QString &controlPath,
                const QString &dataPath, const QString &formatId, bool onlyListed,
                bool skipEmptyLines)
{
    pugi::xml_document data;
    if (!Load(data, dataPath))
        return false;
    const pugi::xml_node project = data.document_element().child("Project");
    if (!project)
        return false;

    // What the format takes: its Project's field names and Report ids.
    QSet<QString> fields;
    QSet<QString> reports;
    pugi::xml_document control;
    // Without onlyListed the control file is not opened and formatId plays no part: whatever the
    // data holds may be used.
    if (onlyListed) {
        if (!Load(control, controlPath))
            return false;
        pugi::xml_node format;
        for (pugi::xml_node child : control.document_element().children())
            if (child.type() == pugi::node_element && Text(child.attribute("id").as_string()) == formatId) {
                format = child;
                break;
            }
        if (!format)
            return false;
        for (pugi::xml_node child : format.child("Project").children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (Text(child.name()) == QLatin1String("Report"))
                reports.insert(Text(child.attribute("id").as_string()));
            else
                fields.insert(Text(child.name()));
        }
    }

    // Named places print blank unless the data fills them.
    for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            if (!grid.GetCellName(r, c).isEmpty())
                grid.SetItemText(r, c, QString());

    // Tables from the lowest region up, so that growing one moves only filled rows.
    std::vector<GridRegion *> order;
    // Pointers into regions, not copies, because GrowRegion changes the bounds there and the plain
    // fields below are placed by them. The vector must not gain or lose elements while order is in
    // use.
    for (GridRegion &region : regions)
        order.push_back(&region);
    std::sort(order.begin(), order.end(), [](const GridRegion *a, const GridRegion *b) { return a->first > b->first; });
    for (GridRegion *region : order) {
        // A region whose id is not listed keeps its rows, and their named cells stay blank; the
        // same goes for one without a Report in the data.
        if (onlyListed && !reports.contains(region->id))
            continue;
        pugi::xml_node report;
        for (pugi::xml_node node : project.children("Report"))
            if (Text(node.attribute("id").as_string()) == region->id) {
                report = node;
                break;
            }
        if (!report)
            continue;
        std::vector<pugi::xml_node> lines;
        for (pugi::xml_node rs : report.child("Record").children("Rs"))
            if (!skipEmptyLines || !IsEmptyLine(rs))
                lines.push_back(rs);
        // Rows 4 to 6 give room for 3 lines. With 5 lines the region grows by 2 and ends at row 8,
        // and the lines fill rows 4 to 8. With fewer lines than room the rows left over stay,
        // their named cells blank.
        const int room = region->last - region->first + 1;
        if (static_cast<int>(lines.size()) > room)
            GrowRegion(grid, regions, *region, static_cast<int>(lines.size()) - room);
        for (size_t k = 0; k < lines.size(); ++k)
            FillRow(grid, region->first + static_cast<int>(k), lines[k]);
    }

    // Plain fields fill every cell of their name outside the tables.
    QHash<QString, QString> values;
    for (pugi::xml_node field : project.children()) {
        const QString name = Text(field.name());
        // Reports were dealt with above, and of several fields with one name the first is taken.
        if (field.type() != pugi::node_element || name == QLatin1String("Report") || values.contains(name))
            continue;
        if (!onlyListed || fields.contains(name))
            values.insert(name, CellValue(field));
    }
    for (int r = 0; r < grid.GetRowCount(); ++r) {
        // Table rows are left out even where a cell has the name of a plain field: its text comes
        // from the table's line or stays blank. The bounds already include the rows added above.
        if (InAnyRegion(regions, r))
            continue;
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            const QString name = grid.GetCellName(r, c);
            if (!name.isEmpty() && values.contains(name))
                grid.SetItemText(r, c, values.value(name));
        }
    }
    return true;
}

// Builds the whole document in memory and replaces the file only at the end. The grid does not
// hold the page margins, so they are carried over from the file already at path.
bool WriteLayout(const CGridCtrl &grid, const std::vector<GridRegion> &regions, const QString &path)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version") = 1;
    pugi::xml_node styles = root.append_child("Styles");
    pugi::xml_document old;
    // This has to come before the new file takes the old one's place. With no readable file at
    // path, or no Print element in it, Styles is written empty.
    if (Load(old, path)) {
        const pugi::xml_node print = old.select_node("//Styles/Print").node();
        if (print)
            styles.append_copy(print);
    }
    pugi::xml_node cols = root.append_child("Columns");
    // Each column gets an element, whatever its width, because ReadLayout takes the count and the
    // index from the elements' number and order. The rows below follow the same rule.
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        cols.append_child("Column").append_attribute("width") = grid.GetColumnWidth(c);
    pugi::xml_node rows = root.append_child("Rows");
    for (int r = 0; r < grid.GetRowCount(); ++r)
        rows.append_child("Row").append_attribute("height") = grid.GetRowHeight(r);
    pugi::xml_node cells = root.append_child("Cells");
    for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            WriteCell(grid, cells, r, c);
    pugi::xml_node regionsNode = root.append_child("Regions");
    for (const GridRegion &region : regions) {
        pugi::xml_node node = regionsNode.append_child("Region");
        node.append_attribute("id") = Utf8(region.id).c_str();
        node.append_attribute("first") = region.first;
        node.append_attribute("last") = region.last;
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    // QSaveFile writes to a temporary file and puts it in place on commit. If a write fails,
    // commit returns false and the old file is kept, which is why the result of write is not
    // looked at.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string bytes = out.str();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.commit();
}

} // namespace GridFormatFile
