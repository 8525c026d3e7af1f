// The revisit statistics "回访工作量统计" and "满意度统计" offscreen: what
// each state counts for, the totals and rates, a branch database against the
// head office's ticked branches with their subtotals, the refusals, a
// directory that loops, and the export read back.
#include "reviewfixture.h"

#include "cdlgstatisticreview.h"
#include "cdlgstatisticsatisfy.h"

#include "gridctrl.h"
#include "nettleby.h"
#include "qzndatabase.h"

#include <QDateEdit>
#include <QDir>
#include <QStandardItem>
#include <QTemporaryDir>

namespace {

// Checks the two statistics dialogs by inserting graded revisits, counting January 2024 and
// comparing the grid's texts row by row. The handlers answer from headOffice and domains at call
// time, so a test sets these after SetUp but before it builds a dialog. With headOffice at 0 the
// rows without a section are counted; at 1 the ticked branches decide, and their groups get
// subtotals. Count sets the dates and runs the statistic, so branches have to be ticked before it.
class ReviewStatsTest : public ReviewTest {
protected:
    void SetUp() override
    {
        ReviewTest::SetUp();
        Start();
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_HOST_IS_HEAD_OFFICE>(b) = headOffice; });
        bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) { *BusArgB<PM_ORG_GET_DOMAINS>(b) = &domains; });
        // An id that no branch has leaves the caller's string untouched.
        bus.AddHandler(PM_ORG_GET_NAME, [this](intptr_t a, intptr_t b) {
            for (DOMAIN_ITEM *item : domains)
                if (item->id == QString::fromUtf8(BusArgA<PM_ORG_GET_NAME>(a)))
                    *BusArgB<PM_ORG_GET_NAME>(b) = item->name;
        });
        bus.AddHandler(PM_ORG_GET_PATH, [this](intptr_t a, intptr_t b) {
            for (DOMAIN_ITEM *item : domains)
                if (item->id == QString::fromUtf8(BusArgA<PM_ORG_GET_PATH>(a)))
                    *BusArgB<PM_ORG_GET_PATH>(b) = item->name + "/";
        });
        // The list holds pointers into branchItems, which belongs to the fixture and so stays
        // alive for the whole test.
        for (DOMAIN_ITEM &item : branchItems)
            domains.push_back(&item);
        fakes.heldRights << 340 << 342;
    }

    void AddGraded(const QString &id, int contentment, const QString &section = QString(), const QString &doctor = "d1",
                   const QString &day = "20240110")
    {
        // Unlike AddRevisit, this fills in the reviewer, always u1, by whom the workload is
        // grouped. The doctor can vary, which the satisfaction groups need.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO review(id,patient,doctor,reviewer,review_date,contentment,section) "
                                           "VALUES('%1','p1','%2','u1','%3',%4,'%5')")
                                .arg(id, doctor, day)
                                .arg(contentment)
                                .arg(section)));
    }
    static QList<QStringList> Count(CReviewStatFrame &dialog)
    {
        dialog.From()->setDate(QDate(2024, 1, 1));
        dialog.To()->setDate(QDate(2024, 1, 31));
        dialog.OnStatistic();
        QList<QStringList> rows;
        // The header row is left out, so the total is the last entry of the result.
        for (int row = 1; row < dialog.Grid()->GetRowCount(); ++row)
            rows << dialog.Grid()->RowTexts(row);
        return rows;
    }
    static void Tick(CReviewStatFrame &dialog, const QString &text)
    {
        Nettleby *tree = dialog.Branches();
        // Starts from the first item and goes through the whole tree, ticking whatever has this
        // text. A text that is not there ticks nothing and raises no failure here.
        for (QStandardItem *item = tree->GetNextItem(nullptr); item; item = tree->GetNextItem(item))
            if (item->text() == text)
                tree->SetCheck(item);
    }

    int32_t headOffice = 0;
    DOMAIN_ITEM branchItems[3] = {
        {"b1", "", "东院", 4 << 16, 0, ""}, {"b2", "", "西院", 4 << 16, 0, ""}, {"b3", "", "南院", 4 << 16, 0, ""}};
    DOMAIN_LIST domains;
};

TEST_F(ReviewStatsTest, BranchDatabaseCountsItsOwnRevisitsByState)
{
    CDlgStatisticReview empty(CTestBus::BusSend, nullptr);
    EXPECT_EQ(Count(empty), (QList<QStringList>{{"合计", "0", "0", "0", "0"}}));
    CDlgStatisticSatisfy emptyRate(CTestBus::BusSend, nullptr);
    // With nothing counted there is no rate to divide out, so its cell stays empty instead of
    // showing 0%.
    EXPECT_EQ(Count(emptyRate), (QList<QStringList>{{"合计", "0", "0", "0", "0", ""}}));

    for (int i = 0; i < 3; ++i)
        AddGraded(QStringLiteral("s%1").arg(i), 0);
    AddGraded("n1", 1);
    AddGraded("u1", 2);
    AddGraded("u2", 2, QString(), "d2");
    for (int state : {3, 4, 5})
        AddGraded(QStringLiteral("x%1").arg(state), state);
    // These two must not be counted: "far" belongs to another branch and "late" is dated after
    // January.
    AddGraded("far", 0, "b1");
    AddGraded("late", 0, QString(), "d1", "20240201");

    CDlgStatisticReview workload(CTestBus::BusSend, nullptr);
    // The 6 are states 0, 1 and 2, with three, one and two rows. Of states 3, 4 and 5 only two are
    // counted, one row each, which makes 8 although nine rows fit the branch and month.
    EXPECT_EQ(Count(workload), (QList<QStringList>{{"张前台", "8", "6", "1", "1"}, {"合计", "8", "6", "1", "1"}}));
    CDlgStatisticSatisfy satisfaction(CTestBus::BusSend, nullptr);
    // The rate is states 0 and 1 over states 0 to 2. 李医生 has 3 + 1 of 5, or 80.0%; the total is 4
    // of 6, or 66.7%, taken from the sums and not averaged from the doctors' rates. A doctor's
    // zero counts stay blank, while the total row shows 0.
    EXPECT_EQ(Count(satisfaction), (QList<QStringList>{{"李医生", "5", "3", "1", "1", "80.0%"},
                                                       {"赵医生", "1", "", "", "1", "0.0%"},
                                                       {"合计", "6", "3", "1", "2", "66.7%"}}));
    satisfaction.resize(640, 300);
    EXPECT_TRUE(satisfaction.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("review-satisfaction.png")));
    workload.resize(640, 300);
    EXPECT_TRUE(workload.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("review-workload.png")));

    // A reversed range is refused and the grid kept.
    workload.From()->setDate(QDate(2024, 2, 1));
    workload.To()->setDate(QDate(2024, 1, 1));
    workload.OnStatistic();
    EXPECT_EQ(boxes, QStringList{"请输入的时间前者小于后者"});
    // The header, one reviewer and the total of the earlier count.
    EXPECT_EQ(workload.Grid()->GetRowCount(), 3);
}

