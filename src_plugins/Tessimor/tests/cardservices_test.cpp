// The card services as the charge dialog sends them: the patient's card and
// plan, the running promotions, the payable amount of a line, and the
// promotion uses of a receipt across saving, reopening and saving again.
#include "cardfixture.h"

#include <QDateTime>

#include "recordsetlease.h"
#include "transactionguard.h"

#include <functional>
#include <thread>

namespace {

// Plays the charge dialog's part over the bus and checks the answers against the database. Two
// kinds of state outlast a call: the uses that pricing notes for the open receipt, and those
// stored in item_times and in the used_times of membercat. Price notes uses, Save or
// SaveInTransaction stores them under a receipt number, Close ends the receipt, and Reopen takes
// up a stored one for another save. The steps of a test therefore cannot be swapped, since a save
// writes what the pricing before it noted.
class CardServicesTest : public CardTest {
protected:
    // The context is both question and answer. With an empty cardCode the patient decides; with a
    // number that card is found whoever holds it, so p1 with 002 gets p2's card c2.
    CARD_CONTEXT Find(const QString &patient, const QString &cardCode = QString())
    {
        CARD_CONTEXT context;
        context.cardCode = cardCode;
        BusSend<PM_CARD_FIND_FOR_PATIENT>(&CTestBus::BusSend, &patient, &context);
        return context;
    }

    // The amount is that of the whole line, 300 for three units at 100. Beyond returning a price,
    // the call notes the uses the line takes from a limited item, and a later save stores them.
    double Payable(const char *plan, const char *card, const QString &item, const QString &category, double amount,
                   int quantity, const QString &year = QStringLiteral("2026"))
    {
        CARD_DISCOUNT_QUERY query;
        query.topCategory = category;
        query.item = item;
        query.year = year;
        query.amount = amount;
        query.plan = plan;
        query.card = card;
        query.quantity = quantity;
        double payable = 0;
        BusSend<PM_CARD_CALC_DISCOUNT>(&CTestBus::BusSend, &query, &payable);
        return payable;
    }

    // The charge dialog's order: forget the last pricing, price every line.
    void Price(const QList<QPair<QString, int>> &lines, const char *plan = "promo", const char *card = "c1")
    {
        // 0 begins a new pricing but keeps a reopened receipt open, so its own stored uses stay
        // available to it. Close sends 1, which ends the receipt as well.
        BusSend<PM_CARD_RESET_PLAN_CACHE>(&CTestBus::BusSend, 0, 0);
        // The payable amounts are dropped, as the calls are made for the uses they note. A unit
        // costs 100, so two of 补牙 make a line of 200.
        for (const auto &line : lines)
            Payable(plan, card, line.first, QStringLiteral("0"), 100.0 * line.second, line.second);
    }

    // Names card c1 with number 001 for every receipt, so a test that saves has to add that card
    // first.
    static CARD_CONTEXT Receipt(const QString &receipt, const QString &plan)
    {
        CARD_CONTEXT context;
        context.plan = plan;
        context.card = QStringLiteral("c1");
        context.cardCode = QStringLiteral("001");
        context.receipt = receipt;
        return context;
    }

    void Save(const QString &receipt, const QString &plan = QStringLiteral("promo"))
    {
        const CARD_CONTEXT context = Receipt(receipt, plan);
        // Without a store there is no lent connection and no place for a refusal; tests look at
        // the tables to see what happened.
        BusSend<PM_CARD_COMMIT_PLAN_USAGE>(&CTestBus::BusSend, &context, 0);
    }

