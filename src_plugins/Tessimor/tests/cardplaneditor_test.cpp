// The plan editor and the special-discount editor: the form's checks, the
// grid's duplicates, where new plans land, the read-only head-office plan, one
// transaction per save, deletes, and the charge dialog's pricing right after a
// save.
#include "cardfixture.h"

#include "cdlgdiscount.h"
#include "cdlgitem.h"
#include "discountitemrecord.h"
#include "gridctrl.h"
#include "tessimormodule.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QValidator>

#include <functional>

namespace {

// Fixture for both editors, with a small price list on the bus: category c1 洁牙 with 洗牙 and 抛光,
// category c2 治疗 with 补牙. Dialogs are driven through their widgets' object names, and results are
// read from the database, the cache and the recorded messages.
class CardPlanEditorTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // Reads the member at each request, so a test can change between head office and branch
        // halfway.
        bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b) = headOffice; });
        bus.AddHandler(PM_CHARGE_LIST_CATEGORIES, [](intptr_t, intptr_t b) {
            *BusArgB<PM_CHARGE_LIST_CATEGORIES>(b) = {{QStringLiteral("c1"), QStringLiteral("洁牙")},
                                                       {QStringLiteral("c2"), QStringLiteral("治疗")}};
        });
        bus.AddHandler(PM_CHARGE_LIST_STANDARDS, [](intptr_t a, intptr_t b) {
            const QByteArray category(BusArgA<PM_CHARGE_LIST_STANDARDS>(a));
            ID_NAME_LIST &items = *BusArgB<PM_CHARGE_LIST_STANDARDS>(b);
            // Any category other than c1 gets the list with 补牙.
            if (category == "c1")
                items = {{QStringLiteral("s1"), QStringLiteral("洗牙")}, {QStringLiteral("s2"), QStringLiteral("抛光")}};
            else
                items = {{QStringLiteral("s3"), QStringLiteral("补牙")}};
        });
    }
    void TearDown() override
    {
        // The runner is static and would carry one test's answers into the next.
        CDlgItem::SetRunner(nullptr);
        CardTest::TearDown();
    }

    // The module's own cache and not a private one: the discount request over the bus is answered
    // by the module, so a plan saved here has to be in the cache it uses.
    CPlanCache &Cache() { return CTessimorModule::Instance()->Cache(); }
    template <class W>
    W *Child(QWidget &dialog, const char *name)
    {
        // A missing widget is reported by name but does not stop the test; the caller still gets
        // the null pointer.
        W *w = dialog.findChild<W *>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The item editor answered by filling it as a user would.
    void AnswerItems(std::function<void(CDlgItem &)> fill)
    {
        // fill is captured by value, since the runner is called long after this function has
        // returned. Accepted is given back only when the editor's own Save agreed, so a refused
        // item ends like a cancelled one.
        CDlgItem::SetRunner([fill](CDlgItem &editor) {
            fill(editor);
            return editor.Save() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    static void ChargeItem(CDlgItem &editor, const char *item, const char *rate)
    {
        editor.findChild<QComboBox *>("combo2039")->setCurrentIndex(0);
        // Entry 0 is 洁牙, so the item passed in has to be 洗牙 or 抛光. The category is chosen before
        // the item is looked up, because the item list belongs to the category.
        editor.findChild<QComboBox *>("combo2040")->setCurrentIndex(0);
        QComboBox *charge = editor.findChild<QComboBox *>("combo2041");
        charge->setCurrentIndex(charge->findText(QString::fromUtf8(item)));
        // Selects the discount by rate; the field below then takes the percentage, such as 80 for
        // paying 160 out of 200.
        editor.findChild<QRadioButton *>("radio2116")->click();
        editor.findChild<QLineEdit *>("edit2042")->setText(QString::fromUtf8(rate));
    }
    // Fills the form as a card type. A test that wants a promotion calls this first and clicks
    // radio2104 afterwards, which changes the kind and keeps the name and ratio.
    void FillCardType(CDlgDiscount &dialog, const char *name, const char *ratio, const char *points)
    {
        Child<QLineEdit>(dialog, "edit2002")->setText(QString::fromUtf8(name));
        Child<QLineEdit>(dialog, "edit2046")->setText(QString::fromUtf8(ratio));
        Child<QRadioButton>(dialog, "radio2103")->click();
        Child<QLineEdit>(dialog, "edit2013")->setText(QString::fromUtf8(points));
    }
    // Gives a single value, so the statements passed in join or count what they want to compare.
    QString Rows(const char *sql) { return db.Value(QString::fromUtf8(sql)); }

    int32_t headOffice = 0;
};

TEST_F(CardPlanEditorTest, FormChecksAndPromotionDates)
{
    // A card type needs its points factor. A promotion may begin and end on the same day, here
    // 2026-03-15, but must not end before it begins.
    const struct {
        bool promotion;
        QDate start, end;
        const char *points;
        const char *message;   // empty: saved
    } cases[] = {
        {false, {}, {}, "", "请填写积分系数！"},
        {true, QDate(2026, 3, 15), QDate(2026, 3, 15), "2", ""},
        {true, QDate(2026, 3, 20), QDate(2026, 3, 10), "2", "促销开始时间大于促销结束时间，请重新选择！"},
    };
    int n = 0;
    for (const auto &c : cases) {
        CDlgDiscount dialog(&CTestBus::BusSend, Cache());
        dialog.NewPlan();
        // Each case saves under a name of its own, so the lookups do not mix and no case fails as
        // a duplicate. The byte array stays alive as long as its constData is used.
        const QByteArray name = QStringLiteral("方案%1").arg(++n).toUtf8();
        FillCardType(dialog, name.constData(), "90", c.points);
        if (c.promotion) {
            // Clicked after the form was filled as a card type, so the last click decides the
            // kind.
            Child<QRadioButton>(dialog, "radio2104")->click();
            Child<QDateEdit>(dialog, "date2105")->setDate(c.start);
            Child<QDateEdit>(dialog, "date2106")->setDate(c.end);
        }
        boxes.clear();
        const bool saved = dialog.Save();
        EXPECT_EQ(saved, *c.message == 0) << n;
        if (!saved) {
            EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.message)});
            // A refused save must leave no row behind, not even a partly filled one.
            EXPECT_EQ(db.Value(QStringLiteral("select count(*) from membercat where catname='%1'").arg(QString::fromUtf8(name))), "0");
            continue;
        }
        // 11 is the type of a promotion. The 2 typed as points belongs to card types and is stored
        // as 0.
        EXPECT_EQ(db.Value(QStringLiteral("select concat(type,'|',start,'|',end,'|',pointRatio) from membercat where catname='%1'")
                               .arg(QString::fromUtf8(name))),
                  "11|||0");
    }
}

