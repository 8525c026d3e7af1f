// GlyphFactory: element kinds to glyphs and back.
#include "glyphfactory.h"

#include "imageglyph.h"
#include "lineglyph.h"
#include "staticglyph.h"
#include "tableglyph.h"
#include "src/rectglyph.h"

// Maps an element's attributes to a glyph and back, choosing the class by the lower-cased element
// name on the way in and by dynamic_cast on the way out. CreateGlyph applies what is particular to
// a kind, then SetCommonAttr applies what the kinds share. Border sides travel as a bit mask: a
// border of 1 gives 15, otherwise the sides equal to 1 are combined, so left and right alone give
// 1 | 4 = 5. GetGlyphAttr takes the same bits apart again.
static std::uint8_t BorderFlag(const GlyphAttr &a)
{
    if (a.border == 1)
        return 15;
    return std::uint8_t((a.borderLeft == 1 ? 1 : 0) | (a.borderTop == 1 ? 2 : 0) | (a.borderRight == 1 ? 4 : 0)
                        | (a.borderBottom == 1 ? 8 : 0));
}

Glyph *GlyphFactory::CreateGlyph(GlyphAttr &a)
{
    const QString kind = a.elementName.toLower();
    Glyph *glyph = nullptr;
    if (kind == u"staticglyph") {
        auto *g = new StaticGlyph(a.text);
        g->SetBorderFlag(BorderFlag(a));
        g->SetFont(a.fontSize, a.bold, a.italic, a.underline);
        g->SetAlign(a.xAlign, a.yAlign);
        g->SetPrint(a.print);
        g->SetSelected(a.selected);
        glyph = g;
    } else if (kind == u"lineglyph") {
        auto *g = new LineGlyph;
        // A line takes no border sides, and the element's print and selected values are not
        // applied to it.
        g->SetBorderFlag(0);
        g->SetLineWay(a.lineWay);
        glyph = g;
    } else if (kind == u"rectglyph") {
        auto *g = new RectGlyph;
        g->SetPrint(a.print);
        g->SetSelected(a.selected);
        g->SetBorderFlag(BorderFlag(a));
        glyph = g;
    } else if (kind == u"tableglyph") {
        auto *g = new TableGlyph;
        g->SetBorderFlag(BorderFlag(a));
        g->SetColCount(a.cols);
        g->SetRowCount(a.rows);
        g->SetRowHeight(a.rowHeights);
        g->SetColWidth(a.colWidths);
        g->SetPrint(a.print);
        g->SetSelected(a.selected);
        glyph = g;
    } else if (kind == u"imageglyph") {
        auto *g = new ImageGlyph;
        g->SetPrint(a.print);
        g->SetSelected(a.selected);
        // For images the text attribute carries the image source; GetGlyphAttr puts it back there.
        g->SetImage(a.text);
        glyph = g;
    } else {
        // Leaves before SetCommonAttr, which uses the glyph without a null test. Callers have to
        // expect null for an unknown name.
        return nullptr;
    }
    SetCommonAttr(glyph, a);
    return glyph;
}

void GlyphFactory::SetCommonAttr(Glyph *g, GlyphAttr &a)
{
    // Must come before SetBackColor, which turns the fill on for any colour but white. With a fill
    // of 0 and a red background the glyph ends up filled; in the other order the 0 would win.
    g->SetBackClrFill(a.backFill);
    g->SetRect(&a.rect);
    g->SetName(a.id.toUtf8().constData());
    // Red 255, green 128, blue 0 become 0x000080FF. The parts are not masked, so each has to lie
    // within 0 to 255.
    g->SetFrontColor(COLORREF(a.frontR) | COLORREF(a.frontG) << 8 | COLORREF(a.frontB) << 16);
    g->SetBackColor(COLORREF(a.backR) | COLORREF(a.backG) << 8 | COLORREF(a.backB) << 16);
    g->SetBorderWidth(a.borderWidth);
}

void GlyphFactory::GetGlyphAttr(Glyph *g, GlyphAttr &a)
{
    auto *image = dynamic_cast<ImageGlyph *>(g);
    // Image glyphs keep the class name "glyph", which the reader skips.
    a.elementName = image ? QStringLiteral("imageglyph") : QString::fromUtf8(g->GetClassNameA());
    a.rect = *g->GetRect();
    a.id = QString::fromUtf8(g->GetName());
    const std::uint8_t flag = g->GetBorderFlag();
    a.borderLeft = flag & 1 ? 1 : 0;
    a.borderTop = flag & 2 ? 1 : 0;
    a.borderRight = flag & 4 ? 1 : 0;
    a.borderBottom = flag & 8 ? 1 : 0;
    // The reader takes "border" 1 as all four sides: anything less is 0.
    a.border = (flag & 15) == 15 ? 1 : 0;
    a.backFill = g->GetBackClrFill();
    const COLORREF back = g->GetBackColor(), front = g->GetFrontColor();
    a.backR = int(back & 0xFF); a.backG = int((back >> 8) & 0xFF); a.backB = int((back >> 16) & 0xFF);
    a.frontR = int(front & 0xFF); a.frontG = int((front >> 8) & 0xFF); a.frontB = int((front >> 16) & 0xFF);
    a.borderWidth = g->GetBorderWidth();
    // The result is not needed: a glyph in no table still gets its text copied into tableIn.
    a.ParseTableIn(g->GetTableIn().c_str());
    if (auto *s = dynamic_cast<StaticGlyph *>(g)) {
        s->GetFontSetting(a.fontSize, a.bold, a.italic, a.underline);
        a.text = s->GetString();
        a.xAlign = s->GetXAlign();
        a.yAlign = s->GetYAlign();
    } else if (auto *l = dynamic_cast<LineGlyph *>(g)) {
        a.lineWay = l->GetLineWay();
    } else if (auto *t = dynamic_cast<TableGlyph *>(g)) {
        a.rows = t->GetRowCount();
        a.cols = t->GetColCount();
        a.rowHeights = t->GetRowHeight();
        a.colWidths = t->GetColWidth();
    } else if (image) {
        a.text = image->GetImageSrc();
    }
}

void GlyphFactory::DeleteGlyph(Glyph *glyph)
{
    delete glyph;
}
