// Purchase order reads and writes against the fixture server: numbering, the
// save of an order with its lines in one transaction that never touches a
// decided order, the decisions only from the states they start from, the
// deletion only while new and the item totals.
#include "documentfixture.h"

#include "purchasedata.h"

#include <atomic>
#include <thread>

namespace {

using namespace PurchaseData;

class PurchaseDataTest : public StoreDocumentTest {
protected:
    // The order is passed by reference so a test can read back the id, number and sum that Save
    // puts into it. The list is a copy, so ids that Save gives to its lines do not reach the
    // caller's list.
    Saved SaveNew(CPurchaseRecord &order, QList<Line> lines, const QString &note = QString())
    {
        order.SetClaimant(QStringLiteral("u1"));
        order.SetDate(QStringLiteral("2026-03-02 09:00:00"));
        order.SetLastdate(QStringLiteral("2026-03-02 09:00:00"));
        order.SetNote(note);
        return Save(&CTestBus::BusSend, order, lines);
    }
};

// The first member is the line's id, left empty to mark a line that is not stored yet. The note
// comes before price and quantity here, unlike in the column lists the tests select.
Line NewLine(const char *item, double price, double quantity)
{
    return {QString(), QString::fromUtf8(item), QStringLiteral("纱布"), QStringLiteral("10cm"), QStringLiteral("包"), QStringLiteral("急"), price, quantity};
}

TEST_F(PurchaseDataTest, NewOrdersAreNumberedAfterTheLargestOfThisBranchAndSumTheirLines)
{
    CPurchaseRecord first;
    // The expected sum is 2.5 * 4 + 0.33 * 3 + 9 * 0 = 10 + 0.99 + 0 = 10.99.
    ASSERT_EQ(SaveNew(first, {NewLine("i1", 2.5, 4), NewLine("i2", 0.33, 3), NewLine("i3", 9, 0)}, QStringLiteral("月初'补货")), Saved::Saved);
    EXPECT_EQ(first.GetNumber(), QStringLiteral("000001"));
    // The order went in without an id, so these 32 characters were made by Save.
    EXPECT_EQ(first.GetId().size(), 32);
    EXPECT_DOUBLE_EQ(first.GetSum(), 10.99);
    // The apostrophe is stored as a backquote; a line of quantity 0 is not written.
    EXPECT_EQ(db.Rows(QStringLiteral("select number,claimant,date,lastdate,state,checker,note,sum from purchase where id='%1'").arg(first.GetId())),
              (QList<QStringList>{{"000001", "u1", "2026-03-02 09:00:00", "2026-03-02 09:00:00", "0", "", "月初`补货", "10.99"}}));
    // Rows come back in no fixed order without the sort, and the comparison depends on the order.
    EXPECT_EQ(db.Rows(QStringLiteral("select codeid,name,unit,price,quantity,note from purchase_detail where purchase='%1' order by codeid").arg(first.GetId())),
              (QList<QStringList>{{"i1", "纱布", "包", "2.5", "4", "急"}, {"i2", "纱布", "包", "0.33", "3", "急"}}));

    // A branch's larger number does not count.
    AddPurchase(QStringLiteral("far"), QStringLiteral("000050"), 0, QStringLiteral("2026-03-01 08:00:00"));
    // The order is moved to another branch after it is added. If it counted, the next number would
    // be 000051; the largest of this branch is 000001, so 000002 follows.
    ASSERT_TRUE(db.Exec(QStringLiteral("update purchase set section='b2' where id='far'")));
    CPurchaseRecord second;
    ASSERT_EQ(SaveNew(second, {}), Saved::Saved);
    EXPECT_EQ(second.GetNumber(), QStringLiteral("000002"));
    // An order without lines is accepted, and its sum is stored as 0 rather than left empty.
    EXPECT_EQ(db.Value(QStringLiteral("select sum from purchase where id='%1'").arg(second.GetId())), QStringLiteral("0"));
}

// Two desks saving new orders at once, each on a connection of its own:
// every order is stored, each with a number of its own.
TEST_F(PurchaseDataTest, DesksSavingNewOrdersAtOnceGetNumbersOfTheirOwn)
{
    constexpr int kOrdersPerDesk = 5;
    // Both threads raise this counter, so it has to be atomic. It is compared only after both have
    // been joined.
    std::atomic<int> saved = 0;
    auto desk = [&] {
        for (int i = 0; i < kOrdersPerDesk; ++i) {
            CPurchaseRecord order;
            order.SetClaimant(QStringLiteral("u1"));
            order.SetDate(QStringLiteral("2026-03-02 09:00:00"));
            // The list is built anew for each order because Save writes ids into the lines it
            // stores; a reused line would no longer count as new.
            QList<Line> lines{NewLine("i1", 1, 1)};
            if (Save(&CTestBus::BusSend, order, lines) == Saved::Saved)
                ++saved;
        }
    };
    // The lambda holds references to locals of this test, so both threads must be joined before
    // the test returns.
    std::thread first(desk), second(desk);
    first.join();
    second.join();
    EXPECT_EQ(saved, 2 * kOrdersPerDesk);
    // Ten successful saves alone would not show a number given twice. Counting distinct numbers
    // does: two orders sharing one would leave 9.
    EXPECT_EQ(db.Value("select count(distinct number) from purchase"), QString::number(2 * kOrdersPerDesk));
}

TEST_F(PurchaseDataTest, SavingAStoredOrderWritesItsLinesAndKeepsTheDecisionColumns)
{
    AddPurchase(QStringLiteral("p1"), QStringLiteral("000007"), kNew, QStringLiteral("2026-03-01 08:00:00"));
    // The last two arguments are price and quantity, so this line starts as 1 piece at 2.
    AddPurchaseLine(QStringLiteral("edit"), QStringLiteral("p1"), QStringLiteral("i1"), 2, 1);
    AddPurchaseLine(QStringLiteral("zero"), QStringLiteral("p1"), QStringLiteral("i2"), 1, 5);
    AddPurchaseLine(QStringLiteral("keep"), QStringLiteral("p1"), QStringLiteral("i3"), 3, 1);
    CPurchaseRecord order;
    QList<Line> stored;
    ASSERT_EQ(Load(&CTestBus::BusSend, QStringLiteral("p1"), order, &stored), Read::Found);
    ASSERT_EQ(stored.size(), 3);
    // The checker is changed in the table after the order was loaded, so the record in memory does
    // not know about it. If Save wrote that column from the record, the x would be lost.
    ASSERT_TRUE(db.Exec(QStringLiteral("update purchase set checker='x' where id='p1'")));
    QList<Line> lines;
    // The line "keep" is left out of the list handed to Save. A stored line that is missing from
    // the list must stay as it is; only a quantity of 0 removes one.
    for (const Line &line : stored) {
        if (line.id != QLatin1String("keep"))
            lines << line;
    }
    // This has to run before the new line is appended, since it sets every line except "edit" to
    // 0.
    for (Line &line : lines)
        line.quantity = line.id == QLatin1String("edit") ? 4 : 0;
    lines << NewLine("i4", 1.5, 2);
    order.SetLastdate(QStringLiteral("2026-03-02 10:00:00"));
    order.SetNote(QStringLiteral("改"));
    ASSERT_EQ(Save(&CTestBus::BusSend, order, lines), Saved::Saved);

    // The zeroed line is gone and forgets its id; the new one has its id.
    for (const Line &line : lines)
        EXPECT_EQ(line.id.isEmpty(), line.quantity == 0) << line.itemId.toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("select codeid,price,quantity from purchase_detail where purchase='p1' order by codeid")),
              (QList<QStringList>{{"i1", "2", "4"}, {"i3", "3", "1"}, {"i4", "1.5", "2"}}));
    // The sum covers all stored lines, also the one not handed over: 2 * 4 + 3 * 1 + 1.5 * 2 = 14.
    // The lines in the list alone would give 11.
    EXPECT_EQ(db.Rows(QStringLiteral("select number,claimant,checker,note,lastdate,sum from purchase where id='p1'")),
              (QList<QStringList>{{"000007", "n1", "x", "改", "2026-03-02 10:00:00", "14"}}));
}

