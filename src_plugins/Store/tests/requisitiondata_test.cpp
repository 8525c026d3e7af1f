// Requisition reads and writes against the fixture server: numbering, the
// save of a header with its lines in one transaction that never overwrites a
// review, the review and the deletion only while new, and the period list.
#include "documentfixture.h"

#include "requisitiondata.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

using namespace RequisitionData;

// Adds no state of its own: the tests call the RequisitionData functions directly and then read
// the tables back through the fixture's db. Checking the rows as well as the returned status
// matters here, because a refusal must also leave nothing half written.
class RequisitionDataTest : public StoreDocumentTest {};

// Leaves the id and the number unset. With the empty id Save treats the record as new and writes
// both back into it, so the caller can use them after a successful save.
CRequisitionRecord NewHeader(const QString &claimant, const QString &date, const QString &note)
{
    CRequisitionRecord record;
    record.SetClaimant(claimant);
    record.SetDate(date);
    record.SetNote(note);
    return record;
}

TEST_F(RequisitionDataTest, NewRequisitionsAreNumberedAfterTheLargestOfThisBranch)
{
    // The fields run id, item id, name, size, unit, quantity. The empty first field marks a line
    // that is not stored yet.
    const QList<Line> lines = {{QString(), QStringLiteral("i1"), QStringLiteral("纱布"), QStringLiteral("10cm"), QStringLiteral("包"), 2}};
    CRequisitionRecord first = NewHeader(QStringLiteral("n1"), QStringLiteral("2026-03-02 09:00:00"), QStringLiteral("急用"));
    ASSERT_EQ(Save(&CTestBus::BusSend, first, lines, {}, QStringLiteral("申领")), Saved::Saved);
    EXPECT_EQ(first.GetNumber(), QStringLiteral("000001"));
    EXPECT_EQ(first.GetId().size(), 32);

    // Another branch's larger number does not count.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition(id,number,note,section) values('other','000050','','b2')")));
    // The stored 000050 belongs to branch b2. Had it counted, the next number would be 000051; the
    // expected one is 000001 plus one.
    CRequisitionRecord second = NewHeader(QStringLiteral("n1"), QStringLiteral("2026-03-02 10:00:00"), QString());
    ASSERT_EQ(Save(&CTestBus::BusSend, second, lines, {}, QStringLiteral("申领")), Saved::Saved);
    EXPECT_EQ(second.GetNumber(), QStringLiteral("000002"));

    // The empty checker and state 0 show that a fresh requisition starts unreviewed.
    EXPECT_EQ(db.Rows(QStringLiteral("select number,claimant,date,note,state,checker,type from requisition where id='%1'").arg(first.GetId())),
              (QList<QStringList>{{"000001", "n1", "2026-03-02 09:00:00", "急用", "0", "", "0"}}));
    // The line carries the item id, so the stock issue can book it.
    EXPECT_EQ(db.Rows(QStringLiteral("select codeid,name,size,unit,quantity from requisition_detail where requisition='%1'").arg(first.GetId())),
              (QList<QStringList>{{"i1", "纱布", "10cm", "包", "2"}}));
}

// Two desks saving new requisitions at once, each on a connection of its own.
TEST_F(RequisitionDataTest, DesksSavingNewOnesAtOnceGetNumbersOfTheirOwn)
{
    constexpr int kPerDesk = 5;
    const QList<Line> lines = {{QString(), QStringLiteral("i1"), QStringLiteral("纱布"), QStringLiteral("10cm"), QStringLiteral("包"), 1}};
    // Both threads increment this counter, so it has to be atomic. The saves are counted here and
    // checked once the threads are done.
    std::atomic<int> saved = 0;
    // The header is built anew in each round. Reusing one record would carry the id from the first
    // save and turn the later rounds into updates.
    auto desk = [&] {
        for (int i = 0; i < kPerDesk; ++i) {
            CRequisitionRecord record = NewHeader(QStringLiteral("n1"), QStringLiteral("2026-03-02 09:00:00"), QString());
            if (Save(&CTestBus::BusSend, record, lines, {}, QString()) == Saved::Saved)
                ++saved;
        }
    };
    std::thread first(desk), second(desk);
    // Both joins must come before the checks, or the counter and the table could be read while
    // saves are still running.
    first.join();
    second.join();
    // Two desks with five saves make ten, and a clash over a number must not surface as a failed
    // save either.
    EXPECT_EQ(saved, 2 * kPerDesk);
    // Counting distinct numbers exposes duplicates: ten rows of which two share a number would
    // give 9.
    EXPECT_EQ(db.Value("select count(distinct number) from requisition"), QString::number(2 * kPerDesk));
}

