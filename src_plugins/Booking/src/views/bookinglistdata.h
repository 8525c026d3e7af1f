// The statements of the appointment views (the list view, its chart and the
// missed-appointments panel): what they read of table booking and schedule
// and the few single-row writes they make themselves.
#pragma once

#include "bookingstore.h"
#include "bus.h"
#include "lurovinrecords.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CListPatients;

class CBookingRecord;

namespace BookingListData {

using Result = BookingStore::Result;
using RowFunc = std::function<void(CBookingRecord &record)>;

// Runs a select on booking and hands each row, bound, to each; false without a connection.
bool ForEachBooking(PFN_BUS_SEND busSend, const QString &sql, const RowFunc &each);
// The appointments of a day that concern a patient, by begin; onlyDoctor may be empty.
QString DaySql(const QDate &day, const QString &onlyDoctor);
// Today's appointments whose patient has not arrived, by begin.
QString NotArrivedSql(const QDate &day, const QString &onlyDoctor);
QString ByIdSql(const QString &id);
// The reminder's appointments: of the day, or (nextDays) of the two days
// after it; by begin.
QString RemindSql(const QDate &day, bool nextDays);

// The chart's loader: blocks and dated schedule entries of a day range; 0
// without a connection. branch: only that branch's appointments when not empty.
int LoadChartRange(PFN_BUS_SEND busSend, BookingItemList &items, ScheduleList &dated, const QString &from,
                   const QString &to, const QString *rowId, const QString &branch);
// The weekly schedule entries, one call per row; false without a connection.
bool ForEachWeeklySchedule(PFN_BUS_SEND busSend,
                           const std::function<void(const QString &id, int type, int weekday, bool valid,
                                                    const QString &worker, const QString &begin,
                                                    const QString &end)> &each);

// Changes since a stamp: each changed appointment, then each deleted id.
struct PollQuery {
    QString branch;        // head office: the chosen branch (empty: none chosen)
    bool headOffice = false;
    QDateTime since;       // elsewhere: the previous poll's stamp
    QString onlyDoctor;
};
bool Poll(PFN_BUS_SEND busSend, const PollQuery &query, const QDateTime &stamp, const RowFunc &changed,
          const std::function<void(const QString &id)> &deleted);
// What a poll found, as plain values: it is read on a worker thread and
// shown on the interface thread.
struct PolledBooking {
    QString id, doctor, patient, name, aim, begin, end, note;
    unsigned char flags = 0;
};
struct PollResult {
    bool lent = false;   // false: no connection, nothing read
    QList<PolledBooking> changed;
    QStringList deleted;
};
// Touches no widget and asks nothing of other modules.
PollResult ReadPoll(PFN_BUS_SEND busSend, const PollQuery &query, const QDateTime &stamp);

// Rows of a select on booking as plain values (read on a worker, shown on
// the interface thread): the columns the lists show.
struct ListedBooking {
    QString id, patient, name, doctor, aim, begin, end, mobile, note, op, timeMark, section;
    int confirmed = 0, missed = 0, state = 0;
    std::shared_ptr<const CListPatients> patients;   // its rows' patients, when read with them
};
struct ListedRows {
    bool lent = false;   // false: no connection, nothing read
    qint64 count = -1;   // the rows a count statement gave; -1 when none was asked
    QList<ListedBooking> rows;
};
// Touches no widget and asks nothing of other modules; countSql (its
// column n) or sql may be empty.
ListedRows ReadListed(PFN_BUS_SEND busSend, const QString &countSql, const QString &sql);
// The current row as the lists take it.
ListedBooking Listed(CBookingRecord &record);
// The patients of the rows read from the patient table for all of them at
// once (on the worker too: it asks nothing of other modules).
void ReadPatients(PFN_BUS_SEND busSend, ListedRows &read);
// The values into a record (one without a recordset) as the lists' rows take it.
void ToRecord(const ListedBooking &listed, CBookingRecord &record);

Result SetConfirmed(PFN_BUS_SEND busSend, const QString &id, int confirmed, const QString &timeMark,
                    const QString &user);
// Where an appointment sits in the chart: its doctor's row and its times.
struct Placement {
    QString doctor;
    QDateTime begin;
    QDateTime end;
};
// Moves the appointment from where the chart showed it (from.begin invalid:
// wherever it is); ChangedElsewhere when it was no longer there. The move's
// log line of note goes in the same transaction, or nothing is stored.
Result Move(PFN_BUS_SEND busSend, const QString &id, const Placement &from, const Placement &to, const QString &user,
            const QString &timeMark, const QString &note);
Result SetArrivedPatient(PFN_BUS_SEND busSend, const QString &id, const QString &patient);
Result DeleteRow(PFN_BUS_SEND busSend, const QString &id);

// A stored "yyyy-MM-dd HH:mm:ss" as a wall-clock time (invalid for another
// text): read as the desk's local time, each row of a long list would look
// the zone up again.
QDateTime StoredTime(const QString &text);

// The title of a chart block: a registered patient's name, else the
// appointment's own name (a temporary patient, or none).
QString ChartTitle(PFN_BUS_SEND busSend, CBookingRecord &record);
QString ChartTitle(PFN_BUS_SEND busSend, const QString &patient, const QString &name);
// The flags a chart block shows for a stored appointment.
unsigned char ChartFlags(CBookingRecord &record);

} // namespace BookingListData
