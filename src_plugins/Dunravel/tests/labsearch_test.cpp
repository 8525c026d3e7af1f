// The two lab-order search pages, with the test standing in for the search
// window: it hands out a grid of its own and runs the pages.
#include "labfixture.h"

#include "csearchbyid.h"
#include "csearchbytime.h"

#include "gridctrl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <memory>

namespace {

// Runs the search pages against a grid owned by the fixture and compares what they write into it.
// Prepare fills the tables and answers the pages' questions about grid, scope, doctors and patient
// names; a test then adds orders, sets the page's inputs and calls Run with a page number that Run
// may change. Prepare needs a started bus, which is why it is separate from SetUp: the derived
// fixture starts the bus with the lab module loaded and calls Prepare itself.
class LabSearchTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        Start(false);
    }

    void Prepare()
    {
        CreateTables();
        AddLab(QStringLiteral("lab1"), QStringLiteral("义齿厂"));
        AddCatalogue();
        // The tests below take 947 away to hide the fees and 948 to refuse the date page.
        fakes.heldRights = {941, 947, 948};
        fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("李医生");
        grid = std::make_unique<CGridCtrl>(1, 1, 1, 0);
        // The page gets a plain pointer and the fixture stays the owner. The pointer is fetched on
        // each request, so it is null once TearDown has reset the grid.
        bus.AddHandler(PM_SEARCH_GET_GRID, [this](intptr_t, intptr_t b) { *BusArgB<PM_SEARCH_GET_GRID>(b) = grid.get(); });
        // This condition is what keeps order 812 of doctor d2 out of the number search.
        bus.AddHandler(PM_STAFF_GET_SCOPE_CONDITION, [](intptr_t, intptr_t b) { *BusArgB<PM_STAFF_GET_SCOPE_CONDITION>(b) = QStringLiteral("doctor='d1'"); });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            if (BusArgA<PM_STAFF_LIST_ACTIVE>(a) & WORKER_SORT_DOCTOR)
                BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back({QStringLiteral("d1"), QStringLiteral("李医生")});
        });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("name of ") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
    }

    void TearDown() override
    {
        grid.reset();
        LabTest::TearDown();
    }

    // Ids come from the counter as s1, s2 and so on, so they stay unique whatever the order number
    // is. All five values go into one arg call, which replaces in a single pass; a percent sign in
    // an order number such as 50% is therefore not taken for a placeholder.
    void AddOrder(const QString &jgsid, const char *doctor = "d1", const char *dateSend = "20260310", const char *plant = "lab1")
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO task(id,jgsid,patient,patName,doctor,plant,category,type,date_send,cost) "
                                           "VALUES('s%5',%1,'pat1','欧阳娜','%2','%3','t1','p1','%4',120.5)")
                                .arg(SqlQuoteForTest(jgsid), QLatin1String(doctor), QLatin1String(plant), QLatin1String(dateSend), QString::number(++added))));
    }

    static QString SqlQuoteForTest(const QString &text)
    {
        // Backslashes are doubled before quotes are escaped. The other way round, the backslash
        // added for a quote would itself be doubled and the quote would end the literal.
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'")) + QLatin1Char('\'');
    }

    // Leaves out row 0, the header, and the last row, the total; a grid of one or two rows gives
    // an empty list. The texts are sorted so that the comparison does not depend on the order of
    // the rows.
    QStringList Column(int col)
    {
        QStringList texts;
        for (int row = 1; row + 1 < grid->GetRowCount(); ++row)
            texts << grid->GetItemText(row, col);
        texts.sort();
        return texts;
    }

    std::unique_ptr<CGridCtrl> grid;
    int added = 0;
};

