// See bookinglistdata.h.
#include "bookinglistdata.h"

#include "bookingbus.h"
#include "bookingrecord.h"
#include "listpatients.h"

#include "lurovin.h"
#include "logline.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "transactionguard.h"
#include "sqlquote.h"

#include <QSet>
#include <QTimeZone>
#include <QStringList>

#include <utility>
#include <vector>

namespace BookingListData {

namespace {

const char kDay[] = "yyyy-MM-dd";
const char kStamp[] = "yyyy-MM-dd HH:mm:ss";

// The always true condition keeps the "and" on both sides of it valid when no doctor is chosen.
QString DoctorCondition(const QString &onlyDoctor)
{
    return onlyDoctor.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("doctor=%1").arg(SqlQuote(onlyDoctor));
}

// One statement on one row: ChangedElsewhere when no row matched (the
// appointment changed or went at another desk).
Result Run(PFN_BUS_SEND busSend, const QString &sql)
{
    // A single statement without a transaction of its own and without a log line; RunLogged is the
    // counterpart for changes that need both.
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    if (!rs.Execute(sql))
        return Result::Failed;
    return rs->GetAffectedRows() == 0 ? Result::ChangedElsewhere : Result::Done;
}

// The change and its log line (the head office's copy is made from it)
// together; a doctor it writes ("" for none) read shared first, so his
// replacement waits for the change or refuses it.
Result RunLogged(PFN_BUS_SEND busSend, const QString &sql, const QString &id, const QString &note,
                 const QString &doctor = QString())
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    // The body gives Done only when the change and its log line were both written; every other
    // result leaves through an early return.
    return CTransactionGuard::RunFor<Result>(rs.Get(), Result::Done, Result::Failed, [&] {
        if (!doctor.isEmpty()) {
            // The lock is taken in the same transaction and before the update, because it has to
            // hold until the change is committed. A refusal leaves before anything is written.
            if (const auto refused = RefusalOf(LockWorkerForSave(rs.Get(), doctor), Result::WorkerGone, Result::Failed))
                return *refused;
        }
        if (!rs.Execute(sql))
            return Result::Failed;
        // Checked before the log line, so a change that matched no row leaves no entry behind.
        if (rs->GetAffectedRows() == 0)
            return Result::ChangedElsewhere;
        return WriteLogLine(busSend, rs.Get(), "修改", "预约", id, note, NET_BOOKING_CHANGED) ? Result::Done : Result::Failed;
    });
}

} // namespace

// False means only that no connection was lent; a failed query and an empty result both give true
// without a call. One record object serves all rows, so the callback must copy what it wants to
// keep before it returns.
bool ForEachBooking(PFN_BUS_SEND busSend, const QString &sql, const RowFunc &each)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    if (rs.Query(sql) <= 0)
        return true;
    CBookingRecord record(rs.Get());
    for (; !rs->IsEOF(); rs->MoveNext())
        each(record);
    return true;
}

// Copies the fields out of the recordset, so the row can be used after the lease has ended.
// ToRecord is the way back; a field added here belongs there too.
ListedBooking Listed(CBookingRecord &record)
{
    ListedBooking b;
    b.id = record.GetId();
    b.patient = record.GetPatient();
    b.name = record.GetName();
    b.doctor = record.GetDoctor();
    b.aim = record.GetAim();
    b.begin = record.GetBegin();
    b.end = record.GetEnd();
    b.mobile = record.GetMobile();
    b.note = record.GetNote();
    b.op = record.GetOperator();
    b.timeMark = record.GetTimeMark();
    b.section = record.GetSection();
    b.confirmed = record.GetConfirmed();
    b.missed = record.GetMissed();
    b.state = record.GetState();
    return b;
}

// One lookup for all rows instead of one for each. Ids of at most one character are left out of
// it, but every row gets the shared result, so its pointer is set in rows without a registered
// patient too.
void ReadPatients(PFN_BUS_SEND busSend, ListedRows &read)
{
    QStringList ids;
    for (const ListedBooking &b : std::as_const(read.rows))
        if (b.patient.size() > 1)
            ids << b.patient;
    const auto patients = std::make_shared<const CListPatients>(busSend, ids);
    for (ListedBooking &b : read.rows)
        b.patients = patients;
}