TEST_F(RequisitionDataTest, SavingAStoredRequisitionWritesOnlyWhatChangedAndKeepsTheReview)
{
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000007"), 0, QStringLiteral("2026-03-01 08:00:00"));
    AddDetail(QStringLiteral("keep"), QStringLiteral("q1"), QStringLiteral("i1"), 5);
    AddDetail(QStringLiteral("edit"), QStringLiteral("q1"), QStringLiteral("i1"), 1);
    AddDetail(QStringLiteral("gone"), QStringLiteral("q1"), QStringLiteral("i2"), 1);
    CRequisitionRecord record;
    QList<Line> lines;
    // The lines come back with their stored ids, and these ids are what later tells an update from
    // an insert.
    ASSERT_EQ(Load(&CTestBus::BusSend, QStringLiteral("q1"), record, &lines), Read::Found);
    ASSERT_EQ(lines.size(), 3);
    // The stored state changes behind the editor's back while it stays new.
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set checker='x' where id='q1'")));
    // The editor still holds 5 for this line. If Save wrote back unchanged lines too, the 9 would
    // be lost, and the same holds for the checker set just before.
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition_detail set quantity=9 where id='keep'")));
    for (Line &line : lines) {
        if (line.id == QLatin1String("edit")) {
            line.quantity = 3;
            // The flag has to be set along with the new quantity; the line "keep" goes through the
            // same save without it and must stay untouched.
            line.changed = true;
        }
    }
    // Taking the line out of the list is one half of a removal. Its id is also handed to Save in
    // the list of removed ids.
    lines.removeIf([](const Line &line) { return line.id == QLatin1String("gone"); });
    lines.append({QString(), QStringLiteral("i2"), QStringLiteral("棉签"), QString(), QStringLiteral("支"), 4});
    record.SetClaimant(QStringLiteral("n2"));
    record.SetNote(QStringLiteral("改"));
    ASSERT_EQ(Save(&CTestBus::BusSend, record, lines, {QStringLiteral("gone")}, QString()), Saved::Saved);

    // Claimant and note are the edited ones, while the number and the checker written from
    // elsewhere survive the save.
    EXPECT_EQ(db.Rows(QStringLiteral("select number,claimant,note,checker from requisition where id='q1'")),
              (QList<QStringList>{{"000007", "n2", "改", "x"}}));
    // "edit" went from 1 to 3, "keep" has the 9 from elsewhere rather than the loaded 5, and
    // "gone" is deleted.
    EXPECT_EQ(db.Rows(QStringLiteral("select id,codeid,quantity from requisition_detail where requisition='q1' and id in ('keep','edit','gone') order by id")),
              (QList<QStringList>{{"edit", "i1", "3"}, {"keep", "i1", "9"}}));
    // The id of the added line is not known to the test, so the row is found by excluding the two
    // known ones.
    EXPECT_EQ(db.Rows(QStringLiteral("select codeid,name,unit,quantity from requisition_detail where requisition='q1' and id not in ('keep','edit')")),
              (QList<QStringList>{{"i2", "棉签", "支", "4"}}));
}

