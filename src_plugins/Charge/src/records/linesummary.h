// A summary of receipts' lines (item lines, repayments) kept by triggers on
// the lines' table and on receipt. A line counts while its receipt is not
// voided, under its receipt's key columns (the receipt's paid day, paid
// state, branch and staff: a keying below) and its own name, category and
// finance category; a line without its receipt counts nowhere, so the order
// in which a copy or a deletion reaches the two tables does not matter.
// Stored routines are not used: a dump without --routines would lose them.
#pragma once

#include "keptsummary.h"

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <vector>

namespace LineSummary {

// The receipt's key of its lines: its paid day, stored date, paid state,
// branch and doctor; or once under each of its nurse, cashier and assistant
// (kind, staff) by paid day, paid state and branch.
enum class Keying { Doctor, Staff };

struct Shape {
    const char *table;                 // the summary's
    const char *lines;                 // the lines' table
    Keying keying;
    bool nameMayBeNull;                // a NULL name is summed as ''
    std::vector<const char *> figures; // the lines' columns it sums, beside their count
};

} // namespace LineSummary

// The six triggers and the rebuild of a shape, made once for the summary's life.
class CLineSummary {
public:
    // tableStatements make the table (each safe to run again); the triggers follow them.
    CLineSummary(const LineSummary::Shape &shape, std::initializer_list<const char *> tableStatements);
    CLineSummary(const CLineSummary &) = delete;
    CLineSummary &operator=(const CLineSummary &) = delete;

    const KeptSummary::Definition &Definition() const { return m_definition; }

private:
    QByteArray m_columns;
    QByteArray m_rebuilt;
    std::vector<QByteArray> m_triggers;
    std::vector<const char *> m_statements;
    KeptSummary::Definition m_definition;
};