TEST_F(PurchaseDataTest, NothingIsSavedForADecidedOrVanishedOrderOrWhenALineFails)
{
    AddPurchase(QStringLiteral("p1"), QStringLiteral("000001"), kApproved, QStringLiteral("2026-03-01 08:00:00"));
    CPurchaseRecord order;
    // Having an id makes Save treat the record as a stored order, whose state is checked, instead
    // of numbering a new one.
    order.SetId(QStringLiteral("p1"));
    order.SetNote(QStringLiteral("改"));
    QList<Line> lines = {NewLine("i1", 1, 1)};
    EXPECT_EQ(Save(&CTestBus::BusSend, order, lines), Saved::Reviewed);
    order.SetId(QStringLiteral("nothing"));
    EXPECT_EQ(Save(&CTestBus::BusSend, order, lines), Saved::Missing);
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from purchase_detail")), QStringLiteral("0"));
    // The comparison holds for an empty note as well as for a null one, as QString treats the two
    // as equal.
    EXPECT_EQ(db.Value(QStringLiteral("select note from purchase where id='p1'")), QString());

    // A failing line takes the new order's header back with it.
    ASSERT_TRUE(db.Exec(QStringLiteral("drop table purchase_detail")));
    CPurchaseRecord fresh;
    EXPECT_EQ(SaveNew(fresh, lines), Saved::Failed);
    // The one order left is p1 from above.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from purchase")), QStringLiteral("1"));
    // The record must not keep an id for a row that was rolled back. With one, the next Save would
    // look for a stored order and answer Missing, as above.
    EXPECT_TRUE(fresh.GetId().isEmpty());
    EXPECT_TRUE(lines.first().id.isEmpty());
}

