// The three appointment tables: created on an empty database, a stored
// version left alone when its step fails, the old hour-and-span times
// converted by the upgrade and by the repair pass.
#include "bookingfixture.h"

#include "bookingrecord.h"
#include "tablerecord.h"
#include "upgradekeys.h"

#include <QDate>
#include <QMap>

#include <gtest/gtest.h>


namespace {

// Adds helpers that read a table's columns, write a row in the old time format and read back the
// converted times.
class BookingTables : public BookingDatabaseTest {
protected:
    // The column name comes first in each row of SHOW COLUMNS. The names keep the table's order,
    // so comparisons with them check the order too.
    QStringList Columns(const QString &table)
    {
        QStringList names;
        for (const QStringList &row : db.Rows(QStringLiteral("SHOW COLUMNS FROM %1").arg(table)))
            names << row.first();
        return names;
    }
    // An appointment as the old release wrote it: hour, 60 - minute, end hour and minute.
    void OldRow(const QString &id, const QDate &date, int time, int span, int time2, int minute2)
    {
        // Quotes in the id are doubled so that it stays one literal. A failed insert leaves only
        // this helper; the calling test goes on.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,date,time,span,time2,minute2) values('%1','%2',%3,%4,%5,%6)")
                                .arg(QString(id).replace("'", "''"), date.toString(QStringLiteral("yyyy-MM-dd")))
                                .arg(time).arg(span).arg(time2).arg(minute2)));
    }
    // Gives an empty list when there is no such row, but two strings, possibly empty, when there
    // is one.
    QStringList Times(const QString &id)
    {
        const QList<QStringList> rows = db.Rows(QStringLiteral("select begin,end from booking where id='%1'").arg(QString(id).replace("'", "''")));
        return rows.isEmpty() ? QStringList() : rows.first();
    }

};

TEST_F(BookingTables, EmptyDatabaseGetsEveryTableAtItsLastVersion)
{
    // Fatal, because descriptors[0] is read below.
    ASSERT_EQ(descriptors.size(), 3u);
    const QMap<QString, int> versions = {{"booking", 23}, {"booking_item", 1}, {"schedule", 0}};
    for (TABLE_DESC *desc : descriptors)
        EXPECT_EQ(desc->version, versions.value(desc->record->GetTableName()));
    EXPECT_EQ(descriptors[0]->addCode, NET_BOOKING_ADDED);
    EXPECT_STREQ(descriptors[0]->patientColumn, "patient");

    CreateAll();
    EXPECT_EQ(Columns("booking"),
              (QStringList{"id", "patient", "doctor", "date", "time", "note", "minute", "span", "name", "time2",
                           "minute2", "aim", "begin", "end", "mobile", "confirmed", "operator", "time_mark", "missed",
                           "section", "state"}));
    EXPECT_EQ(Columns("booking_item"), (QStringList{"id", "name", "tag", "defLong", "color", "type"}));
    EXPECT_EQ(Columns("schedule"), (QStringList{"id", "type", "dayofweek", "begin", "end", "worker", "valid"}));
    // Each field the record classes know must exist as a column, or their statements would name
    // one the table lacks.
    for (TABLE_DESC *desc : descriptors)
        for (const TABLE_FIELD &field : desc->record->GetFieldList())
            EXPECT_TRUE(Columns(desc->record->GetTableName()).contains(field.name)) << field.name.toStdString();

    // A new appointment counts as missed until its patient arrives.
    ASSERT_TRUE(db.Exec("insert into booking(id,patient) values('a','p')"));
    EXPECT_EQ(db.Value("select missed from booking where id='a'"), QStringLiteral("1"));
}

// Upgrade gives back the version reached. From 1 the next step fails on the finished table, so 1
// stays; 24 lies above the last version, 23, and an unknown table has no steps, so both come back
// unchanged.
TEST_F(BookingTables, StoredVersionStaysWhenItsTableAlreadyExists)
{
    CreateAll();
    EXPECT_EQ(Upgrade("booking", 1), 1);
    EXPECT_EQ(Upgrade("booking", 24), 24);
    EXPECT_EQ(Upgrade("other", 3), 3);
}

