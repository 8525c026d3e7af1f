// Block: glyph list, placement of glyphs, reading and writing a section.
#include "block.h"

#include "glyphfactory.h"
#include "page.h"
#include "record.h"
#include "tableglyph.h"
#include "src/layoutfile.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace pelloran;

// Holds a section's glyphs and converts their positions between layout-file and page coordinates.
// LoadSection reads the elements, has the factory make a glyph from each, and places it with Add,
// which calls AddRect; SaveXmlFile goes the other way. AddRect depends on the block's rectangle,
// on m_startTop and on the owning page's geometry, so these must be set before glyphs are added.
// Draw and the hit test then work on page coordinates alone.
Block::~Block() = default;

Page *Block::OwnerPage() const
{
    // Null when there is no parent or the parent is not a Page; the callers then use zero for the
    // page offsets.
    return dynamic_cast<Page *>(m_parent);
}

void Block::Draw(QPainter *painter)
{
    Glyph::Draw(painter);
    const bool printing = IsPrinting(painter);
    // Blocks far outside the clip (a long page, one screenful painted) are
    // skipped; text may spill a little below its block, hence the margin.
    const bool cull = painter->hasClipping();
    const QRectF clip = cull ? painter->clipBoundingRect() : QRectF();
    for (Glyph *g : m_glyphs) {
        if (printing && g->GetPrint() == 0)
            continue;
        // Only nested blocks are tested, so a whole record body is passed over with one
        // comparison. With a clip from 1000 to 1800, a block ending at 890 is skipped, while one
        // ending at 900 is still drawn.
        if (cull && dynamic_cast<Block *>(g)) {
            const CRect *r = g->GetRect();
            if (r->bottom + 100 < clip.top() || r->top - 100 > clip.bottom())
                continue;
        }
        g->Draw(painter);
    }
}

void Block::SetRect(int l, int t, int r, int b)
{
    // Offsets are taken off with the old rectangle and put back with the new one, so m_rect must
    // change between the two loops. Without paper display, a page head of 36 and a start top of 0,
    // a glyph at 150 goes to 114 and then to 250 when the block's top moves from 0 to 100.
    for (Glyph *g : m_glyphs)
        RemoveRect(g);
    m_rect.SetRect(l, t, r, b);
    for (Glyph *g : m_glyphs)
        AddRect(g);
}

CRect *Block::GetUnionRect()
{
    if (!m_glyphs.empty()) {
        // Worked out anew at each call into a member, so the returned pointer shows the latest
        // union and is not a private copy.
        m_unionRect = *m_glyphs.front()->GetRect();
        for (size_t i = 1; i < m_glyphs.size(); ++i)
            m_unionRect.UnionRect(m_unionRect, *m_glyphs[i]->GetRect());
    }
    return &m_unionRect;
}

void Block::Add(Glyph *glyph)
{
    m_glyphs.push_back(glyph);
    AddRect(glyph);
}

void Block::Remove(Glyph *glyph)
{
    auto it = std::find(m_glyphs.begin(), m_glyphs.end(), glyph);
    if (it == m_glyphs.end())
        return;
    m_glyphs.erase(it);
    RemoveRect(glyph);
}

int Block::PtInRect(QPoint p, Glyph *&found)
{
    // Later glyphs are drawn over earlier ones, so the backward scan finds the topmost first. On a
    // miss, found keeps its old value.
    for (auto it = m_glyphs.rbegin(); it != m_glyphs.rend(); ++it)
        if ((*it)->GetRect()->PtInRect(p) && (*it)->GetSelected() != 0) {
            found = *it;
            return 1;
        }
    return 0;
}

void Block::AddRect(Glyph *glyph)
{
    const Page *page = OwnerPage();
    const int pageLeft = page ? page->GetPageLeft() : 0;
    const int pageHead = page ? page->GetPageHeadHeight() : 0;
    CRect *r = glyph->GetRect();
    // Taken before any edge moves, since right and bottom are rebuilt from them.
    const int w = r->Width(), h = r->Height();
    if (!page || !page->GetShowPaper()) {
        r->top += m_rect.top + m_startTop + pageHead;
    } else {
        // The lower bound of 1 keeps the divisions below from dividing by zero when the page has
        // no paper height.
        const int pageTop = page->GetPageTop(), paper = std::max(1, page->GetPaperHeight());
        // Paper numbers of the glyph's top and bottom edges. With page top 20, paper height 1000
        // and start top 950, a glyph from 40 to 100 gives 970 / 1000 = 0 and 1030 / 1000 = 1, so
        // it moves to the start of paper 1.
        const int p1 = (r->top + m_startTop - pageTop) / paper;
        const int p2 = (r->bottom + m_startTop - pageTop) / paper;
        if (p1 == p2)
            r->top += m_rect.top + m_startTop + page->GetBlockExternHeight();
        else   // it would cross a paper edge: the next paper takes it
            r->top = pageTop + p2 * (paper + page->GetPageExternHeight()) + page->GetBlockExternHeight();
    }
    r->bottom = r->top + h;
    r->left += pageLeft + m_rect.left;
    r->right = r->left + w;
    // LoadSection derives the section's height from this, so it has to follow each placed glyph.
    m_lowestBottom = std::max(m_lowestBottom, r->bottom);
}

