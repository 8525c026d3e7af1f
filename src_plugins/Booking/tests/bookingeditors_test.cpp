// The item type editor and the duty schedule editor offscreen against the
// fixture server: the tag and length rules, the rename question, the row
// switch with pending edits, the week grid's rows and blocks, which duty
// states a doctor may get, an apply that fails half-way, the doctors' order.
#include "bookingviewsfixture.h"

#include "bookingweekgrid.h"
#include "cdlgbookingitem.h"
#include "cdlgschedule.h"
#include "gridctrl.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>


namespace {

// Tests the item type editor, the schedule editor and the row arithmetic of the week grid against
// a test database. SetUp stores two item types and a worker table in which two doctors share a
// sequence value, which the ordering test needs. The editor tests type into named fields or select
// grid ranges, call the dialogs' handlers directly, and compare the message texts with the stored
// rows and the grid's cells. The answer field inherited from the base decides what a question box
// returns, so a test sets it before the action that asks.
class BookingEditorsTest : public BookingViewsTest {
protected:
    void SetUp() override
    {
        BookingViewsTest::SetUp();
        if (HasFatalFailure())
            return;
        // The colour 255 is pure red, since the lowest byte holds the red part.
        ASSERT_TRUE(db.Exec("insert into booking_item(id,name,tag,defLong,color,type) values"
                            "('i1','洁牙','01',30,255,0),('i2','复诊','02',20,0,0)"));
        // Replaces whatever worker table is there with one that has just the columns these tests
        // read.
        ASSERT_TRUE(db.Exec("drop table if exists worker"));
        ASSERT_TRUE(db.Exec("create table worker(id varchar(32), sequence int, bActive int)"));
        // d2 and d3 share the value 2 on purpose: exchanging equal values changes nothing in the
        // table.
        ASSERT_TRUE(db.Exec("insert into worker values('d1',1,1),('d2',2,1),('d3',2,1)"));
        // Matches the third worker row, so the doctor list has three entries.
        doctors.push_back({QStringLiteral("d3"), QStringLiteral("赵医生")});
        // Reports 0x401 for the doctors named in fullTime and 1 for the rest. The set is read at
        // the time of the call, so a test may fill it after SetUp.
        bus.AddHandler(PM_STAFF_GET_SORT, [this](intptr_t a, intptr_t b) {
            *BusArgB<PM_STAFF_GET_SORT>(b) = fullTime.contains(QString::fromUtf8(BusArgA<PM_STAFF_GET_SORT>(a))) ? 0x401 : 1;
        });
    }

    // Qt emits textEdited for typing but not for setText, so it is emitted here to make the dialog
    // see a user's edit.
    static void Type(QWidget *dialog, const char *name, const QString &text)
    {
        Field<QLineEdit>(dialog, name)->setText(text);
        emit Field<QLineEdit>(dialog, name)->textEdited(text);
    }

    // Empty unless a test fills it, so by default the fake gives 1 for every doctor.
    QSet<QString> fullTime;
};

} // namespace