// The promotion's 限制次数 and an item's times are SMALLINT columns: a count
// beyond them is refused at its field with a count's text, and the largest
// one the field takes is stored.
TEST_F(CardPlanEditorTest, CountsBeyondTheirColumnsAreRefusedAtTheField)
{
    const QString refused = QString::fromUtf8(CDlgItem::kWrongTimes);
    CDlgDiscount dialog(&CTestBus::BusSend, Cache());
    dialog.NewPlan();
    // The points may stay empty, as the next line makes this a promotion, which is not asked for
    // them.
    FillCardType(dialog, "促销", "90", "");
    Child<QRadioButton>(dialog, "radio2104")->click();
    // The editor writes into this record on Save, so it is declared first and read afterwards to
    // see what was stored.
    CDiscountItemRecord item;
    CDlgItem editor(&CTestBus::BusSend, item);
    ChargeItem(editor, "洗牙", "85");
    Child<QRadioButton>(editor, "radio2128")->click();
    // The plan form and the item editor go through the same steps. The lambdas refer to the
    // dialogs above, which outlive the loop.
    const struct {
        const char *label;
        QLineEdit *field;
        std::function<bool()> save;
        std::function<QString()> stored;
    } cases[] = {
        {"promotion", Child<QLineEdit>(dialog, "edit2043"), [&] { return dialog.Save(); },
         [&] { return db.Value(QStringLiteral("select ifnull(max(times),'') from membercat where catname='促销'")); }},
        {"item", Child<QLineEdit>(editor, "edit1006"), [&] { return editor.Save(); },
         [&] { return QString::number(item.GetTimes()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // setText goes past the field's validator, so this reaches the check in Save. 40000 is
        // more than 32767, the largest value of a signed SMALLINT.
        c.field->setText(QStringLiteral("40000"));
        boxes.clear();
        EXPECT_FALSE(c.save());
        EXPECT_EQ(boxes, QStringList{refused});
        c.field->setText(QStringLiteral("9999"));
        boxes.clear();
        EXPECT_TRUE(c.save());
        // Looks just for the refusal, since saving a plan puts up a box of its own.
        EXPECT_FALSE(boxes.contains(refused));
        EXPECT_EQ(c.stored(), QStringLiteral("9999"));
        // Typed, the fifth digit does not go in.
        QString typed = QStringLiteral("40000");
        // validate takes text and cursor by reference, so both have to be variables.
        int at = int(typed.size());
        ASSERT_TRUE(c.field->validator());
        // Invalid is the state that makes a line edit drop the key; Intermediate would let the
        // digit in.
        EXPECT_EQ(c.field->validator()->validate(typed, at), QValidator::Invalid);
    }
}

TEST_F(CardPlanEditorTest, DuplicateNameWritesNothing)
{
    AddPlan("gold", "金卡", 10, 90);
    AddPlan("silver", "银卡", 10, 95);
    CDlgDiscount dialog(&CTestBus::BusSend, Cache());
    dialog.SelectPlan("silver");
    // silver takes the name of gold, so the check has to find a different plan with that name.
    Child<QLineEdit>(dialog, "edit2002")->setText(QStringLiteral("金卡"));
    boxes.clear();
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(boxes, QStringList{"已经存在折扣名称为: 金卡 的折扣方案了，请重新输入方案名称!"});
    EXPECT_EQ(Rows("select catname from membercat where id='silver'"), "银卡");
    // The form holds the new name while the cache must go on serving the stored one to the
    // pricing.
    EXPECT_EQ(Cache().FindPlan("silver")->GetCatName(), "银卡") << "the cache keeps the stored plan";
    // Other desks hear nothing of a save that did not happen.
    EXPECT_TRUE(fakes.sent.isEmpty());
}

TEST_F(CardPlanEditorTest, DuplicateRowsAreMarkedUntilOneGoes)
{
    CDlgDiscount dialog(&CTestBus::BusSend, Cache());
    dialog.NewPlan();
    FillCardType(dialog, "金卡", "90", "1");
    // Stays in place for both AddItem calls below, which gives two equal rows; the third item
    // differs.
    AnswerItems([](CDlgItem &editor) { ChargeItem(editor, "洗牙", "80"); });
    dialog.AddItem();
    dialog.AddItem();
    AnswerItems([](CDlgItem &editor) { ChargeItem(editor, "抛光", "70"); });
    dialog.AddItem();
    ASSERT_EQ(dialog.Grid()->GetRowCount(), 4);
    boxes.clear();
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(boxes, QStringList{"存在相同折扣内容的折扣条目，请删除多余的折扣条目"});
    const QColor duplicate(236, 185, 185);
    // Both equal rows are marked, the first as well as the later one, so the user can choose which
    // to delete.
    EXPECT_EQ(dialog.Grid()->GetItemBkColour(1, 2), duplicate);
    EXPECT_EQ(dialog.Grid()->GetItemBkColour(2, 2), duplicate);
    EXPECT_NE(dialog.Grid()->GetItemBkColour(3, 2), duplicate);
    // The rows are checked before anything is written, so the plan itself is missing too.
    EXPECT_EQ(Rows("select count(*) from membercat"), "0");
    // With row 2 gone, row 1 has no twin left and loses its mark without another save.
    dialog.DeleteItem(2);
    EXPECT_EQ(dialog.Grid()->GetItemBkColour(1, 2), QColor(Qt::white));
    boxes.clear();
    EXPECT_TRUE(dialog.Save());
    EXPECT_EQ(boxes, QStringList{"方案保存成功!"});
    // Sorted in the statement, so the order in which the items were written does not matter.
    EXPECT_EQ(Rows("select group_concat(item order by item) from discount_item"), "抛光,洗牙");
}

TEST_F(CardPlanEditorTest, NewPlanAtHeadOfficeOrBranch)
{
    // One table for both passes. The plan from the first pass is still there in the second, hence
    // the different names.
    for (const int32_t head : {1, 0}) {
        headOffice = head;
        const QString name = QStringLiteral("卡%1").arg(head);
        CDlgDiscount dialog(&CTestBus::BusSend, Cache());
        dialog.NewPlan();
        FillCardType(dialog, name.toUtf8().constData(), "90", "1");
        ASSERT_TRUE(dialog.Save());
        // bEdit is 0 for a plan made at the head office and 1 for a branch's own; at a branch, 0
        // makes a plan read-only.
        EXPECT_EQ(db.Value(QStringLiteral("select bEdit from membercat where catname='%1'").arg(name)), head ? "0" : "1");
        // The new plan is expected as the last child of the first group, with its ratio behind the
        // name.
        EXPECT_EQ(dialog.Tree()->topLevelItem(0)->child(dialog.Tree()->topLevelItem(0)->childCount() - 1)->text(0),
                  name + "   [90%]");
    }
}

TEST_F(CardPlanEditorTest, HeadOfficePlanIsReadOnlyAtABranch)
{
    AddPlan("hq", "总部卡", 10, 85);
    // headOffice stays 0 here, so this desk is a branch that looks at a plan it did not make.
    ASSERT_TRUE(db.Exec("update membercat set bEdit=0 where id='hq'"));
    CDlgDiscount dialog(&CTestBus::BusSend, Cache());
    // A plan with bEdit 0 brings in a second group, 外部方案, next to the branch's own plans.
    ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.Tree()->topLevelItem(1)->text(0), "外部方案");
    dialog.SelectPlan("hq");
    EXPECT_TRUE(Child<QLineEdit>(dialog, "edit2002")->isReadOnly());
    for (const char *button : {"button1004", "button1005", "button2110"})
        EXPECT_FALSE(Child<QPushButton>(dialog, button)->isEnabled()) << button;
}

TEST_F(CardPlanEditorTest, FailedItemRollsTheWholeSaveBack)
{
    AddPlan("gold", "金卡", 10, 90);
    // The count of uses does not come from the form. It is set to a value that a save rewriting
    // the whole row would lose.
    ASSERT_TRUE(db.Exec("update membercat set used_times=3 where id='gold'"));
    // The first item finds an empty table and goes in, the second finds one row and is refused.
    // The save therefore fails after the plan and one item were written, and there is something to
    // roll back.
    ASSERT_TRUE(db.Exec("create trigger second_item before insert on discount_item for each row "
                        "begin if (select count(*) from discount_item) >= 1 then "
                        "signal sqlstate '45000' set message_text='refused'; end if; end"));
    CDlgDiscount dialog(&CTestBus::BusSend, Cache());
    dialog.SelectPlan("gold");
    Child<QLineEdit>(dialog, "edit2046")->setText(QStringLiteral("80"));
    AnswerItems([](CDlgItem &editor) { ChargeItem(editor, "洗牙", "80"); });
    dialog.AddItem();
    AnswerItems([](CDlgItem &editor) { ChargeItem(editor, "抛光", "70"); });
    dialog.AddItem();
    boxes.clear();
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(boxes, QStringList{"方案保存失败!"});
    // The row whose insert failed is painted red; here it is the second one.
    EXPECT_EQ(dialog.Grid()->GetItemBkColour(2, 1), QColor(255, 0, 0));
    // The ratio is back at 90 although 80 had been written within the transaction. Adding 0 turns
    // the column into a plain number for the comparison.
    EXPECT_EQ(Rows("select concat(feeratio+0,'|',used_times) from membercat where id='gold'"), "90|3");
    EXPECT_EQ(Rows("select count(*) from discount_item"), "0");
    // The cache may take over the plan and its items only after the commit, or it would price with
    // figures the database does not have.
    EXPECT_EQ(Cache().FindPlan("gold")->GetFeeRatio(), 90);
    EXPECT_TRUE(Cache().ListPlanItems("gold").empty());
    EXPECT_TRUE(fakes.sent.isEmpty());

    // Without the trigger the same save goes through and leaves the uses alone.
    ASSERT_TRUE(db.Exec("drop trigger second_item"));
    // The same dialog is saved again, so the failed attempt must have left its two items marked as
    // still to be written.
    boxes.clear();
    EXPECT_TRUE(dialog.Save());
    EXPECT_EQ(Rows("select concat(feeratio+0,'|',used_times) from membercat where id='gold'"), "80|3");
    EXPECT_EQ(Rows("select count(*) from discount_item where plan='gold'"), "2");
    EXPECT_EQ(Cache().ListPlanItems("gold").size(), 2u);
    QList<uint16_t> events;
    for (const auto &sent : fakes.sent)
        events << sent.event;
    // The plan's message goes out ahead of those for its items, and it reports a change because
    // gold existed before.
    EXPECT_EQ(events, (QList<uint16_t>{NET_CARD_PLAN_CHANGED, NET_CARD_PLAN_ITEM_ADDED, NET_CARD_PLAN_ITEM_ADDED}));
}

TEST_F(CardPlanEditorTest, DeletingPlans)
{
    AddPlan("gold", "金卡", 10, 90);
    // One card issued on gold is enough to keep the plan from being deleted; promo has none.
    AddCard("card1", "M0001", "p1", "gold", 100);
    AddPlan("promo", "春季促销", 11, 80);
    AddItem("i1", "promo", 1, "洗牙", "c1", 0, 0, 1, 80);
    AddItem("i2", "promo", 2, "治疗", "c2", 0, 0, 0, 20);
    CDlgDiscount dialog(&CTestBus::BusSend, Cache());
    dialog.SelectPlan("gold");
    boxes.clear();
    dialog.DeletePlan();
    // The refusal is the second box of this delete. value gives an empty text if there are fewer,
    // where an index would run past the end.
    EXPECT_EQ(boxes.value(1), " 金卡 已经发卡，不允许删除!");
    EXPECT_EQ(Rows("select count(*) from membercat where id='gold'"), "1");

    dialog.SelectPlan("promo");
    // Makes sure the items are in the cache before the delete, so that the empty list further down
    // means they were removed.
    ASSERT_EQ(Cache().ListPlanItems("promo").size(), 2u);
    dialog.DeletePlan();
    EXPECT_EQ(Rows("select count(*) from membercat where id='promo'"), "0");
    // The items go together with their plan; no other plan has items here, so the table must be
    // empty.
    EXPECT_EQ(Rows("select count(*) from discount_item"), "0");
    EXPECT_EQ(Cache().FindPlan("promo"), nullptr);
    EXPECT_TRUE(Cache().ListPlanItems("promo").empty());
    // first needs a list that is not empty, so the test stops here if no message was sent.
    ASSERT_FALSE(fakes.sent.isEmpty());
    EXPECT_EQ(fakes.sent.first().event, NET_CARD_PLAN_DELETED);
    EXPECT_EQ(fakes.sent.first().data, "promo");
}

TEST_F(CardPlanEditorTest, SavedPlanPricesAtOnce)
{
    // Both lists are read while the plan does not exist yet, so a cache left as it was would not
    // know the new plan.
    Cache().Plans().List(true);
    Cache().Items().List(true);
    CDlgDiscount dialog(&CTestBus::BusSend, Cache());
    dialog.NewPlan();
    FillCardType(dialog, "金卡", "90", "1");
    AnswerItems([](CDlgItem &editor) { ChargeItem(editor, "洗牙", "80"); });
    dialog.AddItem();
    ASSERT_TRUE(dialog.Save());
    // The id is given during the save, so it is looked up by name before a card can be issued on
    // the plan.
    const QString plan = db.Value("select id from membercat where catname='金卡'");
    AddCard("card1", "M0001", "p1", plan, 100);
    const auto payable = [&](const char *item, double amount) {
        CARD_DISCOUNT_QUERY query;
        query.topCategory = QStringLiteral("c1");
        query.item = QString::fromUtf8(item);
        query.year = QStringLiteral("2026");
        query.amount = amount;
        // query.plan points into this array, so it has to live until the request has been
        // answered.
        const QByteArray planId = plan.toUtf8();
        query.plan = planId.constData();
        query.card = "card1";
        query.quantity = 1;
        double result = 0;
        BusSend<PM_CARD_RESET_PLAN_CACHE>(&CTestBus::BusSend, 0, 0);
        BusSend<PM_CARD_CALC_DISCOUNT>(&CTestBus::BusSend, &query, &result);
        return result;
    };
    // 洗牙 has an item of its own at 80: 200 * 0.80 = 160. 补牙 has none and falls back to the plan's
    // ratio of 90: 100 * 0.90 = 90.
    EXPECT_DOUBLE_EQ(payable("洗牙", 200), 160);
    EXPECT_DOUBLE_EQ(payable("补牙", 100), 90);
    dialog.SelectPlan(plan);
    dialog.show();
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(Q8_BUILD_DIR "/card-plans.png")));
}