// A patient's appointments, a day's, the report centre's ranges, a poll's changes and the search's pages are
// read through keys.
TEST_F(BookingTables, LookupColumnsAreKeyed)
{
    // The order of columns within a key matters: missed,begin serves one missed value over a range
    // of begin, which the reverse order would serve less well.
    const UpgradeKey keys[] = {{"booking", 16, "report_begin", "begin,doctor,missed,patient"},
                               {"booking", 17, "patient_date", "patient,date"},
                               {"booking", 17, "date", "date"},
                               {"booking", 19, "time_mark", "time_mark"},
                               {"booking", 20, "missed_begin", "missed,begin"},
                               {"booking", 21, "begin_id", "begin,id"}};
    // Names the keys that are not there, so an empty list is success.
    EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }), QStringList());
    // A CHAR column takes its whole length in every key: the keys the reports read for a year hold none.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(DISTINCT s.column_name) FROM information_schema.statistics s JOIN "
                       "information_schema.columns c USING (table_schema, table_name, column_name) WHERE "
                       "s.table_schema=DATABASE() AND s.table_name='booking' AND c.data_type='char'"),
              QString());
}

TEST_F(BookingTables, UpgradeWritesRecentTimesFromTheOldColumns)
{
    CreateAll();
    // Ten days back is converted and 91 is not, so the limit lies somewhere between.
    const QDate recent = QDate::currentDate().addDays(-10), old = QDate::currentDate().addDays(-91);
    // The starting minute is 60 - span: span 30 gives 09:30. An end equal to the start gets ten
    // minutes, hence 09:40. For "late", span 5 gives 09:55, and the expected end is 10:00:00, not
    // 10:05:00.
    const struct {
        const char *id;
        int time, span, time2, minute2;
        const char *begin, *end;
    } cases[] = {
        {"equal", 9, 30, 9, 30, "09:30:00", "09:40:00"},     // no length: ten minutes
        {"full-hour", 9, 0, 10, 15, "09:00:00", "10:15:00"}, // span 0: minute 0
        {"late", 9, 5, 9, 55, "09:55:00", "10:00:00"},       // ten minutes past the hour's end
    };
    for (const auto &c : cases)
        OldRow(c.id, recent, c.time, c.span, c.time2, c.minute2);
    OldRow("old", old, 9, 30, 10, 0);

    EXPECT_EQ(Upgrade("booking", 10), 11); // the conversion, then the next step finds its columns there
    // The trailing space in the format joins the day to the times in the table above.
    const QString day = recent.toString(QStringLiteral("yyyy-MM-dd "));
    for (const auto &c : cases)
        EXPECT_EQ(Times(c.id), (QStringList{day + c.begin, day + c.end})) << c.id;
    // The row is there, but both its times are still empty.
    EXPECT_EQ(Times("old"), (QStringList{"", ""}));
}

TEST_F(BookingTables, RepairFillsOnlyRecentRowsWithoutAStart)
{
    CreateAll();
    const QDate recent = QDate::currentDate().addDays(-3);
    // Span 60 means minute 0, so this row runs from 14:00 to 15:00.
    OldRow("empty", recent, 14, 60, 15, 0);
    OldRow("kept", recent, 14, 60, 15, 0);
    // The quotes in this id have to survive the repair's own statement for the row to get its
    // times.
    OldRow("x' or '1'='1", recent, 8, 60, 8, 30);
    // A start that is already set makes the repair pass the row by, although its old columns say
    // 14:00.
    ASSERT_TRUE(db.Exec("update booking set begin='2000-01-01 08:00:00' where id='kept'"));
    bus.Send(PM_TABLE_MAINTAIN, 0, 0);
    const QString day = recent.toString(QStringLiteral("yyyy-MM-dd "));
    EXPECT_EQ(Times("empty"), (QStringList{day + "14:00:00", day + "15:00:00"}));
    EXPECT_EQ(Times("kept").first(), QStringLiteral("2000-01-01 08:00:00"));
    EXPECT_EQ(Times("x' or '1'='1"), (QStringList{day + "08:00:00", day + "08:30:00"}));
    // The times are mended before the summary is counted, because the summary takes its day from
    // begin.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("开始修复预约时间格式......"), QStringLiteral("开始重建每日预约汇总......")}));
}

TEST_F(BookingTables, RecordSkipsTheHeadOfficeColumnsUnlessCleared)
{
    CBookingRecord record;
    int skipped = 0;
    for (const TABLE_FIELD &field : record.GetFieldList())
        if (field.flags & FIELD_SKIP)
            ++skipped;
    // Counted on a fresh record, before any setter has run.
    EXPECT_EQ(skipped, 3);
    record.SetConfirmed(1);
    record.SetBegin(QStringLiteral("2024-03-04 09:00:00"));
    EXPECT_EQ(record.GetConfirmed(), 1);
    EXPECT_EQ(record.GetBegin(), QStringLiteral("2024-03-04 09:00:00"));
}

} // namespace