TEST_F(BookingEditorsTest, NewItemTypeIsCheckedByTagBytesUniquenessAndLength)
{
    struct Case {
        QString tag;
        QString length;
        QString message; // empty: stored
        int stored;
    };
    // The tag may take 10 bytes with a Chinese character counting as 2: 一二三四五 makes 10 and passes,
    // 一二三四五6 and abcdefghi一 make 11 and are refused. The length must be a whole number above zero,
    // so 15分 is refused rather than read as 15. The tag 01 belongs to 洁牙 already.
    const Case cases[] = {
        {QStringLiteral("一二三四五"), QStringLiteral("15"), {}, 15},
        {QStringLiteral("x3"), QStringLiteral("15分"), QStringLiteral("默认预约时间长度应该大于零！"), 0},
        {QStringLiteral("x4"), QStringLiteral("-30"), QStringLiteral("默认预约时间长度应该大于零！"), 0},
        {QStringLiteral("一二三四五6"), QStringLiteral("30"), QStringLiteral("索引值的长度不能超过10！"), 0},
        {QStringLiteral("abcdefghi一"), QStringLiteral("30"), QStringLiteral("索引值的长度不能超过10！"), 0},
        {QStringLiteral("01"), QStringLiteral("30"), QStringLiteral("该索引值已存在，请修改！"), 0},
        {QStringLiteral("x1"), QStringLiteral("abc"), QStringLiteral("默认预约时间长度应该大于零！"), 0},
        {QStringLiteral("x2"), QString(), QStringLiteral("请输入默认预约时间长度！"), 0},
        {QString(), QStringLiteral("30"), QStringLiteral("请输入索引值！"), 0},
    };
    {
        // The name and tag take their columns' lengths: an eleventh letter cannot be typed.
        CDlgBookingItem dialog;
        // This limit counts characters, so six Chinese ones still fit the field. That leaves the
        // check by bytes to the save.
        EXPECT_EQ(Field<QLineEdit>(&dialog, "tag")->maxLength(), 10);
        EXPECT_EQ(Field<QLineEdit>(&dialog, "name")->maxLength(), 40);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag.toStdString() + "/" + c.length.toStdString());
        boxes.clear();
        // A new dialog for each case, so that no text or pending edit is carried over.
        CDlgBookingItem dialog;
        dialog.OnNew();
        Type(&dialog, "name", QStringLiteral("种植"));
        Type(&dialog, "tag", c.tag);
        Type(&dialog, "length", c.length);
        dialog.OnColourChosen(QColor(1, 2, 3));
        EXPECT_EQ(dialog.OnSave(), c.message.isEmpty());
        // value(0) gives an empty string when no box came up, which equals the empty message of
        // the case that is stored.
        EXPECT_EQ(boxes.value(0), c.message);
        EXPECT_EQ(dialog.Changed(), c.message.isEmpty());
        // The name is part of the condition because tag 01 exists already: without it the refused
        // case would find 洁牙's row.
        const QString stored = db.Value(QStringLiteral("select concat(defLong,'/',color) from booking_item where tag='%1' and name='种植'").arg(c.tag));
        // Red is the lowest byte, so QColor(1, 2, 3) is stored as 1 + 512 + 196608 = 197121.
        EXPECT_EQ(stored, c.message.isEmpty() ? QStringLiteral("%1/%2").arg(c.stored).arg(1 | 2 << 8 | 3 << 16) : QString());
        if (c.message.isEmpty()) {
            // The header, the two types from SetUp and the new one.
            EXPECT_EQ(dialog.Grid()->GetRowCount(), 4);
            // The module's cache must know the new type at once, since names are looked up there
            // by tag.
            EXPECT_EQ(module->ItemCache().Names(c.tag + QLatin1Char(';')), QStringLiteral("种植"));
        }
    }
}

TEST_F(BookingEditorsTest, SavingAnExistingTypeAsksTheRenameAndChecksTheTagAgainstOthersOnly)
{
    CDlgBookingItem dialog;
    // Row 1 is 洁牙, the first row below the header.
    dialog.OnSelChanged(1);
    EXPECT_EQ(Field<QLineEdit>(&dialog, "name")->text(), QStringLiteral("洁牙"));
    EXPECT_EQ(dialog.ChosenColour(), QColor(255, 0, 0));

    // Unchanged: still asked, and its own tag does not count as taken.
    ASSERT_TRUE(dialog.OnSave());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("确定要将预约事项:洁牙 修改为:洁牙 吗？")));

    // No to the question: neither table nor cache change.
    boxes.clear();
    // Set before OnSave, which asks the question while it runs.
    answer = QMessageBox::No;
    Type(&dialog, "name", QStringLiteral("洗牙"));
    EXPECT_FALSE(dialog.OnSave());
    EXPECT_EQ(db.Value("select name from booking_item where id='i1'"), QStringLiteral("洁牙"));
    // The cache is checked apart from the table, as it could have taken the new name before the
    // question was answered.
    EXPECT_EQ(module->ItemCache().Names(QStringLiteral("01;")), QStringLiteral("洁牙"));

    // Another type's tag is refused, the stored values stay.
    answer = QMessageBox::Yes;
    boxes.clear();
    Type(&dialog, "tag", QStringLiteral("02"));
    EXPECT_FALSE(dialog.OnSave());
    // Index 1, because the rename question comes first and is answered with Yes. The tag is
    // checked only after that.
    EXPECT_EQ(boxes.value(1), QStringLiteral("该索引值已存在，请修改！"));
    EXPECT_EQ(db.Value("select tag from booking_item where id='i1'"), QStringLiteral("01"));
}

