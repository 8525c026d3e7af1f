// The work-stage statistics offscreen: which steps a range and the filters
// list, the total row, and the order a chosen step shows.
#include "labfixture.h"

#include "cformstatwork.h"
#include "labviewbus.h"

#include "gridctrl.h"

#include <QComboBox>
#include <QDateEdit>

#include <memory>

namespace {

// Each test fills task_work through AddStep, lets Run build the form on first use and query it,
// then reads the grid back through Column. Patients chosen over the bus collect in selected.
class StageStatTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        Start(false);
        CreateTables();
        AddCatalogue();
        ASSERT_TRUE(db.Exec("INSERT INTO task(id,patient,type) VALUES('o1','pat1','p1'),('o2','pat2','p1')"));
        fakes.staffNames[QStringLiteral("u1")] = QStringLiteral("王技师");
        fakes.staffNames[QStringLiteral("u2")] = QStringLiteral("赵技师");
        // The handler hands out pointers into the fixture's own terms. A std::list keeps its
        // elements in place, so the pointers hold for as long as the fixture lives.
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
            for (TERM_ITEM &term : terms)
                if (term.classId == BusArgA<PM_TERM_LIST>(a))
                    BusArgB<PM_TERM_LIST>(b)->push_back(&term);
        });
        // Only right 991 is answered. A request for another right leaves the caller's list as it
        // was.
        bus.AddHandler(PM_STAFF_LIST_WITH_RIGHT, [](intptr_t a, intptr_t b) {
            if (BusArgA<PM_STAFF_LIST_WITH_RIGHT>(a) == 991)
                *BusArgB<PM_STAFF_LIST_WITH_RIGHT>(b) = {{QStringLiteral("u1"), QStringLiteral("王技师")},
                                                          {QStringLiteral("u2"), QStringLiteral("赵技师")}};
        });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) { selected << QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a)); });
        // CFormStatWork is constructed without a bus argument, so the bus has to be set here,
        // before Run creates the form.
        SetLabViewBus(&CTestBus::BusSend);
    }

    void TearDown() override
    {
        // The form goes before the base teardown, so it does not outlive what LabTest set up.
        view.reset();
        LabTest::TearDown();
    }

    void AddStep(const char *id, const char *task, const char *date, const char *worker, const char *stage, double quantity,
                 const char *product = "p1")
    {
        // The first arg call fills %1 to %6 in one pass and the second puts the quantity into %7.
        // The date is used twice: an empty one leaves Date empty and Time_begin with only the time
        // part.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO task_work(id,task,Date,Worker,Stage,sort,patName,pos,quantity,Time_begin) "
                                           "VALUES('%1','%2','%3','%4','%5','%6','欧阳娜','*11',%7,'%3 10:00:00')")
                                .arg(QLatin1String(id), QLatin1String(task), QLatin1String(date), QLatin1String(worker),
                                     QString::fromUtf8(stage), QLatin1String(product))
                                .arg(quantity)));
    }

    // The form is kept between calls, so both dates and both filters are set every time. A null
    // worker or stage goes back to entry 0, which the tests use as "no filter"; otherwise the last
    // case's choice would stay in force.
    void Run(const QDate &begin, const QDate &end, const char *worker = nullptr, const char *stage = nullptr)
    {
        if (!view) {
            view = std::make_unique<CFormStatWork>();
            view->resize(900, 400);
            view->show();
        }
        static_cast<QDateEdit *>(view->Control(1142))->setDate(begin);
        static_cast<QDateEdit *>(view->Control(1148))->setDate(end);
        for (const auto &[id, choice] : {std::pair{1105, worker}, {2105, stage}}) {
            auto *box = static_cast<QComboBox *>(view->Control(id));
            box->setCurrentIndex(choice ? box->findText(QString::fromUtf8(choice)) : 0);
        }
        view->Query();
    }

    // Row 0 is the header and is skipped. The total row is included, so its cell is the last text
    // returned.
    QStringList Column(int col)
    {
        QStringList texts;
        for (int row = 1; row < view->Grid()->GetRowCount(); ++row)
            texts << view->Grid()->GetItemText(row, col);
        return texts;
    }

    std::list<TERM_ITEM> terms{{QStringLiteral("s1"), QStringLiteral("取模"), QString(), 40, 1},
                               {QStringLiteral("s2"), QStringLiteral("试戴"), QString(), 40, 2}};
    QStringList selected;
    std::unique_ptr<CFormStatWork> view;
};