TEST_F(RequisitionDataTest, NothingIsSavedForAReviewedOrVanishedRequisitionOrWhenALineFails)
{
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000001"), kApproved, QStringLiteral("2026-03-01 08:00:00"));
    CRequisitionRecord record;
    // A set id makes this a save of a stored requisition, so Save has to look at the stored state
    // before it writes.
    record.SetId(QStringLiteral("q1"));
    record.SetNote(QStringLiteral("改"));
    const QList<Line> lines = {{QString(), QStringLiteral("i1"), QStringLiteral("纱布"), QString(), QString(), 1}};
    EXPECT_EQ(Save(&CTestBus::BusSend, record, lines, {}, QStringLiteral("申领")), Saved::Reviewed);
    // The same record now points to an id without a row. That must be reported as missing and must
    // not be turned into an insert.
    record.SetId(QStringLiteral("nothing"));
    EXPECT_EQ(Save(&CTestBus::BusSend, record, lines, {}, QStringLiteral("申领")), Saved::Missing);
    // Both refused saves carried a line, so a line written before the check on the header would
    // show up here.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from requisition_detail")), QStringLiteral("0"));
    // QString treats null and empty as equal in a comparison, so this holds for a note that is
    // NULL as well as for an empty one.
    EXPECT_EQ(db.Value(QStringLiteral("select note from requisition where id='q1'")), QString());

    // Without the table the line cannot be stored, which makes the save fail on its lines while
    // the header table is still usable.
    ASSERT_TRUE(db.Exec(QStringLiteral("drop table requisition_detail")));
    CRequisitionRecord fresh = NewHeader(QStringLiteral("n1"), QStringLiteral("2026-03-02 09:00:00"), QString());
    EXPECT_EQ(Save(&CTestBus::BusSend, fresh, lines, {}, QStringLiteral("申领")), Saved::Failed);
    // The one row is q1 from the start of the test; the header of the failed save must not remain
    // without its lines.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from requisition")), QStringLiteral("1"));
    // The id stays empty after the failure, so the record still counts as new and can be saved
    // again as an insert.
    EXPECT_TRUE(fresh.GetId().isEmpty());
}

TEST_F(RequisitionDataTest, OnlyANewRequisitionIsReviewedOrDeleted)
{
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000001"), kNew, QStringLiteral("2026-03-01 08:00:00"));
    AddRequisition(QStringLiteral("q2"), QStringLiteral("000002"), kNew, QStringLiteral("2026-03-01 08:00:00"));
    // One line for each requisition, so the end of the test can tell whether a deletion took the
    // right lines along.
    AddDetail(QStringLiteral("d1"), QStringLiteral("q1"), QStringLiteral("i1"), 1);
    AddDetail(QStringLiteral("d2"), QStringLiteral("q2"), QStringLiteral("i1"), 1);

    // The arguments after the id are the new state, the reviewer, the time of the review and the
    // text for the log.
    EXPECT_EQ(Review(&CTestBus::BusSend, QStringLiteral("q1"), kApproved, QStringLiteral("u1"), QStringLiteral("2026-03-02 10:00:00"),
                     QStringLiteral("审核通过")),
              Saved::Saved);
    // A second reviewer, or the stock issue meanwhile, is not overwritten.
    EXPECT_EQ(Review(&CTestBus::BusSend, QStringLiteral("q1"), kRejected, QStringLiteral("u2"), QStringLiteral("2026-03-02 11:00:00"),
                     QStringLiteral("审核不通过")),
              Saved::Reviewed);
    // Reviewer and time are still those of the first call, so the refused second review changed
    // none of the three columns.
    EXPECT_EQ(db.Rows(QStringLiteral("select state,checker,lastdate from requisition where id='q1'")),
              (QList<QStringList>{{"1", "u1", "2026-03-02 10:00:00"}}));

    // The three outcomes in turn: q1 is approved by now, the second id has no row, and q2 is still
    // new.
    EXPECT_EQ(Delete(&CTestBus::BusSend, QStringLiteral("q1"), QStringLiteral("删除")), Deleted::Reviewed);
    EXPECT_EQ(Delete(&CTestBus::BusSend, QStringLiteral("nothing"), QStringLiteral("删除")), Deleted::Missing);
    EXPECT_EQ(Delete(&CTestBus::BusSend, QStringLiteral("q2"), QStringLiteral("删除")), Deleted::Deleted);
    // Only the changes made leave a line, each inside its transaction.
    EXPECT_EQ(logs, (QStringList{"修改 申领单 审核通过", "删除 申领单 删除"}));
    EXPECT_EQ(db.Rows(QStringLiteral("select id from requisition")), QList<QStringList>{{"q1"}});
    // The line d2 went with its requisition q2, while d1 stays with the refused q1.
    EXPECT_EQ(db.Rows(QStringLiteral("select id from requisition_detail")), QList<QStringList>{{"d1"}});
}

