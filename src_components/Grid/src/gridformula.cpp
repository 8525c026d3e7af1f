// Recursive-descent evaluation of a formula. Any fault (syntax, unknown
// cell, a failed cell, division by zero) ends the evaluation with an error
// text; nothing throws.
#include "gridformula.h"

#include "gridcellname.h"
#include "trace.h"

#include <QLocale>

#include <limits>
#include <vector>

namespace {

// Each grammar level is one method: Expression splits at + and -, Term at * and /, Factor guards
// the nesting, Primary reads a sign, a parenthesis, a number or a name. They share m_pos, and an
// empty Value unwinds through them once Fail has kept the reason. An object serves one Run, since
// position, depth and error are not reset, and it holds the text and the callback by reference, so
// both must outlive it.
class Parser
{
public:
    Parser(const QString &text, const GridFormula::CellValue &cellValue)
        : m_text(text), m_cellValue(cellValue)
    {
    }

    GridFormula::Result Run()
    {
        GridFormula::Result result;
        const std::optional<double> value = Expression();
        SkipSpace();
        // A complete value may still leave text behind: "2 3" reads the 2, skips the blank and
        // stops at index 2, which is reported as position 3.
        if (value && m_error.isEmpty() && m_pos < m_text.size())
            Fail(QStringLiteral("unexpected text at %1").arg(m_pos + 1));
        if (!m_error.isEmpty() || !value) {
            result.error = m_error.isEmpty() ? QStringLiteral("syntax error") : m_error;
            return result;
        }
        result.ok = true;
        result.value = *value;
        return result;
    }

private:
    using Value = std::optional<double>;

    // The first error is kept, so a later call cannot replace the message closest to the cause.
    void Fail(const QString &error)
    {
        if (m_error.isEmpty())
            m_error = error;
    }

    void SkipSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Skips blanks even when the answer is no, which is why blanks may stand before operators,
    // commas and brackets without further care. Number and Word do not skip, so their callers do
    // it first.
    bool Peek(QChar c)
    {
        SkipSpace();
        return m_pos < m_text.size() && m_text.at(m_pos) == c;
    }

    bool Take(QChar c)
    {
        if (!Peek(c))
            return false;
        ++m_pos;
        return true;
    }

    bool Expect(QChar c)
    {
        if (Take(c))
            return true;
        // Peek has already passed the blanks, so the position names the offending character,
        // counted from 1.
        Fail(QStringLiteral("'%1' expected at %2").arg(c).arg(m_pos + 1));
        return false;
    }

    // Looping rather than recursing to the right makes equal operators group from the left:
    // "10-4-3" becomes 6, then 3. Products are already finished when Term returns, so "1+2*3" adds
    // 1 and 6.
    Value Expression()
    {
        Value left = Term();
        while (left) {
            if (Take(u'+')) {
                const Value right = Term();
                left = right ? Value(*left + *right) : std::nullopt;
            } else if (Take(u'-')) {
                const Value right = Term();
                left = right ? Value(*left - *right) : std::nullopt;
            } else {
                break;
            }
        }
        return left;
    }

    Value Term()
    {
        Value left = Factor();
        while (left) {
            if (Take(u'*')) {
                const Value right = Factor();
                left = right ? Value(*left * *right) : std::nullopt;
            } else if (Take(u'/')) {
                const Value right = Factor();
                // The operator fails on a zero divisor, while the function DIV yields 0: "4/0" is
                // an error, "DIV(4,0)" is 0.
                if (right && *right == 0) {
                    Fail(QStringLiteral("division by zero"));
                    return std::nullopt;
                }
                left = right ? Value(*left / *right) : std::nullopt;
            } else {
                break;
            }
        }
        return left;
    }

    // Parentheses, signs and function arguments all recurse through here, so this one counter
    // bounds the whole recursion. It is lowered on return and therefore measures open levels, not
    // the length of the formula.
    Value Factor()
    {
        // Deep nesting ends as an error, not as a full stack.
        if (++m_depth > kMostNesting) {
            Fail(QStringLiteral("nested too deeply"));
            return std::nullopt;
        }
        const Value v = Primary();
        --m_depth;
        return v;
    }

