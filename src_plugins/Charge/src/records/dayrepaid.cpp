// The repayments' summary: its table and triggers (linesummary.h).
#include "dayrepaid.h"

#include "dayreceipts.h"
#include "linesummary.h"

namespace DayRepaid {

namespace {

// The report centre reads a range of the stored dates, the charge windows of the paid days.
const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS day_repaid(day varchar(10) NOT NULL, date varchar(8) NOT NULL default '', paid "
    "tinyint NOT NULL default 0, section varchar(32) NOT NULL, Server varchar(32) NOT NULL, name varchar(100) NOT "
    "NULL, category varchar(32) NOT NULL, finance2 varchar(32) NOT NULL, fact_pay decimal(18,4) NOT NULL default 0, line_count int NOT NULL "
    "default 0, PRIMARY KEY (day, date, paid, section, Server, name, category, finance2), KEY branch_days (section, day), "
    "KEY report_dates (date, Server))ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// Both summaries take their shape from here and differ only in table and keying. The source table
// is repayment, and fact_pay is the one amount both create statements declare beside line_count,
// so another amount needs its column in both tables.
LineSummary::Shape Repaid(const char *table, LineSummary::Keying keying)
{
    return {table, "repayment", keying, false, {"fact_pay"}};
}

// The other staff kinds' repayments, as DayItems::Staff's lines.
const char kStaffCreate[] =
    "CREATE TABLE IF NOT EXISTS day_staff_repaid(day varchar(10) NOT NULL, paid tinyint NOT NULL default 0, section "
    "varchar(32) NOT NULL, kind varchar(16) NOT NULL, staff varchar(32) NOT NULL, name varchar(100) NOT NULL, "
    "category varchar(32) NOT NULL, finance2 varchar(32) NOT NULL, fact_pay decimal(18,4) NOT NULL default 0, "
    "line_count int NOT NULL default 0, PRIMARY KEY (kind, staff, paid, day, section, name, category, finance2), "
    "KEY kind_days (kind, paid, day))ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

} // namespace

const KeptSummary::Definition &Summary()
{
    // Built at the first call and kept until the program ends, because callers get a reference
    // that must outlive this function.
    static const CLineSummary summary(Repaid("day_repaid", LineSummary::Keying::Doctor), {kCreate});
    return summary.Definition();
}

QString From()
{
    // The alias after the table name lets a condition such as receipt.day or receipt.section
    // resolve to the summary's own column.
    return QStringLiteral("day_repaid receipt");
}

} // namespace DayRepaid

namespace DayRepaid::Staff {

const KeptSummary::Definition &Summary()
{
    // Staff keying goes with a table that has kind and staff in place of Server, and no stored
    // date: these rows can be ranged by paid day only.
    static const CLineSummary summary(Repaid("day_staff_repaid", LineSummary::Keying::Staff), {kStaffCreate});
    return summary.Definition();
}

QString From(const QString &staffColumn)
{
    // For "receipt.Business" the part after the last dot picks the rows of kind Business and names
    // their staff column Business. A column that is no staff kind leaves that name empty and the
    // SQL broken, so ask DayItems::Staff::Serves first.
    return DayReceipts::KindRows("day_staff_repaid", staffColumn);
}

} // namespace DayRepaid::Staff