void Block::RemoveRect(Glyph *glyph)
{
    const Page *page = OwnerPage();
    const int pageLeft = page ? page->GetPageLeft() : 0;
    const int pageHead = page ? page->GetPageHeadHeight() : 0;
    CRect *r = glyph->GetRect();
    const int w = r->Width(), h = r->Height();
    r->left -= pageLeft + m_rect.left;
    r->top -= m_rect.top + m_startTop + pageHead;
    r->right = r->left + w;
    r->bottom = r->top + h;
}

void Block::Delete()
{
    GlyphFactory factory;
    for (Glyph *g : m_glyphs)
        factory.DeleteGlyph(g);
    // Emptied so that Draw and the hit test do not follow freed pointers. A copy of the block
    // shares the same glyphs, so they may be deleted through just one of them.
    m_glyphs.clear();
    m_rect.SetRect(0, 0, 0, 0);
}

Glyph *Block::At(const char *id)
{
    if (!id)
        return nullptr;
    for (Glyph *g : m_glyphs)
        if (std::strcmp(g->GetName(), id) == 0)
            return g;
    return nullptr;
}

Glyph *Block::At(int i)
{
    if (i < 0 || i >= Size())
        throw std::out_of_range("Block::At");
    return m_glyphs[size_t(i)];
}

int Block::LoadXmlFile(const QString &xmlFile, const char *section, int top, CRecord *rows, int row)
{
    pugi::xml_document doc;
    LoadLayout(xmlFile, doc);
    return LoadSection(FindElement(doc, section), top, rows, row);
}

// Applies one attribute by its exact name; unknown names change nothing.
static void ApplyAttr(GlyphAttr &a, const char *name, const char *value, CRecord *rows, int row)
{
    const QString text = QString::fromUtf8(value);
    const int n = LayoutInt(value);
    auto is = [name](const char *s) { return std::strcmp(name, s) == 0; };
    // "text" and "data" fill the same field, so the later attribute in the element wins. Without
    // rows, "data" leaves the text empty.
    if (is("id")) a.id = text;
    else if (is("text")) a.text = text;
    else if (is("data")) a.text = rows ? rows->GetRecord(row, text) : QString();
    else if (is("left")) a.rect.left = n;
    else if (is("top")) a.rect.top = n;
    else if (is("right")) a.rect.right = n;
    else if (is("bottom")) a.rect.bottom = n;
    else if (is("border")) a.border = n;
    else if (is("border-width")) a.borderWidth = n;
    else if (is("border-left")) a.borderLeft = n;
    else if (is("border-top")) a.borderTop = n;
    else if (is("border-right")) a.borderRight = n;
    else if (is("border-bottom")) a.borderBottom = n;
    else if (is("clrbk-fill")) a.backFill = n;
    else if (is("clr-r")) a.frontR = n;
    else if (is("clr-g")) a.frontG = n;
    else if (is("clr-b")) a.frontB = n;
    else if (is("clrbk-r")) a.backR = n;
    else if (is("clrbk-g")) a.backG = n;
    else if (is("clrbk-b")) a.backB = n;
    else if (is("font-size")) a.fontSize = n;
    else if (is("font-bold")) a.bold = n;
    else if (is("font-italic")) a.italic = n;
    else if (is("font-underline")) a.underline = n;
    else if (is("x-align")) a.xAlign = n;
    else if (is("y-align")) a.yAlign = n;
    else if (is("row")) a.rows = n;
    else if (is("col")) a.cols = n;
    else if (is("col-width")) a.colWidths = text;
    else if (is("row-height")) a.rowHeights = text;
    else if (is("line-way")) a.lineWay = n;
    else if (is("print")) a.print = n;
    else if (is("selected")) a.selected = n;
}