    // The receipt save's way, on a connection of its own: the uses written
    // inside its transaction, committed unless refused. The refusal, empty
    // when stored; *after gets the card module's after-commit part, else it runs here.
    static QString SaveInTransaction(const QString &receipt, const char *plan, std::function<void()> *after = nullptr)
    {
        const CARD_CONTEXT context = Receipt(receipt, QString::fromUtf8(plan));
        CRecordsetLease rs(&CTestBus::BusSend);
        CARD_USAGE_STORE store;
        // The uses must go through the connection that holds the transaction, or giving it up
        // would not take them back.
        store.connection = rs.Get();
        {
            CTransactionGuard transaction(rs.Get());
            BusSend<PM_CARD_COMMIT_PLAN_USAGE>(&CTestBus::BusSend, &context, &store);
            // A refusal returns before Commit is tried, and the guard ends the transaction without
            // storing the uses. A commit that fails without a refusal gets a text of its own,
            // because an empty result means stored.
            if (!store.refusal.isEmpty() || !transaction.Commit())
                return store.refusal.isEmpty() ? QStringLiteral("not committed") : store.refusal;
        }
        // Reached only after a successful commit, with the guard gone. On a refusal *after keeps
        // its empty value, so a caller must test it before running it.
        if (after)
            *after = store.afterCommit;
        else if (store.afterCommit)
            store.afterCommit();
        return {};
    }

    CARD_CONTEXT Reopen(const QString &receipt)
    {
        CARD_CONTEXT context;
        context.receipt = receipt;
        BusSend<PM_CARD_REOPEN_RECEIPT>(&CTestBus::BusSend, &context, 0);
        return context;
    }

    void Close() { BusSend<PM_CARD_RESET_PLAN_CACHE>(&CTestBus::BusSend, 1, 0); }

    QStringList Promotions()
    {
        CARD_CONTEXT_LIST list;
        // 11 is the plan type of promotions in membercat; the card plans in these tests carry 10.
        BusSend<PM_CARD_LIST_PROMOTIONS>(&CTestBus::BusSend, 11, &list);
        QStringList names;
        for (CARD_CONTEXT *context : list) {
            names << context->planName;
            // The list hands over its entries, so the receiver deletes each one after reading it.
            delete context;
        }
        return names;
    }

    QString UsedTimes(const char *plan)
    {
        // Read from the table, so it tells what was stored and not what the plan cache holds.
        return db.Value(QStringLiteral("select used_times from membercat where id='%1'").arg(QString::fromUtf8(plan)));
    }

