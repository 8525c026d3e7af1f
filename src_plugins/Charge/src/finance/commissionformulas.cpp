#include "commissionformulas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace CommissionFormulas {

namespace {

constexpr int kFormulaLength = 255;
const char kFormulaSection[] = "[math]";

QString &OverriddenPath()
{
    static QString path;
    return path;
}

QStringList FormulaFileLines()
{
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsSectionLine(const QString &line) { return line.trimmed().startsWith(QLatin1Char('[')); }

bool IsMathSection(const QString &line)
{
    return line.trimmed().compare(QLatin1String(kFormulaSection), Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line, empty for other lines.
QString LineKey(const QString &line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    return equals > 0 ? line.left(equals).trimmed() : QString();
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
    bool inMath = false;
    for (const QString &line : FormulaFileLines()) {
        if (IsSectionLine(line)) {
            inMath = IsMathSection(line);
            continue;
        }
        if (inMath && LineKey(line).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed().left(kFormulaLength);
    }
    return DefaultFormula(key);
}

bool Write(const QString &key, const QString &formula)
{
    QStringList lines = FormulaFileLines();
    const QString entry = key + QLatin1Char('=') + formula;
    int section = -1;
    int end = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        if (!IsSectionLine(lines[i]))
            continue;
        if (section >= 0) {
            end = i;
            break;
        }
        if (IsMathSection(lines[i]))
            section = i;
    }
    if (section < 0) {
        lines << QString::fromLatin1(kFormulaSection) << entry;
    } else {
        int found = -1;
        for (int i = section + 1; i < end && found < 0; ++i)
            if (LineKey(lines[i]).compare(key, Qt::CaseInsensitive) == 0)
                found = i;
        if (found >= 0)
            lines[found] = entry;
        else
            lines.insert(end, entry);
    }
    QSaveFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return file.commit();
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
        if (i - start < 2) {
            start = -1;
            continue;
        }
        if (IsFormulaFunction(text.mid(start, lastLetter - start + 1)))
            continue;
        text.replace(lastLetter + 1, i - lastLetter - 1, number);
        i = lastLetter + number.size();   // the closing character comes next
        start = -1;
    }
    return text;
}

} // namespace CommissionFormulas