// The flag lent stays false without a connection and after a failed query, which is how a caller
// tells an error from an empty list. A failure of the second query leaves the count already read
// in place.
ListedRows ReadListed(PFN_BUS_SEND busSend, const QString &countSql, const QString &sql)
{
    ListedRows read;
    CRecordsetLease rs(busSend);
    if (!rs)
        return read;
    if (!countSql.isEmpty()) {
        if (rs.Query(countSql) < 0)
            return read;
        // The count statement must name its column "n". A null field becomes an empty array, which
        // converts to 0.
        read.count = rs->IsEOF() ? 0 : QByteArray(rs->GetField("n")).toLongLong();
    }
    // With no row statement the caller wants the count alone, and that has succeeded by now.
    if (sql.isEmpty()) {
        read.lent = true;
        return read;
    }
    const int count = rs.Query(sql);
    if (count < 0)
        return read;
    // Set before the test for 0, since an empty list is a successful read.
    read.lent = true;
    if (count == 0)
        return read;
    read.rows.reserve(count);
    CBookingRecord record(rs.Get());
    for (; !rs->IsEOF(); rs->MoveNext())
        read.rows << Listed(record);
    return read;
}

void ToRecord(const ListedBooking &b, CBookingRecord &record)
{
    record.SetId(b.id);
    record.SetPatient(b.patient);
    record.SetName(b.name);
    record.SetDoctor(b.doctor);
    record.SetAim(b.aim);
    record.SetBegin(b.begin);
    record.SetEnd(b.end);
    record.SetMobile(b.mobile);
    record.SetNote(b.note);
    record.SetOperator(b.op);
    record.SetTimeMark(b.timeMark);
    record.SetSection(b.section);
    record.SetConfirmed(b.confirmed);
    record.SetMissed(b.missed);
    record.SetState(b.state);
}

QString DaySql(const QDate &day, const QString &onlyDoctor)
{
    // Both values go into one arg call. Chained calls would search the text already inserted, and
    // a "%1" inside a doctor's value would then be taken for a placeholder.
    return QStringLiteral("select * from booking where date=%1 and %2 and patient!='' order by begin")
        .arg(SqlQuote(day.toString(QLatin1String(kDay))), DoctorCondition(onlyDoctor));
}

// The day list narrowed to rows still marked missed; SetArrivedPatient clears that mark, and the
// row then drops out of this list.
QString NotArrivedSql(const QDate &day, const QString &onlyDoctor)
{
    return QStringLiteral("select * from booking where date=%1 and %2 and missed=true and patient !='' order by begin")
        .arg(SqlQuote(day.toString(QLatin1String(kDay))), DoctorCondition(onlyDoctor));
}

QString ByIdSql(const QString &id)
{
    return QStringLiteral("select * from booking where id=%1").arg(SqlQuote(id));
}

QString RemindSql(const QDate &day, bool nextDays)
{
    const QString today = SqlQuote(day.toString(QLatin1String(kDay)));
    if (!nextDays)
        return QStringLiteral("select * from booking where date=%1 order by begin").arg(today);
    // The given day is left out and the two after it are taken: for 2024-05-10 these are the 11th
    // and the 12th.
    return QStringLiteral("select * from booking where date>%1 and date<=%2 order by begin")
        .arg(today, SqlQuote(day.addDays(2).toString(QLatin1String(kDay))));
}

// Accepts exactly the 19 characters of "2024-05-01 09:30:00". A "T" as separator, a fraction of a
// second or an impossible date gives an invalid time. UTC keeps the clock time as written, with no
// hour skipped or repeated by daylight saving.
QDateTime StoredTime(const QString &text)
{
    if (text.size() != 19 || text[10] != QLatin1Char(' '))
        return {};
    const QDate day = QDate::fromString(text.left(10), QLatin1String(kDay));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    return day.isValid() && time.isValid() ? QDateTime(day, time, QTimeZone::utc()) : QDateTime();
}

QString ChartTitle(PFN_BUS_SEND busSend, CBookingRecord &record)
{
    return ChartTitle(busSend, record.GetPatient(), record.GetName());
}

QString ChartTitle(PFN_BUS_SEND busSend, const QString &patient, const QString &name)
{
    // A registered patient's name is asked from the host, so it follows later changes of the name;
    // otherwise the name stored in the appointment is all there is.
    return patient.size() > 1 ? AskText<PM_PATIENT_GET_NAME>(busSend, patient) : name;
}

