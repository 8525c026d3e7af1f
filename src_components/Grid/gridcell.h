// The plain grid cell and the base of every cell kind: it keeps what the
// callers put into a cell (text, format, colours, font, state, the number
// and the three hidden texts) and draws and edits itself. The other kinds
// override drawing and editing.
#pragma once

#include "gridtypes.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <memory>

class QFontMetrics;
class QPainter;
class QPalette;
class QWidget;
class GridModel;
struct GridRow;

// What a cell needs to know from the grid to draw itself.
struct GridDrawContext {
    bool selected = false;
    bool focused = false;
    bool fixed = false;
    bool listMode = false;
    bool printing = false;
    QColor defaultBk;
    QColor defaultFg;
    QColor fixedBk;
    QColor highlight;
    QColor highlightText;
    QFont font;
};

class CGridCell
{
public:
    CGridCell();
    virtual ~CGridCell();
    CGridCell(const CGridCell &) = delete;
    CGridCell &operator=(const CGridCell &) = delete;

    // "CGridCell", "CGridCellCheck", ..., "CGridCellStat" for a formula cell.
    virtual const char *GetClassName() const { return "CGridCell"; }

    void SetText(const QString &text);
    const QString &GetText() const { return m_text; }
    void SetFormat(unsigned format);
    unsigned GetFormat() const;
    bool HasFormat() const { return m_formatSet; }
    // Read-only and the caller's bits are kept; selected and focused are
    // answered from the grid's selection.
    void SetState(unsigned state);
    unsigned GetState() const;
    bool IsSelected() const;
    bool IsFocused() const;
    bool IsReadOnly() const { return (m_state & GVIS_READONLY) != 0; }
    bool IsFixed() const;
    void SetData(intptr_t data) { m_data = data; }
    intptr_t GetData() const { return m_data; }
    void SetName(const QString &name);
    const QString &GetName() const { return m_name; }
    void SetCellMemo(const QString &memo);
    QString GetCellMemo() const;
    void SetItemMemo(const QString &memo);
    QString GetItemMemo() const;
    void SetBackClr(const QColor &colour);
    QColor GetBackClr() const { return m_bk; }
    void SetTextClr(const QColor &colour);
    QColor GetTextClr() const { return m_fg; }
    void SetFont(const QFont &font);
    const QFont *GetFont() const;
    // Sides with a line (GridBorder bits), drawn on screen and on paper; on
    // a merged block the top-left cell's sides frame the whole block.
    void SetBorders(unsigned sides);
    unsigned GetBorders() const;
    void DrawBorders(QPainter *painter, const QRect &rect) const;

    // The text as the user sees it (export and print use it).
    virtual QString GetShownText() const { return m_text; }
    virtual void Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const;
    // Editing in place; nullptr means the cell is not edited through an editor.
    virtual QWidget *CreateEditor(QWidget *parent) const;
    virtual void SetEditorData(QWidget *editor) const;
    // Takes the edited value; false when nothing changed.
    virtual bool TakeEditorData(QWidget *editor);
    // A press at pos inside the cell's rect, before the selection moves;
    // true when the cell changed.
    virtual bool OnClickDown(const QRect &rect, const QPoint &pos)
    {
        Q_UNUSED(rect);
        Q_UNUSED(pos);
        return false;
    }
    // False for kinds the user changes without an editor (check boxes).
    virtual bool IsEditableKind() const { return true; }
    // Width and height the content needs (AutoSize).
    virtual QSize GetContentSize(const QFontMetrics &metrics) const;
    // A new cell of the same kind and settings (options, style), without content.
    virtual std::unique_ptr<CGridCell> CloneLook() const;
    // Copies text, format, state, data, hidden texts, colours and font.
    void CopyContentFrom(const CGridCell &other);
    // Copies only the look: format, colours, font and borders.
    void CopyLookFrom(const CGridCell &other);

    static int ToQtFlags(unsigned format);

protected:
    // Asks the grid to repaint after a change made through the cell.
    void Changed() const;
    void DrawBackground(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const;
    QColor TextColour(const GridDrawContext &ctx) const;
    // The cell's font or the grid's; on paper sized in pixels, so that it
    // scales with the page like the cells do.
    QFont DrawFont(const GridDrawContext &ctx) const;
    void DrawText(QPainter *painter, const QRect &rect, const GridDrawContext &ctx,
                  const QString &text) const;
    void DrawFocus(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const;

private:
    friend class GridModel;
    struct Extras;
    Extras &extras();

    QString m_text;
    QString m_name;
    intptr_t m_data = 0;
    unsigned m_format = 0;
    unsigned m_state = 0;
    bool m_formatSet = false;
    QColor m_bk;
    QColor m_fg;
    std::unique_ptr<Extras> m_extras;
    // Where the cell lives, so that it can answer its selection state.
    GridModel *m_model = nullptr;
    const GridRow *m_row = nullptr;
    int m_col = -1;
};