// A worker whose rows are being moved to his successor is neither written
// as a claimant nor as a reviewer: nothing is stored and nothing logged.
TEST_F(RequisitionDataTest, AWorkerBeingReplacedIsNeitherClaimantNorReviewer)
{
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000001"), kNew, QStringLiteral("2026-03-01 08:00:00"));
    // A filled "replacing" column is what marks u1 as being handed over to u2.
    ASSERT_TRUE(db.Exec(QStringLiteral("update worker set replacing='u2' where id='u1'")));
    CRequisitionRecord fresh = NewHeader(QStringLiteral("u1"), QStringLiteral("2026-03-02 09:00:00"), QString());
    const QList<Line> lines = {{QString(), QStringLiteral("i1"), QStringLiteral("纱布"), QString(), QString(), 1}};
    EXPECT_EQ(Save(&CTestBus::BusSend, fresh, lines, {}, QStringLiteral("申领")), Saved::WorkerGone);
    // As after a failed save, the refused record gets no id.
    EXPECT_TRUE(fresh.GetId().isEmpty());
    EXPECT_EQ(Review(&CTestBus::BusSend, QStringLiteral("q1"), kApproved, QStringLiteral("u1"), QStringLiteral("2026-03-02 10:00:00"),
                     QStringLiteral("审核通过")),
              Saved::WorkerGone);
    // One query covers both refusals: a stored header would add a second row, and a review would
    // change the state or the checker of q1.
    EXPECT_EQ(db.Rows(QStringLiteral("select id,state,checker from requisition")), (QList<QStringList>{{"q1", "0", ""}}));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from requisition_detail")), QStringLiteral("0"));
    EXPECT_TRUE(logs.isEmpty());
}