    // "item:times:span" of the receipt's rows, plan row first.
    QStringList UseRows(const QString &receipt)
    {
        QStringList rows;
        // The plan follows as a fourth part, as in ":0:0:promo". A plan row has an empty item and
        // 0 times, which sorts it ahead of items used once or more.
        for (const QStringList &row : db.Rows(QStringLiteral("select item,times,span,plan from item_times where receipt='%1' "
                                                             "order by times,item")
                                                  .arg(receipt)))
            rows << row.join(QLatin1Char(':'));
        return rows;
    }
};

TEST_F(CardServicesTest, FindsThePatientsActiveCardWithItsPlanAndStatus)
{
    AddPlan("gold", "金卡", 10, 90);
    AddCard("c0", "000", "p1", "gold", 10, 0, 0, 2);   // cancelled: never found
    AddCard("c1", "001", "p1", "gold", 120.5, 8);
    // The two sides of the expiry day: c2 ended the day before kToday, c3 ends on it. The plan c3
    // names has no row in membercat.
    AddCard("c2", "002", "p2", "gold", 50, 0, 0, 1, QStringLiteral("2026-03-14"));
    AddCard("c3", "003", "p3", "gone", 50, 0, 0, 1, QString::fromUtf8(kToday));

    CARD_CONTEXT found = Find(QStringLiteral("p1"));
    EXPECT_EQ(found.card, QStringLiteral("c1"));
    EXPECT_EQ(found.cardCode, QStringLiteral("001"));
    EXPECT_EQ(found.plan, QStringLiteral("gold"));
    EXPECT_EQ(found.planName, QStringLiteral("金卡"));
    EXPECT_FLOAT_EQ(found.feeratio, 90);
    EXPECT_EQ(found.statusText, QStringLiteral("当前会员卡剩余金额：120.50，剩余赠金：8.00。"));

    // By number, whoever the patient; an expired card keeps its plan.
    CARD_CONTEXT expired = Find(QStringLiteral("p1"), QStringLiteral("002"));
    EXPECT_EQ(expired.card, QStringLiteral("c2"));
    EXPECT_EQ(expired.plan, QStringLiteral("gold"));
    EXPECT_EQ(expired.statusText, QStringLiteral("本卡已过期!!!"));

    // Ending today is still valid; an unknown plan leaves "无".
    CARD_CONTEXT unknownPlan = Find(QStringLiteral("p3"));
    EXPECT_EQ(unknownPlan.planName, QStringLiteral("无"));
    // The first 7 characters are enough to tell the balance text from the expiry text.
    EXPECT_EQ(unknownPlan.statusText.left(7), QStringLiteral("当前会员卡剩余"));

    CARD_CONTEXT none = Find(QStringLiteral("nobody"));
    EXPECT_TRUE(none.card.isEmpty());
    EXPECT_EQ(none.planName, QStringLiteral("无"));
}

TEST_F(CardServicesTest, ListsOnlyRunningPromotionsWithUsesLeft)
{
    const QString today = QString::fromUtf8(kToday);
    // Starts and ends on the same day, so both ends of the period have to count as running.
    AddPlan("a", "今天开始今天结束", 11, 80, 0, 0, today, today);
    // An empty start means no period at all: the end date, long past, is then ignored.
    AddPlan("b", "无期限", 11, 80, 0, 0, QString(), QStringLiteral("2000-01-01"));
    // 3 uses of 3 are spent, while 2 of 3 leave one. A limit of 0, as on the plans above, sets no
    // limit.
    AddPlan("c", "用完了", 11, 80, 3, 3);
    AddPlan("d", "还剩一次", 11, 80, 3, 2);
    AddPlan("e", "明天开始", 11, 80, 0, 0, QStringLiteral("2026-03-16"), QStringLiteral("2026-04-01"));
    AddPlan("f", "昨天结束", 11, 80, 0, 0, QStringLiteral("2026-01-01"), QStringLiteral("2026-03-14"));
    AddPlan("g", "会员卡类型", 10, 80);
    // Inserted by hand to set bActive to 0; type 11 alone must not get a plan listed.
    ASSERT_TRUE(db.Exec("insert into membercat(id,catname,type,bActive) values('h','停用',11,0)"));
    EXPECT_EQ(Promotions(), (QStringList{QStringLiteral("今天开始今天结束"), QStringLiteral("无期限"), QStringLiteral("还剩一次")}));
}

TEST_F(CardServicesTest, PricesALineByItemCategoryOrPlanPercentage)
{
    AddPlan("p90", "九折", 10, 90);
    // The percentage is what remains to be paid, so 90 turns 200 into 180. A 0 is a real value, a
    // free line, and must not be taken for a missing percentage.
    AddPlan("p0", "免费", 10, 0);
    AddPlan("p100", "原价", 10, 100);
    AddPlan("items", "项目", 10, 50);
    // The last two arguments are the way of pricing and its value: 1 a percentage to pay, 0 an
    // amount off, 2 a price per use. The number after the plan tells an item, 1, from a category,
    // 2.
    AddItem("i1", "items", 1, QStringLiteral("洗牙"), QString(), 0, 1, 1, 80);    // 80 % paid
    AddItem("i2", "items", 1, QStringLiteral("补牙"), QString(), 0, 1, 0, 50);    // 50 off per use
    AddItem("i3", "items", 1, QStringLiteral("拔牙"), QString(), 0, 1, 2, 30);    // 30 per use
    AddItem("k1", "items", 2, QStringLiteral("检查"), QStringLiteral("cat1"), 0, 0, 1, 60);
    const struct {
        const char *plan;
        const char *item;
        const char *category;
        double amount;
        int quantity;
        double payable;
    } cases[] = {
        {"", "洗牙", "0", 200, 1, 200},          // no plan: the full amount
        {"p90", "洗牙", "0", 200, 1, 180},
        {"p0", "洗牙", "0", 200, 1, 0},
        {"p100", "洗牙", "0", 200, 1, 200},
        {"items", "洗牙", "0", 300, 3, 240},     // item percentage
        {"items", "补牙", "0", 300, 3, 150},     // 300 - 3 x 50
        {"items", "补牙", "0", 100, 3, 0},       // more off than the line: nothing to pay
        {"items", "拔牙", "0", 999, 2, 60},      // price per use, whatever the amount
        {"items", "镶牙", "cat1", 200, 4, 120},  // the category's percentage
        {"items", "镶牙", "cat2", 200, 1, 100},  // neither: the plan's 50 %
    };
    // One rule applies to a line, the item before the category before the plan, and they do not
    // add up: 洗牙 pays 80 % of 300, which is 240, and the plan's 50 % is not taken on top.
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(Payable(c.plan, "c1", QString::fromUtf8(c.item), QString::fromUtf8(c.category), c.amount, c.quantity),
                         c.payable)
            << c.plan << " " << c.item;
    }
}

