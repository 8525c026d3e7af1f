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

#define DAY_ITEMS_COLUMNS "day,date,paid,section,Server,name,category,finance2,quantity,discount_fee,fact_pay,line_count"
#define DAY_ITEMS_ADD                                                                                            \
    " ON DUPLICATE KEY UPDATE quantity=quantity+VALUES(quantity),discount_fee=discount_fee+VALUES(discount_fee)," \
    "fact_pay=fact_pay+VALUES(fact_pay),line_count=line_count+VALUES(line_count)"
#define DAY_ITEMS_GROUPS(l) "IFNULL(" l ".name,'')," l ".category," l ".finance2"
#define DAY_ITEMS_MATCH(s, l) s ".name=IFNULL(" l ".name,'') AND " s ".category=" l ".category AND " s ".finance2=" l ".finance2"
#define DAY_ITEMS_FIGURES(W, l, sign) W(sign, l ".quantity") "," W(sign, l ".discount_fee") "," W(sign, l ".fact_pay")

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

const char kDetailInserted[] =
    LS_LINE_INSERTED("day_items", DAY_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_DOCTOR);
const char kDetailDeleted[] = LS_LINE_DELETED("day_items", DAY_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS,
                                              DAY_ITEMS_MATCH, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_DOCTOR);
#define DAY_ITEMS_LINE_CHANGED                                                                                  \
    "NOT (OLD.receipt<=>NEW.receipt AND OLD.name<=>NEW.name AND OLD.category<=>NEW.category AND "              \
    "OLD.finance2<=>NEW.finance2 AND OLD.quantity<=>NEW.quantity AND OLD.discount_fee<=>NEW.discount_fee AND "   \
    "OLD.fact_pay<=>NEW.fact_pay)"
const char kDetailUpdated[] = LS_LINE_UPDATED("day_items", DAY_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS,
                                              DAY_ITEMS_MATCH, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, DAY_ITEMS_LINE_CHANGED,
                                              LS_DOCTOR);
const char kReceiptInserted[] =
    LS_RECEIPT_INSERTED("day_items", DAY_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_DOCTOR);
const char kReceiptDeleted[] =
    LS_RECEIPT_DELETED("day_items", DAY_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_DOCTOR);
const char kReceiptUpdated[] =
    LS_RECEIPT_UPDATED("day_items", DAY_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_DOCTOR);

const char *const kStatements[] = {kCreate,          kReshape,        kDetailInserted, kDetailDeleted,
                                   kDetailUpdated,   kReceiptInserted, kReceiptDeleted, kReceiptUpdated};
const char kRebuilt[] = LS_REBUILT("detail", DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, LS_DOCTOR);

const KeptSummary::Definition kSummary = {"day_items", kStatements, 6, DAY_ITEMS_COLUMNS, kRebuilt, 8};

// The other staff kinds' summary: the same lines once under each of the receipt's nurse, cashier and
// assistant (LS_STAFF), by paid day, paid state and branch; a member's year reads his kind's rows.
#define STAFF_ITEMS_COLUMNS "day,paid,section,kind,staff,name,category,finance2,quantity,discount_fee,fact_pay,line_count"
// A member's year is one range of the table; a kind's days, for all its members, a range of the second key.
#define STAFF_ITEMS_KEY "kind, staff, paid, day, section, name, category, finance2"

const char kStaffCreate[] =
    "CREATE TABLE IF NOT EXISTS day_staff_items(day varchar(10) NOT NULL, paid tinyint NOT NULL default 0, section "
    "varchar(32) NOT NULL, kind varchar(16) NOT NULL, staff varchar(32) NOT NULL, name varchar(100) NOT NULL, "
    "category varchar(32) NOT NULL, finance2 varchar(32) NOT NULL, quantity decimal(18,4) NOT NULL default 0, "
    "discount_fee decimal(18,4) NOT NULL default 0, fact_pay decimal(18,4) NOT NULL default 0, line_count int NOT "
    "NULL default 0, PRIMARY KEY (" STAFF_ITEMS_KEY "), KEY kind_days (kind, paid, day))ENGINE=InnoDB "
    "DEFAULT CHARSET=utf8mb4";
const char kStaffDetailInserted[] = LS_LINE_INSERTED("day_staff_items", STAFF_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS,
                                                     DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_STAFF);
const char kStaffDetailDeleted[] = LS_LINE_DELETED("day_staff_items", STAFF_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS,
                                                   DAY_ITEMS_MATCH, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_STAFF);
const char kStaffDetailUpdated[] = LS_LINE_UPDATED(
    "day_staff_items", STAFF_ITEMS_COLUMNS, "detail", DAY_ITEMS_GROUPS, DAY_ITEMS_MATCH, DAY_ITEMS_FIGURES,
    DAY_ITEMS_ADD, DAY_ITEMS_LINE_CHANGED, LS_STAFF);
const char kStaffReceiptInserted[] = LS_RECEIPT_INSERTED("day_staff_items", STAFF_ITEMS_COLUMNS, "detail",
                                                         DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_STAFF);
const char kStaffReceiptDeleted[] = LS_RECEIPT_DELETED("day_staff_items", STAFF_ITEMS_COLUMNS, "detail",
                                                       DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_STAFF);
const char kStaffReceiptUpdated[] = LS_RECEIPT_UPDATED("day_staff_items", STAFF_ITEMS_COLUMNS, "detail",
                                                       DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, DAY_ITEMS_ADD, LS_STAFF);

const char *const kStaffStatements[] = {kStaffCreate,          kStaffDetailInserted,  kStaffDetailDeleted,
                                        kStaffDetailUpdated,   kStaffReceiptInserted, kStaffReceiptDeleted,
                                        kStaffReceiptUpdated};
const char kStaffRebuilt[] = LS_REBUILT("detail", DAY_ITEMS_GROUPS, DAY_ITEMS_FIGURES, LS_STAFF);

const KeptSummary::Definition kStaffSummary = {"day_staff_items", kStaffStatements, 6, STAFF_ITEMS_COLUMNS,
                                               kStaffRebuilt, 8};

} // namespace

bool Create(IDbRecordset *recordset)
{
    return recordset->Execute(kCreate);
}

const KeptSummary::Definition &Summary()
{
    return kSummary;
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
    return kStaffSummary;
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
