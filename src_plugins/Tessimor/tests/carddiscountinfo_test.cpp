// "详细信息": a plan's figures, its special discounts with the card's uses of
// the limited ones, and the two ways it opens (the charge dialog's message and
// the member-card view's button).
#include "cardfixture.h"

#include "cdlgdiscountinfo.h"
#include "cview1.h"
#include "gridctrl.h"
#include "plancache.h"

namespace {

// Seeds two plans and three discount items under "gold", then use rows chosen so that a wrong
// filter changes a total. Each test builds the dialog over the shared cache with a context naming
// card1.
class CardDiscountInfoTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        AddPlan("gold", "金卡", 10, 90, 0, 0, QString(), QString(), 0.5);
        AddPlan("promo", "春季促销", 11, 80, 5, 2, "2026-03-01", "2026-03-31");
        // Today is 2026-03-15.
        AddItem("i1", "gold", 1, "洗牙", "c1", 0, 0, 1, 80);
        AddItem("i2", "gold", 2, "治疗", "c2", 4, 1, 0, 20);
        AddItem("i3", "gold", 1, "补牙", "c3", 6, 0, 2, 60);
        // For card1, i2 has 1 + 1 uses in span 2026 and 3 in 2025, so this year's total is 2. i3
        // has 2 + 3 = 5 under span "0", its limit being for the card's whole life.
        for (const auto &[id, item, span, times] : std::vector<std::tuple<const char *, const char *, const char *, int>>{
                 {"u1", "i2", "2026", 1}, {"u2", "i2", "2026", 1}, {"u3", "i2", "2025", 3}, {"u4", "i3", "0", 2},
                 {"u5", "i3", "0", 3}, {"u6", "i3", "0", 9}}) {
            // u6 belongs to another card: if its 9 uses were counted, i3 would show 14 instead of
            // 5.
            const char *card = QByteArray(id) == "u6" ? "other" : "card1";
            ASSERT_TRUE(db.Exec(QStringLiteral("insert into item_times(id,item,span,times,card) values('%1','%2','%3',%4,'%5')")
                                    .arg(id, item, span)
                                    .arg(times)
                                    .arg(card)));
        }
        // Counts the requests for a recordset, so a test can tell how many reads a dialog makes.
        bus.AddHandler(PM_DB_GET_RECORDSET, [this](intptr_t, intptr_t) { ++leases; });
    }

    QStringList Row(CDlgDiscountInfo &dialog, int row)
    {
        QStringList texts;
        for (int col = 0; col < 5; ++col)
            texts << dialog.Grid()->GetItemText(row, col);
        return texts;
    }

    CARD_CONTEXT Context(const char *plan)
    {
        CARD_CONTEXT context;
        context.plan = QString::fromUtf8(plan);
        context.card = QStringLiteral("card1");
        context.cardCode = QStringLiteral("M0001");
        return context;
    }

    CPlanCache cache{&CTestBus::BusSend};
    int leases = 0;
};

TEST_F(CardDiscountInfoTest, PlanFiguresAndItemUsesOfThisCard)
{
    // Both lists are read before the counter is zeroed; otherwise their own reads would be counted
    // with the dialog's.
    cache.Plans().List(true);
    cache.Items().List(true);
    const CARD_CONTEXT context = Context("gold");
    leases = 0;
    CDlgDiscountInfo dialog(&CTestBus::BusSend, cache, context);
    EXPECT_EQ(leases, 2) << "one read per limited item, none for the unlimited one";
    const struct {
        int id;
        const char *text;
    } labels[] = {{2140, "M0001"}, {2132, "金卡"}, {2133, "90%"}, {2134, "0.50"}, {2135, ""},
                  {2137, "0"},     {2136, "0"},    {2138, "0.00"}, {2141, "否"}};
    for (const auto &l : labels)
        EXPECT_EQ(dialog.LabelText(l.id), QString::fromUtf8(l.text)) << l.id;
    // Three items and the heading row, which is row 0.
    ASSERT_EQ(dialog.Grid()->GetRowCount(), 4);
    EXPECT_EQ(Row(dialog, 1), (QStringList{"收费明细打折", "洗牙", "折扣率：80%", "无限制", "无"}));
    // i3 comes before i2 although it was inserted later: the type 1 items stand ahead of the type
    // 2 one.
    EXPECT_EQ(Row(dialog, 2), (QStringList{"收费明细打折", "补牙", "折后单价：60.00元", "总共限制 6 次", "已使用 5 次"}));
    EXPECT_EQ(Row(dialog, 3), (QStringList{"收费大类打折", "治疗", "优惠金额：20.00元", "每年限制 4 次", "今年已使用 2 次"}));
}

TEST_F(CardDiscountInfoTest, PromotionPeriodAndAPlanNotCached)
{
    const CARD_CONTEXT promo = Context("promo");
    CDlgDiscountInfo withDates(&CTestBus::BusSend, cache, promo);
    EXPECT_EQ(withDates.LabelText(2135), QStringLiteral("从 2026-03-01 到 2026-03-31"));
    EXPECT_EQ(withDates.LabelText(2137), QStringLiteral("5"));
    EXPECT_EQ(withDates.LabelText(2136), QStringLiteral("2"));
    // With a plan id that no row has, the card number still shows because it comes from the
    // context, while the plan name stays empty and the grid keeps only its heading.
    const CARD_CONTEXT gone = Context("nothing");
    CDlgDiscountInfo missing(&CTestBus::BusSend, cache, gone);
    EXPECT_EQ(missing.LabelText(2140), QStringLiteral("M0001"));
    EXPECT_EQ(missing.LabelText(2132), QString());
    EXPECT_EQ(missing.Grid()->GetRowCount(), 1);
}

TEST_F(CardDiscountInfoTest, ChargeDialogMessageAndViewButtonShowTheCardsPlan)
{
    AddCard("card1", "M0001", "p1", "gold", 100);
    QStringList shown;
    // The runner stands in for the modal loop, which would wait for a user. It notes what the
    // dialog shows and returns as if it had been accepted.
    CDlgDiscountInfo::SetRunner([&](CDlgDiscountInfo &dialog) {
        // Row 2, column 4 is i3's use text, so the note proves card and plan as well as the card's
        // own uses.
        shown << dialog.LabelText(2140) + u' ' + dialog.LabelText(2132) + u' ' + dialog.Grid()->GetItemText(2, 4);
        return int(QDialog::Accepted);
    });
    int32_t answered = 0;
    const CARD_CONTEXT context = Context("gold");
    bus.Send(PM_CARD_SHOW_DISCOUNTS, reinterpret_cast<intptr_t>(&answered), reinterpret_cast<intptr_t>(&context));
    EXPECT_EQ(answered, 1);
    CView1 view(&CTestBus::BusSend, cache);
    // Row 1 is the first row below the heading and holds the only card added.
    view.Grid()->SetFocusCell(1, 0);
    view.OnShowDiscounts();
    // The runner refers to the local list shown, so it is taken away before the test ends.
    CDlgDiscountInfo::SetRunner({});
    EXPECT_EQ(shown, (QStringList{"M0001 金卡 已使用 5 次", "M0001 金卡 已使用 5 次"}));
}

} // namespace