TEST_F(CardServicesTest, LimitedItemGrantsItsUsesOncePerYear)
{
    AddPlan("promo", "促销", 11, 100);
    AddCard("c1", "001", "p1", "promo", 0);
    // The limit is followed by the yearly mark: this item grants 2 uses in each year, the next a
    // single use for good.
    AddItem("yearly", "promo", 1, QStringLiteral("补牙"), QString(), 2, 1, 0, 50);
    AddItem("ever", "promo", 1, QStringLiteral("洗牙"), QString(), 1, 0, 1, 0);
    BusSend<PM_CARD_RESET_PLAN_CACHE>(&CTestBus::BusSend, 0, 0);
    // Two of three units get 50 off; the third goes on to the plan's 100 %.
    EXPECT_DOUBLE_EQ(Payable("promo", "c1", QStringLiteral("补牙"), QStringLiteral("0"), 300, 3), 200);
    EXPECT_DOUBLE_EQ(Payable("promo", "c1", QStringLiteral("洗牙"), QStringLiteral("0"), 100, 1), 0);
    Save(QStringLiteral("r1"));
    // What is stored is the units granted, not those bought: three were priced, two are kept. The
    // span is the year for a yearly item and 0 for one counted for good.
    EXPECT_EQ(UseRows(QStringLiteral("r1")), (QStringList{QStringLiteral(":0:0:promo"), QStringLiteral("ever:1:0:promo"),
                                                         QStringLiteral("yearly:2:2026:promo")}));

    // From here the stored rows decide. The 2 uses of 2026 are gone, so 100 is paid in full; 2027
    // has its own count and pays 100 - 50 = 50; the item granted once stays used up in 2027 too.
    BusSend<PM_CARD_RESET_PLAN_CACHE>(&CTestBus::BusSend, 0, 0);
    EXPECT_DOUBLE_EQ(Payable("promo", "c1", QStringLiteral("补牙"), QStringLiteral("0"), 100, 1), 100);
    EXPECT_DOUBLE_EQ(Payable("promo", "c1", QStringLiteral("补牙"), QStringLiteral("0"), 100, 1, QStringLiteral("2027")), 50);
    EXPECT_DOUBLE_EQ(Payable("promo", "c1", QStringLiteral("洗牙"), QStringLiteral("0"), 100, 1, QStringLiteral("2027")), 100);
}