TEST_F(BookingEditorsTest, SwitchingRowsWithPendingEditsSavesThePreviousTypeIntoItsOwnRow)
{
    // Yes must save the edit and No must drop it. Both replies end on the newly chosen row.
    for (QMessageBox::StandardButton reply : {QMessageBox::Yes, QMessageBox::No}) {
        answer = reply;
        boxes.clear();
        CDlgBookingItem dialog;
        dialog.OnSelChanged(1);
        Type(&dialog, "length", QStringLiteral("45"));
        // The selection is already on row 2 when the question comes, so the save has to use the
        // type that was left, not the current row.
        dialog.OnSelChanged(2);
        EXPECT_EQ(boxes.value(0), QStringLiteral("预约事项：洁牙 的内容已被修改，需要保存吗？"));
        const QString expected = reply == QMessageBox::Yes ? QStringLiteral("45") : QStringLiteral("30");
        // Column 2 shows the length. With No it must be 30 again, as in the table.
        EXPECT_EQ(dialog.Grid()->GetItemText(1, 2), expected);
        EXPECT_EQ(db.Value("select defLong from booking_item where id='i1'"), expected);
        EXPECT_EQ(Field<QLineEdit>(&dialog, "name")->text(), QStringLiteral("复诊"));
        EXPECT_EQ(Field<QLineEdit>(&dialog, "length")->text(), QStringLiteral("20"));
        // Puts the length back for the second round. The table is changed behind the module's
        // back, so its cache has to be emptied too.
        ASSERT_TRUE(db.Exec("update booking_item set defLong=30 where id='i1'"));
        module->ItemCache().Reset();
    }
}

TEST_F(BookingEditorsTest, DeletedTypeLeavesItsTagToNameItself)
{
    // An appointment that uses the type about to be deleted.
    ASSERT_TRUE(db.Exec("insert into booking(id,patient,aim) values('b1','p1','02;')"));
    CDlgBookingItem dialog;
    dialog.OnSelChanged(2);
    dialog.OnDelete();
    EXPECT_TRUE(dialog.Changed());
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 2);
    EXPECT_EQ(db.Value("select count(*) from booking_item where id='i2'"), QStringLiteral("0"));
    QString names;
    // 01 still has its type and gives 洁牙, while 02 has none any more and stands for itself. The
    // result has no semicolon at the end.
    module->OnItemNames("01;02;", &names);
    EXPECT_EQ(names, QStringLiteral("洁牙;02"));
    // Deleting a type does not touch the appointments that carry its tag.
    EXPECT_EQ(db.Value("select aim from booking where id='b1'"), QStringLiteral("02;"));
}

