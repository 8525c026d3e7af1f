// StaticGlyph: text in a rectangle with its own font, colour and alignment.
// The text may carry line breaks ("\n" as a control character or as a
// backslash and "n"), tooth tokens ("*11") drawn as crosses and the marks
// "&y" (tick) and "&n" (cross); see textglyph.h and teechglyph.h.
#pragma once

#include "glyph.h"

#include <QStringList>

class StaticGlyph : public Glyph
{
public:
    StaticGlyph();
    explicit StaticGlyph(const QString &text);
    StaticGlyph(const StaticGlyph &) = delete;
    StaticGlyph &operator=(const StaticGlyph &) = delete;
    void Draw(QPainter *painter) override;
    ~StaticGlyph() override;
    virtual QString GetString() const { return m_text; }

    void SetString(const QString &text) { m_text = text; }
    // Pixel height, bold/italic/underline on when exactly 1.
    void SetFont(int size, int bold, int italic, int underline);
    void GetFontSetting(int &size, int &bold, int &italic, int &underline) const;
    const QFont &GetFont() const { return m_font; }
    // x: 0 left, 1 centre, 2 right; y: 0 top, 1 middle, 2 bottom.
    void SetAlign(int x, int y) { m_xAlign = x; m_yAlign = y; }
    int GetXAlign() const { return m_xAlign; }
    int GetYAlign() const { return m_yAlign; }

    // Left-aligned text is one row that wraps by itself; centred and
    // right-aligned text is cut (between characters) into as many equal
    // bands as its width needs, each aligned on its own.
    static void DrawStatic(QPainter *painter, CRect &rect, int xAlign, int yAlign, COLORREF colour,
                           const QFont *font, const QString &text);
    // The text cut into rows pieces of equal GB2312 byte length (the last
    // takes the rest); a cut inside a character moves before it.
    static QStringList SplitPieces(const QString &text, int rows);
    // One band; returns the height used.
    static int DrawStaticOneRow(QPainter *painter, int x, int y, int width, int height, int xAlign, int yAlign,
                                COLORREF colour, const QFont *font, const QString &text);

private:
    QString m_text;
    QFont m_font;
    int m_xAlign = 0;
    int m_yAlign = 0;
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
    int m_fontSize = 0;
};
