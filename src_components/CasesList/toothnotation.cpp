/*
 * Turns the tooth tokens at the start of a text into two ordered label lists for one jaw. ReadRun
 * walks the text, asks IsToothToken whether a token starts at the current position, gets its label
 * from Label and lets Place insert it on the proper side. Tooth digits are kept in lists parallel
 * to the labels, because labels such as "IV" cannot be ordered by themselves.
 */
#include "toothnotation.h"

namespace ToothNotation {

namespace {

bool IsToothDigit(QChar c)
{
    return c >= u'1' && c <= u'8';
}

QString Label(int quadrant, int tooth, bool roman)
{
    static const char *const kRoman[] = {"I", "II", "III", "IV", "V"};
    // Tokens such as "*57" also pass IsToothToken; the limit of 5 keeps them from indexing past
    // kRoman, and they get the plain number.
    if (quadrant >= 5 && tooth <= 5)
        return roman ? QString::fromLatin1(kRoman[tooth - 1]) : QString(QChar(u'A' + tooth - 1));
    return QString::number(tooth);
}

// Keeps a group ordered by tooth digit (descending for the right side).
void Place(QStringList &labels, QList<int> &teeth, const QString &label, int tooth, bool descending)
{
    // Equal digits are stepped over, so duplicates keep their text order.
    qsizetype at = 0;
    while (at < teeth.size() && (descending ? teeth[at] >= tooth : teeth[at] <= tooth))
        ++at;
    labels.insert(at, label);
    teeth.insert(at, tooth);
}

} // namespace

bool IsToothToken(const QString &text, qsizetype pos)
{
    return pos >= 0 && pos + 3 <= text.size() && text[pos] == u'*' && IsToothDigit(text[pos + 1]) &&
           IsToothDigit(text[pos + 2]);
}

Run ReadRun(const QString &text, bool roman)
{
    Run run;
    QList<int> rightTeeth;
    QList<int> leftTeeth;
    bool jawFixed = false;
    qsizetype p = 0;
    while (p < text.size()) {
        if (text[p] == u' ') {
            ++p;
            continue;
        }
        if (!IsToothToken(text, p))
            break;
        const int quadrant = text[p + 1].digitValue();
        const int tooth = text[p + 2].digitValue();
        const bool upper = quadrant == 1 || quadrant == 2 || quadrant == 5 || quadrant == 6;
        if (jawFixed && upper != run.upper)
            break;
        run.upper = upper;
        jawFixed = true;
        const QString label = Label(quadrant, tooth, roman);
        if (quadrant == 1 || quadrant == 4 || quadrant == 5 || quadrant == 8)
            Place(run.right, rightTeeth, label, tooth, true);
        else
            Place(run.left, leftTeeth, label, tooth, false);
        p += 3;
        // Set only after a token, so trailing blanks are not counted: "*46 *45 x" gives 7.
        run.consumed = p;
    }
    return run;
}

} // namespace ToothNotation