    Value Primary()
    {
        // The sign applies to the next Factor alone, so "-2*3" is (-2)*3 and "2*-3" is accepted.
        // Repeated signs recurse and count as nesting.
        if (Take(u'-')) {
            const Value v = Factor();
            return v ? Value(-*v) : std::nullopt;
        }
        if (Take(u'+'))
            return Factor();
        if (Take(u'(')) {
            const Value v = Expression();
            if (!v || !Expect(u')'))
                return std::nullopt;
            return v;
        }
        SkipSpace();
        if (m_pos >= m_text.size()) {
            Fail(QStringLiteral("unexpected end"));
            return std::nullopt;
        }
        const QChar c = m_text.at(m_pos);
        if (c.isDigit() || c == u'.')
            return Number();
        if (IsLetter(c))
            return NameOrCall();
        Fail(QStringLiteral("unexpected '%1' at %2").arg(c).arg(m_pos + 1));
        return std::nullopt;
    }

    static bool IsLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

    Value Number()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == u'.'))
            ++m_pos;
        bool ok = false;
        const double v = QLocale::c().toDouble(m_text.mid(start, m_pos - start), &ok);
        if (!ok) {
            Fail(QStringLiteral("bad number at %1").arg(start + 1));
            return std::nullopt;
        }
        return v;
    }

    // Letters then digits: a cell name; letters then "(": a function.
    QString Word()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && IsLetter(m_text.at(m_pos)))
            ++m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    bool CellName(const QString &word, int &row, int &col)
    {
        if (GridCellName::Parse(word, row, col))
            return true;
        Fail(QStringLiteral("unknown name %1").arg(word));
        return false;
    }

    Value Cell(int row, int col)
    {
        const Value v = m_cellValue(row, col);
        if (!v)
            Fail(QStringLiteral("cell %1 has no value").arg(GridCellName::Make(row, col)));
        return v;
    }

    Value NameOrCall()
    {
        const QString word = Word();
        // A word ending in a digit is not taken as a function, so "A1(2)" reads the cell A1 and
        // then fails on the parenthesis. Function names match in either case because of toUpper.
        if (Peek(u'(') && !word.isEmpty() && !word.back().isDigit())
            return Call(word.toUpper());
        int row = 0;
        int col = 0;
        if (!CellName(word, row, col))
            return std::nullopt;
        return Cell(row, col);
    }

    Value Call(const QString &name)
    {
        // NameOrCall has already seen this parenthesis. The function that follows must consume the
        // closing one itself.
        Take(u'(');
        if (name == QLatin1String("SUM"))
            return Sum();
        if (name == QLatin1String("RATE"))
            return Rate();
        if (name == QLatin1String("SUB") || name == QLatin1String("DIV"))
            return Pair(name == QLatin1String("SUB"));
        if (name == QLatin1String("MMULT") || name == QLatin1String("MIX")) {
            // The arguments are passed over without being evaluated, so an unknown cell in them is
            // no error, and "MIX(1,2)+5" gives 5.
            if (!SkipArguments())
                return std::nullopt;
            Trace("TOLV:GRID %s is not supported, its result is 0 TOLV.Debug", qPrintable(name));
            return 0.0;
        }
        Fail(QStringLiteral("unknown function %1").arg(name));
        return std::nullopt;
    }

    // Arguments of SUM: ranges "A1:B5" or expressions.
    Value Sum()
    {
        double total = 0;
        // "SUM()" is 0, but a comma demands another argument: "SUM(1,)" fails at the closing
        // parenthesis.
        if (Take(u')'))
            return total;
        do {
            const Value part = RangeOrExpression();
            if (!part)
                return std::nullopt;
            total += *part;
        } while (Take(u','));
        if (!Expect(u')'))
            return std::nullopt;
        return total;
    }

    Value RangeOrExpression()
    {
        SkipSpace();
        // Whether a word starts a range shows only at the colon behind it. For "A1+2" the word is
        // read, no colon follows, and m_pos goes back to start so that Expression reads the
        // argument from its beginning.
        const qsizetype start = m_pos;
        if (m_pos < m_text.size() && IsLetter(m_text.at(m_pos))) {
            const QString first = Word();
            if (Take(u':')) {
                SkipSpace();
                const QString last = Word();
                int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
                if (!CellName(first, r1, c1) || !CellName(last, r2, c2))
                    return std::nullopt;
                return RangeSum(r1, c1, r2, c2);
            }
            m_pos = start;
        }
        return Expression();
    }

    // The corners may come in either order, "B5:A1" sums the same cells as "A1:B5". One cell
    // without a value fails the whole sum; whether an empty cell counts as 0 is up to the
    // callback.
    Value RangeSum(int r1, int c1, int r2, int c2)
    {
        double total = 0;
        for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r) {
            for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c) {
                const Value v = Cell(r, c);
                if (!v)
                    return std::nullopt;
                total += *v;
            }
        }
        return total;
    }

    Value Pair(bool subtract)
    {
        const Value a = Expression();
        if (!a || !Expect(u','))
            return std::nullopt;
        const Value b = Expression();
        if (!b || !Expect(u')'))
            return std::nullopt;
        if (subtract)
            return *a - *b;
        return *b == 0 ? 0.0 : *a / *b;
    }

    // An unset bound is open, and Holds then skips its test. For "[0,100,0.1)" the value 0 is
    // inside and 100 is not.
    struct Band {
        std::optional<double> lower;
        std::optional<double> upper;
        bool lowerIncluded = false;
        bool upperIncluded = false;
        double rate = 0;
        bool Holds(double v) const
        {
            if (lower && (lowerIncluded ? v < *lower : v <= *lower))
                return false;
            if (upper && (upperIncluded ? v > *upper : v >= *upper))
                return false;
            return true;
        }
    };

    // An empty bound (nothing before the next comma) is open.
    bool Bound(std::optional<double> &bound)
    {
        // The comma is looked at but not taken, because ParseBand expects it after both bounds,
        // given or empty.
        if (Peek(u','))
            return true;
        const Value v = Expression();
        if (!v)
            return false;
        bound = *v;
        return true;
    }

    // The opening bracket decides about the lower bound and the closing one, after the rate, about
    // the upper. "(100,,0.2]" thus has an excluded lower bound of 100, no upper bound and the rate
    // 0.2.
    bool ParseBand(Band &band)
    {
        if (Take(u'['))
            band.lowerIncluded = true;
        else if (!Expect(u'('))
            return false;
        if (!Bound(band.lower) || !Expect(u','))
            return false;
        if (!Bound(band.upper) || !Expect(u','))
            return false;
        const Value rate = Expression();
        if (!rate)
            return false;
        band.rate = *rate;
        if (Take(u']'))
            band.upperIncluded = true;
        else if (!Expect(u')'))
            return false;
        return true;
    }

    // "RATE(150,[0,100,0.1),[100,,0.2))" skips the first band, as 150 is not below 100, and
    // returns 0.2 from the second. The bands are all parsed before the first is tested, so a fault
    // in a later band fails the formula even if an earlier one holds. Where bands overlap, the
    // first one listed wins.
    Value Rate()
    {
        const Value value = Expression();
        if (!value)
            return std::nullopt;
        std::vector<Band> bands;
        while (Take(u',')) {
            Band band;
            if (!ParseBand(band))
                return std::nullopt;
            bands.push_back(band);
        }
        if (!Expect(u')'))
            return std::nullopt;
        for (const Band &band : bands) {
            if (band.Holds(*value))
                return band.rate;
        }
        return 0.0;
    }

    // Checks that the parentheses of an unsupported function close.
    bool SkipArguments()
    {
        // Starts at 1 for the parenthesis Call has taken; the loop ends just behind its partner.
        int depth = 1;
        while (m_pos < m_text.size() && depth > 0) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
        }
        if (depth != 0)
            Fail(QStringLiteral("')' expected"));
        return depth == 0;
    }

    static constexpr int kMostNesting = 200;

    const QString &m_text;
    const GridFormula::CellValue &m_cellValue;
    // Index of the next unread character; messages add 1 to it.
    qsizetype m_pos = 0;
    int m_depth = 0;
    QString m_error;
};

} // namespace

GridFormula::Result GridFormula::Evaluate(const QString &formula, const CellValue &cellValue)
{
    // Blank text gets its own message here; the parser would report an unexpected end.
    if (formula.trimmed().isEmpty()) {
        Result empty;
        empty.error = QStringLiteral("empty formula");
        return empty;
    }
    return Parser(formula, cellValue).Run();
}
