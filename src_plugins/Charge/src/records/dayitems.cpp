// The lines' summary: its table and triggers. A line counts
// while its receipt is not voided, under the receipt's paid state (the charge
// windows read the paid ones, the report centre all); a line without its
// receipt counts nowhere, so the order in which a copy or a deletion reaches
// the two tables does not matter. Stored routines are not used: a dump
// without --routines would lose them.
#include "dayitems.h"

#include "keptsummary.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QStringList>

namespace DayItems {

namespace {

#define DAY_ITEMS_COLUMNS "day,date,paid,section,Server,name,category,finance2,quantity,discount_fee,fact_pay,line_count"
#define DAY_ITEMS_ADD                                                                                            \
    " ON DUPLICATE KEY UPDATE quantity=quantity+VALUES(quantity),discount_fee=discount_fee+VALUES(discount_fee)," \
    "fact_pay=fact_pay+VALUES(fact_pay),line_count=line_count+VALUES(line_count)"
// A receipt row's day (paid), its stored date, whether it is paid and whether its lines count.
#define DAY_OF(r) "LEFT(IFNULL(" r ".oper_time,''),10)"
#define DATE_OF(r) "IFNULL(" r ".date,'')"
#define PAID(r) "IFNULL(" r ".ispayed=1,0)"
#define COUNTED(r) "IFNULL(" r ".iscancel=0,0)"
// The key columns a receipt row gives its lines, and the same as a summary row's match.
#define RECEIPT_COLUMNS(r) DAY_OF(r) "," DATE_OF(r) "," PAID(r) "," r ".section," r ".Server"
#define RECEIPT_ROW(s, r)                                                                                      \
    s ".day=" DAY_OF(r) " AND " s ".date=" DATE_OF(r) " AND " s ".paid=" PAID(r) " AND " s ".section=" r        \
    ".section AND " s ".Server=" r ".Server"

// One line (NEW or OLD of detail) in or out, under its receipt's key.
#define LINE_MOVE(l, sign)                                                                                     \
    "INSERT INTO day_items(" DAY_ITEMS_COLUMNS ") SELECT " RECEIPT_COLUMNS("r") ",IFNULL(" l                   \
    ".name,'')," l ".category," l ".finance2," sign KEPT_DECIMAL(l ".quantity") "," sign                      \
    KEPT_DECIMAL(l ".discount_fee") "," sign KEPT_DECIMAL(l ".fact_pay") "," sign "1 FROM receipt r "           \
    "WHERE r.id=" l ".receipt AND " COUNTED("r") DAY_ITEMS_ADD
// A summary row left without lines goes, as a rebuild would not make it.
#define LINE_EMPTIED(l)                                                                                        \
    "DELETE s FROM day_items s JOIN receipt r ON r.id=" l ".receipt WHERE " RECEIPT_ROW("s", "r")              \
    " AND s.name=IFNULL(" l ".name,'') AND s.category=" l                                                      \
    ".category AND s.finance2=" l ".finance2 AND s.line_count=0"
// Every line of one receipt (NEW or OLD of receipt) in or out, under that row's key.
#define RECEIPT_MOVE(r, sign)                                                                                  \
    "INSERT INTO day_items(" DAY_ITEMS_COLUMNS ") SELECT " RECEIPT_COLUMNS(r) ","                              \
    "IFNULL(d.name,''),d.category,d.finance2," sign "SUM(" KEPT_DECIMAL("d.quantity") ")," sign              \
    "SUM(" KEPT_DECIMAL("d.discount_fee") ")," sign "SUM(" KEPT_DECIMAL("d.fact_pay") ")," sign          \
    "COUNT(*) FROM detail d WHERE d.receipt=" r ".id GROUP BY IFNULL(d.name,''),d.category,d.finance2"          \
    DAY_ITEMS_ADD
#define RECEIPT_EMPTIED(r)                                                                                     \
    "DELETE FROM day_items WHERE " RECEIPT_ROW("day_items", r) " AND line_count=0"

// The key and counting state of a receipt row, compared before and after.
#define RECEIPT_KEY(r) "(" r ".id," RECEIPT_COLUMNS(r) "," COUNTED(r) ")"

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
    "CREATE OR REPLACE TRIGGER day_items_line_added AFTER INSERT ON detail FOR EACH ROW " LINE_MOVE("NEW", "");

const char kDetailDeleted[] =
    "CREATE OR REPLACE TRIGGER day_items_line_deleted AFTER DELETE ON detail FOR EACH ROW BEGIN "
    LINE_MOVE("OLD", "-") "; " LINE_EMPTIED("OLD") "; END";

const char kDetailUpdated[] =
    "CREATE OR REPLACE TRIGGER day_items_line_changed AFTER UPDATE ON detail FOR EACH ROW "
    "IF NOT (OLD.receipt<=>NEW.receipt AND OLD.name<=>NEW.name AND OLD.category<=>NEW.category AND "
    "OLD.finance2<=>NEW.finance2 AND OLD.quantity<=>NEW.quantity AND OLD.discount_fee<=>NEW.discount_fee AND "
    "OLD.fact_pay<=>NEW.fact_pay) THEN "
    LINE_MOVE("OLD", "-") "; " LINE_EMPTIED("OLD") "; " LINE_MOVE("NEW", "") "; END IF";

// Lines copied before their receipt (the transfer station keeps no order).
const char kReceiptInserted[] =
    "CREATE OR REPLACE TRIGGER day_items_receipt_added AFTER INSERT ON receipt FOR EACH ROW "
    "IF " COUNTED("NEW") " THEN " RECEIPT_MOVE("NEW", "") "; END IF";

const char kReceiptDeleted[] =
    "CREATE OR REPLACE TRIGGER day_items_receipt_deleted AFTER DELETE ON receipt FOR EACH ROW "
    "IF " COUNTED("OLD") " THEN " RECEIPT_MOVE("OLD", "-") "; " RECEIPT_EMPTIED("OLD") "; END IF";

// Paid or unpaid, voided, moved to another day, date, branch or doctor: all its lines move.
const char kReceiptUpdated[] =
    "CREATE OR REPLACE TRIGGER day_items_receipt_changed AFTER UPDATE ON receipt FOR EACH ROW "
    "IF NOT " RECEIPT_KEY("OLD") "<=>" RECEIPT_KEY("NEW") " THEN "
    "IF " COUNTED("OLD") " THEN " RECEIPT_MOVE("OLD", "-") "; " RECEIPT_EMPTIED("OLD") "; END IF; "
    "IF " COUNTED("NEW") " THEN " RECEIPT_MOVE("NEW", "") "; END IF; END IF";

const char kRebuilt[] =
    "SELECT " RECEIPT_COLUMNS("r") ",IFNULL(d.name,''),d.category,d.finance2,"
    "SUM(" KEPT_DECIMAL("d.quantity") "),SUM(" KEPT_DECIMAL("d.discount_fee") "),"
    "SUM(" KEPT_DECIMAL("d.fact_pay") "),COUNT(*) FROM detail d JOIN receipt r ON r.id=d.receipt WHERE "
    COUNTED("r");
const char kRebuiltGroups[] = " GROUP BY 1,2,3,4,5,6,7,8";

const KeptSummary::Definition kSummary = {"day_items", "day\\_items\\_%", 6, DAY_ITEMS_COLUMNS, kRebuilt,
                                          kRebuiltGroups};

#define DAY_ITEMS_STATEMENTS                                                                                    \
    {kCreate, kReshape, kDetailInserted, kDetailDeleted, kDetailUpdated, kReceiptInserted, kReceiptDeleted,   \
     kReceiptUpdated}

} // namespace

bool Create(IDbRecordset *recordset)
{
    return recordset->Execute(kCreate);
}

bool Install(IDbRecordset *recordset)
{
    return KeptSummary::Install(recordset, kSummary, DAY_ITEMS_STATEMENTS);
}

QString RebuiltRows()
{
    return QString::fromLatin1(kRebuilt) + QString::fromLatin1(kRebuiltGroups);
}

bool Rearm(IDbRecordset *recordset)
{
    return KeptSummary::Rearm(recordset, kSummary, DAY_ITEMS_STATEMENTS);
}

bool Rebuild(IDbRecordset *recordset)
{
    return KeptSummary::Rebuild(recordset, kSummary);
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
