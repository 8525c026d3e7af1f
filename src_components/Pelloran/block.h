// Block: a group of glyphs drawn in list order (the page's head, one body
// per record row, the foot). A block owns its glyphs: Delete() frees them,
// the destructor frees only the list, so an owner calls Delete() first.
// Adding a glyph moves it from layout-file to page coordinates (AddRect),
// using the geometry of the page the block belongs to (its parent).
#pragma once

#include "glyph.h"

#include <pugixml.hpp>

#include <vector>

class CRecord;
class Page;

class Block : public Glyph
{
public:
    Block() = default;
    Block(const Block &) = default;             // shares the glyph pointers
    Block &operator=(const Block &) = default;
    void Draw(QPainter *painter) override;
    ~Block() override;

    // Moves the block; its glyphs move with it.
    void SetRect(int l, int t, int r, int b) override;
    using Glyph::SetRect;
    int PtInRect(QPoint p) override { return Glyph::PtInRect(p); }
    // Union of the glyph rectangles; with no glyphs the last union stays.
    CRect *GetUnionRect() override;

    // Appends and lays the glyph out.
    virtual void Add(Glyph *glyph);
    // Takes the glyph out (not freed) and takes back its layout.
    virtual void Remove(Glyph *glyph);
    // The last selectable glyph holding the point, scanning from the end.
    virtual int PtInRect(QPoint p, Glyph *&found);
    // Layout-file to page coordinates, and back.
    virtual void AddRect(Glyph *glyph);
    virtual void RemoveRect(Glyph *glyph);
    // Frees every glyph and empties the block (rectangle 0, 0, 0, 0).
    virtual void Delete();
    virtual int Size() const { return int(m_glyphs.size()); }
    // First glyph with that exact name, else nullptr.
    virtual Glyph *At(const char *id);
    // Throws std::out_of_range outside the list.
    virtual Glyph *At(int i);

    // Builds the glyphs of one section ("head", "body", "foot") read at y =
    // top; "data" attributes take their values from rows' row `row`.
    // Returns the height used (0 when the file or section is missing).
    int LoadXmlFile(const QString &xmlFile, const char *section, int top, CRecord *rows, int row);
    int LoadSection(const pugi::xml_node &section, int top, CRecord *rows, int row);
    // Value of an attribute of the first element of that name in the file;
    // out is left alone when there is no such element.
    static void GetXmlAttr(const QString &xmlFile, const char *element, const char *attribute, QString &out);
    // Writes the glyphs as children of parent.
    void SaveXmlFile(pugi::xml_node &parent);

    int GetStartTop() const { return m_startTop; }
    int GetLowestBottom() const { return m_lowestBottom; }

protected:
    // The page this block belongs to, if any.
    Page *OwnerPage() const;

    std::vector<Glyph *> m_glyphs;
    CRect m_unionRect;
    int m_startTop = 0;
    int m_lowestBottom = 0;
};