TEST_F(StageStatTest, TheRangeAndFiltersChooseTheStepsAndTheTotalCountsThem)
{
    // w1 and w3 lie on the first and last day of the range, so both ends must count. w4 is one day
    // late and w5 has no date; neither may be listed.
    AddStep("w1", "o1", "2010-01-01", "u1", "取模", 1.4);
    // Product "gone" has no catalogue entry: the step is still listed, with an empty product cell.
    AddStep("w2", "o1", "2010-01-15", "u2", "试戴", 1.4, "gone");
    // This stage is not among the terms, yet the step must appear under the name stored with it.
    AddStep("w3", "o2", "2010-01-31", "u1", "旧流程", 2);
    AddStep("w4", "o2", "2010-02-01", "u1", "取模", 1);
    AddStep("w5", "o2", "", "u1", "取模", 1);
    const QDate from(2010, 1, 1), to(2010, 1, 31);
    struct Case {
        const char *worker;
        const char *stage;
        QStringList stages;   // the 流程 column, the total row's count last
    };
    // In the last case the worker's one step in range has the other stage, so only the total row
    // is left, showing 0.
    const Case cases[] = {
        {nullptr, nullptr, {"取模", "试戴", "旧流程", "3"}},
        {nullptr, "取模", {"取模", "1"}},
        {"王技师", nullptr, {"取模", "旧流程", "2"}},
        {"赵技师", "取模", {"0"}},
    };
    for (const Case &c : cases) {
        Run(from, to, c.worker, c.stage);
        EXPECT_EQ(Column(CFormStatWork::kStage), c.stages) << (c.worker ? c.worker : "") << (c.stage ? c.stage : "");
    }
    Run(from, to);
    // Five rows are the header, three steps and the total.
    EXPECT_EQ(view->Grid()->GetRowCount(), 5);
    // The stored quantities are 1.4, 1.4 and 2, together 4.8. The expected total of 4 agrees with
    // the shown 1 + 1 + 2, not with 4.8 rounded to 5.
    EXPECT_EQ(Column(CFormStatWork::kQuantity), (QStringList{"1", "1", "2", "4"}));
    EXPECT_EQ(Column(CFormStatWork::kProduct), (QStringList{"全瓷冠", "", "全瓷冠", ""}));
    EXPECT_EQ(Column(CFormStatWork::kWorker), (QStringList{"王技师", "赵技师", "王技师", "合计"}));
    EXPECT_EQ(view->Grid()->GetCellName(1, CFormStatWork::kTeeth), QStringLiteral("*11"));
    view->grab().save(QStringLiteral(Q8_BUILD_DIR "/lab-stage-statistics.png"));
}

TEST_F(StageStatTest, ChoosingAStepShowsItsOrderAndOtherRowsDoNothing)
{
    AddStep("w1", "o1", "2026-03-10", "u1", "取模", 1);
    AddStep("w2", "gone", "2026-03-10", "u1", "取模", 1);
    Run(QDate(2026, 3, 10), QDate(2026, 3, 10));
    ASSERT_EQ(view->TotalRow(), 3);
    // Row 0 is the header, row 1 belongs to o1 and so to pat1, row 2 names an order that is not in
    // the task table, and row 3 is the total. Just one selection may reach the bus.
    for (int row = 0; row <= 3; ++row)
        emit view->Grid()->notify(NM_GRIDVIEW{1194, LVN_ITEMCHANGED, row, 0});
    EXPECT_EQ(selected, QStringList{"pat1"});
}

} // namespace
