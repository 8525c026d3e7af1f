// Text drawing: tooth runs, character kinds, line breaks, marks and the
// equal pieces of centred text.
#include "pellorantest.h"
#include "src/markglyph.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(ToothNotation, RunsAndLabels)
{
    const struct { const char *text; const char *right; const char *left; int mode; int consumed; } cases[] = {
        {"*11*12*21", "21", "1", 1, 9},   // 12 and 11 left of the stroke, 21 right of it
        {"*11 *41", "1", "", 1, 3},       // lower-jaw token ends the run
        {"*51*52", "BA", "", 1, 6},       // primary teeth, descending
        {"*56", "6", "", 1, 3},
        {"*31*33*48 x", "8", "13", 2, 9},
        {"*21 *22  ", "", "12", 1, 7},
    };
    for (const auto &c : cases) {
        QString right, left;
        int mode = 0, consumed = 0;
        TeechGlyph::ParseRun(QString::fromUtf8(c.text), right, left, mode, consumed);
        EXPECT_EQ(right, c.right) << c.text;
        EXPECT_EQ(left, c.left) << c.text;
        EXPECT_EQ(mode, c.mode) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(ToothNotation, TokensMarksAndCharacterKinds)
{
    const struct { const char *text; int pos; int teech; int mark; int kind; } cases[] = {
        {"*19", 0, 0, 0, 1},     // tooth 9: the asterisk is text
        {"*11", 0, 1, 0, 1},
        {"*1", 0, 0, 0, 1},
        {"&y", 0, 0, 1, 1},
        {"&n", 0, 0, 1, 1},
        {"&x", 0, 0, 0, 1},
        {"牙", 0, 0, 0, 2},
        {"a\nb", 1, 0, 0, 3},
        {"a\\nb", 1, 0, 0, 3},
        {"a\\", 1, 0, 0, 1},
        {"a\rb", 1, 0, 0, 4},
    };
    for (const auto &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(TeechGlyph::IsTeech(t, c.pos), c.teech) << c.text;
        EXPECT_EQ(TextGlyph::IsText(t, c.pos), c.kind) << c.text;
    }
    for (const auto &c : cases)
        EXPECT_EQ(MarkGlyph::IsMark(QString::fromUtf8(c.text), c.pos), c.mark) << c.text;
}

// Height used by one band of left-aligned text, and the ink it left.
int RowHeight(const QString &text, QImage *out = nullptr)
{
    QImage image = WhiteImage(300, 200);
    QPainter p(&image);
    const QFont font = EngineFont(16);
    const int used = StaticGlyph::DrawStaticOneRow(&p, 0, 0, 300, 200, 0, 0, 0, &font, text);
    p.end();
    if (out)
        *out = image;
    return used;
}

TEST(StaticText, LineBreaksOfEveryKind)
{
    const int h = QFontMetrics(EngineFont(16)).height();
    const int two = int(h * 1.3) + h;
    EXPECT_EQ(RowHeight("abc"), h);
    for (const char *t : {"abc\ndef", "abc\\ndef", "abc\r\ndef"})
        EXPECT_EQ(RowHeight(QString::fromUtf8(t)), two) << t;
    QImage image;
    RowHeight("abc\\ndef", &image);
    // "def" starts again at the left edge, one line lower.
    const QRect second = InkBox(image, QRect(0, int(h * 1.3), 300, h));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_LT(second.left(), 12);
    EXPECT_LT(second.right(), 60);
}

TEST(StaticText, LongTextWrapsAndStopsHalfALineBelowTheRectangle)
{
    const QFont font = EngineFont(16);
    const int h = QFontMetrics(font).height();
    QImage image = WhiteImage(100, 300);
    QPainter p(&image);
    const QString text = QString(60, QChar(u'字'));
    const int used = StaticGlyph::DrawStaticOneRow(&p, 0, 0, 100, 3 * h, 0, 0, 0, &font, text);
    p.end();
    EXPECT_GE(used, 3 * h);   // lines of h + 4 down to the rectangle's bottom
    const QRect ink = InkBox(image, image.rect());
    EXPECT_LE(ink.bottom(), 3 * h + h / 2 + h);
    EXPECT_GT(ink.bottom(), 2 * h);
    // A tooth run wider than the row goes on at the left edge, one line lower.
    QImage teeth = WhiteImage(100, 200);
    QPainter q(&teeth);
    const int wrapped = StaticGlyph::DrawStaticOneRow(&q, 0, 0, 60, 200, 0, 0, 0, &font,
                                                      QStringLiteral("*18*17*16*15*14*13*12*11"));
    q.end();
    EXPECT_GT(wrapped, h);
}

TEST(StaticText, MarksAndToothCrossesDrawLines)
{
    const struct { const char *text; bool ink; } cases[] = {{"&y", true}, {"&n", true}, {"*11*21", true}};
    for (const auto &c : cases) {
        QImage image;
        RowHeight(QString::fromUtf8(c.text), &image);
        EXPECT_EQ(!InkBox(image, image.rect()).isEmpty(), c.ink) << c.text;
    }
    // A cross is two lines: a long horizontal stroke under the labels.
    QImage cross;
    RowHeight("*11*12*21", &cross);
    const int h = QFontMetrics(EngineFont(16)).height();
    const int c = QFontMetrics(EngineFont(16)).averageCharWidth();
    int longest = 0;
    for (int y = 0; y < 60; ++y) {
        int run = 0;
        for (int x = 0; x < 300; ++x)
            run = IsInk(cross, x, y) ? run + 1 : 0, longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 3 * 2 * c);   // three labels of 2c each
    EXPECT_TRUE(IsInk(cross, c / 2 + 2 * c * 2, h / 2));  // the vertical stroke after two labels
}

TEST(StaticText, CentredTextIsCutIntoEqualPiecesBetweenCharacters)
{
    const QString six = QStringLiteral("病历信息打印");
    EXPECT_EQ(StaticGlyph::SplitPieces(six, 3), (QStringList{"病历", "信息", "打印"}));
    // "中a文" is 5 bytes: two pieces of 2 bytes, the cut never halves a character.
    EXPECT_EQ(StaticGlyph::SplitPieces(QStringLiteral("中a文"), 2), (QStringList{"中", "a文"}));
    EXPECT_EQ(StaticGlyph::SplitPieces(QStringLiteral("a中b"), 2), (QStringList{"a", "中b"}));

    const QFont font = EngineFont(16);
    const int width = QFontMetrics(font).horizontalAdvance(six) / 2;
    QImage image = WhiteImage(width + 20, 120);
    QPainter p(&image);
    CRect rect(10, 0, 10 + width, 120);
    StaticGlyph::DrawStatic(&p, rect, 1, 0, 0, &font, six);
    p.end();
    const int pieceWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("病历"));
    for (int band = 0; band < 3; ++band) {
        const QRect ink = InkBox(image, QRect(0, band * 40, image.width(), 40));
        ASSERT_FALSE(ink.isEmpty()) << band;
        EXPECT_NEAR(ink.center().x(), 11 + width / 2, 3) << band;
        EXPECT_LE(ink.width(), pieceWidth + 1) << band;
    }
}

TEST(StaticText, NoCurrentViewKeepsY)
{
    ASSERT_EQ(GlyphManager::Instance()->GetCurrentView(), nullptr);
    QImage image = WhiteImage(40, 40);
    QPainter p(&image);
    p.setFont(EngineFont(16));
    int y = 1075;
    TextGlyph::DrawTextA(&p, 0, y, QStringLiteral("a"));
    EXPECT_EQ(y, 1075);
}

}
