// See daysales.h.
#include "daysales.h"

namespace DaySales {

namespace {

// Adds one sale to its day's row or, with "-" as sign, takes it off: a 12.50 sale deleted from a
// day at 30.00 and 2 sales inserts -12.50 and -1, and the duplicate key turns that into 17.50 and
// 1. A NULL day is kept under ''.
#define SALES_ADD(r, sign)                                                                                        \
    "INSERT INTO day_sales(day,amount,sale_count) VALUES(IFNULL(" r ".day,'')," sign KEPT_DECIMAL(r ".amount")    \
    "," sign "1) ON DUPLICATE KEY UPDATE amount=amount+VALUES(amount),sale_count=sale_count+VALUES(sale_count)"
// A day whose last sale went has nothing left to sum, so its row must go too. It reads OLD, which
// an insert trigger does not have.
#define SALES_EMPTIED "DELETE FROM day_sales WHERE day=IFNULL(OLD.day,'') AND sale_count=0"

constexpr char kSalesCreate[] = "CREATE TABLE IF NOT EXISTS day_sales(day varchar(10) NOT NULL PRIMARY KEY, amount "
                            "decimal(18,4) NOT NULL default 0, sale_count int NOT NULL default 0)ENGINE=InnoDB";
constexpr char kSalesAdded[] = "CREATE OR REPLACE TRIGGER day_sales_added AFTER INSERT ON sale FOR EACH ROW "
                           KEPT_UNLESS_BULK(SALES_ADD("NEW", ""));
constexpr char kSalesDeleted[] = "CREATE OR REPLACE TRIGGER day_sales_deleted AFTER DELETE ON sale FOR EACH ROW "
                             KEPT_UNLESS_BULK("BEGIN " SALES_ADD("OLD", "-") "; " SALES_EMPTIED "; END");
// The old values come off before the new go on, so a sale moved to another day leaves one row and
// joins the other. For a day's only sale changed in place, the count falls to 0, the row is
// deleted and the last step inserts it anew.
constexpr char kSalesChanged[] = "CREATE OR REPLACE TRIGGER day_sales_changed AFTER UPDATE ON sale FOR EACH ROW "
                             KEPT_UNLESS_BULK("BEGIN " SALES_ADD("OLD", "-") "; " SALES_EMPTIED "; " SALES_ADD("NEW", "") "; END");
const char *const kSalesStatements[] = {kSalesCreate, kSalesAdded, kSalesDeleted, kSalesChanged};
// The SELECT must treat day and amount as the triggers do, or a rebuild would differ from the rows
// they kept.
const KeptSummary::Definition kSummary = {"day_sales", kSalesStatements, 3, "day,amount,sale_count",
                                        "SELECT IFNULL(r.day,''),SUM(" KEPT_DECIMAL("r.amount") "),COUNT(*) FROM sale r WHERE TRUE",
                                        1, "", "sale", "day"};

} // namespace

const KeptSummary::Definition &Summary()
{
    return kSummary;
}

} // namespace DaySales
