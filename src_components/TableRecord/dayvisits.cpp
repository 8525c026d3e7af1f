// One statement moves a visit in or out of its two rows (its day's and its
// hour's). Stored routines are not used: a dump without --routines would
// lose them.
#include "dayvisits.h"

namespace DayVisits {

namespace {

#define DV_COLUMNS "grain,day,hour,section,doctor,bOrigin,asked,visit_count"
#define DV_GRAINS "(SELECT 'd' grain UNION ALL SELECT 'h') g"
#define DV_DAY(r) "LEFT(" r ".start_patient,10)"
#define DV_HOUR(r) "SUBSTR(" r ".start_patient,11,3)"
// The key columns of one visit row r under grain g: the hours' rows are the
// doctor's alone.
#define DV_ROW_KEY(r)                                                                                             \
    "g.grain," DV_DAY(r) ",IF(g.grain='h'," DV_HOUR(r) ",''),IF(g.grain='d',IFNULL(" r ".section,''),''),"      \
    "IFNULL(" r ".doctor,''),IF(g.grain='d'," r ".bOrigin,0),IF(g.grain='d',IFNULL(" r ".doctor=" r              \
    ".favorit AND " r ".doctor<>'',0),0),"
#define DV_UPSERT " ON DUPLICATE KEY UPDATE visit_count=visit_count+VALUES(visit_count)"
#define DV_ADD_NEW "INSERT INTO day_visits(" DV_COLUMNS ") SELECT " DV_ROW_KEY("NEW") "1 FROM " DV_GRAINS DV_UPSERT
#define DV_TAKE_OLD "INSERT INTO day_visits(" DV_COLUMNS ") SELECT " DV_ROW_KEY("OLD") "-1 FROM " DV_GRAINS DV_UPSERT
// Rows the move left without visits go, as a rebuild would not make them.
#define DV_EMPTIED                                                                                                \
    "DELETE FROM day_visits WHERE grain IN ('d','h') AND day=" DV_DAY("OLD") " AND hour IN (''," DV_HOUR("OLD")  \
    ") AND section IN ('',IFNULL(OLD.section,'')) AND doctor=IFNULL(OLD.doctor,'') AND visit_count=0"
// What places a visit, compared before and after a change.
#define DV_SAME                                                                                                   \
    "(OLD.start_patient<=>NEW.start_patient AND OLD.section<=>NEW.section AND OLD.doctor<=>NEW.doctor AND "      \
    "OLD.bOrigin<=>NEW.bOrigin AND OLD.favorit<=>NEW.favorit)"

// A branch's days, or a doctor's, by their keys.
const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS day_visits(grain char(1) NOT NULL, day varchar(10) NOT NULL, hour varchar(3) NOT "
    "NULL, section varchar(32) NOT NULL, doctor varchar(32) NOT NULL, bOrigin tinyint NOT NULL, asked tinyint NOT "
    "NULL, visit_count int NOT NULL default 0, PRIMARY KEY (grain, day, hour, section, doctor, bOrigin, asked), "
    "KEY branch_days (grain, section, day), KEY doctor_days (grain, doctor, day))ENGINE=InnoDB DEFAULT "
    "CHARSET=utf8mb4";

const char kInserted[] = "CREATE OR REPLACE TRIGGER day_visits_added AFTER INSERT ON patlog FOR EACH ROW " KEPT_UNLESS_BULK(DV_ADD_NEW);

const char kDeleted[] = "CREATE OR REPLACE TRIGGER day_visits_deleted AFTER DELETE ON patlog FOR EACH ROW "
                        KEPT_UNLESS_BULK("BEGIN " DV_TAKE_OLD "; " DV_EMPTIED "; END");

const char kUpdated[] = "CREATE OR REPLACE TRIGGER day_visits_changed AFTER UPDATE ON patlog FOR EACH ROW "
                        KEPT_UNLESS_BULK("IF NOT " DV_SAME " THEN " DV_TAKE_OLD "; " DV_EMPTIED "; " DV_ADD_NEW "; END IF");

const char *const kStatements[] = {kCreate, kInserted, kDeleted, kUpdated};
const char kRebuilt[] = "SELECT " DV_ROW_KEY("r") "COUNT(*) FROM patlog r JOIN " DV_GRAINS " WHERE TRUE";

const KeptSummary::Definition kSummary = {"day_visits", kStatements, 3,       DV_COLUMNS,
                                          kRebuilt,     7,           DV_UPSERT, "patlog", "start_patient"};

} // namespace

const KeptSummary::Definition &Summary()
{
    return kSummary;
}

QString From(Grain grain)
{
    if (grain == Grain::Hours)
        return QStringLiteral("(select day as start_patient, hour, doctor, visit_count from day_visits where "
                              "grain='h') patlog");
    return QStringLiteral("(select day as start_patient, section, doctor, bOrigin, asked, visit_count from day_visits "
                          "where grain='d') patlog");
}

} // namespace DayVisits
