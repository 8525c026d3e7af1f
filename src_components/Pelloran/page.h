// Page: one printable document built from a layout file and record rows: a
// head block, one body block per row, a foot block, stacked downwards. In
// screen mode it is one long sheet; in paper mode (printing the whole page)
// it is cut into paper pages of paperHeight with gaps, and glyphs that would
// cross a paper edge move to the next paper.
//
// The page owns its blocks and glyphs once built; Delete() frees them (the
// destructor does not), and the view calls it when it goes away. Typical use
// (the view does this, see glyphview.h):
//   page->SetPageProp(file, viewport);    // geometry of the "page" element
//   page->LoadXmlFile(file, &rows);       // head, one body per row, foot
//   page->RefreshPage(&rows);             // after the rows changed
#pragma once

#include "block.h"

class ButtonCommand;
class QWidget;

class Page : public Block
{
public:
    Page();
    Page(const Page &) = default;               // shares the block pointers
    Page &operator=(const Page &) = default;
    void Draw(QPainter *painter) override;
    ~Page() override;

    // Appends a body block and places it below the previous one.
    void Add(Glyph *block) override;
    // Places a block at the running height.
    void AddRect(Glyph *block) override;
    // Frees head, foot and body glyphs and the body blocks.
    void Delete() override;
    // -1 the head, -2 the foot, i >= 0 body i (std::out_of_range past the
    // end), other negatives nullptr.
    Glyph *At(int i) override;
    using Block::At;
    using Block::PtInRect;

    // Frees one body block; the blocks after it keep their places.
    void Delete(Glyph *block);
    // Body index from 0, -1 head, -2 foot, -3 anything else.
    int GetIndex(Block *block) const;
    // Head, foot, then bodies: the first block with a selectable glyph there.
    int PtInRect(QPoint p, Block *&block, Glyph *&glyph);

    // Geometry from the layout's "page" element; leaves paper mode off.
    void SetPageProp(const QString &xmlFile, QWidget *window);
    void SetPageProp(int width, int left, int top, int blockExtern);
    // Builds head, one body per row (at least one) and foot.
    void LoadXmlFile(const QString &xmlFile, CRecord *rows);
    // Delete(), LoadXmlFile() with the same layout, repaint the window.
    void RefreshPage(CRecord *rows);
    // Writes the "page" element and the head section (GB2312 bytes).
    bool SaveXmlFile(const QString &file);

    void SetCommand(ButtonCommand *command) { m_command = command; }
    ButtonCommand *GetCommand() const { return m_command; }

    // In paper mode, a text line whose top falls into the foot band of a
    // paper moves below the head band of the next one.
    int GetTopInPaper(int y) const;

    int GetHeight() const { return m_height; }
    int GetPaperHeight() const { return m_paperHeight; }
    int GetPaperWidth() const { return m_paperWidth; }
    int GetShowPaper() const { return m_paperMode; }
    void SetShowPaper(int mode) { m_paperMode = mode; }
    int GetPageHeadHeight() const { return m_pageHead; }
    int GetPageFootHeight() const { return m_pageFoot; }
    int GetPageExternHeight() const { return m_pageExtern; }
    int GetBlockExternHeight() const { return m_blockExtern; }
    int GetPageLeft() const { return m_pageLeft; }
    int GetPageTop() const { return m_pageTop; }
    int GetWidth() const { return m_width; }
    Block *GetHead() { return &m_head; }
    Block *GetFoot() { return &m_foot; }
    QString GetLayoutFile() const { return m_layoutFile; }

private:
    void FreeBody(Block *block);

    QString m_layoutFile;
    QWidget *m_window = nullptr;
    int m_pageLeft = 0;
    ButtonCommand *m_command = nullptr;
    Block m_head;
    Block m_foot;
    int m_height = 0;
    int m_lastBlockHeight = 0;
    int m_bodyHeight = 0;
    int m_headHeight = 0;
    int m_footHeight = 0;
    int m_width = 0;
    int m_blockExtern = 0;
    int m_pageTop = 0;
    int m_paperHeight = 1090;
    int m_paperWidth = 748;
    int m_paperMode = 1;
    int m_pageHead = 0;
    int m_pageFoot = 0;
    int m_pageExtern = 0;
};
