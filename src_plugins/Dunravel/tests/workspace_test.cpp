// The left-bar page "加工单区" offscreen: what it loads the first time it
// shows, and how it follows the order announcements of every desk.
#include "labfixture.h"

#include "cworkspace.h"
#include "labsettings.h"
#include "ordernotice.h"

#include "gridctrl.h"

#include <memory>

namespace {

// The page gets this day as the current time through PM_HOST_NOW, so day limits and expected dates
// do not depend on the real clock.
const QDate kWorkSpaceDay(2026, 3, 10);

// Tests insert orders with AddSentOrder, open a page with ShowPage, feed it records through
// Announce and compare the grid. The database, not the page, is the starting state, so orders
// meant for the first load must be inserted before ShowPage.
class WorkSpaceTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        Start(false);
        CreateTables();
        // The settings are reached through a shared reference. Resetting them keeps a LimitRecent
        // set by one test from changing what the next one loads.
        TaskSettings() = LabSettings{};
        AddCatalogue();
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) { *BusArgA<PM_HOST_NOW>(a) = QDateTime(kWorkSpaceDay, QTime(9, 0)); });
        // The answer is built from the patient id, so a cell reading "name of pat-o1" can only
        // have come from this service.
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("name of ") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) { selected << QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a)); });
        fakes.staffNames[QStringLiteral("s1")] = QStringLiteral("王业务");
    }

    void TearDown() override
    {
        page.reset();
        LabTest::TearDown();
    }

    // The id yields the other keys: "o1" gets number "Jo1" and patient "pat-o1". A negative
    // daysBefore gives a future date, so -1 is stored as 20260311.
    void AddSentOrder(const QString &id, int daysBefore, const char *patName = "欧阳娜")
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO task(id,jgsid,patient,patName,type,salesman,date_send,stage) "
                                           "VALUES('%1','J%1','pat-%1','%2','p1','s1','%3','取模')")
                                .arg(id, QString::fromUtf8(patName), kWorkSpaceDay.addDays(-daysBefore).toString(QStringLiteral("yyyyMMdd")))));
    }

    // Each call replaces the page with a new one that has not loaded yet, which is how a test gets
    // a second load.
    void ShowPage()
    {
        page = std::make_unique<CWorkSpace>(&CTestBus::BusSend);
        page->resize(460, 300);
        page->show();
    }

    QStringList Numbers()
    {
        QStringList numbers;
        for (int row = 1; row < page->Grid()->GetRowCount(); ++row)
            numbers << page->Grid()->GetItemText(row, 0);
        return numbers;
    }

    // The record only points at the payload's bytes, which live for this call; the page is called
    // directly, without a network in between.
    void Announce(uint16_t event, const QByteArray &payload, bool localEcho)
    {
        const NET_RECORD record{event, payload.constData(), uint32_t(payload.size())};
        page->OnNetRecord(record, localEcho);
    }

    std::unique_ptr<CWorkSpace> page;
    QStringList selected;
};

TEST_F(WorkSpaceTest, TheFirstShowLoadsTheDaysSetAndLaterShowsDoNot)
{
    struct Case {
        int limit;
        QStringList listed;
    };
    // With a limit of 7 the order sent exactly seven days ago is listed and the one from eight
    // days ago is not. Zero and negative limits both leave the day itself, and tomorrow's order
    // never shows.
    const Case cases[] = {
        {7, {"Jd0", "Jd7"}},
        {0, {"Jd0"}},
        {-3, {"Jd0"}},
    };
    // The digits after the "d" are the age in days, so "d7" becomes 7; "dm1" is the special case
    // for tomorrow.
    for (const QString &id : {QStringLiteral("d0"), QStringLiteral("d7"), QStringLiteral("d8"), QStringLiteral("dm1")})
        AddSentOrder(id, id == QStringLiteral("dm1") ? -1 : id.mid(1).toInt());
    for (const Case &c : cases) {
        TaskSettings().LimitRecent = c.limit;
        ShowPage();
        QStringList numbers = Numbers();
        // Sorting keeps the row order out of this check.
        numbers.sort();
        EXPECT_EQ(numbers, c.listed) << c.limit;
    }
    ASSERT_TRUE(page->IsLoaded());
    AddSentOrder(QStringLiteral("late"), 0);
    page->hide();
    page->show();
    // The last page listed one order. "late" is dated the same day and would qualify, so a count
    // of 1 proves that showing the page again did not query.
    EXPECT_EQ(Numbers().size(), 1) << "no reload";
}