TEST(BookingWeekGridTest, SlotLabelsAndSpanRows)
{
    // From 7 to 21 there are 14 hours, so 14 labels. The end hour closes the last slot and starts
    // none.
    const QStringList hourly = BookingWeekGrid::SlotLabels(7, 21, 60);
    ASSERT_EQ(hourly.size(), 14);
    EXPECT_EQ(hourly.first(), QStringLiteral("07:00-08:00"));
    EXPECT_EQ(hourly.last(), QStringLiteral("20:00-21:00"));
    EXPECT_EQ(BookingWeekGrid::SlotLabels(7, 21, 20).mid(0, 3),
              (QStringList{"07:00-07:20", "07:20-07:40", "07:40-08:00"}));

    struct Case {
        QString begin, end;
        int precision, top, last;
    };
    // The grid starts on Monday 2 March at 07:00, while the spans lie on Thursday: the row must
    // follow from the time of day, not from the distance in days.
    const QDateTime first(QDate(2026, 3, 2), QTime(7, 0));
    // Slots start at row 2, below two header rows. With 30 minutes, 08:10 is 70 minutes after
    // 07:00, so slot 2 and row 4. 09:05 is 125 minutes, inside slot 4, so row 6. An end on a
    // boundary does not take the next slot: 09:00 is 120 minutes and ends in slot 3, row 5.
    const Case cases[] = {
        {"08:10", "09:05", 30, 4, 6},
        {"08:00", "09:00", 30, 4, 5},
        {"08:00", "09:30", 30, 4, 6},
        {"06:00", "08:00", 30, 2, 3},  // before the start hour: from the first slot
        {"20:00", "23:00", 60, 15, 15}, // capped at the last row
    };
    for (const Case &c : cases) {
        // The last argument is the highest row index: 14 hourly slots below two header rows end at
        // row 15.
        const auto rows = BookingWeekGrid::SpanRows(first, QDateTime(QDate(2026, 3, 5), QTime::fromString(c.begin, "HH:mm")),
                                                    QDateTime(QDate(2026, 3, 5), QTime::fromString(c.end, "HH:mm")),
                                                    c.precision, 15);
        EXPECT_EQ(rows.first, c.top) << c.begin.toStdString();
        EXPECT_EQ(rows.second, c.last) << c.begin.toStdString();
    }
    // Monday-first weeks: a Sunday goes back six days, a Monday stays.
    EXPECT_EQ(BookingWeekGrid::AlignWeekStart(QDate(2026, 3, 8)), QDate(2026, 3, 2));
    EXPECT_EQ(BookingWeekGrid::AlignWeekStart(QDate(2026, 3, 2)), QDate(2026, 3, 2));
    EXPECT_EQ(BookingWeekGrid::AlignWeekStart(QDate(2026, 3, 4)), QDate(2026, 3, 2));
}

TEST_F(BookingEditorsTest, ScheduleGridHasOneRowPerSlotAndDrawsStoredBlocks)
{
    // Set before the dialog is built, because its rows are made from it.
    module->Options().precision = 30;
    // Weekly entries use only the time part of begin and end; the day comes from dayofweek, which
    // is also the grid column, with Sunday as 1. s3 has the day 9, for which there is no column,
    // and must not upset the drawing.
    ASSERT_TRUE(db.Exec("insert into schedule(id,type,dayofweek,begin,end,valid) values"
                        "('s1',1,3,'2000-01-01 08:10:00','2000-01-01 09:05:00',1),"
                        "('s2',1,5,'2000-01-01 06:00:00','2000-01-01 07:30:00',0),"
                        "('s3',1,9,'2000-01-01 08:00:00','2000-01-01 09:00:00',0)"));
    CDlgSchedule dialog;
    CGridCtrl *grid = dialog.Grid();
    // 14 hours in half-hour slots give 28 rows, below the two header rows.
    ASSERT_EQ(grid->GetRowCount(), 2 + 28);
    EXPECT_EQ(grid->GetItemText(2, 0), QStringLiteral("07:00-07:30"));
    EXPECT_EQ(grid->GetItemText(0, 1), QStringLiteral("星期日"));
    EXPECT_EQ(grid->GetItemText(4, 3), QStringLiteral("上班"));
    // The cell's name holds the id of the stored entry, which links a drawn block to its row in
    // the table.
    EXPECT_EQ(grid->GetCellName(4, 3), QStringLiteral("s1"));
    // Asked from a cell inside the block: 08:10 to 09:05 covers the slots from 08:00 to 09:30,
    // rows 4 to 6.
    EXPECT_EQ(grid->GetMergedRange(5, 3).minRow, 4);
    EXPECT_EQ(grid->GetMergedRange(5, 3).maxRow, 6);
    EXPECT_EQ(grid->GetItemText(7, 3), QString());
    // s2 begins at 06:00, before the first slot, and is drawn from row 2 on.
    EXPECT_EQ(grid->GetItemText(2, 5), QStringLiteral("不上班"));
    EXPECT_EQ(grid->GetItemBkColour(2, 5), QColor(130, 130, 130));
    EXPECT_EQ(grid->GetCellName(2, 5), QStringLiteral("s2"));
}