// The log module failing: the change is not made, and the next try stores
// both the rows and their line.
TEST_F(RequisitionDataTest, AChangeWhoseLogLineIsRefusedIsNotMade)
{
    // q1 serves the cases "stored" and "review", q2 the case "delete", so no case removes a row
    // that another one needs.
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000001"), kNew, QStringLiteral("2026-03-01 08:00:00"));
    AddDetail(QStringLiteral("d1"), QStringLiteral("q1"), QStringLiteral("i1"), 1);
    AddRequisition(QStringLiteral("q2"), QStringLiteral("000002"), kNew, QStringLiteral("2026-03-01 08:00:00"));
    // Joins the columns of both tables into one text per row, so that a single comparison notices
    // a change to a header or to a line.
    const QString snapshot = QStringLiteral("select concat_ws('|',id,number,state,checker,note) from requisition "
                                            "union all select concat_ws('|',id,requisition,quantity) from requisition_detail");
    const struct {
        const char *name;
        std::function<bool()> change;   // true when made
        // The expected log line: the action, the kind of document and the text passed in. The text
        // 申领 for a new one gives "新增 申领单 申领".
        const char *line;
    } cases[] = {
        {"new", [] {
             CRequisitionRecord record = NewHeader(QStringLiteral("n1"), QStringLiteral("2026-03-02 09:00:00"), QString());
             return Save(&CTestBus::BusSend, record, {{QString(), QStringLiteral("i1"), QStringLiteral("纱布"), QString(), QString(), 1}},
                         {}, QStringLiteral("申领")) == Saved::Saved;
         }, "新增 申领单 申领"},
        {"stored", [] {
             // Loads again on each call, so the retry starts from what is stored and not from a
             // record used in the refused attempt. This case has to come before "review", as an
             // approved q1 can no longer be saved.
             CRequisitionRecord record;
             QList<Line> stored;
             Load(&CTestBus::BusSend, QStringLiteral("q1"), record, &stored);
             record.SetNote(QStringLiteral("改"));
             return Save(&CTestBus::BusSend, record, stored, {}, QStringLiteral("改")) == Saved::Saved;
         }, "修改 申领单 改"},
        {"review", [] {
             return Review(&CTestBus::BusSend, QStringLiteral("q1"), kApproved, QStringLiteral("u1"),
                           QStringLiteral("2026-03-02 10:00:00"), QStringLiteral("审核通过")) == Saved::Saved;
         }, "修改 申领单 审核通过"},
        {"delete", [] { return Delete(&CTestBus::BusSend, QStringLiteral("q2"), QStringLiteral("删除")) == Deleted::Deleted; },
         "删除 申领单 删除"},
    };
    for (const auto &c : cases) {
        // Taken afresh for each case, because the rows left by the earlier cases are part of the
        // starting point.
        const QList<QStringList> before = db.Rows(snapshot);
        logs.clear();
        refuseLogs = true;
        EXPECT_FALSE(c.change()) << c.name;
        // The return value alone would not show a header or line that stayed behind when the log
        // refused.
        EXPECT_EQ(db.Rows(snapshot), before) << c.name;
        refuseLogs = false;
        // The same change must succeed once logging works. This proves that the refusal came from
        // the log and not from some other condition.
        EXPECT_TRUE(c.change()) << c.name;
        EXPECT_NE(db.Rows(snapshot), before) << c.name;
        // Exactly one line is expected, so the refused attempt must not have left a line of its
        // own.
        EXPECT_EQ(logs, QStringList{QString::fromUtf8(c.line)}) << c.name;
    }
}

TEST_F(RequisitionDataTest, ListTakesWholeDaysOneStateAndTheScope)
{
    // The four dates lie one second outside and exactly on the edges of March: the end day must
    // count up to 23:59:59 and the next midnight must not.
    AddRequisition(QStringLiteral("early"), QStringLiteral("000001"), kNew, QStringLiteral("2026-02-28 23:59:59"));
    AddRequisition(QStringLiteral("first"), QStringLiteral("000002"), kNew, QStringLiteral("2026-03-01 00:00:00"));
    AddRequisition(QStringLiteral("last"), QStringLiteral("000003"), kApproved, QStringLiteral("2026-03-31 23:59:59"));
    AddRequisition(QStringLiteral("late"), QStringLiteral("000004"), kNew, QStringLiteral("2026-04-01 00:00:00"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set claimant='n2' where id='first'")));
    // A state of -1 stands for no filter by state, and an empty scope for no further restriction.
    // The scope is a condition in SQL.
    const struct {
        int state;
        const char *scope;
        QStringList ids;
    } cases[] = {
        {-1, "", {"last", "first"}},
        {kApproved, "", {"last"}},
        {kIssued, "", {}},
        {-1, "claimant='n2'", {"first"}},
    };
    for (const auto &c : cases) {
        QList<Requisition> found;
        // A period without a match still returns true with an empty list, as the case with kIssued
        // shows; false is left for a failed query.
        ASSERT_TRUE(List(&CTestBus::BusSend, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"), c.state,
                         QString::fromUtf8(c.scope), &found));
        QStringList ids;
        for (const Requisition &r : found)
            ids << r.id;
        // The order is compared too: the later requisition comes before the earlier one.
        EXPECT_EQ(ids, c.ids) << c.state << ' ' << c.scope;
    }
}

} // namespace
