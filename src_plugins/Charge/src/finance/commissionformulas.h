// The commission sheet's formulas of columns E, G, H and I: kept per
// workstation in account_math_set.ini beside the program (section "math",
// keys "E3", "G3", "H3", "I3", values of up to 255 characters), and moved
// from the template row to a doctor's row by changing their row numbers.
// The file is read and written here as plain text: a formula holds commas,
// brackets and parentheses that a settings parser would split or quote.
#pragma once

#include <QString>
#include <QStringList>

namespace CommissionFormulas {

// The keys in the order they are loaded and saved.
const QStringList &Keys();
QString DefaultFormula(const QString &key);

// account_math_set.ini beside the program, or the path set for tests.
QString FilePath();
void SetFilePath(const QString &path);

// The key's value in section "math", else its default.
QString Read(const QString &key);
// Replaces or adds the key in section "math", keeping every other line.
bool Write(const QString &key, const QString &formula);

bool IsFormulaFunction(const QString &name);
// Every cell name's row number replaced by row; function names and numbers
// that follow no letters stay.
QString RetargetFormulaRow(const QString &formula, int row);

} // namespace CommissionFormulas