int Block::LoadSection(const pugi::xml_node &section, int top, CRecord *rows, int row)
{
    m_startTop = top;
    // Starting at top makes a section without glyphs return a height of 0.
    m_lowestBottom = top;
    if (!section)
        return 0;
    GlyphFactory factory;
    for (pugi::xml_node node : section.children()) {
        if (node.type() != pugi::node_element)
            continue;
        GlyphAttr attr;
        attr.elementName = QString::fromUtf8(node.name());
        bool inTable = false;
        for (pugi::xml_attribute at : node.attributes()) {
            if (std::strcmp(at.name(), "table-in") == 0) {
                // Only a table of this section and a cell inside it place the glyph.
                if (!attr.ParseTableIn(at.value()))
                    continue;
                // At sees only glyphs already built, so a table has to come before its cells in
                // the file. If the lookup fails, the glyph is placed by its own edges.
                auto *table = dynamic_cast<TableGlyph *>(At(attr.tableName.toUtf8().constData()));
                CRect first, last;
                if (table && table->GetCellRect(attr.firstRow, attr.firstCol, first)
                    && table->GetCellRect(attr.lastRow, attr.lastCol, last)) {
                    // The union of the two corner cells covers the whole span; when both are the
                    // same cell, it is just that cell.
                    attr.rect.UnionRect(first, last);
                    inTable = true;
                }
                continue;
            }
            ApplyAttr(attr, at.name(), at.value(), rows, row);
        }
        if (attr.elementName.isEmpty())
            continue;
        Glyph *glyph = factory.CreateGlyph(attr);
        // An element for which the factory makes nothing is passed over, and the rest of the
        // section still loads.
        if (!glyph)
            continue;
        glyph->SetParent(this);
        // The cell's rectangle comes from a table that Add has already placed, so AddRect would
        // add the offsets a second time. The cell address is kept so that SaveXmlFile can write it
        // back.
        if (inTable) {
            m_glyphs.push_back(glyph);
            glyph->SetTableIn(attr.tableIn);
        } else {
            Add(glyph);
        }
    }
    // Read at top 20 with no other offsets, a glyph from 0 to 36 ends at 56, which gives a height
    // of 36.
    return m_lowestBottom - m_startTop;
}

void Block::GetXmlAttr(const QString &xmlFile, const char *element, const char *attribute, QString &out)
{
    pugi::xml_document doc;
    LoadLayout(xmlFile, doc);
    const pugi::xml_node node = FindElement(doc, element);
    // An element that lacks the attribute sets out to an empty string, unlike a missing element.
    if (node)
        out = QString::fromUtf8(node.attribute(attribute).value());
}

void Block::SaveXmlFile(pugi::xml_node &parent)
{
    const Page *page = OwnerPage();
    const int pageLeft = page ? page->GetPageLeft() : 0;
    const int topOffset = page ? page->GetPageTop() + page->GetPageHeadHeight() : 0;
    GlyphFactory factory;
    for (Glyph *g : m_glyphs) {
        GlyphAttr a;
        factory.GetGlyphAttr(g, a);
        pugi::xml_node e = parent.append_child(a.elementName.toUtf8().constData());
        auto num = [&e](const char *name, int v) { e.append_attribute(name).set_value(v); };
        auto str = [&e](const char *name, const QString &v) { e.append_attribute(name).set_value(v.toUtf8().constData()); };
        str("id", a.id);
        // A cell glyph is saved by its address, so its position follows the table at the next
        // load.
        if (a.tableIn.empty()) {
            num("left", a.rect.left - pageLeft);
            num("top", a.rect.top - topOffset);
            num("right", a.rect.right - pageLeft);
            num("bottom", a.rect.bottom - topOffset);
        } else {
            e.append_attribute("table-in").set_value(a.tableIn.c_str());
        }
        num("border", a.border);
        num("border-width", a.borderWidth);
        num("border-left", a.borderLeft);
        num("border-top", a.borderTop);
        num("border-right", a.borderRight);
        num("border-bottom", a.borderBottom);
        num("clrbk-fill", a.backFill);
        num("clr-r", a.frontR);
        num("clr-g", a.frontG);
        num("clr-b", a.frontB);
        num("clrbk-r", a.backR);
        num("clrbk-g", a.backG);
        num("clrbk-b", a.backB);
        num("font-size", a.fontSize);
        num("font-bold", a.bold);
        num("font-italic", a.italic);
        num("font-underline", a.underline);
        num("x-align", a.xAlign);
        num("y-align", a.yAlign);
        num("row", a.rows);
        num("col", a.cols);
        str("row-height", a.rowHeights);
        str("col-width", a.colWidths);
        num("line-way", a.lineWay);
        // This is the text as shown: for a glyph filled through "data", the row's value and not
        // the column name.
        str("text", a.text);
    }
}
