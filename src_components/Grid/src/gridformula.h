// The formula language of the grid manager: cell names, numbers, + - * /,
// parentheses and the functions SUM(a:b, ...), SUB(a,b), DIV(a,b),
// RATE(value, bands...), MMULT(...) and MIX(...). A band of RATE is
// "[" or "(" lower "," upper "," rate "]" or ")": square brackets include the
// bound, round ones exclude it, an empty bound is open. RATE gives the rate
// of the band the whole value falls in (0 when none).
#pragma once

#include <QString>

#include <functional>
#include <optional>

class GridFormula
{
public:
    // The value of a cell, or nothing when the cell is unknown or failed.
    using CellValue = std::function<std::optional<double>(int row, int col)>;

    struct Result {
        bool ok = false;
        double value = 0;
        QString error;
    };

    static Result Evaluate(const QString &formula, const CellValue &cellValue);
};