// The arrived bit is the reverse of the missed column: confirmed 1, missed 0 and state 0 give
// ITEM_CONFIRMED and ITEM_ARRIVED. The state is combined in as it stands, so its values share the
// bit space of the flags.
unsigned char ChartFlags(CBookingRecord &record)
{
    return static_cast<unsigned char>((record.GetConfirmed() ? ITEM_CONFIRMED : 0) |
                                      (record.GetMissed() == 0 ? ITEM_ARRIVED : 0) | record.GetState());
}

// Merges the range into the caller's lists: an entry with a known id is updated in place and a new
// one appended, while entries no longer stored are not removed. A null rowId means all doctors and
// an empty branch all sections. The result is 0 only without a connection; a failed query still
// gives 1.
int LoadChartRange(PFN_BUS_SEND busSend, BookingItemList &items, ScheduleList &dated, const QString &from,
                   const QString &to, const QString *rowId, const QString &branch)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return 0;
    QString sql = QStringLiteral("select * from booking where date >=%1 and date <=%2").arg(SqlQuote(from), SqlQuote(to));
    if (rowId)
        sql += QStringLiteral(" and doctor=%1").arg(SqlQuote(*rowId));
    if (!branch.isEmpty())
        sql += QStringLiteral(" and section=%1").arg(SqlQuote(branch));
    if (rs.Query(sql) > 0) {
        std::vector<std::pair<BookingItemPtr, QString>> named;   // titled by their patient's name
        CBookingRecord record(rs.Get());
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString id = record.GetId();
            // Reusing the object lets whoever holds a pointer to it see the new values.
            BookingItemPtr item;
            for (const BookingItemPtr &candidate : std::as_const(items)) {
                if (candidate->id == id) {
                    item = candidate;
                    break;
                }
            }
            // The chart keeps wall-clock times as UTC, whatever the desk's zone.
            const QDateTime begin = CLurovin::ParseDateTime(record.GetBegin());
            const QDateTime end = CLurovin::ParseDateTime(record.GetEnd());
            // Skipped before anything is created or changed, so a row with an unreadable time adds
            // no item and leaves a known one as it was.
            if (!begin.isValid() || !end.isValid())
                continue;
            if (!item) {
                item = std::make_shared<_BOOKING_ITEM>();
                item->id = id;
                items.append(item);
            }
            item->begin = begin;
            item->end = end;
            item->rowId = record.GetDoctor();
            const QString patient = record.GetPatient();
            // A first title, which stands for a temporary patient; the items collected in named
            // get theirs after the loop, from one lookup for all patients.
            item->title = record.GetName();
            if (patient.size() > 1)
                named.emplace_back(item, patient);
            item->patientId = patient;
            item->kind = record.GetAim();
            item->note = record.GetNote();
            // The two bits are cleared first, because combining alone could set a confirmation or
            // arrival but never take one back.
            item->flags = static_cast<unsigned char>((item->flags & ~(ITEM_CONFIRMED | ITEM_ARRIVED)) | ChartFlags(record));
        }
        QStringList ids;
        for (const auto &[item, patient] : named)
            ids << patient;
        const CListPatients patients(busSend, ids);
        for (const auto &[item, patient] : named)
            item->title = patients.Name(patient);
    }
    // Takes only entries that lie wholly inside the range, with the last day counted to 23:59:59:
    // one that begins on the last day and ends after midnight is left out. Neither rowId nor
    // branch narrows this query, so the entries of all rows come along.
    const QString schedules = QStringLiteral("select * from schedule where (type=%1 or type=%2) and begin>=%3 and end<=%4")
                                  .arg(SCHEDULE_DATED)
                                  .arg(SCHEDULE_ROW_DATED)
                                  .arg(SqlQuote(from), SqlQuote(to + QStringLiteral(" 23:59:59")));
    if (rs.Query(schedules) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString id = rs.Field("id");
            SchedulePtr entry;
            for (const SchedulePtr &candidate : std::as_const(dated)) {
                if (candidate->id == id) {
                    entry = candidate;
                    break;
                }
            }
            if (!entry) {
                entry = std::make_shared<_SCHEDULE>();
                entry->id = id;
                dated.append(entry);
            }
            entry->type = rs.Field("type").toInt();
            entry->weekday = rs.Field("dayofweek").toInt();
            entry->available = rs.Field("valid").toInt() != 0;
            entry->rowId = rs.Field("worker");
            entry->begin = CLurovin::ParseDateTime(rs.Field("begin"));
            entry->end = CLurovin::ParseDateTime(rs.Field("end"));
        }
    }
    return 1;
}

