// The list view "回访信息" offscreen: following the current patient, the
// date query's state filter, deleting rows of this and of another branch,
// double-clicking another branch's row and clicking another patient's row.
#include "reviewfixture.h"

#include "formreview.h"

#include "gridctrl.h"
#include "gridtypes.h"
#include "listpatientcases.h"
#include "lockwaitender.h"
#include "systemtexts.h"

#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QLabel>
#include <QTimer>

namespace {

// Drives the revisit list through its own slots and grid notices and compares the listed ids with
// the table, the log and the records sent. Tests insert their rows first, then OpenList has the
// module create its view through the bus, and a patient change or a date query fills the grid.
// Rights assigned with "=" must be set before OpenList, which adds one of its own. Column 0 of a
// row carries the revisit's id as its cell name, which is how the helpers find rows.
class ReviewListTest : public ReviewTest {
protected:
    // The list as the menu button opens it: the module's own view.
    FormReview &OpenList()
    {
        // Appended rather than assigned, so the rights a test has already chosen stay in force.
        fakes.heldRights << 690;
        bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(review));
        EXPECT_TRUE(openView);
        return *static_cast<FormReview *>(openView);
    }
    QStringList ListedIds(const FormReview &view) const
    {
        // Row 0 is the header. The ids are sorted so that the expectations do not depend on the
        // order in which the grid shows its rows.
        QStringList ids;
        for (int row = 1; row < view.Grid()->GetRowCount(); ++row)
            ids << view.Grid()->GetCellName(row, 0);
        ids.sort();
        return ids;
    }
    void Notify(FormReview &view, int code, int row)
    {
        // The notice is handed straight to the view's handler, so no mouse event or cell position
        // is needed offscreen.
        NM_GRIDVIEW nm;
        nm.code = code;
        nm.iRow = row;
        nm.iColumn = 0;
        view.OnGridNotice(nm);
    }
    int RowOf(const FormReview &view, const QString &id) const
    {
        for (int row = 1; row < view.Grid()->GetRowCount(); ++row)
            if (view.Grid()->GetCellName(row, 0) == id)
                return row;
        // Row 0 is the header, so a found row is at least 1 and -1 cannot be mistaken for one.
        return -1;
    }
};

TEST_F(ReviewListTest, FollowsTheCurrentPatientAndNewRevisitsAppear)
{
    Start();
    AddRevisit("r1", "p1", "20240105", 4);
    AddRevisit("r2", "p2", "20240105", 0);
    // Belongs to p1 like r1 but to another branch, so the list that follows the patient must leave
    // it out.
    AddRevisit("r3", "p1", "20240106", 0, "branch-b");
    FormReview &view = OpenList();
    EXPECT_TRUE(ListedIds(view).isEmpty());
    currentPatient = "p1";
    bus.Send(PM_PATIENT_CHANGED);
    EXPECT_EQ(ListedIds(view), QStringList{"r1"});
    EXPECT_EQ(view.Grid()->RowTexts(1).mid(0, 6),
              (QStringList{"王小明", "李医生", "", "2024-01-05", "复查", "未回访"}));

    // Another patient's revisit announced while p1 is current is appended.
    const QByteArray notice = QByteArray("r2").leftJustified(34, '\0') + "d1";
    // The announcement is the revisit's id padded with zero bytes to 34, then the doctor's id:
    // "r2", 32 zeros and "d1" make 36 bytes. The record only points into notice, which must
    // therefore live until Send returns.
    const NET_RECORD record{NET_REVIEW_ADDED, notice.constData(), uint32_t(notice.size())};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 0);
    EXPECT_EQ(ListedIds(view), (QStringList{"r1", "r2"}));
    view.resize(1000, 400);
    EXPECT_TRUE(view.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("review-view.png")));
}

// The visit's and the revisit's days in the one form of every list, whether
// the row holds eight digits or a dashed day; what is no day stays as stored.
TEST_F(ReviewListTest, DaysShowInTheListsOneForm)
{
    Start();
    // "20240230" has eight digits but February has no 30th, and "202401" lacks a day, so both must
    // appear unchanged.
    const struct {
        const char *id;
        const char *treatmentDate;
        const char *reviewDate;
        QStringList shown;
    } cases[] = {
        {"digits", "20240105", "20240112", {"2024-01-05", "2024-01-12"}},
        {"dashed", "2024-01-05", "2024-01-12", {"2024-01-05", "2024-01-12"}},
        {"empty", "", "", {"", ""}},
        {"partial", "202401", "20240230", {"202401", "20240230"}},
    };
    for (const auto &c : cases) {
        AddRevisit(c.id, "p1", c.reviewDate, 0);
        // AddRevisit sets no treatment date, so it is added afterwards, before the patient change
        // makes the view read the rows.
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE review SET treatment_date = '%1' WHERE id = '%2'").arg(c.treatmentDate, c.id)));
    }
    FormReview &view = OpenList();
    currentPatient = "p1";
    bus.Send(PM_PATIENT_CHANGED);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const int row = RowOf(view, c.id);
        // A missing row would give -1, which must not reach RowTexts.
        ASSERT_GT(row, 0);
        EXPECT_EQ(view.Grid()->RowTexts(row).mid(2, 2), c.shown);
    }
    // Only the display changed: the rows keep what they held.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT treatment_date FROM review WHERE id = 'digits'")), QStringLiteral("20240105"));
}