TEST_F(LabSearchTest, TheOrderNumberPageFindsTheTextAsTypedWithinTheScope)
{
    Prepare();
    // 500 and axb are there to be missed: they would match 50% and a_b if the percent sign and the
    // underscore worked as LIKE wildcards.
    for (const char *jgsid : {"A12", "123", "99", "50%", "500", "a_b", "axb"})
        AddOrder(QString::fromLatin1(jgsid));
    AddOrder(QStringLiteral("812"), "d2");
    AddOrder(QStringLiteral("X12"), "d1", "20260310", "");
    CSearchByID page(&CTestBus::BusSend);
    struct Case {
        const char *typed;
        QStringList found;
    };
    // The typed text may stand anywhere in the number, so 12 finds 123, A12 and X12. Empty input
    // finds nothing, not everything.
    const Case cases[] = {
        {"12", {"123", "A12", "X12"}},
        {"50%", {"50%"}},
        {"a_b", {"a_b"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        page.Number()->setText(QString::fromLatin1(c.typed));
        int32_t pageNumber = 0;
        page.Run(pageNumber);
        EXPECT_EQ(Column(1), c.found) << c.typed;
        if (!c.found.isEmpty()) {
            // The last row counts the orders found, so the search for 12 ends with 3位.
            EXPECT_EQ(grid->GetItemText(grid->GetRowCount() - 1, 2), QStringLiteral("%1位").arg(c.found.size())) << c.typed;
        }
    }
    page.Number()->setText(QStringLiteral("X12"));
    int32_t pageNumber = 0;
    page.Run(pageNumber);
    // X12 was added with an empty plant, which is shown as 本医院. mid(1) drops column 0, whose memo
    // carries the patient id checked below.
    EXPECT_EQ(grid->RowTexts(1).mid(1), (QStringList{"X12", "欧阳娜", "烤瓷冠", "全瓷冠", "本医院", "李医生", "2026-03-10"}));
    EXPECT_EQ(grid->GetItemMemo(1, 0), QStringLiteral("pat1"));
}

TEST_F(LabSearchTest, AFullPageKeepsThePageNumberAndAShortOneTakesOneOff)
{
    Prepare();
    for (int i = 0; i < 100; ++i)
        AddOrder(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')));
    CSearchByID page(&CTestBus::BusSend);
    page.Number()->setText(QStringLiteral("N"));
    struct Case {
        int32_t page;
        int32_t after;
        int rows;
    };
    // A page holds 100 orders. Page 0 is full and its number stays 0; page 1 finds nothing and is
    // set back to 0. The two extra rows are the header and the total.
    for (const Case &c : {Case{0, 0, 100}, Case{1, 0, 0}}) {
        int32_t pageNumber = c.page;
        page.Run(pageNumber);
        EXPECT_EQ(pageNumber, c.after) << c.page;
        EXPECT_EQ(grid->GetRowCount(), c.rows + 2) << c.page;
    }
    // With 99 orders left, page 0 is itself a short page, so its number goes down to -1.
    ASSERT_TRUE(db.Exec("delete from task limit 1"));
    int32_t pageNumber = 0;
    page.Run(pageNumber);
    EXPECT_EQ(pageNumber, -1);
}

TEST_F(LabSearchTest, TheSendDatePageNeedsADoctorAndHidesFeesWithoutTheRight)
{
    Prepare();
    AddOrder(QStringLiteral("J1"), "d1", "20260301");
    AddOrder(QStringLiteral("J2"), "d1", "20260331");
    // The period includes both its ends: J1 and J2 lie on the first and last day and are found, J3
    // is one day late.
    AddOrder(QStringLiteral("J3"), "d1", "20260401");
    AddOrder(QStringLiteral("J4"), "d2", "20260315");   // another doctor's: not listed
    CSearchByTime page(&CTestBus::BusSend);
    page.From()->setDate(QDate(2026, 3, 1));
    page.To()->setDate(QDate(2026, 3, 31));
    int32_t pageNumber = 0;
    page.Run(pageNumber);
    EXPECT_EQ(grid->GetRowCount(), 1) << "no doctor chosen: the header only";

    // The page starts with no doctor chosen; index 0 is d1, the one doctor the handler in Prepare
    // lists.
    page.Doctors()->setCurrentIndex(0);
    struct Case {
        bool seesFees;
        const char *fee;
        const char *total;
    };
    // Two orders of 120.50 make 241.00. Without right 947 the fee is masked and the total is 0.00,
    // so the sum does not give the hidden fees away.
    for (const Case &c : {Case{true, "120.50", "241.00"}, Case{false, "***", "0.00"}}) {
        fakes.heldRights = c.seesFees ? QSet<int>{947} : QSet<int>{};
        // Run works on this number by reference, so it is set again before each pass.
        pageNumber = 0;
        page.Run(pageNumber);
        EXPECT_EQ(Column(1), (QStringList{"J1", "J2"}));
        EXPECT_EQ(grid->GetItemText(1, 11), QString::fromLatin1(c.fee));
        // Row 3 is the total: row 0 is the header and rows 1 and 2 are the orders.
        EXPECT_EQ(grid->GetItemText(3, 5), QString::fromLatin1(c.total));
        EXPECT_EQ(grid->GetItemText(1, 3), QStringLiteral("name of pat1"));
        EXPECT_EQ(grid->GetItemText(1, 6), QStringLiteral("2026-03-01"));   // 送件日 in the lists' form of a day
    }
}

// Does the same with the lab module loaded, using the page objects the module itself registers.
class LabSearchModuleTest : public LabSearchTest {
protected:
    void SetUp() override
    {
        // Calls LabTest::SetUp and passes over LabSearchTest::SetUp, which would already start the
        // bus without the module. The handler has to be added before Start, because the pages are
        // registered during the start-up.
        LabTest::SetUp();
        bus.AddHandler(PM_SEARCH_REGISTER_PAGE, [this](intptr_t a, intptr_t) {
            const SEARCH_PAGE *page = BusArgA<PM_SEARCH_REGISTER_PAGE>(a);
            pages << std::pair{QString::fromUtf8(page->caption), page->page};
        });
        Start(true);
        Prepare();
    }

    QList<std::pair<QString, QWidget *>> pages;
};

TEST_F(LabSearchModuleTest, TheModuleRegistersBothPagesAndRunsTheDatePageOnlyWithTheRight)
{
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].first, QStringLiteral("加工所单号查询"));
    EXPECT_EQ(pages[1].first, QStringLiteral("加工单送件时间查询"));
    QWidget *datePage = pages[1].second;
    auto *doctors = datePage->findChild<QComboBox *>(QStringLiteral("1105"));
    ASSERT_TRUE(doctors);
    // Emptying the list shows that the page-shown message fills it again, and not merely that it
    // was filled once.
    doctors->clear();
    bus.Send(PM_SEARCH_PAGE_SHOWN, 0, reinterpret_cast<intptr_t>(datePage));
    EXPECT_EQ(doctors->count(), 1) << "the doctors again";
    doctors->setCurrentIndex(0);

    // Five rows serve as a mark: a refused run must leave them, while a run that goes through sets
    // its own number of rows.
    grid->SetRowCount(5);
    fakes.heldRights.remove(948);
    int32_t pageNumber = 0;
    bus.Send(PM_SEARCH_RUN_PAGE, reinterpret_cast<intptr_t>(datePage), reinterpret_cast<intptr_t>(&pageNumber));
    EXPECT_EQ(boxes.value(0), QStringLiteral("对不起，您无此权限!"));
    EXPECT_EQ(grid->GetRowCount(), 5) << "the grid untouched";
    fakes.heldRights << 948;
    bus.Send(PM_SEARCH_RUN_PAGE, reinterpret_cast<intptr_t>(datePage), reinterpret_cast<intptr_t>(&pageNumber));
    // No orders were added, so a permitted run leaves the header and the total. Without a chosen
    // doctor there would be the header alone.
    EXPECT_EQ(grid->GetRowCount(), 2);
}

} // namespace
