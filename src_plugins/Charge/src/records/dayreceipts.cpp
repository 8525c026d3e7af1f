// One statement moves a receipt in or out of its eight rows (four staff
// kinds by day and by month). Stored routines are not used: a dump without
// --routines would lose them.
#include "dayreceipts.h"

#include "keptsummary.h"
#include "sqlquote.h"

namespace DayReceipts {

namespace {

#define DR_MONEY(m)                                                                                              \
    m(fee_total) m(fee_need) m(payBefore) m(fee_fact) m(fact_cash) m(fact_creditcard) m(fact_card) m(fact_bonus) \
        m(fact_ybcard) m(fact_gift) m(other1) m(other2) m(other3) m(other4) m(other5) m(dividend)
#define DR_NOTES(m) m(banknote) m(ybcardnote) m(giftnote) m(other1note) m(other2note) m(other3note) m(other4note) m(other5note)

#define DR_NAME(c) #c ","
#define DR_DECIMAL_COLUMN(c) #c " decimal(18,4) NOT NULL default 0,"
#define DR_NOTE_COLUMN(c) #c " varchar(30) NOT NULL default '',"
#define DR_ADD(c) #c "=" #c "+VALUES(" #c "),"

#define DR_COLUMNS "kind,grain,period,section,staff,ispayed,type," DR_NOTES(DR_NAME) DR_MONEY(DR_NAME) "receipt_count"
#define DR_KEY                                                                                                    \
    "kind,grain,period,section,staff,ispayed,type,banknote,ybcardnote,giftnote,other1note,other2note,other3note," \
    "other4note,other5note"

// The staff kinds and the grains joined to each receipt: its day and month, and
// the doctor's rows also by the receipt's stored date (the report centre's
// figures count by it).
#define DR_KINDS                                                                                                  \
    "(SELECT 1 n,'Server' kind UNION ALL SELECT 2,'Business' UNION ALL SELECT 3,'Receiver' UNION ALL "          \
    "SELECT 4,'assist_server') k JOIN (SELECT 'd' grain UNION ALL SELECT 'm' UNION ALL SELECT 's') g ON "       \
    "g.grain<>'s' OR k.n=1"
#define DR_DAY(r) "LEFT(IFNULL(" r ".oper_time,''),10)"
#define DR_DATE(r) "IFNULL(" r ".date,'')"
#define DR_COUNTED(r) "IFNULL(" r ".iscancel=0,0)"
// The key columns of one receipt row r under kind k and grain g.
#define DR_ROW_KEY(r)                                                                                             \
    "k.kind,g.grain,CASE g.grain WHEN 'd' THEN " DR_DAY(r) " WHEN 'm' THEN LEFT(" DR_DAY(r) ",7) ELSE "          \
    DR_DATE(r) " END,IFNULL(" r ".section,''),"                                                                  \
    "ELT(k.n,IFNULL(" r ".Server,''),IFNULL(" r ".Business,''),IFNULL(" r ".Receiver,''),IFNULL(" r               \
    ".assist_server,'')),IFNULL(" r ".ispayed=1,0),IF(" r ".type=3,3,0),"

// One receipt row in (NEW) or out (OLD) of its rows.
#define DR_NOTE_NEW(c) "IF(k.n=3,IFNULL(NEW." #c ",''),''),"
#define DR_NOTE_OLD(c) "IF(k.n=3,IFNULL(OLD." #c ",''),''),"
#define DR_PLUS_NEW(c) KEPT_DECIMAL("NEW." #c) ","
#define DR_MINUS_OLD(c) "-" KEPT_DECIMAL("OLD." #c) ","
#define DR_UPSERT " ON DUPLICATE KEY UPDATE " DR_MONEY(DR_ADD) "receipt_count=receipt_count+VALUES(receipt_count)"
#define DR_ADD_NEW                                                                                                \
    "INSERT INTO day_receipts(" DR_COLUMNS ") SELECT " DR_ROW_KEY("NEW") DR_NOTES(DR_NOTE_NEW)                   \
    DR_MONEY(DR_PLUS_NEW) "1 FROM " DR_KINDS DR_UPSERT
#define DR_TAKE_OLD                                                                                               \
    "INSERT INTO day_receipts(" DR_COLUMNS ") SELECT " DR_ROW_KEY("OLD") DR_NOTES(DR_NOTE_OLD)                   \
    DR_MONEY(DR_MINUS_OLD) "-1 FROM " DR_KINDS DR_UPSERT
// Rows the move left without receipts go, as a rebuild would not make them: looked for under
// the receipt's own staff, paid state and type too, a few rows, not the branch's month of every staff.
#define DR_STAFF_OF_OLD(kind, column) "(kind='" kind "' AND staff=IFNULL(OLD." column ",''))"
#define DR_EMPTIED                                                                                                \
    "DELETE FROM day_receipts WHERE (" DR_STAFF_OF_OLD("Server", "Server") " OR "                                 \
    DR_STAFF_OF_OLD("Business", "Business") " OR " DR_STAFF_OF_OLD("Receiver", "Receiver") " OR "                \
    DR_STAFF_OF_OLD("assist_server", "assist_server") ") AND grain IN ('d','m','s') AND period IN ("            \
    DR_DAY("OLD") ",LEFT(" DR_DAY("OLD") ",7)," DR_DATE("OLD") ") AND section=IFNULL(OLD.section,'') AND "       \
    "ispayed=IFNULL(OLD.ispayed=1,0) AND type=IF(OLD.type=3,3,0) AND receipt_count=0"
// What places and sums a receipt, compared before and after a change.
#define DR_OLD(c) "OLD." #c ","
#define DR_NEW(c) "NEW." #c ","
#define DR_STATE(m) "(" m(oper_time) m(date) m(section) m(Server) m(Business) m(Receiver) m(assist_server) m(iscancel)   \
    m(ispayed) m(type) DR_NOTES(m) DR_MONEY(m) "0)"

// Cheap to read for a long range: a branch's rows by its key, a year by months.
const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS day_receipts(kind varchar(16) NOT NULL, grain char(1) NOT NULL, period varchar(10) "
    "NOT NULL, section varchar(32) NOT NULL, staff varchar(32) NOT NULL, ispayed tinyint NOT NULL, type tinyint NOT "
    "NULL, " DR_NOTES(DR_NOTE_COLUMN) DR_MONEY(DR_DECIMAL_COLUMN) "receipt_count int NOT NULL default 0, "
    "PRIMARY KEY (" DR_KEY "), KEY branch_periods (section, kind, grain, period)"
    ")ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

const char kInserted[] = "CREATE OR REPLACE TRIGGER day_receipts_added AFTER INSERT ON receipt FOR EACH ROW "
                         KEPT_UNLESS_BULK("IF " DR_COUNTED("NEW") " THEN " DR_ADD_NEW "; END IF");

const char kDeleted[] = "CREATE OR REPLACE TRIGGER day_receipts_deleted AFTER DELETE ON receipt FOR EACH ROW "
                        KEPT_UNLESS_BULK("IF " DR_COUNTED("OLD") " THEN " DR_TAKE_OLD "; " DR_EMPTIED "; END IF");

const char kUpdated[] =
    "CREATE OR REPLACE TRIGGER day_receipts_changed AFTER UPDATE ON receipt FOR EACH ROW "
    KEPT_UNLESS_BULK("IF NOT " DR_STATE(DR_OLD) "<=>" DR_STATE(DR_NEW) " THEN "
                     "IF " DR_COUNTED("OLD") " THEN " DR_TAKE_OLD "; " DR_EMPTIED "; END IF; "
                     "IF " DR_COUNTED("NEW") " THEN " DR_ADD_NEW "; END IF; END IF");

#define DR_NOTE_r(c) "IF(k.n=3,IFNULL(r." #c ",''),''),"
#define DR_SUM_r(c) "SUM(" KEPT_DECIMAL("r." #c) "),"
const char kRebuilt[] = "SELECT " DR_ROW_KEY("r") DR_NOTES(DR_NOTE_r) DR_MONEY(DR_SUM_r) "COUNT(*) FROM receipt r JOIN "
                        DR_KINDS " WHERE " DR_COUNTED("r");
const char *const kStatements[] = {kCreate, kInserted, kDeleted, kUpdated};

// A stored date's rows gather receipts paid in other months.
const KeptSummary::Definition kSummary = {"day_receipts", kStatements, 3, DR_COLUMNS, kRebuilt, 15, DR_UPSERT};

} // namespace

const KeptSummary::Definition &Summary()
{
    return kSummary;
}

namespace {

QString Kind(const QString &staffColumn)
{
    const QString column = staffColumn.section(QLatin1Char('.'), -1);
    for (const char *kind : {"Server", "Business", "Receiver", "assist_server"})
        if (column.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(kind);
    return QString();
}

QString Period(const QDate &date, const char *format)
{
    return SqlQuote(date.toString(QString::fromLatin1(format)));
}

} // namespace

bool Serves(const QString &staffColumn)
{
    return !Kind(staffColumn).isEmpty();
}

QString KindRows(const char *table, const QString &staffColumn)
{
    const QString kind = Kind(staffColumn);
    return QStringLiteral("(select %1.*, staff as %2 from %1 where kind=%3) receipt")
        .arg(QLatin1String(table), kind, SqlQuote(kind));
}

QString From(const QString &staffColumn)
{
    return KindRows("day_receipts", staffColumn);
}

// Whole months by their month rows, the days before and after them by day rows.
QString Range(const QDate &begin, const QDate &end)
{
    const QDate firstWhole = begin.day() == 1 ? begin : QDate(begin.year(), begin.month(), 1).addMonths(1);
    const QDate afterLastWhole = end.addDays(1).day() == 1 ? end.addDays(1) : QDate(end.year(), end.month(), 1);
    const auto days = [](const QDate &from, const QDate &to) {
        return QStringLiteral("receipt.period>=%1 and receipt.period<=%2")
            .arg(Period(from, "yyyy-MM-dd"), Period(to, "yyyy-MM-dd"));
    };
    if (firstWhole >= afterLastWhole)
        return QStringLiteral("(receipt.grain='d' and %1)").arg(days(begin, end));
    return QStringLiteral("((receipt.grain='m' and receipt.period>=%1 and receipt.period<=%2) or (receipt.grain='d' "
                          "and (%3 or %4)))")
        .arg(Period(firstWhole, "yyyy-MM"), Period(afterLastWhole.addDays(-1), "yyyy-MM"),
             days(begin, firstWhole.addDays(-1)), days(afterLastWhole, end));
}

} // namespace DayReceipts
