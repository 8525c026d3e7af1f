// TeechGlyph: tooth tokens to crosses.
#include "teechglyph.h"

#include "src/drawhelpers.h"

#include <QFontMetrics>

#include <vector>

// Reads a run of tooth tokens and draws it as a cross with the labels grouped by the patient's
// side. ParseRun sorts the tokens into two label strings and reports the jaw and the length used;
// DrawTeech decides from the room left whether the cross stays whole or breaks over two lines;
// _DrawTeech draws the strokes and labels of one part. Sizes come from the painter's current font.
TeechGlyph::TeechGlyph() { m_className = "teechglyph"; }
TeechGlyph::~TeechGlyph() = default;

static bool IsToothDigit(QChar c) { return c >= u'1' && c <= u'8'; }

int TeechGlyph::IsTeech(const QString &text, int pos)
{
    return pos >= 0 && pos + 3 <= text.size() && text[pos] == u'*' && IsToothDigit(text[pos + 1])
                   && IsToothDigit(text[pos + 2])
               ? 1 : 0;
}

void TeechGlyph::ParseRun(const QString &text, QString &right, QString &left, int &mode, int &consumed)
{
    struct Label { int tooth; QChar text; };
    std::vector<Label> r, l;
    mode = 0;
    consumed = 0;
    const int len = int(text.size());
    int p = 0;
    while (p < len) {
        // Spaces between tokens are skipped, but consumed moves only after a full token, so
        // trailing spaces stay with the caller.
        if (text[p] == u' ') { ++p; continue; }
        if (text[p] != u'*' || p + 3 > len)
            break;
        const QChar q = text[p + 1];
        if (!IsToothDigit(q))
            break;
        const int quadrant = q.digitValue();
        const int jaw = (quadrant == 1 || quadrant == 2 || quadrant == 5 || quadrant == 6) ? 1 : 2;
        // The first token fixes the jaw. One of the other jaw ends the run: "*11*41" consumes 3
        // characters and leaves "*41" for a cross of its own.
        if (mode == 0)
            mode = jaw;
        else if (jaw != mode)
            break;
        const QChar t = text[p + 2];
        if (!IsToothDigit(t))
            break;
        const int tooth = t.digitValue();
        // "*53" is labelled C; teeth 6 to 8 in quadrants 5 to 8 keep their digit.
        const QChar label = quadrant >= 5 && tooth <= 5 ? QChar(u'A' + (tooth - 1)) : t;
        const bool patientRight = quadrant == 1 || quadrant == 4 || quadrant == 5 || quadrant == 8;
        auto &group = patientRight ? r : l;
        auto at = group.begin();
        // Insertion keeps each group sorted whatever the input order, with equal teeth in the
        // order read: "*11*13*21" gives right "31" and left "1".
        while (at != group.end() && (patientRight ? at->tooth >= tooth : at->tooth <= tooth))
            ++at;
        group.insert(at, Label{tooth, label});
        consumed = p + 3;
        p += 3;
    }
    right.clear();
    left.clear();
    for (const Label &x : r) right += x.text;
    for (const Label &x : l) left += x.text;
}

int TeechGlyph::DrawTeech(QPainter *painter, int x, int &y, int left, int right, const QString &text,
                          int &consumed, int)
{
    // The cross starts 4 above the text line; after a break y is set to y0 + 4 to keep that
    // distance.
    int y0 = y - 4;
    const QFontMetrics fm(painter->font());
    const int h = fm.height(), c = fm.averageCharWidth();
    QString r, l;
    int mode = 0;
    ParseRun(text, r, l, mode, consumed);
    // Number of labels that fit, each two average characters wide: from x 20 to 100 with c = 5 it
    // is 80 / 10 = 8. It can be negative when x is already past the edge, hence the std::max
    // below.
    const int n = c > 0 ? (right - x) / (2 * c) : 0;
    if (r.size() + l.size() <= n)
        return _DrawTeech(painter, x, y0, r, l, mode);
    // The right group fits but not both, so the left group moves to the next line with its own
    // upright stroke.
    if (r.size() <= n) {
        _DrawTeech(painter, x, y0, r, QString(), mode);
        x = left;
        y0 += h + 4;
        y = y0 + 4;
    } else {
        _DrawTeech(painter, x, y0, r.left(std::max(n, 0)), QString(), mode);
        x = left;
        y0 += h + 4;
        y = y0 + 4;
        // The rest of the right group and then the left group share the second line; their width
        // is not checked again.
        x = _DrawTeech(painter, left, y0, r.mid(std::max(n, 0)), QString(), mode) + 4;
    }
    return _DrawTeech(painter, x, y0, QString(), l, mode);
}

int TeechGlyph::_DrawTeech(QPainter *p, int x, int y, const QString &right, const QString &left, int mode)
{
    const QFontMetrics fm(p->font());
    const int h = fm.height(), c = fm.averageCharWidth(), a = fm.ascent();
    const int w = 2 * c;
    const int nR = int(right.size()), nL = int(left.size());
    using pelloran::LineTo;
    // drawText expects the baseline, so the ascent is added to make ly the top of the label.
    auto label = [&](int lx, int ly, QChar ch) { p->drawText(lx, ly + a, QString(ch)); };
    if (mode == 1) {
        if (nR > 0) {
            // With x = 10, c = 5 and two labels, the horizontal runs from 10 to 32, the upright
            // stands at 30, the labels start at 12 and 22, and x moves on to 32.
            LineTo(p, x, y + 2 + h, x + w * nR + 2, y + 2 + h);
            LineTo(p, x + w * nR, y + 4 + h, x + w * nR, y);
            for (int k = 0; k < nR; ++k) label(x + w * k + 2, y + 2, right[k]);
            x += w * nR + 2;
        }
        if (nL > 0) {
            LineTo(p, x, y + 2 + h, x + w * nL + 2, y + 2 + h);
            // The right group has already drawn the shared upright; without one the left group
            // draws it and shifts its labels by 3.
            if (nR == 0) {
                LineTo(p, x + 2, y + 4 + h, x + 2, y);
                x += 3;
            }
            for (int k = 0; k < nL; ++k) label(x + w * k + 2, y + 2, left[k]);
            x += w * nL + 2;
        }
    } else {
        // Same layout mirrored: the horizontal lies above the labels and the upright hangs down
        // from it.
        if (nR > 0) {
            LineTo(p, x, y + 2, x + w * nR + 4, y + 2);
            LineTo(p, x + w * nR, y, x + w * nR, y + 4 + h);
            for (int k = 0; k < nR; ++k) label(x + w * k + 4, y + 2, right[k]);
            x += w * nR + 4;
        }
        if (nL > 0) {
            LineTo(p, x, y + 2, x + w * nL + 4, y + 2);
            if (nR == 0) {
                LineTo(p, x + 2, y, x + 2, y + 4 + h);
                x += 3;
            }
            for (int k = 0; k < nL; ++k) label(x + w * k + 2, y + 2, left[k]);
            x += w * nL + 2;
        }
    }
    return x;
}
