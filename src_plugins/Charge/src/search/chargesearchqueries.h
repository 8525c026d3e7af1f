// The charge pages of the combined search window as data: each page's
// columns, its count and summed columns, and the statement of one screen
// built from the filters the page read. Typed bounds reach SQL only as
// numbers, texts only quoted, the operator only from its four choices.
#pragma once

#include "bus.h"

#include <QString>

#include <span>

namespace ChargeSearchQueries {

constexpr int kScreenRows = 100;

enum class Page { BillNo, Balance, Total, Fee, Doctor, Note, Debt };

// What a column shows of a result row.
enum class Cell {
    Text,       // the field as stored
    Amount,     // the field as a number, two decimals
    Number,     // the patient's record number
    Name,       // the patient's name
    Mobile,     // the patient's mobile, masked without right 201
    Worker,     // the staff name of the field's id
    Typed,      // the receipt number the user typed
    BillState,  // paid or not, voided or not
    Debt,       // fee_need less fee_fact
};

struct Column {
    const char *header;
    int width;
    Cell cell;
    const char *field;
    bool summed;   // its running total goes into the totals row
};

// Columns from 1 (column 0 is the check box); countColumn takes "%d位".
struct PageDef {
    std::span<const Column> columns;
    int countColumn;
};
const PageDef &Definition(Page page);

// The filters a page read from its controls; each page fills its own.
struct Filters {
    QString text;                 // receipt number or note text
    QString op, value;            // balance: operator and value as typed
    QString low, high;            // amount bounds as typed
    QString from, to;             // day (or time) bounds, already formatted
    QString scope = QStringLiteral("1=1");
    QString doctor, cashier, assistant;   // ids, empty: everyone
    bool byChargeTime = false;    // doctor page: oper_time instead of date
    bool withNote = false;        // debt page: the note must hold the text
};

// The statement of the screen starting at offset; empty when the filters
// cannot make one (the page then shows its header only).
QString Statement(Page page, const Filters &filters, int offset);

// The staff scope of the logged-in user for column Server; "1=1" when no
// module answers.
QString ScopeCondition(PFN_BUS_SEND busSend);

// A typed amount as SQL, empty when it is not a number (C locale).
QString NumberText(const QString &typed);

} // namespace ChargeSearchQueries
