// Statements of the first visits' takings. Stored routines are not used: a
// dump without --routines would lose them. The patlog triggers do not stand
// aside for a bulk change: a bulk change of visits keeps only the visits' own
// summary set-wise, and these move a patient's receipts only when one of his
// first visits changes, so a bulk change that leaves those alone costs them a
// comparison a row.
#include "firsttakings.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace FirstTakings {

namespace {

#define FT_COLUMNS "day,section,first_before,first_after,fee_fact,receipt_count"
#define FT_UPSERT " ON DUPLICATE KEY UPDATE fee_fact=fee_fact+VALUES(fee_fact),receipt_count=receipt_count+VALUES(receipt_count)"
#define FT_DAY(r) "LEFT(IFNULL(" r ".oper_time,''),10)"
#define FT_COUNTED(r) "IFNULL(" r ".iscancel=0 AND " r ".ispayed=1,0)"
// The patient's first-visit days around the receipt's day, on patlog's key patient_start.
#define FT_BEFORE(r)                                                                                              \
    "IFNULL((SELECT MAX(LEFT(v.start_patient,10)) FROM patlog v WHERE v.patient=" r ".Client AND v.bOrigin=1 "  \
    "AND v.start_patient<=CONCAT(" FT_DAY(r) ",'}')),'')"
#define FT_AFTER(r)                                                                                               \
    "IFNULL((SELECT MIN(LEFT(v.start_patient,10)) FROM patlog v WHERE v.patient=" r ".Client AND v.bOrigin=1 "  \
    "AND v.start_patient>=" FT_DAY(r) "),'')"
#define FT_KEY(r) FT_DAY(r) ",IFNULL(" r ".section,'')," FT_BEFORE(r) "," FT_AFTER(r) ","

// One receipt row in (NEW) or out (OLD) of its row.
#define FT_ADD_NEW "INSERT INTO first_takings(" FT_COLUMNS ") SELECT " FT_KEY("NEW") KEPT_DECIMAL("NEW.fee_fact") ",1" FT_UPSERT
#define FT_TAKE_OLD "INSERT INTO first_takings(" FT_COLUMNS ") SELECT " FT_KEY("OLD") "-" KEPT_DECIMAL("OLD.fee_fact") ",-1" FT_UPSERT
// Rows a move left without receipts go, as a rebuild would not make them.
#define FT_EMPTIED "DELETE FROM first_takings WHERE day=" FT_DAY("OLD") " AND section=IFNULL(OLD.section,'') AND receipt_count=0"
// What places and sums a receipt, compared before and after a change.
#define FT_OLD(c) "OLD." #c ","
#define FT_NEW(c) "NEW." #c ","
#define FT_STATE(m) "(" m(oper_time) m(section) m(Client) m(iscancel) m(ispayed) m(fee_fact) "0)"

// A patient's receipts all out of (sign "-") or into (sign "") their rows, as patlog stands.
#define FT_PATIENT(patient, sign)                                                                                 \
    "INSERT INTO first_takings(" FT_COLUMNS ") SELECT " FT_KEY("r") "SUM(" sign KEPT_DECIMAL("r.fee_fact") ")," \
    sign "COUNT(*) FROM receipt r WHERE r.Client=" patient " AND " FT_COUNTED("r") " GROUP BY 1,2,3,4" FT_UPSERT
#define FT_PATIENT_EMPTIED(patient)                                                                               \
    "DELETE t FROM first_takings t JOIN (SELECT DISTINCT " FT_DAY("r") " day,IFNULL(r.section,'') section FROM " \
    "receipt r WHERE r.Client=" patient ") c ON t.day=c.day AND t.section=c.section WHERE t.receipt_count=0"
#define FT_OUT(patient) FT_PATIENT(patient, "-")
#define FT_IN(patient) FT_PATIENT(patient, "") "; " FT_PATIENT_EMPTIED(patient)
// A visit change that may move its patients' receipts: one of the rows a first visit.
#define FT_VISIT_MOVES                                                                                            \
    "(IFNULL(OLD.bOrigin=1,0) OR IFNULL(NEW.bOrigin=1,0)) AND NOT (OLD.patient<=>NEW.patient AND "              \
    "OLD.start_patient<=>NEW.start_patient AND OLD.bOrigin<=>NEW.bOrigin)"
#define FT_OTHER_PATIENT "NOT OLD.patient<=>NEW.patient"

// The two halves of a range's share read along their own keys.
const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS first_takings(day varchar(10) NOT NULL, section varchar(32) NOT NULL, first_before "
    "varchar(10) NOT NULL, first_after varchar(10) NOT NULL, fee_fact decimal(18,4) NOT NULL default 0, "
    "receipt_count int NOT NULL default 0, PRIMARY KEY (day, section, first_before, first_after), "
    "KEY earlier_first (first_before, day, fee_fact), KEY later_first (first_after, day, first_before, fee_fact)"
    ")ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

const char kInserted[] = "CREATE OR REPLACE TRIGGER first_takings_added AFTER INSERT ON receipt FOR EACH ROW "
                         "IF " FT_COUNTED("NEW") " THEN " FT_ADD_NEW "; END IF";
const char kDeleted[] = "CREATE OR REPLACE TRIGGER first_takings_deleted AFTER DELETE ON receipt FOR EACH ROW "
                        "IF " FT_COUNTED("OLD") " THEN " FT_TAKE_OLD "; " FT_EMPTIED "; END IF";
const char kUpdated[] = "CREATE OR REPLACE TRIGGER first_takings_changed AFTER UPDATE ON receipt FOR EACH ROW "
                        "IF NOT " FT_STATE(FT_OLD) "<=>" FT_STATE(FT_NEW) " THEN "
                        "IF " FT_COUNTED("OLD") " THEN " FT_TAKE_OLD "; " FT_EMPTIED "; END IF; "
                        "IF " FT_COUNTED("NEW") " THEN " FT_ADD_NEW "; END IF; END IF";

const char kVisitAdding[] = "CREATE OR REPLACE TRIGGER first_takings_visit_adding BEFORE INSERT ON patlog FOR EACH "
                            "ROW IF NEW.bOrigin=1 THEN " FT_OUT("NEW.patient") "; END IF";
const char kVisitAdded[] = "CREATE OR REPLACE TRIGGER first_takings_visit_added AFTER INSERT ON patlog FOR EACH ROW "
                           "IF NEW.bOrigin=1 THEN " FT_IN("NEW.patient") "; END IF";
const char kVisitDeleting[] = "CREATE OR REPLACE TRIGGER first_takings_visit_deleting BEFORE DELETE ON patlog FOR "
                              "EACH ROW IF OLD.bOrigin=1 THEN " FT_OUT("OLD.patient") "; END IF";
const char kVisitDeleted[] = "CREATE OR REPLACE TRIGGER first_takings_visit_deleted AFTER DELETE ON patlog FOR EACH "
                             "ROW IF OLD.bOrigin=1 THEN " FT_IN("OLD.patient") "; END IF";
const char kVisitChanging[] = "CREATE OR REPLACE TRIGGER first_takings_visit_changing BEFORE UPDATE ON patlog FOR "
                              "EACH ROW IF " FT_VISIT_MOVES " THEN " FT_OUT("OLD.patient") "; IF " FT_OTHER_PATIENT
                              " THEN " FT_OUT("NEW.patient") "; END IF; END IF";
const char kVisitChanged[] = "CREATE OR REPLACE TRIGGER first_takings_visit_changed AFTER UPDATE ON patlog FOR EACH "
                             "ROW IF " FT_VISIT_MOVES " THEN " FT_IN("OLD.patient") "; IF " FT_OTHER_PATIENT
                             " THEN " FT_IN("NEW.patient") "; END IF; END IF";

// The visits' triggers first: where patlog is missing their making fails
// before any receipt's trigger stands that would read it on every write.
const char *const kStatements[] = {kCreate,       kVisitAdding,   kVisitAdded, kVisitDeleting, kVisitDeleted,
                                   kVisitChanging, kVisitChanged, kInserted,   kDeleted,       kUpdated};
const char kRebuilt[] = "SELECT " FT_KEY("r") "SUM(" KEPT_DECIMAL("r.fee_fact") "),COUNT(*) FROM receipt r WHERE " FT_COUNTED("r");

const KeptSummary::Definition kSummary = {"first_takings", kStatements, 9, FT_COLUMNS, kRebuilt, 4};

bool VisitsStand(IDbRecordset *recordset)
{
    return Recordset::Query(recordset, QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                                      "table_schema=DATABASE() AND table_name='patlog'"))
           > 0;
}

QString Day(const QDate &date)
{
    return SqlQuote(date.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace

const KeptSummary::Definition &Summary()
{
    return kSummary;
}

std::function<bool(IDbRecordset *)> InstallStep()
{
    return [](IDbRecordset *recordset) {
        if (VisitsStand(recordset))
            return kSummary.Install(recordset);
        return kSummary.Mark(recordset) && recordset->Execute(kCreate);
    };
}

// A receipt's earlier first visit on or after B lies in [B, its day]; else its
// later one within E lies in [its day, E]: each receipt in one half at most.
QString BySection(const QDate &begin, const QDate &end)
{
    return QStringLiteral("select section, sum(fee_fact) as first from (select section, fee_fact from first_takings "
                          "FORCE INDEX (earlier_first) where first_before>=%1 and first_before<=%2 and day<=%2 "
                          "union all select section, fee_fact from first_takings FORCE INDEX (later_first) where "
                          "first_after>=%1 and first_after<=%2 and day>=%1 and first_before<%1) receipt group by "
                          "section")
        .arg(Day(begin), Day(end));
}

} // namespace FirstTakings