TEST_F(BookingEditorsTest, PersonalWeeklyStatesFollowTheDoctorsWorkType)
{
    fullTime = {QStringLiteral("d1")};
    struct Case {
        int tab;
        int doctorRow;
        bool on, off;
    };
    // On tab 2 a doctor reported with 0x401 can only be set off duty and the others only on duty.
    // On tab 3, the dated entries, both states are open to either kind. Row 0 is d1.
    const Case cases[] = {{2, 0, false, true}, {2, 1, true, false}, {3, 0, true, true}, {3, 1, true, true}};
    for (const Case &c : cases) {
        CDlgSchedule dialog;
        dialog.OnTabChanged(c.tab);
        ASSERT_EQ(dialog.Doctors()->count(), 3);
        // Choosing the doctor is what sets the two buttons, so they are read after it.
        dialog.Doctors()->setCurrentRow(c.doctorRow);
        EXPECT_EQ(Button(&dialog, "设为上班")->isEnabled(), c.on) << c.tab << c.doctorRow;
        EXPECT_EQ(Button(&dialog, "设为不上班")->isEnabled(), c.off) << c.tab << c.doctorRow;
    }
}

TEST_F(BookingEditorsTest, ApplyReplacesAnEntryOnlyWhenTheRangeHoldsItsTopCell)
{
    CDlgSchedule dialog; // public weekly, hourly rows from 07:00
    CGridCtrl *grid = dialog.Grid();
    // The arguments are first row, first column, last row, last column. Rows 2 to 4 of column 2
    // are 07:00 to 10:00 on day 2, and they are stored as one entry.
    grid->SetSelectedRange(2, 2, 4, 2);
    dialog.ApplyState(false);
    EXPECT_TRUE(dialog.WeeklyChanged());
    EXPECT_FALSE(dialog.DatedChanged());
    EXPECT_EQ(db.Rows("select dayofweek, substr(begin,12), substr(end,12), valid, type from schedule"),
              (QList<QStringList>{{"2", "07:00:00", "10:00:00", "0", "1"}}));
    const QString first = db.Value("select id from schedule");

    grid->SetSelectedRange(3, 2, 5, 2); // the old block's top cell is outside
    dialog.ApplyState(false);
    // The new range overlaps rows 3 and 4 of the first block but not row 2, which carries it, so
    // the first entry stays beside the new one.
    EXPECT_EQ(db.Value("select count(*) from schedule"), QStringLiteral("2"));

    // One row over two days. It holds the top cell of the first block, so that entry goes, and
    // each day gets its own: 2 - 1 + 2 = 3.
    grid->SetSelectedRange(2, 2, 2, 3);
    dialog.ApplyState(false);
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from schedule where id='%1'").arg(first)), QStringLiteral("0"));
    EXPECT_EQ(db.Value("select count(*) from schedule"), QStringLiteral("3"));

    // A failing insert keeps the entry the range would have replaced.
    const QString kept = grid->GetCellName(2, 2);
    ASSERT_FALSE(kept.isEmpty());
    // Makes every insert fail while deletes still work, so the old entry survives only if its
    // removal does not stand without the new one.
    ASSERT_TRUE(db.Exec("create trigger refuse before insert on schedule for each row signal sqlstate '45000'"));
    boxes.clear();
    grid->SetSelectedRange(2, 2, 2, 2);
    dialog.ApplyState(false);
    EXPECT_EQ(boxes.value(0), QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！"));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from schedule where id='%1'").arg(kept)), QStringLiteral("1"));

    // Without a slot row selected nothing is stored.
    boxes.clear();
    // Rows 0 and 1 are the headers, so this range holds no time.
    grid->SetSelectedRange(0, 1, 1, 1);
    dialog.ApplyState(true);
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选择一个有效的预约时间段！"));
}