TEST_F(PurchaseDataTest, DecisionsStartOnlyFromTheirStates)
{
    const QString before = QStringLiteral("2026-03-01 12:00:00");
    const QString now = QStringLiteral("2026-03-02 10:00:00");
    const struct {
        const char *what;
        int stored;
        // The states the order may be in for the decision to be taken; in any other the row must
        // stay untouched.
        QList<int> from;
        int to;
        // Whether the decision also sets checktime. Reporting an approved order passes false, so
        // the time of approval stays while checker and lastdate change.
        bool stamp;
        Saved result;
        QStringList row;   // state, checker, checktime, lastdate
    } cases[] = {
        {"approve", kNew, {kNew}, kApproved, true, Saved::Saved, {"1", "u2", now, now}},
        {"reject", kNew, {kNew}, kRejected, true, Saved::Saved, {"2", "u2", now, now}},
        {"approve and report", kNew, {kNew}, kAtHeadOffice, true, Saved::Saved, {"5", "u2", now, now}},
        {"report an approved one", kApproved, {kApproved}, kAtHeadOffice, false, Saved::Saved, {"5", "u2", before, now}},
        {"approve an approved one", kApproved, {kNew}, kApproved, true, Saved::Reviewed, {"1", "u1", before, before}},
        {"reject a stocked-in one", kStockedIn, {kNew}, kRejected, true, Saved::Reviewed, {"3", "u1", before, before}},
        {"report a new one as approved", kNew, {kApproved}, kAtHeadOffice, false, Saved::Reviewed, {"0", "u1", before, before}},
    };
    for (const auto &c : cases) {
        // Each case starts from an empty table, so the query below needs no condition and returns
        // exactly one row.
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from purchase")));
        AddPurchase(QStringLiteral("p"), QStringLiteral("000001"), c.stored, before);
        // The row gets a checker other than the u2 that decides. A refused decision therefore
        // shows as u1 with both old times, a stored one as u2.
        ASSERT_TRUE(db.Exec(QStringLiteral("update purchase set checker='u1', checktime=lastdate")));
        EXPECT_EQ(Decide(&CTestBus::BusSend, QStringLiteral("p"), c.from, c.to, QStringLiteral("u2"), now, c.stamp), c.result) << c.what;
        EXPECT_EQ(db.Rows(QStringLiteral("select state,checker,checktime,lastdate from purchase")), QList<QStringList>{c.row}) << c.what;
    }
    // An unknown order gives Reviewed here, not Missing as Save and Delete answer. A caller cannot
    // tell the two cases apart from the result of Decide.
    EXPECT_EQ(Decide(&CTestBus::BusSend, QStringLiteral("nothing"), {kNew}, kApproved, QStringLiteral("u2"), now, true), Saved::Reviewed);
}

TEST_F(PurchaseDataTest, OnlyANewOrderIsDeletedWithItsLines)
{
    AddPurchase(QStringLiteral("p1"), QStringLiteral("000001"), kApproved, QStringLiteral("2026-03-01 08:00:00"));
    AddPurchase(QStringLiteral("p2"), QStringLiteral("000002"), kNew, QStringLiteral("2026-03-01 08:00:00"));
    AddPurchaseLine(QStringLiteral("d1"), QStringLiteral("p1"), QStringLiteral("i1"), 1, 1);
    AddPurchaseLine(QStringLiteral("d2"), QStringLiteral("p2"), QStringLiteral("i1"), 1, 1);
    EXPECT_EQ(Delete(&CTestBus::BusSend, QStringLiteral("p1")), Deleted::Reviewed);
    EXPECT_EQ(Delete(&CTestBus::BusSend, QStringLiteral("nothing")), Deleted::Missing);
    EXPECT_EQ(Delete(&CTestBus::BusSend, QStringLiteral("p2")), Deleted::Deleted);
    // The refused p1 keeps its line d1, while d2 went together with p2.
    EXPECT_EQ(db.Rows(QStringLiteral("select id from purchase")), QList<QStringList>{{"p1"}});
    EXPECT_EQ(db.Rows(QStringLiteral("select id from purchase_detail")), QList<QStringList>{{"d1"}});
}

TEST_F(PurchaseDataTest, ItemTotalsSumTheChosenOrdersOnly)
{
    // No orders are added for these lines, so the totals have to come from the line table alone.
    AddPurchaseLine(QStringLiteral("a1"), QStringLiteral("a"), QStringLiteral("i1"), 1, 2);
    AddPurchaseLine(QStringLiteral("a2"), QStringLiteral("a"), QStringLiteral("i2"), 1, 1);
    AddPurchaseLine(QStringLiteral("b1"), QStringLiteral("b"), QStringLiteral("i1"), 1, 3.5);
    AddPurchaseLine(QStringLiteral("c1"), QStringLiteral("c"), QStringLiteral("i1"), 1, 100);
    QMap<QString, double> totals;
    // The last id contains quotes and must be matched as plain text. Pasted into the query as it
    // is, it would select every line, and i1 would come to 105.5 instead of 2 + 3.5 = 5.5.
    ASSERT_TRUE(ItemTotals(&CTestBus::BusSend, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x') or ('1'='1")}, &totals));
    EXPECT_EQ(totals, (QMap<QString, double>{{"i1", 5.5}, {"i2", 1}}));
}

} // namespace