TEST_F(ReviewListTest, DateQuerySeparatesOpenFromDoneRevisits)
{
    Start();
    const int states[] = {-1, 0, 1, 2, 3, 4, 5};
    // The id is the state plus one, which avoids a minus sign: state -1 becomes s0 and state 5
    // becomes s6.
    for (int state : states)
        AddRevisit(QStringLiteral("s%1").arg(state + 1), "p1", "20240110", state);
    // State 4 counts as open, but 1 March lies outside the January query, so this id is in none of
    // the expected lists.
    AddRevisit("late", "p1", "20240301", 4);
    FormReview &view = OpenList();
    view.From()->setDate(QDate(2024, 1, 1));
    view.To()->setDate(QDate(2024, 1, 31));
    // States 0, 1 and 2 count as done and -1, 3, 4 and 5 as open. The two lists share no id and
    // together give the full one.
    const struct {
        const char *kind;
        QStringList ids;
    } cases[] = {
        {"全部", {"s0", "s1", "s2", "s3", "s4", "s5", "s6"}},
        {"未回访", {"s0", "s4", "s5", "s6"}},
        {"已回访", {"s1", "s2", "s3"}},
    };
    for (const auto &c : cases) {
        view.Kind()->setCurrentText(QString::fromUtf8(c.kind));
        view.OnQuery();
        EXPECT_EQ(ListedIds(view), c.ids) << c.kind;
    }
}

// The table's patient, one deleted from it, the temporary "0" and none: the
// date query shows what a question per row gave.
TEST_F(ReviewListTest, DateQueryShowsEachPatientAsTheModuleAnswers)
{
    Start();
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    int n = 0;
    // The number in the id is the case's index; the check below reads it back from the row, so
    // "c2" is compared with case 2 wherever the grid puts it.
    for (const ListPatientCase &c : ListPatientCases())
        AddRevisit(QStringLiteral("c%1").arg(n++), c.id, "20240110", 4);
    FormReview &view = OpenList();
    view.From()->setDate(QDate(2024, 1, 1));
    view.To()->setDate(QDate(2024, 1, 31));
    view.Kind()->setCurrentText(QStringLiteral("全部"));
    view.OnQuery();
    // One header row plus one row per case: a revisit whose patient is missing from the table must
    // still be listed.
    ASSERT_EQ(view.Grid()->GetRowCount(), 1 + ListPatientCases().size());
    for (int row = 1; row < view.Grid()->GetRowCount(); ++row) {
        const QString id = view.Grid()->GetCellName(row, 0);
        EXPECT_EQ(view.Grid()->GetItemText(row, 0), ListPatientCases().at(id.mid(1).toInt()).name) << id.toStdString();
    }
    EXPECT_EQ(ListPatientTableAsks(), 0);
}

TEST_F(ReviewListTest, DeletingRemovesAnotherBranchsRowAtOnceAndOwnRowsOnTheirEcho)
{
    Start();
    // Assigned before OpenList adds its right; the other way round, this would wipe out that
    // right.
    fakes.heldRights = {345};
    // With the echo off, the sent records wait in fakes.sent, so the list can be checked between
    // the deletion and its echo.
    fakes.echoSent = false;
    currentPatient = "p1";
    AddRevisit("r1", "p1", "20240105", 4);
    AddRevisit("r3", "p1", "20240107", 4, "branch-b");
    AddRevisit("r4", "p1", "20240108", 4);
    AddRevisit("r9", "p1", "20240106", 4);
    FormReview &view = OpenList();
    view.OnShowOuter(true);
    ASSERT_EQ(ListedIds(view), (QStringList{"r1", "r3", "r4", "r9"}));
    // The range takes in the rows between r1 and r4. r9 is dated between r1 and r3, so a list
    // ordered by day would put it inside; the assertion below makes sure that it is not chosen.
    view.Grid()->SetSelectedRange(RowOf(view, "r1"), 0, RowOf(view, "r4"), 0);
    ASSERT_FALSE(view.Grid()->IsCellSelected(RowOf(view, "r9"), 0));
    answer = [](const QString &) { return QMessageBox::Yes; };
    // The branch queue is made from the log: a line refused keeps every chosen row.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_log BEFORE INSERT ON operlog FOR EACH ROW SIGNAL SQLSTATE '45000'"));
    view.OnDelete();
    // The deletion and its log line stand or fall together: with the log refusing, all four rows
    // remain.
    EXPECT_EQ(db.Value("SELECT count(*) FROM review"), "4");
    EXPECT_EQ(ListedIds(view), (QStringList{"r1", "r3", "r4", "r9"}));
    EXPECT_TRUE(fakes.sent.isEmpty());
    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_log"));
    // The selection is not made again, so the failed attempt must have left it in place.
    view.OnDelete();
    EXPECT_EQ(db.Rows("SELECT id FROM review"), (QList<QStringList>{{"r9"}}));
    // r1 and r4 are gone from the table but still shown, because this branch's rows leave the list
    // on their echo. r3 of branch-b has left at once.
    EXPECT_EQ(ListedIds(view), (QStringList{"r1", "r4", "r9"}));
    // Three rows went but two lines were logged, matching the two rows of this branch, r1 and r4.
    EXPECT_EQ(LogRows(), 2);
    for (const CTestFakes::SentRecord &sent : fakes.sent) {
        const NET_RECORD record{sent.event, sent.data.constData(), uint32_t(sent.data.size())};
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 1);
    }
    EXPECT_EQ(ListedIds(view), QStringList{"r9"});
}

