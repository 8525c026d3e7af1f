// Page: geometry, building and placing blocks, paper bands, writing.
#include "page.h"

#include "glyphfactory.h"
#include "record.h"
#include "src/layoutfile.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

using namespace pelloran;

// Stacks a head block, one body block per row and a foot block downwards along a running height,
// and frames the result as one sheet or as separate papers. The geometry must be set before
// LoadXmlFile, which loads each section at the current height, notes the height it returned and
// lets AddRect place the block and move the running height on. RefreshPage frees the old blocks
// and repeats this with the remembered layout file.
Page::Page() = default;
Page::~Page() = default;

void Page::SetPageProp(const QString &xmlFile, QWidget *window)
{
    m_window = window;
    pugi::xml_document doc;
    LoadLayout(xmlFile, doc);
    const pugi::xml_node page = FindElement(doc, "page");
    // Without a "page" element every value comes out as 0, so the blocks stack without gaps.
    auto attr = [&page](const char *name) { return page ? LayoutInt(page.attribute(name).value()) : 0; };
    m_pageLeft = attr("page-left");
    m_pageTop = attr("page-top");
    m_blockExtern = attr("block-extern");
    m_pageExtern = attr("page-extern");
    m_pageHead = attr("page-head");
    m_pageFoot = attr("page-foot");
    m_paperMode = attr("page-paper");
    // Every page starts on screen: paper mode comes only with printing.
    m_paperMode = 0;
    m_width = m_paperWidth;
    m_rect.left = m_pageLeft;
    m_rect.right = m_pageLeft + m_width;
    m_rect.top = m_pageTop;
}

void Page::SetPageProp(int width, int left, int top, int blockExtern)
{
    m_pageLeft = left;
    m_width = width;
    m_blockExtern = blockExtern;
    m_pageTop = top;
    m_rect.left = left;
    m_rect.right = left + width;
}

void Page::LoadXmlFile(const QString &xmlFile, CRecord *rows)
{
    if (xmlFile.isEmpty())
        return;
    // An empty or null rows still gives one body, so the body layout shows once.
    const int n = std::max(1, rows ? rows->GetSize() : 0);
    m_layoutFile = xmlFile;
    // One parse per build, whatever the number of rows.
    pugi::xml_document doc;
    LoadLayout(xmlFile, doc);
    m_height = m_pageTop + (m_paperMode ? 0 : m_pageHead);

    m_head.SetParent(this);
    const int h = m_head.LoadSection(FindElement(doc, "head"), m_height, nullptr, 0);
    // AddRect reads m_lastBlockHeight, so it must be set before a block is placed. With the
    // running height at 30, a head of 100 and a block-extern of 5, the head spans 30 to 135, and
    // the extra step below puts the first body at 140.
    m_lastBlockHeight = m_headHeight = h;
    if (h != 0) {
        AddRect(&m_head);
        m_height += m_blockExtern;
    }
    const pugi::xml_node body = FindElement(doc, "body");
    for (int i = 0; i < n; ++i) {
        auto *block = new Block;
        block->SetParent(this);
        const int b = block->LoadSection(body, m_height, rows, i);
        m_lastBlockHeight = m_bodyHeight = b;
        Add(block);
    }
    m_height += m_blockExtern;
    m_foot.SetParent(this);
    const int f = m_foot.LoadSection(FindElement(doc, "foot"), m_height, nullptr, 0);
    m_lastBlockHeight = m_footHeight = f;
    if (f != 0)
        AddRect(&m_foot);
    // On screen the sheet's frame reaches past the last block by the foot margin; the running
    // height stays as it is.
    if (!m_paperMode)
        m_rect.bottom += m_pageFoot;
}

void Page::RefreshPage(CRecord *rows)
{
    // Loading only appends bodies, so the old ones must go first. Pointers to them held elsewhere
    // are invalid from here on.
    Delete();
    LoadXmlFile(m_layoutFile, rows);
    if (m_window)
        m_window->update();
}

void Page::Add(Glyph *block)
{
    // From here the page owns the block, which must be a Block made with new, because Delete casts
    // it to that and deletes it.
    m_glyphs.push_back(block);
    AddRect(block);
}

void Page::AddRect(Glyph *block)
{
    CRect *r = block->GetRect();
    r->top = m_height;
    m_height += m_blockExtern + m_lastBlockHeight;
    r->bottom = m_height;
    m_rect.bottom = m_height;
    r->left += m_pageLeft;
    r->right += m_pageLeft + m_width;
}