// Command 2 and the view's "会员设置" open the editor only after right 1007.
TEST_F(CardPlanEditorTest, EntriesAskForTheRight)
{
    MODULE_HANDLE owner = nullptr;
    // Keeps the owner sent with command 2, which the command has to carry when it is sent back.
    // The bitmap passes to the receiver, so it is deleted here for each entry.
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&](intptr_t a, intptr_t) {
        const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
        if (item->command == 2)
            owner = item->owner;
        delete item->bitmap;
    });
    // Rights are given before the login, because the module adds its navigation entries during it.
    fakes.holdsEveryRight = true;
    bus.Send(PM_USER_LOGIN);
    ASSERT_NE(owner, nullptr);
    int opened = 0;
    // Counts the openings in place of the modal run. The comma expression yields Rejected after
    // counting.
    CDlgDiscount::SetRunner([&opened](CDlgDiscount &) { return ++opened, int(QDialog::Rejected); });
    fakes.deniedRights = {1007};
    bus.Send(PM_HOST_COMMAND, 2, reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(boxes, QStringList{"对不起，您无此权限!"});
    fakes.deniedRights.clear();
    bus.Send(PM_HOST_COMMAND, 2, reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(opened, 1);
    // The runner refers to the local counter, and TearDown resets just the item editor's runner,
    // so this one is removed here.
    CDlgDiscount::SetRunner(nullptr);
}

// The item editor alone.
TEST_F(CardPlanEditorTest, ItemEditor)
{
    {
        CDiscountItemRecord item;
        CDlgItem editor(&CTestBus::BusSend, item);
        // An untouched editor offers no OK; clicking the kind of amount alone does not change
        // that.
        EXPECT_FALSE(Child<QPushButton>(editor, "button1")->isEnabled());
        Child<QRadioButton>(editor, "radio2116")->click();
        EXPECT_FALSE(Child<QPushButton>(editor, "button1")->isEnabled()) << "an amount kind alone is no change";
        // Entry 1 discounts a whole category instead of one item, which is stored as type 2.
        Child<QComboBox>(editor, "combo2039")->setCurrentIndex(1);
        Child<QComboBox>(editor, "combo2040")->setCurrentIndex(1);
        Child<QLineEdit>(editor, "edit2042")->setText("85");
        // A category takes no limit on its uses, so the choice is disabled and span and times are
        // stored as 0.
        EXPECT_FALSE(Child<QRadioButton>(editor, "radio2127")->isEnabled());
        ASSERT_TRUE(editor.Save());
        EXPECT_EQ(item.GetType(), 2);
        EXPECT_EQ(item.GetSpan(), 0);
        EXPECT_EQ(item.GetTimes(), 0);
        // For a category, name and id are both the category's own: 治疗 and c2.
        EXPECT_EQ(item.GetItem(), "治疗");
        EXPECT_EQ(item.GetItemId(), "c2");
    }
    {
        CDiscountItemRecord item;
        // Filled by column name as a stored row would be. For a single item, itemid holds the
        // category's id c1, and the item itself is found by its name.
        for (const auto &[column, value] : std::vector<std::pair<const char *, const char *>>{
                 {"type", "1"}, {"item", "抛光"}, {"itemid", "c1"}, {"radio", "2"}, {"sum", "50"}, {"span", "1"}, {"times", "3"}})
            item.SetValue(QString::fromUtf8(column), QString::fromUtf8(value));
        // Built after the record is filled, since the constructor carries the values into the
        // widgets.
        CDlgItem editor(&CTestBus::BusSend, item);
        EXPECT_EQ(Child<QComboBox>(editor, "combo2040")->currentText(), "洁牙");
        EXPECT_EQ(Child<QComboBox>(editor, "combo2041")->currentText(), "抛光");
        EXPECT_EQ(Child<QLineEdit>(editor, "edit1003")->text(), "3");
        // radio 2 is a fixed amount, so sum 50 appears in this field with two decimals.
        EXPECT_EQ(Child<QLineEdit>(editor, "edit2044")->text(), "50.00");
        // A fixed amount goes with a single item. Changing to a category empties and disables the
        // field, so the old 50 cannot be saved for a whole category and Save refuses until an
        // amount is chosen anew.
        Child<QComboBox>(editor, "combo2039")->setCurrentIndex(1);
        EXPECT_FALSE(Child<QLineEdit>(editor, "edit2044")->isEnabled());
        EXPECT_TRUE(Child<QLineEdit>(editor, "edit2044")->text().isEmpty());
        boxes.clear();
        EXPECT_FALSE(editor.Save());
        EXPECT_EQ(boxes, QStringList{"请填写折后金额！"});
    }
}


} // namespace