// Begin and end are passed on as stored text, unlike the dated entries above, which are parsed.
// False means no connection; a failed query looks like an empty schedule. The callback runs while
// the recordset is still being read.
bool ForEachWeeklySchedule(PFN_BUS_SEND busSend,
                           const std::function<void(const QString &, int, int, bool, const QString &, const QString &,
                                                    const QString &)> &each)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    if (rs.Query(QStringLiteral("select * from schedule where type=%1 or type=%2").arg(SCHEDULE_WEEKLY).arg(SCHEDULE_ROW_WEEKLY)) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            each(rs.Field("id"), rs.Field("type").toInt(), rs.Field("dayofweek").toInt(), rs.Field("valid").toInt() != 0,
                 rs.Field("worker"), rs.Field("begin"), rs.Field("end"));
    }
    return true;
}

// Reports the stored rows first and the deletions after them. The result is false only without a
// connection, so true does not prove that the queries succeeded.
bool Poll(PFN_BUS_SEND busSend, const PollQuery &query, const QDateTime &stamp, const RowFunc &changed,
          const std::function<void(const QString &id)> &deleted)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // A head office that has no branch to show polls nothing.
    if (query.headOffice && query.branch.isEmpty())
        return true;
    QString sql;
    QString deletedSince;
    // The head office gets all of the branch's rows from the stamp's day on at each poll, and
    // since and onlyDoctor play no part. A desk gets only what was marked since its last poll; the
    // comparison includes that very second, so a row may come twice but one written later in the
    // same second is not missed.
    if (query.headOffice) {
        const QString today = SqlQuote(stamp.toString(QLatin1String(kDay)));
        sql = QStringLiteral("select * from booking where section=%1 and date>=%2").arg(SqlQuote(query.branch), today);
        deletedSince = today;
    } else {
        deletedSince = SqlQuote(query.since.toString(QLatin1String(kStamp)));
        sql = QStringLiteral("select * from booking where time_mark>=%1").arg(deletedSince);
        if (!query.onlyDoctor.isEmpty())
            sql += QStringLiteral(" and doctor=%1").arg(SqlQuote(query.onlyDoctor));
    }
    // Remembers the ids just reported, since the second query reuses the recordset. An appointment
    // found in both is reported as changed and not as deleted.
    QSet<QString> stored;
    if (rs.Query(sql) > 0) {
        CBookingRecord record(rs.Get());
        for (; !rs->IsEOF(); rs->MoveNext()) {
            stored.insert(record.GetId());
            changed(record);
        }
    }
    // At the head office a deletion logged for another branch is the old
    // copy of an appointment moved from there: only the chosen branch's (or
    // an unnamed one's) count, and never one of an appointment still stored.
    QString sqlDeleted = QStringLiteral("select obj_id from operlog where token=%1 and date>=%2").arg(NET_BOOKING_DELETED).arg(deletedSince);
    if (query.headOffice)
        sqlDeleted += QStringLiteral(" and (domain=%1 or domain='')").arg(SqlQuote(query.branch));
    // Collected first and reported after the loop, so the callback does not run while the log is
    // being read. An id logged twice is in the list twice, so the receiver has to bear a repeat.
    QStringList ids;
    if (rs.Query(sqlDeleted) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString id = rs.Field("obj_id");
            if (!stored.contains(id))
                ids << id;
        }
    }
    for (const QString &id : std::as_const(ids))
        deleted(id);
    return true;
}

// Poll's callbacks see a record that moves on with each row; here the fields are copied into a
// result that outlives the lease. A head office without a branch gives an empty result that still
// counts as lent.
PollResult ReadPoll(PFN_BUS_SEND busSend, const PollQuery &query, const QDateTime &stamp)
{
    PollResult result;
    result.lent = Poll(
        busSend, query, stamp,
        [&result](CBookingRecord &record) {
            result.changed.append({record.GetId(), record.GetDoctor(), record.GetPatient(), record.GetName(), record.GetAim(),
                                   record.GetBegin(), record.GetEnd(), record.GetNote(), ChartFlags(record)});
        },
        [&result](const QString &id) { result.deleted << id; });
    return result;
}