TEST_F(WorkSpaceTest, RowsShowTheOrderWithNamesFromTheServices)
{
    // The empty patName makes the page ask for the patient's name over the bus.
    AddSentOrder(QStringLiteral("o1"), 0, "");
    ShowPage();
    EXPECT_EQ(page->Grid()->RowTexts(1),
              (QStringList{"Jo1", "name of pat-o1", "取模", "烤瓷冠", "全瓷冠", kWorkSpaceDay.toString(QStringLiteral("yyyy-MM-dd")), "王业务"}));

    // Saved without a number: the automatic form of its serial.
    AddSentOrder(QStringLiteral("o2"), 0);
    ASSERT_TRUE(db.Exec("update task set jgsid='' where id='o2'"));
    ShowPage();
    // The serial is padded to six digits, so 7 would read 000007.
    const QString serial = QString::asprintf("%06d", db.Value("select number from task where id='o2'").toInt());
    EXPECT_TRUE(Numbers().contains(serial)) << Numbers().join(u',').toStdString();
}

TEST_F(WorkSpaceTest, AnnouncementsAddChangeAndRemoveListedOrdersOnly)
{
    AddSentOrder(QStringLiteral("o1"), 0);
    // Forty days back is outside the default range, as the check after ShowPage confirms.
    AddSentOrder(QStringLiteral("old"), 40);
    AddSentOrder(QStringLiteral("gone"), 40);
    ShowPage();
    ASSERT_EQ(Numbers(), QStringList{"Jo1"});

    // Added on any desk, whatever its send date.
    Announce(NET_LABORDER_ADDED, OrderNotice::Pack({"old", "pat-old", "d1"}, "t1"), false);
    // "Jold" is not in the payload, so the page must have read the number from the stored order.
    EXPECT_EQ(Numbers(), (QStringList{"Jo1", "Jold"}));
    // Changed or deleted orders that are not listed change nothing.
    Announce(NET_LABORDER_CHANGED, OrderNotice::Pack({"gone", "p2", "20260101", "s1"}), false);
    Announce(NET_LABORDER_DELETED, QByteArray("gone"), false);
    EXPECT_EQ(Numbers(), (QStringList{"Jo1", "Jold"}));

    // The task row still holds p1, s1 and the 10th, so the new cells can only come from the
    // announcement. "nobody" has no staff name and leaves the last cell empty.
    Announce(NET_LABORDER_CHANGED, OrderNotice::Pack({"o1", "p2", "20260311", "nobody"}), false);
    EXPECT_EQ(page->Grid()->RowTexts(1).mid(3), (QStringList{"烤瓷冠", "贴面", "2026-03-11", ""}));
    Announce(NET_LABORDER_DELETED, QByteArray("o1"), false);
    EXPECT_EQ(Numbers(), QStringList{"Jold"});
}

TEST_F(WorkSpaceTest, OnlyTheAnnouncingDeskWritesTheStage)
{
    AddSentOrder(QStringLiteral("o1"), 0);
    ShowPage();
    struct Case {
        bool localEcho;
        const char *stage;
        const char *stored;
    };
    // The order of the cases matters. The first shows the new stage but must find the inserted one
    // still stored; the second, as local echo, must change both the cell and the database.
    const Case cases[] = {{false, "试戴", "取模"}, {true, "完成", "完成"}};
    for (const Case &c : cases) {
        Announce(NET_LABORDER_STAGE_CHANGED, OrderNotice::Pack({"o1"}, QString::fromUtf8(c.stage)), c.localEcho);
        EXPECT_EQ(page->Grid()->GetItemText(1, 2), QString::fromUtf8(c.stage)) << c.localEcho;
        EXPECT_EQ(db.Value("select stage from task where id='o1'"), QString::fromUtf8(c.stored)) << c.localEcho;
    }
}

TEST_F(WorkSpaceTest, ChoosingAnOrderRowMakesItsPatientCurrent)
{
    AddSentOrder(QStringLiteral("o1"), 0);
    ShowPage();
    // Row 0 is the header and must select nobody, so the one expected entry comes from row 1.
    for (int row : {0, 1})
        emit page->Grid()->notify(NM_GRIDVIEW{1194, GVN_SELCHANGED, row, 0});
    EXPECT_EQ(selected, QStringList{"pat-o1"});
}

} // namespace
