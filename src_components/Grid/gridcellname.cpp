// Cell names and the reading of numbers from cell texts.
#include "gridcellname.h"

#include <QLocale>

namespace GridCellName {

QString ColumnLetters(int col)
{
    QString letters;
    // Letters have no zero digit, hence the n - 1 in both places. Column 28 gives 27 % 26 = 1,
    // "B", then n = 27 / 26 = 1 gives "A": "AB". Zero or less gives an empty string.
    for (int n = col; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString Make(int row, int col)
{
    return ColumnLetters(col) + QString::number(row);
}

// row and col are written only on success. " ab12 " is trimmed and raised to "AB12", then read as
// column 1 * 26 + 2 = 28, row 12.
bool Parse(const QString &name, int &row, int &col)
{
    const QString text = name.trimmed().toUpper();
    qsizetype i = 0;
    long long c = 0;
    while (i < text.size() && text.at(i) >= u'A' && text.at(i) <= u'Z') {
        c = c * 26 + (text.at(i).unicode() - u'A' + 1);
        // Stopping inside the loop keeps a long run of letters from overflowing c and lets the
        // later cast to int fit.
        if (c > 1000000)
            return false;
        ++i;
    }
    if (i == 0 || i == text.size())
        return false;
    bool ok = false;
    const int r = text.mid(i).toInt(&ok);
    // toInt also accepts a sign, so "A-3" would pass without this check; ok catches numbers too
    // large for int.
    for (qsizetype k = i; k < text.size(); ++k)
        if (!text.at(k).isDigit())
            return false;
    if (!ok)
        return false;
    row = r;
    col = static_cast<int>(c);
    return true;
}

CCellID Locate(const QString &name)
{
    int row = 0;
    int col = 0;
    return Parse(name, row, col) ? CCellID(row, col) : CCellID();
}

double LeadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && text.at(i).isDigit()) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == u'.') {
        ++i;
        while (i < text.size() && text.at(i).isDigit()) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    qsizetype end = i;
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        // An exponent counts only with a digit after it: "2.5e3x" gives 2500, "3e" gives 3.
        if (j < text.size() && text.at(j).isDigit()) {
            while (j < text.size() && text.at(j).isDigit())
                ++j;
            end = j;
        }
    }
    return QLocale::c().toDouble(text.mid(start, end - start));
}

} // namespace GridCellName
