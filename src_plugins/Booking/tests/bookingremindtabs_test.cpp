// The reminder tabs: today's appointments and those of the next two days,
// each kind of patient shown as the front desk needs it.
#include "bookingfixture.h"
#include "testfakes.h"

#include "gridctrl.h"
#include "listpatientcases.h"

#include <QDateTime>

namespace {

// Fills the reminder tabs from a seeded booking table and compares the grid cell by cell. Fill
// sends the tab's name and the grid over the bus, then copies the cells out as text, with the
// title in row 0, the column heads in row 1 and bookings from row 2. The current time and the
// patient answers come from bus handlers set in SetUp. Rights are read from held, which refers
// into fakes, so a test can change them between two fills.
class BookingRemindTabs : public BookingDatabaseTest {
protected:
    void SetUp() override
    {
        BookingDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the seeding would go on with no usable database.
        if (HasFatalFailure())
            return;
        // Fixes today at 4 March 2024, which the seeded dates are built around.
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
            *reinterpret_cast<QDateTime *>(a) = QDateTime(QDate(2024, 3, 4), QTime(10, 0));
        });
        held = {806};
        fakes.Install(bus, CTestFakes::Rights);
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("张三"); });
        bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("N1"); });
        CreateAll();
        // Today has a registered patient, a temporary one (patient 0) and an entry with no
        // patient. The rest fall one, two and three days later and one day earlier, so both edges
        // of each tab's range are covered. The tables must exist first, hence CreateAll above.
        ASSERT_TRUE(db.Exec("insert into booking(id,patient,name,date,begin,end,note) values"
                            "('a','0123456789abcdef0123456789abcdef','','2024-03-04','2024-03-04 09:00:00','2024-03-04 09:30:00','n1'),"
                            "('b','0','临时王','2024-03-04','2024-03-04 10:00:00','','n2'),"
                            "('c','','会议','2024-03-04','2024-03-04 11:00:00','2024-03-04 12:00:00',''),"
                            "('d','0','明天','2024-03-05','2024-03-05 09:00:00','2024-03-05 09:30:00',''),"
                            "('e','0','后天','2024-03-06','2024-03-06 09:00:00','2024-03-06 09:30:00',''),"
                            "('f','0','大后天','2024-03-07','2024-03-07 09:00:00','2024-03-07 09:30:00',''),"
                            "('g','0','昨天','2024-03-03','2024-03-03 09:00:00','2024-03-03 09:30:00','')"));
    }
    QList<QStringList> Fill(const char *tab)
    {
        bus.Send(PM_REMIND_FILL_TAB, reinterpret_cast<intptr_t>(&grid), reinterpret_cast<intptr_t>(tab));
        QList<QStringList> rows;
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                cells << grid.GetItemText(row, col);
            rows << cells;
        }
        return rows;
    }

    CGridCtrl grid;
    CTestFakes fakes;
    QSet<int> &held = fakes.heldRights;
};

TEST_F(BookingRemindTabs, TodayShowsEachKindOfPatient)
{
    const QList<QStringList> rows = Fill("今日预约");
    // Two heading rows plus the three bookings of 4 March.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].first(), QStringLiteral("今日预约"));
    EXPECT_EQ(rows[1], (QStringList{"时间", "病历号", "姓名", "医生", "备注"}));
    EXPECT_EQ(rows[2].mid(0, 3), (QStringList{"09:00-09:30", "N1", "张三"}));
    // The first cell's name carries the patient id, which the visible text does not show.
    EXPECT_EQ(grid.GetCellName(2, 0), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(rows[3], (QStringList{"", "临时患者", "临时王", "", "n2"})); // no end: no time
    EXPECT_EQ(rows[4].mid(0, 3), (QStringList{"11:00-12:00", "患者无关", "会议"}));
    EXPECT_EQ(grid.GetItemBkColour(4, 4), QColor(240, 230, 230));
}

// A patient of the table and one deleted from it: the number and name a
// question per row gave.
TEST_F(BookingRemindTabs, PatientsShowAsTheModuleAnswers)
{
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    // Replaces the fixed name and number from SetUp with answers that depend on the patient.
    AnswerListPatients();
    ASSERT_TRUE(db.Exec("DELETE FROM booking"));
    QStringList ids;
    int n = 0;
    for (const ListPatientCase &c : ListPatientCases()) {
        if (c.id.size() < 2)
            continue;   // the temporary patient and none show the booking's own name
        ids << c.id;
        // The counter serves as id suffix and hour, so case 1 runs 01:00 to 01:30 and later cases
        // follow in time. The leading zero in the pattern limits this to nine cases.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,patient,name,date,begin,end,note) values"
                                           "('x%1','%2','','2024-03-04','2024-03-04 0%1:00:00','2024-03-04 0%1:30:00','')")
                                .arg(++n)
                                .arg(c.id)));
    }
    const QList<QStringList> rows = Fill("今日预约");
    ASSERT_EQ(rows.size(), 2 + ids.size());
    for (int row = 2; row < rows.size(); ++row) {
        const ListPatientCase &shown = ListPatientCaseOf(grid.GetCellName(row, 0));
        EXPECT_EQ(rows[row].mid(1, 2), (QStringList{shown.number, shown.name})) << rows[row].join('|').toStdString();
        // Rows must come in the order of insertion, which is also the order of the hours.
        EXPECT_EQ(shown.id, ids[row - 2]);
    }
    EXPECT_EQ(ListPatientTableAsks(), 0);
}

TEST_F(BookingRemindTabs, NextDaysAreTomorrowAndTheDayAfter)
{
    const QList<QStringList> rows = Fill("明后日预约");
    // Two heading rows plus 5 and 6 March; the bookings of 7, 4 and 3 March stay out.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].first(), QStringLiteral("明后日预约提醒"));
    // A date column comes first here, so the patient cells sit one column further right than in
    // today's tab.
    EXPECT_EQ(rows[2].mid(0, 4), (QStringList{"2024-03-05", "09:00-09:30", "临时患者", "明天"}));
    EXPECT_EQ(rows[3][0], QStringLiteral("2024-03-06"));
}

TEST_F(BookingRemindTabs, WithoutEitherRightTheTabStaysEmpty)
{
    // Neither 801 nor 802 opens the tab; 800 does so alone, as 806 does in the other tests.
    held = {801, 802};
    EXPECT_TRUE(Fill("今日预约").isEmpty());
    held = {800};
    EXPECT_EQ(Fill("明后日预约").size(), 4);
    // Three rows are set beforehand so that a fill under an unknown tab name can be seen to leave
    // the grid alone.
    grid.SetRowCount(3);
    EXPECT_EQ(Fill("今日生日").size(), 3); // another module's tab
}

} // namespace
