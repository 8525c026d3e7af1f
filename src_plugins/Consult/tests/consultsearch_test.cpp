// The search page "咨询记录查询" as the combined search window drives it.
#include "consultfixture.h"

#include "csearchby.h"

#include "gridctrl.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

// Plays the combined search window around the consultation search page. The handlers keep the page
// the module registers, lend it the grid and answer for mobile numbers and the staff scope; they
// must be in place before RunHostInit. The page is then shown and set to March 2026, and RunPage
// asks for one page of results, which the tests read from the grid with Column.
class ConsultSearchTest : public ConsultTest {
protected:
    void SetUp() override
    {
        ConsultTest::SetUp();
        bus.AddHandler(PM_SEARCH_REGISTER_PAGE, [this](intptr_t a, intptr_t) {
            page = static_cast<CSearchBy *>(BusArgA<PM_SEARCH_REGISTER_PAGE>(a)->page);
        });
        bus.AddHandler(PM_SEARCH_GET_GRID, [this](intptr_t, intptr_t b) { *BusArgB<PM_SEARCH_GET_GRID>(b) = &grid; });
        bus.AddHandler(PM_PATIENT_GET_MOBILE, [](intptr_t, intptr_t b) { *BusArgB<PM_PATIENT_GET_MOBILE>(b) = "13800001111"; });
        bus.AddHandler(PM_STAFF_GET_SCOPE_CONDITION, [this](intptr_t, intptr_t b) { *BusArgB<PM_STAFF_GET_SCOPE_CONDITION>(b) = scope; });
        bus.RunHostInit();
        ASSERT_TRUE(page);
        bus.Send(PM_SEARCH_PAGE_SHOWN, 0, reinterpret_cast<intptr_t>(page));
        page->From()->setDate(QDate(2026, 3, 1));
        page->To()->setDate(QDate(2026, 3, 31));
    }

    int RunPage(int number)
    {
        // The number goes in as the page wanted and is written over by the page; -1 comes back
        // when the first page already holds everything.
        int32_t pageNumber = number;
        bus.Send(PM_SEARCH_RUN_PAGE, reinterpret_cast<intptr_t>(page), reinterpret_cast<intptr_t>(&pageNumber));
        return pageNumber;
    }

    void AddMany(int count, const QString &doctor, int result)
    {
        QStringList values;
        // The id joins doctor and counter, so d1 with 7 gives id d17 and patient p7, and the two
        // batches do not collide.
        for (int i = 0; i < count; ++i)
            values << QStringLiteral("('%1%2','20260310','p%2','%1','k1',%3,'贵')").arg(doctor).arg(i).arg(result);
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into consult(id,date,patient,doctor,consulter,result,reson) values ")
                            + values.join(u',')));
    }

    QStringList Column(int col) const
    {
        QStringList cells;
        // Row 0 holds the headings. The total row is kept, which is why each expected list has one
        // cell more than there are hits.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            cells << grid.GetItemText(row, col);
        return cells;
    }

    CSearchBy *page = nullptr;
    CGridCtrl grid;
    QString scope;
};

TEST_F(ConsultSearchTest, FiltersPagesAndHidesMobilesWithoutTheRight)
{
    AddMany(100, "d1", 1);
    AddMany(3, "d2", 2);
    EXPECT_EQ(page->Doctors()->count(), 2);   // "全部" and 李医生
    EXPECT_EQ(RunPage(0), 0);                 // a full page: a next one is offered
    // 102 rows are the headings, 100 hits and the total. The remaining 3 of the 103 hits go to the
    // next page.
    EXPECT_EQ(grid.GetRowCount(), 102);
    EXPECT_EQ(RunPage(1), 0);                 // the last page
    EXPECT_EQ(Column(1), (QStringList{"20260310", "20260310", "20260310", "合 计"}));
    EXPECT_EQ(Column(7).first(), QStringLiteral("13800001111"));

    page->Outcomes()->setCurrentIndex(page->Outcomes()->findText(QStringLiteral("关注中")));
    fakes.holdsEveryRight = false;
    EXPECT_EQ(RunPage(0), -1);
    EXPECT_EQ(Column(5), (QStringList{"需要关注", "需要关注", "需要关注", ""}));
    EXPECT_EQ(Column(7), (QStringList{"******", "******", "******", ""}));
    EXPECT_EQ(grid.GetItemText(4, 2), QStringLiteral("3"));

    // The staff scope narrows what any filter finds.
    page->Outcomes()->setCurrentIndex(0);
    scope = QStringLiteral("doctor='d2'");
    EXPECT_EQ(RunPage(0), -1);
    EXPECT_EQ(Column(3), (QStringList{"王医生", "王医生", "王医生", ""}));
}

} // namespace
