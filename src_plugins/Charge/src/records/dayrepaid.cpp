// The repayments' summary: its table and triggers (linesummary.h).
#include "dayrepaid.h"

#include "dayreceipts.h"
#include "linesummary.h"

namespace DayRepaid {

namespace {

#define DAY_REPAID_COLUMNS "day,date,paid,section,Server,name,category,finance2,fact_pay,line_count"
#define DAY_REPAID_ADD " ON DUPLICATE KEY UPDATE fact_pay=fact_pay+VALUES(fact_pay),line_count=line_count+VALUES(line_count)"
#define DAY_REPAID_GROUPS(l) l ".name," l ".category," l ".finance2"
#define DAY_REPAID_MATCH(s, l) s ".name=" l ".name AND " s ".category=" l ".category AND " s ".finance2=" l ".finance2"
#define DAY_REPAID_FIGURES(W, l, sign) W(sign, l ".fact_pay")

// The report centre reads a range of the stored dates, the charge windows of the paid days.
const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS day_repaid(day varchar(10) NOT NULL, date varchar(8) NOT NULL default '', paid "
    "tinyint NOT NULL default 0, section varchar(32) NOT NULL, Server varchar(32) NOT NULL, name varchar(100) NOT "
    "NULL, category varchar(32) NOT NULL, finance2 varchar(32) NOT NULL, fact_pay decimal(18,4) NOT NULL default 0, line_count int NOT NULL "
    "default 0, PRIMARY KEY (day, date, paid, section, Server, name, category, finance2), KEY branch_days (section, day), "
    "KEY report_dates (date, Server))ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

const char kLineInserted[] = LS_LINE_INSERTED("day_repaid", DAY_REPAID_COLUMNS, "repayment", DAY_REPAID_GROUPS,
                                              DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_DOCTOR);
const char kLineDeleted[] = LS_LINE_DELETED("day_repaid", DAY_REPAID_COLUMNS, "repayment", DAY_REPAID_GROUPS,
                                            DAY_REPAID_MATCH, DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_DOCTOR);
#define DAY_REPAID_LINE_CHANGED                                                                                 \
    "NOT (OLD.receipt<=>NEW.receipt AND OLD.name<=>NEW.name AND OLD.category<=>NEW.category AND "              \
    "OLD.finance2<=>NEW.finance2 AND OLD.fact_pay<=>NEW.fact_pay)"
const char kLineUpdated[] = LS_LINE_UPDATED("day_repaid", DAY_REPAID_COLUMNS, "repayment", DAY_REPAID_GROUPS,
                                            DAY_REPAID_MATCH, DAY_REPAID_FIGURES, DAY_REPAID_ADD,
                                            DAY_REPAID_LINE_CHANGED, LS_DOCTOR);
const char kReceiptInserted[] = LS_RECEIPT_INSERTED("day_repaid", DAY_REPAID_COLUMNS, "repayment", DAY_REPAID_GROUPS,
                                                    DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_DOCTOR);
const char kReceiptDeleted[] = LS_RECEIPT_DELETED("day_repaid", DAY_REPAID_COLUMNS, "repayment", DAY_REPAID_GROUPS,
                                                  DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_DOCTOR);
const char kReceiptUpdated[] = LS_RECEIPT_UPDATED("day_repaid", DAY_REPAID_COLUMNS, "repayment", DAY_REPAID_GROUPS,
                                                  DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_DOCTOR);

const char *const kStatements[] = {kCreate,          kLineInserted,   kLineDeleted,   kLineUpdated,
                                   kReceiptInserted, kReceiptDeleted, kReceiptUpdated};
const char kRebuilt[] = LS_REBUILT("repayment", DAY_REPAID_GROUPS, DAY_REPAID_FIGURES, LS_DOCTOR);

const KeptSummary::Definition kSummary = {"day_repaid", kStatements, 6, DAY_REPAID_COLUMNS, kRebuilt, 8};

// The other staff kinds' repayments, as DayItems::Staff's lines.
#define STAFF_REPAID_COLUMNS "day,paid,section,kind,staff,name,category,finance2,fact_pay,line_count"

const char kStaffCreate[] =
    "CREATE TABLE IF NOT EXISTS day_staff_repaid(day varchar(10) NOT NULL, paid tinyint NOT NULL default 0, section "
    "varchar(32) NOT NULL, kind varchar(16) NOT NULL, staff varchar(32) NOT NULL, name varchar(100) NOT NULL, "
    "category varchar(32) NOT NULL, finance2 varchar(32) NOT NULL, fact_pay decimal(18,4) NOT NULL default 0, "
    "line_count int NOT NULL default 0, PRIMARY KEY (kind, staff, paid, day, section, name, category, finance2), "
    "KEY kind_days (kind, paid, day))ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char kStaffLineInserted[] = LS_LINE_INSERTED("day_staff_repaid", STAFF_REPAID_COLUMNS, "repayment",
                                                   DAY_REPAID_GROUPS, DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_STAFF);
const char kStaffLineDeleted[] =
    LS_LINE_DELETED("day_staff_repaid", STAFF_REPAID_COLUMNS, "repayment", DAY_REPAID_GROUPS, DAY_REPAID_MATCH,
                    DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_STAFF);
const char kStaffLineUpdated[] =
    LS_LINE_UPDATED("day_staff_repaid", STAFF_REPAID_COLUMNS, "repayment", DAY_REPAID_GROUPS, DAY_REPAID_MATCH,
                    DAY_REPAID_FIGURES, DAY_REPAID_ADD, DAY_REPAID_LINE_CHANGED, LS_STAFF);
const char kStaffReceiptInserted[] = LS_RECEIPT_INSERTED("day_staff_repaid", STAFF_REPAID_COLUMNS, "repayment",
                                                         DAY_REPAID_GROUPS, DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_STAFF);
const char kStaffReceiptDeleted[] = LS_RECEIPT_DELETED("day_staff_repaid", STAFF_REPAID_COLUMNS, "repayment",
                                                       DAY_REPAID_GROUPS, DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_STAFF);
const char kStaffReceiptUpdated[] = LS_RECEIPT_UPDATED("day_staff_repaid", STAFF_REPAID_COLUMNS, "repayment",
                                                       DAY_REPAID_GROUPS, DAY_REPAID_FIGURES, DAY_REPAID_ADD, LS_STAFF);

const char *const kStaffStatements[] = {kStaffCreate,          kStaffLineInserted,   kStaffLineDeleted,
                                        kStaffLineUpdated,     kStaffReceiptInserted, kStaffReceiptDeleted,
                                        kStaffReceiptUpdated};
const char kStaffRebuilt[] = LS_REBUILT("repayment", DAY_REPAID_GROUPS, DAY_REPAID_FIGURES, LS_STAFF);

const KeptSummary::Definition kStaffSummary = {"day_staff_repaid", kStaffStatements, 6, STAFF_REPAID_COLUMNS,
                                               kStaffRebuilt, 8};

} // namespace

const KeptSummary::Definition &Summary()
{
    return kSummary;
}

QString From()
{
    return QStringLiteral("day_repaid receipt");
}

} // namespace DayRepaid

namespace DayRepaid::Staff {

const KeptSummary::Definition &Summary()
{
    return kStaffSummary;
}

QString From(const QString &staffColumn)
{
    return DayReceipts::KindRows("day_staff_repaid", staffColumn);
}

} // namespace DayRepaid::Staff