TEST_F(CardServicesTest, ReopenedReceiptKeepsItsPromotionUseAcrossSaves)
{
    AddPlan("promo", "促销", 11, 100, 1, 0);
    AddPlan("other", "另一个", 11, 100, 5, 0);
    AddCard("c1", "001", "p1", "", 0);
    AddItem("limited", "promo", 1, QStringLiteral("补牙"), QString(), 3, 1, 0, 10);
    Price({{QStringLiteral("补牙"), 2}});
    Save(QStringLiteral("r1"));
    Close();
    EXPECT_EQ(UsedTimes("promo"), QStringLiteral("1"));
    // One record is sent for each plan whose counter moves: 1 here, still 1 after the unchanged
    // save, and 3 after the switch, which moves two counters.
    EXPECT_EQ(fakes.sent.size(), 1);
    EXPECT_FALSE(Promotions().contains(QStringLiteral("促销")));

    // Reopened, the promotion is offered again; saved again unchanged, no counter moves.
    CARD_CONTEXT reopened = Reopen(QStringLiteral("r1"));
    EXPECT_EQ(reopened.plan, QStringLiteral("promo"));
    EXPECT_EQ(reopened.card, QStringLiteral("c1"));
    EXPECT_TRUE(Promotions().contains(QStringLiteral("促销")));
    // The receipt's own 2 stored units must not count against the limit of 3; otherwise one unit
    // would be granted here and the row would end at 1.
    Price({{QStringLiteral("补牙"), 3}});
    Save(QStringLiteral("r1"));
    Close();
    EXPECT_EQ(UsedTimes("promo"), QStringLiteral("1"));
    EXPECT_EQ(fakes.sent.size(), 1);
    EXPECT_FALSE(Promotions().contains(QStringLiteral("促销")));
    EXPECT_EQ(UseRows(QStringLiteral("r1")), (QStringList{QStringLiteral(":0:0:promo"), QStringLiteral("limited:3:2026:promo")}));

    // Saved without pricing again, the stored uses stay.
    Reopen(QStringLiteral("r1"));
    // Nothing was priced since reopening, so having no noted uses does not mean that none were
    // used. Deleting the rows here would give the card its 3 uses back.
    Save(QStringLiteral("r1"));
    Close();
    EXPECT_EQ(UseRows(QStringLiteral("r1")), (QStringList{QStringLiteral(":0:0:promo"), QStringLiteral("limited:3:2026:promo")}));

    // Under another promotion: the old count drops, the new one rises; the item no longer used goes.
    Reopen(QStringLiteral("r1"));
    Price({{QStringLiteral("洗牙"), 1}}, "other");
    Save(QStringLiteral("r1"), QStringLiteral("other"));
    Close();
    EXPECT_EQ(UsedTimes("promo"), QStringLiteral("0"));
    EXPECT_EQ(UsedTimes("other"), QStringLiteral("1"));
    EXPECT_EQ(fakes.sent.size(), 3);
    // This time a pricing did take place and used no limited item, so the old item row goes and
    // the plan row alone remains.
    EXPECT_EQ(UseRows(QStringLiteral("r1")), QStringList{QStringLiteral(":0:0:other")});
    EXPECT_TRUE(Promotions().contains(QStringLiteral("促销")));
}

// Another desk took the last use after this desk priced the receipt: the
// save is refused naming what ran out, and nothing of it is stored.
TEST_F(CardServicesTest, LastUseTakenElsewhereRefusesTheSave)
{
    AddPlan("once", "促销", 11, 100, 1, 0);
    AddPlan("items", "限次项目", 11, 100);
    // Counted for good, not by year, so the other desk's row below carries span 0 to use it up.
    AddItem("limited", "items", 1, QStringLiteral("补牙"), QString(), 1, 0, 0, 10);
    AddCard("c1", "001", "p1", "", 0);
    const struct {
        const char *plan;
        const char *otherDesk;
        const char *refusal;
        const char *usedAfter;
    } cases[] = {
        {"once", "update membercat set used_times=1 where id='once'", "折扣方案【促销】的使用次数已用完，请选择其他方案！", "1"},
        {"items",
         "insert into item_times(id,plan,item,card,cardcode,receipt,times,span) "
         "values('x','items','limited','c1','001','r9',1,'0')",
         "折扣项目【补牙】的使用次数已用完，请重新计价！", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plan);
        // Priced while the use is still free. The other desk's change then goes straight into the
        // tables without a record on the bus, so the refusal has to come from reading them again
        // during the save.
        Price({{QStringLiteral("补牙"), 1}}, c.plan);
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.otherDesk)));
        EXPECT_EQ(SaveInTransaction(QStringLiteral("r1"), c.plan), QString::fromUtf8(c.refusal));
        EXPECT_TRUE(UseRows(QStringLiteral("r1")).isEmpty());
        // The plan's count must not move either: 1 is the other desk's own use and has not become
        // 2, and in the item case the plan stays at 0.
        EXPECT_EQ(UsedTimes(c.plan), QString::fromUtf8(c.usedAfter));
        // Ends the refused receipt so that its noted uses do not reach the next case.
        Close();
    }
}