TEST_F(BookingEditorsTest, PersonalDatedEntriesKeepTheirDateAndDoctor)
{
    CDlgSchedule dialog;
    dialog.OnTabChanged(3);
    boxes.clear();
    // The range is valid, so the missing doctor is the one reason left to refuse.
    dialog.Grid()->SetSelectedRange(2, 7, 2, 7);
    dialog.ApplyState(true);
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选择要设置排班的员工！"));
    dialog.Doctors()->setCurrentRow(1);
    dialog.Grid()->SetSelectedRange(2, 7, 2, 7);
    dialog.ApplyState(true);
    EXPECT_TRUE(dialog.DatedChanged());
    // Column 1 is the first day shown, so column 7 lies six days later.
    const QString day = dialog.FirstDay().date().addDays(6).toString("yyyy-MM-dd");
    // A dated entry keeps the full date in begin, as well as the doctor from row 1, d2.
    EXPECT_EQ(db.Rows("select worker, begin, valid, type from schedule"),
              (QList<QStringList>{{"d2", day + " 07:00:00", "1", "4"}}));
    EXPECT_EQ(dialog.Grid()->GetItemText(2, 7), QStringLiteral("上班"));

    // Next week shows nothing, the week after the move back shows it again.
    dialog.OnNextWeek();
    EXPECT_EQ(dialog.Grid()->GetItemText(2, 7), QString());
    dialog.OnPrevWeek();
    EXPECT_EQ(dialog.Grid()->GetItemText(2, 7), QStringLiteral("上班"));
}

TEST_F(BookingEditorsTest, MovingADoctorExchangesTheStoredOrder)
{
    CDlgSchedule dialog;
    dialog.OnTabChanged(2);
    QListWidget *list = dialog.Doctors();
    ASSERT_EQ(list->item(0)->text(), QStringLiteral("李医生"));
    // Row 1 is d2 with the sequence 2; above it stands d1 with 1.
    list->setCurrentRow(1);
    dialog.MoveStaff(-1);
    // The selection moves along with the doctor, so pressing again moves the same one further.
    EXPECT_EQ(list->item(0)->text(), list->currentItem()->text());
    // The two neighbours exchange their values, 1 and 2. d3 is not renumbered, although it now
    // shares its value with d1.
    EXPECT_EQ(db.Rows("select id, sequence from worker order by id"),
              (QList<QStringList>{{"d1", "2"}, {"d2", "1"}, {"d3", "2"}}));
    // Equal values: the list changes, the stored order cannot.
    const QString lower = list->item(2)->data(Qt::UserRole).toString();
    // Row 1 is now d1 with the value 2, and d3 below it has 2 as well.
    list->setCurrentRow(1);
    dialog.MoveStaff(1);
    EXPECT_EQ(list->item(2)->text(), list->currentItem()->text());
    EXPECT_EQ(db.Rows("select id, sequence from worker order by id"),
              (QList<QStringList>{{"d1", "2"}, {"d2", "1"}, {"d3", "2"}}));
    // The doctor who stood below has moved up to row 1, with the id still attached to the entry.
    EXPECT_EQ(list->item(1)->data(Qt::UserRole).toString(), lower);
    // A move past the end is ignored and the selection stays on the last row.
    dialog.MoveStaff(1); // already last
    EXPECT_EQ(list->currentRow(), 2);
}

TEST_F(BookingEditorsTest, Screenshot)
{
    ASSERT_TRUE(db.Exec("insert into schedule(id,type,dayofweek,begin,end,valid) values"
                        "('s1',1,2,'2000-01-01 12:00:00','2000-01-01 14:00:00',0)"));
    CDlgSchedule dialog;
    // The dialog is never shown, so its size is set by hand before it is drawn into the picture.
    dialog.resize(900, 500);
    ASSERT_TRUE(dialog.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("schedule-editor.png")));
}
