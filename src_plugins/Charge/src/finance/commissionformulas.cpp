/*
 * Stores the commission formulas and rewrites them for other rows. Read and Write open the profile
 * file anew on each call, at the path FilePath returns, so no formula is cached between calls and
 * a path set with SetFilePath takes effect at once. RetargetFormulaRow works on the text alone and
 * touches no file.
 */
#include "commissionformulas.h"

#include "profilefile.h"

#include <QCoreApplication>
#include <QDir>

namespace CommissionFormulas {

namespace {

constexpr int kFormulaLength = 255;
const char kFormulaSection[] = "math";

// An empty path means no override, so setting an empty one brings back the file beside the
// program.
QString &OverriddenPath()
{
    static QString path;
    return path;
}

} // namespace

const QStringList &Keys()
{
    static const QStringList keys = {QStringLiteral("E3"), QStringLiteral("G3"), QStringLiteral("H3"),
                                     QStringLiteral("I3")};
    return keys;
}

QString DefaultFormula(const QString &key)
{
    if (key == QLatin1String("E3"))
        return QStringLiteral("D3*1.15");
    if (key == QLatin1String("G3"))
        return QStringLiteral("(B3-C3-E3)*RATE(B3-C3-E3,[,20000,0.2],(20000,,0.15])");
    if (key == QLatin1String("H3"))
        return QStringLiteral("B3-C3-E3-F3-G3");
    if (key == QLatin1String("I3"))
        return QStringLiteral("H3*0.15");
    return {};
}

QString FilePath()
{
    if (!OverriddenPath().isEmpty())
        return OverriddenPath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("account_math_set.ini"));
}

void SetFilePath(const QString &path) { OverriddenPath() = path; }

QString Read(const QString &key)
{
    return CProfileFile(FilePath()).ReadString(QLatin1String(kFormulaSection), key, DefaultFormula(key), kFormulaLength);
}

bool Write(const QString &key, const QString &formula)
{
    CProfileFile file(FilePath());
    file.WriteString(QLatin1String(kFormulaSection), key, formula);
    // The change reaches the disk only here, so the result of Save is the result of Write.
    return file.Save();
}

bool IsFormulaFunction(const QString &name)
{
    static const QStringList functions = {QStringLiteral("MMULT"), QStringLiteral("SUM"), QStringLiteral("SUB"),
                                          QStringLiteral("DIV"),   QStringLiteral("MIX"), QStringLiteral("RATE")};
    return functions.contains(name, Qt::CaseInsensitive);
}

// A run starts at a letter and goes on over letters and digits; a run that
// spells a function stays open, so the cell name inside its parentheses
// closes it (its letters are then no function name).
QString RetargetFormulaRow(const QString &formula, int row)
{
    QString text = formula;
    const QString number = QString::number(row);
    int start = -1;
    int lastLetter = -1;
    // Runs one step past the end so that a name closing the text is handled too, such as G3 in
    // B3-C3-E3-F3-G3.
    for (int i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar();
        if (i < text.size() && c.isLetter() && c.unicode() < 128) {
            if (start < 0)
                start = i;
            lastLetter = i;
            continue;
        }
        if (i < text.size() && c.isDigit() && c.unicode() < 128)
            continue;
        if (start < 0)
            continue;
        // A single letter without a digit is no cell name and is dropped.
        if (i - start < 2) {
            start = -1;
            continue;
        }
        if (IsFormulaFunction(text.mid(start, lastLetter - start + 1)))
            continue;
        // Replaces just the digits after the last letter. For row 12, D3*1.15 becomes D12*1.15;
        // the digits of 1.15 follow no letter and stay.
        text.replace(lastLetter + 1, i - lastLetter - 1, number);
        i = lastLetter + number.size();   // the closing character comes next
        start = -1;
    }
    return text;
}

} // namespace CommissionFormulas