namespace {

TEST_F(BookingTables, StartUpRegistersRightsAndMessageKinds)
{
    // Compared as a list, so the order of registration counts too: 806 comes straight after 800.
    EXPECT_EQ(rights, (QStringList{"800 预约编排 17", "806 预约排班 17", "801 保存预约 17", "802 删除预约 17",
                                   "804 预约事项设置 17", "805 排班管理 17", "807 只能查看自己的预约 17"}));
    EXPECT_EQ(smsKinds, (QList<int>{100, 101, 102, 103}));
}

TEST_F(BookingTables, ItemTagsBecomeNames)
{
    CreateAll();
    ASSERT_TRUE(db.Exec("insert into booking_item(id,name,tag) values('i1','A','01'),('i2','B','02')"));
    // A tag counts only when a semicolon closes it, so "01" gives nothing and the x in "02;01;x"
    // is dropped. An unknown tag such as 99 stands for itself, and the names are joined without a
    // closing semicolon.
    const struct {
        const char *tags, *names;
    } cases[] = {{"01;02;", "A;B"}, {"01;99;", "A;99"}, {"01", ""}, {"", ""}, {"02;01;x", "B;A"}};
    for (const auto &c : cases) {
        // Starts with other text, to show that even an empty result overwrites it.
        QString names = QStringLiteral("stale");
        bus.Send(PM_BOOKING_ITEM_NAMES, reinterpret_cast<intptr_t>(c.tags), reinterpret_cast<intptr_t>(&names));
        EXPECT_EQ(names, QString::fromUtf8(c.names)) << c.tags;
    }
    QString untouched = QStringLiteral("kept");
    // With no tags at all the answer string is not touched.
    bus.Send(PM_BOOKING_ITEM_NAMES, 0, reinterpret_cast<intptr_t>(&untouched));
    EXPECT_EQ(untouched, QStringLiteral("kept"));
}

TEST_F(BookingTables, ReplacedStaffTakesOverAppointmentsAndSchedules)
{
    CreateAll();
    // The old worker's id holds a quote and dashes, doubled here for the literal, so the
    // replacement must treat it as plain text.
    ASSERT_TRUE(db.Exec("insert into booking(id,doctor) values('a','x''--'),('b','other')"));
    ASSERT_TRUE(db.Exec("insert into schedule(id,worker) values('s','x''--'),('t','other')"));
    const STAFF_REPLACEMENT replacement{"x'--", "new"};
    // With 0 as the first argument nothing is replaced yet; the same message with 1 does it.
    bus.Send(PM_STAFF_REPLACED, 0, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Value("select doctor from booking where id='a'"), QStringLiteral("x'--"));
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Rows("select id,doctor from booking order by id"),
              (QList<QStringList>{{"a", "new"}, {"b", "other"}}));
    EXPECT_EQ(db.Rows("select id,worker from schedule order by id"),
              (QList<QStringList>{{"s", "new"}, {"t", "other"}}));
}

// The schedules cannot follow: the appointments stay too, and the staff
// window is told which module kept the old worker's rows.
TEST_F(BookingTables, ReplacementThatFailsKeepsBothTablesAndTellsTheSender)
{
    CreateAll();
    ASSERT_TRUE(db.Exec("insert into booking(id,doctor) values('a','old')"));
    ASSERT_TRUE(db.Exec("insert into schedule(id,worker) values('s','old')"));
    // With the table renamed away, the update of the schedules has to fail.
    ASSERT_TRUE(db.Exec("rename table schedule to schedule_away"));
    QStringList notDone;
    // The third member points to the sender's list, which must live until the send returns.
    const STAFF_REPLACEMENT replacement{"old", "new", &notDone};
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    // Fatal, because first() is read next.
    ASSERT_EQ(notDone.size(), 1);
    EXPECT_TRUE(notDone.first().startsWith(QStringLiteral("预约："))) << notDone.first().toStdString();
    EXPECT_EQ(db.Value("select doctor from booking"), QStringLiteral("old"));
    ASSERT_TRUE(db.Exec("rename table schedule_away to schedule"));
    // Cleared so that the entry from the failed try is not taken for a new one. With the table
    // back, the same message goes through.
    notDone.clear();
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_TRUE(notDone.isEmpty());
    EXPECT_EQ(db.Value("select worker from schedule"), QStringLiteral("new"));
}

} // namespace