// Two desks saving receipts with a promotion's last use at once: one gets it.
TEST_F(CardServicesTest, LastPromotionUseGoesToOneOfTwoDesks)
{
    AddPlan("promo", "促销", 11, 100, 1, 0);
    AddCard("c1", "001", "p1", "", 0);
    BusSend<PM_CARD_RESET_PLAN_CACHE>(&CTestBus::BusSend, 0, 0);
    // Each thread writes its own element and the test reads them after both joins, so no lock is
    // needed.
    QString refusals[2];
    std::function<void()> after[2];
    std::thread first([&] { refusals[0] = SaveInTransaction(QStringLiteral("rA"), "promo", &after[0]); });
    std::thread second([&] { refusals[1] = SaveInTransaction(QStringLiteral("rB"), "promo", &after[1]); });
    first.join();
    second.join();
    // The after-commit part runs on the test's own thread once both desks are done; the refused
    // desk left its element empty.
    for (auto &run : after) {
        if (run)
            run();
    }
    // Either desk may win, so the test asks for exactly one empty refusal and not for a particular
    // one.
    EXPECT_EQ(refusals[0].isEmpty() + refusals[1].isEmpty(), 1) << refusals[0].toStdString() << refusals[1].toStdString();
    EXPECT_EQ(UsedTimes("promo"), QStringLiteral("1"));
    // The refused desk's plan row must be gone as well, or one counted use would have two
    // receipts.
    EXPECT_EQ(db.Value("select count(*) from item_times where plan='promo'"), QStringLiteral("1"));
}

TEST_F(CardServicesTest, PlansFollowTheRecordsOfOtherWorkstations)
{
    AddPlan("a", "甲", 11, 80);
    // This first listing also has the plans read into the cache, so later changes to the table
    // show up only through the records received.
    ASSERT_EQ(Promotions(), QStringList{QStringLiteral("甲")});
    auto receive = [](uint16_t event, const char *id, intptr_t echo) {
        // The record points at the id and gives its length without the closing zero.
        const NET_RECORD record{event, id, uint32_t(qstrlen(id))};
        BusSend<PM_NET_RECEIVED>(&CTestBus::BusSend, &record, echo);
    };
    AddPlan("b", "乙", 11, 80);
    receive(NET_CARD_PLAN_ADDED, "b", 0);
    EXPECT_EQ(Promotions(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // This workstation's own echo: its plan editor has updated the cache already.
    ASSERT_TRUE(db.Exec("update membercat set bActive=0 where id='a'"));
    // The row is inactive by now, yet 甲 stays listed: with the echo mark set, the record does not
    // lead to a fresh read.
    receive(NET_CARD_PLAN_CHANGED, "a", 1);
    EXPECT_EQ(Promotions(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    receive(NET_CARD_PLAN_CHANGED, "a", 0);
    EXPECT_EQ(Promotions(), QStringList{QStringLiteral("乙")});
    // The row of b is still in the table, so the plan has to be dropped on the word of the record,
    // not after looking it up.
    receive(NET_CARD_PLAN_DELETED, "b", 0);
    EXPECT_TRUE(Promotions().isEmpty());
}

} // namespace