void Page::FreeBody(Block *block)
{
    block->Delete();
    delete block;
    m_rect.bottom -= m_blockExtern + m_bodyHeight;
}

void Page::Delete()
{
    // Head and foot are members, so they are only emptied, while the bodies are deleted as objects
    // too.
    m_head.Delete();
    m_foot.Delete();
    for (Glyph *g : m_glyphs)
        FreeBody(static_cast<Block *>(g));
    m_glyphs.clear();
}

void Page::Delete(Glyph *block)
{
    // Head, foot and unknown pointers are not in this list, so passing one changes nothing.
    auto it = std::find(m_glyphs.begin(), m_glyphs.end(), block);
    if (it == m_glyphs.end())
        return;
    m_glyphs.erase(it);
    FreeBody(static_cast<Block *>(block));
}

Glyph *Page::At(int i)
{
    if (i == -1)
        return &m_head;
    if (i == -2)
        return &m_foot;
    if (i < 0)
        return nullptr;
    return Block::At(i);
}

int Page::GetIndex(Block *block) const
{
    if (block == &m_head)
        return -1;
    if (block == &m_foot)
        return -2;
    auto it = std::find(m_glyphs.begin(), m_glyphs.end(), block);
    return it == m_glyphs.end() ? -3 : int(it - m_glyphs.begin());
}

int Page::PtInRect(QPoint p, Block *&block, Glyph *&glyph)
{
    auto tryBlock = [&](Block *b) {
        // The caller's block and glyph are written only on a hit; when the result is 0 they keep
        // their old values.
        Glyph *found = nullptr;
        if (!b->PtInRect(p, found))
            return false;
        block = b;
        glyph = found;
        return true;
    };
    if (tryBlock(&m_head) || tryBlock(&m_foot))
        return 1;
    for (Glyph *g : m_glyphs)
        if (tryBlock(static_cast<Block *>(g)))
            return 1;
    return 0;
}

int Page::GetTopInPaper(int y) const
{
    if (!m_paperMode)
        return y;
    const int step = std::max(1, m_paperHeight + m_pageExtern);
    const int k = (y - m_pageTop) / step;
    // rest is the distance from y to the lower edge of its paper. With papers of 1090, a gap of
    // 10, head 20, foot 40 and page top 0, y = 1060 leaves 30, less than the foot, and moves to
    // 1060 + 30 + 10 + 20 = 1120. A y of 1095, inside the gap, leaves -5 and lands on 1120 as
    // well.
    const int rest = m_paperHeight * (k + 1) + m_pageExtern * k - (y - m_pageTop);
    return rest < m_pageFoot ? y + rest + m_pageExtern + m_pageHead : y;
}

void Page::Draw(QPainter *painter)
{
    m_head.Draw(painter);
    Block::Draw(painter);
    m_foot.Draw(painter);
    if (IsPrinting(painter))
        return;
    if (m_paperMode) {
        // A running height of 2500 gives 2500 / 1090 + 1 = 3 papers; a single paper gets no frame.
        const int count = m_height / std::max(1, m_paperHeight) + 1;
        if (count == 1)
            return;
        for (int i = 1; i <= count; ++i) {
            // Papers must start at the same step as in GetTopInPaper, or moved lines would not
            // match the frames.
            const int top = m_pageTop + (i - 1) * (m_paperHeight + m_pageExtern);
            const CRect frame(m_pageLeft, top, m_pageLeft + m_width, top + m_paperHeight);
            Draw3D(painter, &frame);
        }
    } else {
        Draw3D(painter, &m_rect);
    }
}

bool Page::SaveXmlFile(const QString &file)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("GB2312");
    // "page" and "head" are written side by side at the top level, not nested.
    pugi::xml_node page = doc.append_child("page");
    if (m_paperMode)
        page.append_attribute("page-paper").set_value("1");
    auto put = [&page](const char *name, int v) { if (v != 0) page.append_attribute(name).set_value(v); };
    put("page-left", m_pageLeft);
    put("page-top", m_pageTop);
    put("page-extern", m_pageExtern);
    put("page-head", m_pageHead);
    put("page-foot", m_pageFoot);
    put("block-extern", m_blockExtern);
    page.append_attribute("page-save").set_value("1");
    pugi::xml_node head = doc.append_child("head");
    m_head.SaveXmlFile(head);
    return SaveLayout(doc, file);
}
