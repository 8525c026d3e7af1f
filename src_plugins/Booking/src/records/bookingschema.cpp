// The step tables of the appointment tables (rules of a step: upgradesteps.h).
// Tables are created InnoDB/utf8mb4 like every table of the system.
#include "bookingschema.h"

#include "daybookings.h"

#include "sqlquote.h"
#include "upgradesteps.h"

#include <QString>

#include <vector>

namespace BookingSchema {

namespace {

using namespace UpgradeStep;

// Appointments older than this many days keep their empty times.
constexpr int kConvertDays = 90;

bool ConvertRecentTimes(IDbRecordset *recordset)
{
    ConvertTimes(recordset, QDate::currentDate().addDays(-kConvertDays), false);
    return true;
}

const CUpgradeSteps &Steps()
{
    static const CUpgradeSteps steps({
        {"booking", 23, {
            Create(3, 3, {"CREATE TABLE booking(id char(30) NOT NULL PRIMARY KEY, patient char(20) default '',doctor char(20) default '',date char(10) default '',time int(11) default '0',note text)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE booking ADD minute int default 60"}),
            At(4, {"ALTER TABLE booking ADD span int default 0"}),
            At(5, {"ALTER TABLE booking modify id varchar(30) NOT NULL"}),
            At(6, {"ALTER TABLE booking ADD name char(20) default ''"}),
            At(7, {"ALTER TABLE booking ADD time2 int default 0,ADD minute2 int default 0"}),
            At(8, {"ALTER TABLE booking ADD aim char(50) default ''"}),
            At(9, {"ALTER TABLE booking ADD begin char(19) NOT NULL default '',ADD end char(19) NOT NULL default '',ADD mobile char(20) NOT NULL default '',ADD confirmed tinyint(1) NOT NULL default '0'"}),
            At(10, {}, &ConvertRecentTimes),
            At(11, {"ALTER TABLE booking ADD operator char(32) NOT NULL default '',ADD time_mark char(19) NOT NULL default ''"}),
            At(12, {"ALTER TABLE booking ADD missed tinyint(1) NOT NULL default 1"}),
            At(13, {"ALTER TABLE booking MODIFY id char(32) NOT NULL default '',MODIFY patient char(32) NOT NULL default '',MODIFY doctor char(32) NOT NULL default '',MODIFY operator char(32) NOT NULL default ''"}),
            At(14, {"ALTER TABLE booking ADD section char(32) NOT NULL default ''"}),
            At(15, {"ALTER TABLE booking ADD state int(11) NOT NULL default 0"}),
            // The report centre counts a range's appointments per doctor and state on this key alone.
            At(16, {"ALTER TABLE booking ADD KEY IF NOT EXISTS report_begin (begin, doctor, missed, patient)"}),
            // A patient's appointments (marked arrived on registration) and a day's or a range's.
            At(17, {"ALTER TABLE booking ADD KEY IF NOT EXISTS patient_date (patient, date), ADD KEY IF NOT EXISTS date (date)"}),
            // A CHAR column of utf8mb4 takes its full length in every key that holds it; as VARCHAR the
            // keys the report centre reads over a year are a third of the size.
            At(18, {"ALTER TABLE booking MODIFY id varchar(32) NOT NULL default '', MODIFY patient varchar(32) NOT NULL default '', MODIFY doctor varchar(32) NOT NULL default '', MODIFY date varchar(10) default '', MODIFY begin varchar(19) NOT NULL default ''"}),
            // The appointments changed since the last poll of the booking windows (VARCHAR, as the other keyed columns).
            At(19, {"ALTER TABLE booking MODIFY time_mark varchar(19) NOT NULL default '', ADD KEY IF NOT EXISTS time_mark "
                    "(time_mark)"}),
            // The report centre lists a range's missed appointments in time order from this key, not by
            // sorting every appointment of the range.
            At(20, {"ALTER TABLE booking ADD KEY IF NOT EXISTS missed_begin (missed, begin)"}),
            // The list's search reads its pages newest first, in the order of this key, not by sorting
            // every appointment it finds before its first rows show.
            At(21, {"ALTER TABLE booking ADD KEY IF NOT EXISTS begin_id (begin, id)"}),
            // The report centre's counts of a year read a summary of the appointments by day, kept by
            // triggers on booking, not every appointment of the year.
            At(22, {}, DayBookings::Summary().InstallStep()),
            // The triggers stand aside while a bulk change keeps the summary set-wise; they sum as before.
            At(23, {}, DayBookings::Summary().RemakeTriggersStep()),
        }},
        {"booking_item", 1, {
            Create(1, 1, {"CREATE TABLE booking_item(id char(32) NOT NULL PRIMARY KEY, name char(40) NOT NULL default '',tag char(10) NOT NULL default '',defLong int(11) NOT NULL default '30',color int(11) NOT NULL default '0')ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE booking_item ADD type int(11) NOT NULL default 0"}),
        }},
        {"schedule", 0, {
            Create(1, 1, {"CREATE TABLE schedule(id char(32) NOT NULL PRIMARY KEY, type int(11) NOT NULL default '0',dayofweek int(11) NOT NULL default '1',begin char(19) NOT NULL default '',end char(19) NOT NULL default '',worker char(32) NOT NULL default '',valid tinyint(1) NOT NULL default '0')ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
        }},
    });
    return steps;
}

int Number(IDbRecordset *recordset, const char *column)
{
    return QString::fromUtf8(recordset->GetField(column)).trimmed().toInt();
}

} // namespace

int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

bool IsBookingTable(const char *table)
{
    return Steps().Owns(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

void ConvertTimes(IDbRecordset *recordset, const QDate &cutOff, bool onlyEmpty)
{
    struct OldTimes {
        QString id, date;
        int beginHour, beginMinute, endHour, endMinute;
    };
    QString query = QStringLiteral("select id,date,time,span,time2,minute2 from booking where date>=%1")
                        .arg(SqlQuote(cutOff.toString(QStringLiteral("yyyy-MM-dd"))));
    if (onlyEmpty)
        query += QStringLiteral(" and begin=''");
    std::vector<OldTimes> rows;
    if (recordset->Query(query.toUtf8().constData()) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            OldTimes t{QString::fromUtf8(recordset->GetField("id")), QString::fromUtf8(recordset->GetField("date")),
                       Number(recordset, "time"), 60 - Number(recordset, "span"), Number(recordset, "time2"),
                       Number(recordset, "minute2")};
            if (t.beginMinute < 0 || t.beginMinute > 59)
                t.beginMinute = 0;
            if (t.beginHour == t.endHour && t.beginMinute == t.endMinute) {
                // A block of no length gets ten minutes.
                t.endMinute += 10;
                if (t.endMinute >= 60) {
                    t.endMinute = 0;
                    ++t.endHour;
                }
            }
            rows.push_back(t);
        }
    }
    auto stamp = [](const QString &date, int hour, int minute) {
        return SqlQuote(QStringLiteral("%1 %2:%3:00").arg(date).arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')));
    };
    for (const OldTimes &t : rows) {
        const QString sql = QStringLiteral("update booking set begin=%1, end=%2 where id=%3")
                                .arg(stamp(t.date, t.beginHour, t.beginMinute), stamp(t.date, t.endHour, t.endMinute),
                                     SqlQuote(t.id));
        recordset->Execute(sql.toUtf8().constData()); // a failed row is picked up by the next repair
    }
}

} // namespace BookingSchema
