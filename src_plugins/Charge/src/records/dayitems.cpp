// The item lines' summary: its table and triggers (linesummary.h). The
// charge windows read the paid receipts' lines, the report centre all.
#include "dayitems.h"

#include "dayreceipts.h"
#include "linesummary.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QStringList>

namespace DayItems {

namespace {

#define DAY_ITEMS_KEY "PRIMARY KEY (day, date, paid, section, Server, name, category, finance2)"
// The report centre reads a range of the stored dates.
#define DAY_ITEMS_DATES "report_dates (date, Server)"

const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS day_items(day varchar(10) NOT NULL, date varchar(8) NOT NULL default '', paid "
    "tinyint NOT NULL default 0, section varchar(32) NOT NULL, Server varchar(32) NOT NULL, name varchar(100) NOT "
    "NULL, category varchar(32) NOT NULL, finance2 varchar(32) NOT NULL, quantity decimal(18,4) NOT NULL default 0, "
    "discount_fee decimal(18,4) NOT NULL default 0, fact_pay decimal(18,4) NOT NULL default 0, line_count int NOT "
    "NULL default 0, " DAY_ITEMS_KEY ", KEY branch_days (section, day), KEY " DAY_ITEMS_DATES
    ")ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// The table of the first shape (paid lines only, by paid day) takes the stored date and the paid
// state; its rows are summed anew after.
const char kReshape[] =
    "ALTER TABLE day_items ADD COLUMN IF NOT EXISTS date varchar(8) NOT NULL default '' AFTER day, ADD COLUMN IF "
    "NOT EXISTS paid tinyint NOT NULL default 0 AFTER date, DROP PRIMARY KEY, ADD " DAY_ITEMS_KEY
    ", ADD KEY IF NOT EXISTS " DAY_ITEMS_DATES;

// The lines' names may be NULL: they count under ''.
LineSummary::Shape Items(const char *table, LineSummary::Keying keying)
{
    return {table, "detail", keying, true, {"quantity", "discount_fee", "fact_pay"}};
}

// The other staff kinds' summary: the same lines once under each of the receipt's nurse, cashier and
// assistant (the staff keying), by paid day, paid state and branch; a member's year reads his kind's rows.
// A member's year is one range of the table; a kind's days, for all its members, a range of the second key.
#define STAFF_ITEMS_KEY "kind, staff, paid, day, section, name, category, finance2"

const char kStaffCreate[] =
    "CREATE TABLE IF NOT EXISTS day_staff_items(day varchar(10) NOT NULL, paid tinyint NOT NULL default 0, section "
    "varchar(32) NOT NULL, kind varchar(16) NOT NULL, staff varchar(32) NOT NULL, name varchar(100) NOT NULL, "
    "category varchar(32) NOT NULL, finance2 varchar(32) NOT NULL, quantity decimal(18,4) NOT NULL default 0, "
    "discount_fee decimal(18,4) NOT NULL default 0, fact_pay decimal(18,4) NOT NULL default 0, line_count int NOT "
    "NULL default 0, PRIMARY KEY (" STAFF_ITEMS_KEY "), KEY kind_days (kind, paid, day))ENGINE=InnoDB "
    "DEFAULT CHARSET=utf8mb4";

} // namespace

bool Create(IDbRecordset *recordset)
{
    return recordset->Execute(kCreate);
}

const KeptSummary::Definition &Summary()
{
    static const CLineSummary summary(Items("day_items", LineSummary::Keying::Doctor), {kCreate, kReshape});
    return summary.Definition();
}

QString From()
{
    return QStringLiteral("day_items receipt");
}

bool Serves(const QString &staffColumn)
{
    return staffColumn.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0;
}

QString DayRange(const QDate &begin, const QDate &end)
{
    return QStringLiteral("receipt.paid=1 and receipt.day>=%1 and receipt.day<=%2")
        .arg(SqlQuote(begin.toString(QStringLiteral("yyyy-MM-dd"))), SqlQuote(end.toString(QStringLiteral("yyyy-MM-dd"))));
}

} // namespace DayItems

namespace DayItems::Staff {

const KeptSummary::Definition &Summary()
{
    static const CLineSummary summary(Items("day_staff_items", LineSummary::Keying::Staff), {kStaffCreate});
    return summary.Definition();
}

bool Serves(const QString &staffColumn)
{
    return DayReceipts::Serves(staffColumn) && !DayItems::Serves(staffColumn.section(QLatin1Char('.'), -1));
}

QString From(const QString &staffColumn)
{
    return DayReceipts::KindRows("day_staff_items", staffColumn);
}

} // namespace DayItems::Staff
