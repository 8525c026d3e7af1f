// Stored routines are not used: a dump without --routines would lose them.
#include "daybookings.h"

namespace DayBookings {

namespace {

#define DB_COLUMNS "day,doctor,missed,booked,bookings"
// The row of one appointment b: a NULL missed counts as missed, as "missed=0" tells them apart.
#define DB_ROW(b) "LEFT(IFNULL(" b ".begin,''),10),IFNULL(" b ".doctor,''),IF(" b ".missed=0,0,1),IFNULL(" b ".patient<>'',0)"
#define DB_IS_ROW(b)                                                                                              \
    "day=LEFT(IFNULL(" b ".begin,''),10) AND doctor=IFNULL(" b ".doctor,'') AND missed=IF(" b ".missed=0,0,1) AND " \
    "booked=IFNULL(" b ".patient<>'',0)"
#define DB_ADD_NEW                                                                                                \
    "INSERT INTO day_bookings(" DB_COLUMNS ") VALUES(" DB_ROW("NEW") ",1) ON DUPLICATE KEY UPDATE "               \
    "bookings=bookings+1"
// A row the appointment leaves empty goes, as a rebuild would not make it.
#define DB_TAKE_OLD                                                                                               \
    "UPDATE day_bookings SET bookings=bookings-1 WHERE " DB_IS_ROW("OLD") "; DELETE FROM day_bookings WHERE "     \
    DB_IS_ROW("OLD") " AND bookings<=0"

// The day first: a range of days is a range of the key.
const char kCreate[] = "CREATE TABLE IF NOT EXISTS day_bookings(day varchar(10) NOT NULL, doctor varchar(32) NOT NULL, "
                       "missed tinyint NOT NULL, booked tinyint NOT NULL, bookings int NOT NULL default 0, "
                       "PRIMARY KEY (day, doctor, missed, booked))ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

const char kInserted[] = "CREATE OR REPLACE TRIGGER day_bookings_added AFTER INSERT ON booking FOR EACH ROW " KEPT_UNLESS_BULK(DB_ADD_NEW);

const char kDeleted[] = "CREATE OR REPLACE TRIGGER day_bookings_deleted AFTER DELETE ON booking FOR EACH ROW "
                        KEPT_UNLESS_BULK("BEGIN " DB_TAKE_OLD "; END");

const char kUpdated[] = "CREATE OR REPLACE TRIGGER day_bookings_changed AFTER UPDATE ON booking FOR EACH ROW "
                        KEPT_UNLESS_BULK("IF NOT (" DB_ROW("OLD") ")<=>(" DB_ROW("NEW") ") THEN " DB_TAKE_OLD "; " DB_ADD_NEW "; END IF");

const char *const kStatements[] = {kCreate, kInserted, kDeleted, kUpdated};
const char kRebuilt[] = "SELECT " DB_ROW("r") ",COUNT(*) FROM booking r WHERE TRUE";

// An odd begin outside the months may share a day's row with one inside them.
const KeptSummary::Definition kSummary = {"day_bookings", kStatements, 3, DB_COLUMNS, kRebuilt, 4,
                                          " ON DUPLICATE KEY UPDATE bookings=bookings+VALUES(bookings)", "booking",
                                          "begin"};

} // namespace

const KeptSummary::Definition &Summary()
{
    return kSummary;
}

} // namespace DayBookings