// One of the chosen revisits is held by another desk: the list stays
// painted while the deletion waits, shows that it is saving and tells the
// busy database; none of the chosen rows goes, nothing is announced or
// logged. The next try deletes them all.
TEST_F(ReviewListTest, DeletingHeldRevisitsIsToldBusyAndTheNextTryDeletesThemAll)
{
    Start();
    fakes.heldRights = {345};
    fakes.echoSent = false;
    currentPatient = "p1";
    AddRevisit("r1", "p1", "20240105", 4);
    AddRevisit("r3", "p1", "20240107", 4, "branch-b");
    FormReview &view = OpenList();
    view.OnShowOuter(true);
    ASSERT_EQ(ListedIds(view), (QStringList{"r1", "r3"}));
    view.Grid()->SetSelectedRange(RowOf(view, "r1"), 0, RowOf(view, "r3"), 0);
    answer = [](const QString &) { return QMessageBox::Yes; };
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // The row lock lasts until the test's transaction ends. Only r3 is held, so r1 could be
    // deleted, and the check afterwards proves that it was not deleted alone.
    ASSERT_TRUE(db.Exec("SELECT id FROM review WHERE id='r3' FOR UPDATE"));
    bool noticeSeen = false;
    {
        // Has to exist before OnDelete starts to wait. It lives only in this block, so its counts
        // are read here and noticeSeen is carried out.
        CLockWaitEnder ender(db);
        view.OnDelete();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the deletion";
        noticeSeen = ender.NoticeSeen();
    }
    // Releases r3; the second deletion would otherwise run into the same lock.
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_EQ(db.Rows("SELECT id FROM review ORDER BY id"), (QList<QStringList>{{"r1"}, {"r3"}}));
    EXPECT_EQ(ListedIds(view), (QStringList{"r1", "r3"}));
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_EQ(LogRows(), 0);

    view.OnDelete();
    EXPECT_TRUE(db.Rows("SELECT id FROM review").isEmpty());
    // r3 leaves the list at once, while r1 stays visible because its echo is switched off,
    // although the table is already empty.
    EXPECT_EQ(ListedIds(view), QStringList{"r1"});
    EXPECT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(LogRows(), 1);
}

TEST_F(ReviewListTest, OtherBranchRowIsNotEditableAndAClickOnlyChangesThePatient)
{
    Start();
    fakes.heldRights = {344};
    currentPatient = "p1";
    AddRevisit("r1", "p1", "20240105", 4, "branch-b");
    AddRevisit("r2", "p2", "20240105", 4);
    FormReview &view = OpenList();
    view.OnShowOuter(true);
    // The row is listed only because other branches are shown. The expected list holds this one
    // box, so the double-click must end with the refusal.
    Notify(view, NM_DBLCLK, RowOf(view, "r1"));
    EXPECT_EQ(boxes, QStringList{"非本机构记录，无权操作！"});

    view.Kind()->setCurrentIndex(0);
    view.From()->setDate(QDate(2024, 1, 1));
    view.To()->setDate(QDate(2024, 1, 31));
    view.OnQuery();
    ASSERT_EQ(ListedIds(view), (QStringList{"r1", "r2"}));
    // The click sends PM_PATIENT_SELECT, whose handler announces the change to p2. A list that
    // then reloaded for p2 would lose r1, so the same two ids prove that the query result stays.
    Notify(view, NM_CLICK, RowOf(view, "r2"));
    EXPECT_EQ(selectedPatients, QStringList{"p2"});
    EXPECT_EQ(ListedIds(view), (QStringList{"r1", "r2"}));
}

} // namespace