TEST_F(ReviewStatsTest, HeadOfficeSubtotalsEachTickedBranch)
{
    headOffice = 1;
    AddGraded("a1", 0, "b1");
    AddGraded("a2", 2, "b1");
    // The first argument is the revisit's own id; this row belongs to branch b2, not to b1.
    AddGraded("b1", 0, "b2", "d2");
    // Has no section, so it is the head office's own row and stays out when only branches are
    // ticked.
    AddGraded("c1", 1);
    CDlgStatisticSatisfy none(CTestBus::BusSend, nullptr);
    // Nothing is ticked, so the count ends in the box checked next.
    Count(none);
    EXPECT_EQ(boxes, QStringList{"请选择域！"});

    CDlgStatisticSatisfy two(CTestBus::BusSend, nullptr);
    Tick(two, "东院");
    Tick(two, "西院");
    // Three of the four revisits belong to the ticked branches, and two of them have state 0,
    // hence 66.7%.
    EXPECT_EQ(Count(two), (QList<QStringList>{{"东院", "李医生", "2", "1", "", "1", "50.0%"},
                                              {"东院", "小计", "2", "1", "0", "1", "50.0%"},
                                              {"西院", "赵医生", "1", "1", "", "", "100.0%"},
                                              {"西院", "小计", "1", "1", "0", "0", "100.0%"},
                                              {"合计", "", "3", "2", "0", "1", "66.7%"}}));

    // The root without right 1862: every branch, the head office's own rows
    // too, under a subtotal of their own.
    CDlgStatisticReview all(CTestBus::BusSend, nullptr);
    Tick(all, "请选择域...");
    const QList<QStringList> rows = Count(all);
    // Three groups of one reviewer row and one subtotal, plus the total, make 7. 南院 has no
    // revisits and gets no group.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[1], (QStringList{"", "小计", "1", "1", "0", "0"}));
    EXPECT_EQ(rows.last(), (QStringList{"合计", "", "4", "4", "0", "0"}));
}

TEST_F(ReviewStatsTest, DirectoryLoopIsToldAndTheDialogStillOpens)
{
    headOffice = 1;
    // 甲 and 乙 hang under each other, below the user's own branch 甲.
    DOMAIN_ITEM top{"t", "", "总院", 4 << 16, 0, ""};
    // The second value is the parent's id: la points to lb and lb back to la, so following parents
    // from la never reaches a root.
    DOMAIN_ITEM loopA{"la", "lb", "甲", 4 << 16, 0, ""}, loopB{"lb", "la", "乙", 4 << 16, 0, ""};
    domains = {&top, &loopA, &loopB};
    // The right, the user's section and the directory must be in place before the dialog is built,
    // since the box is expected from its constructor alone.
    fakes.heldRights << 1862;
    bus.AddHandler(PM_STAFF_GET_USER_SECTION, [](intptr_t, intptr_t b) { *BusArgB<PM_STAFF_GET_USER_SECTION>(b) = "la"; });
    CDlgStatisticReview dialog(CTestBus::BusSend, nullptr);
    // Exactly one box: the loop is reported once, and reaching this line shows that the
    // constructor returned.
    EXPECT_EQ(boxes, QStringList{"数据损坏，请联系软件厂商!"});
}

TEST_F(ReviewStatsTest, ExportHoldsTheShownTexts)
{
    AddGraded("s1", 0);
    CDlgStatisticReview dialog(CTestBus::BusSend, nullptr);
    Count(dialog);
    // The folder is removed when it goes out of scope. book is declared after it and is therefore
    // destroyed first.
    QTemporaryDir folder;
    const QString path = folder.filePath("workload.xlsx");
    ASSERT_TRUE(dialog.ExportTo(path));
    CQZNDataBase book;
    ASSERT_TRUE(book.Open(QStringLiteral("Data Source=%1;").arg(path)));
    // The sheet's name is read from the file instead of being assumed; the "$" after it is how a
    // worksheet is addressed as a table.
    ASSERT_TRUE(book.Query(QStringLiteral("select * from [%1$]").arg(CQZNDataBase::SheetNames(path).value(0))));
    QString reviewer;
    // The value is fetched by its column heading, so this also proves that the heading row was
    // exported.
    ASSERT_TRUE(book.GetRs("回访人", reviewer));
    EXPECT_EQ(reviewer, "张前台");
}

} // namespace