// The new time mark is what lets the other desks' Poll find the row, as they select by that
// column.
Result SetConfirmed(PFN_BUS_SEND busSend, const QString &id, int confirmed, const QString &timeMark, const QString &user)
{
    return Run(busSend, QStringLiteral("update booking set confirmed=%1, time_mark=%2,operator=%3 where id=%4")
                            .arg(confirmed)
                            .arg(SqlQuote(timeMark), SqlQuote(user), SqlQuote(id)));
}

Result Move(PFN_BUS_SEND busSend, const QString &id, const Placement &from, const Placement &to, const QString &user,
            const QString &timeMark, const QString &note)
{
    // An invalid begin means the old placement is unknown. Every column is then written, and the
    // statement is tied to the id alone, without the check against the old placement.
    const bool known = from.begin.isValid();
    const QString begin = to.begin.toString(QLatin1String(kStamp)), end = to.end.toString(QLatin1String(kStamp));
    const QString day = to.begin.toString(QLatin1String(kDay));
    // Only what the drag changed is written.
    QStringList set;
    QString newDoctor;
    if (!known || to.begin != from.begin)
        set << QStringLiteral("begin=%1").arg(SqlQuote(begin));
    if (!known || to.end != from.end)
        set << QStringLiteral("end=%1").arg(SqlQuote(end));
    if (!known || to.doctor != from.doctor) {
        set << QStringLiteral("doctor=%1").arg(SqlQuote(to.doctor));
        // Only a doctor newly written, with an id longer than one character, is handed on to be
        // locked. For an unchanged one the text stays empty and RunLogged takes no lock.
        newDoctor = to.doctor.size() > 1 ? to.doctor : QString();
    }
    // The lists and the chart select by the date column, so it has to follow begin. A drag from
    // 09:00 to 10:00 on one day leaves it out; a drag to the next day writes it.
    if (!known || day != from.begin.toString(QLatin1String(kDay)))
        set << QStringLiteral("date=%1").arg(SqlQuote(day));
    // Written whatever the drag changed, so the list of columns is never empty and Poll notices
    // the move.
    set << QStringLiteral("operator=%1").arg(SqlQuote(user)) << QStringLiteral("time_mark=%1").arg(SqlQuote(timeMark));
    QString sql = QStringLiteral("update booking set %1 where id=%2").arg(set.join(QLatin1Char(',')), SqlQuote(id));
    // The block was dragged from where the chart showed it: a placement
    // changed at another desk since refuses the move as a whole.
    if (known)
        sql += QStringLiteral(" and doctor=%1 and begin=%2 and end=%3")
                   .arg(SqlQuote(from.doctor), SqlQuote(from.begin.toString(QLatin1String(kStamp))),
                        SqlQuote(from.end.toString(QLatin1String(kStamp))));
    // If the block was dragged from 09:00 but another desk has since put it at 11:00, the
    // condition matches no row: the result is ChangedElsewhere and no log line is written.
    return RunLogged(busSend, sql, id, note, newDoctor);
}

Result SetArrivedPatient(PFN_BUS_SEND busSend, const QString &id, const QString &patient)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    // His row shared until the commit: a deletion waits for the change or refuses it.
    return CTransactionGuard::RunFor<Result>(rs.Get(), Result::Done, Result::Failed, [&] {
        if (const auto refused = RefusalOf(LockPatientForSave(rs.Get(), patient), Result::PatientGone, Result::Failed))
            return *refused;
        // Clearing missed makes ChartFlags show the appointment as arrived. It goes in the same
        // statement as the patient, so neither is stored without the other.
        if (!rs.Execute(QStringLiteral("update booking set missed=0, patient=%1 where id=%2").arg(SqlQuote(patient), SqlQuote(id))))
            return Result::Failed;
        return rs->GetAffectedRows() == 0 ? Result::ChangedElsewhere : Result::Done;
    });
}

// Writes no log line itself. Poll learns of deletions from operlog alone, so other desks notice
// this one only through an entry written separately.
Result DeleteRow(PFN_BUS_SEND busSend, const QString &id)
{
    return Run(busSend, QStringLiteral("delete from booking where id=%1").arg(SqlQuote(id)));
}

} // namespace BookingListData
