// "查找会员卡": the conditions it hands over, the holder checks that keep it
// open, and the cards the member-card view then lists.
#include "cardfixture.h"

#include "carddata.h"
#include "cdlgquerycondition.h"
#include "cview1.h"
#include "gridctrl.h"
#include "pindlow.h"
#include "plancache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Works the card search dialog by calling accept() directly, and checks whether it closes, what
// statement its conditions become and which cards they find. The chosen holder, number, type and
// date ranges end up in Search(), which CardData turns into SQL and runs. Two bus handlers stand
// in for the patient module, so a test decides who the current patient is and which ids have a
// name. The later tests reach the same search through the member-card view.
class CardSearchTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // Reads the member at each call, so a test can change the current patient between dialogs.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
            BusArgB<PM_PATIENT_GET_CURRENT>(b)->id = currentPatient;
        });
        // An id other than p1 leaves the caller's string untouched; that is how p9 comes to be a
        // patient not found.
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            if (QString::fromUtf8(reinterpret_cast<const char *>(a)) == QStringLiteral("p1"))
                *reinterpret_cast<QString *>(b) = QStringLiteral("王晓梅");
        });
        AddPlan("gold", "金卡", 10, 90);
        AddPlan("silver", "银卡", 10, 95);
    }

    void SetStart(const QString &cardId, const QString &start)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("update tessimorbase set startdate='%1' where id='%2'").arg(start, cardId)));
    }

    QStringList Codes(const std::vector<CardRow> &cards)
    {
        QStringList codes;
        for (const CardRow &card : cards)
            codes << card->GetCode();
        // Sorted so that the expected lists do not depend on the order of the rows; the quote
        // sorts before the digit, which puts A'1 ahead of A1.
        codes.sort();
        return codes;
    }

    // Constructed with the fixture, before SetUp adds a plan. The card type case still expects 银卡
    // in the list, so the plans cannot be fixed at construction.
    CPlanCache cache{&CTestBus::BusSend};
    QString currentPatient;
};

TEST_F(CardSearchTest, HolderChoiceWithoutAPatientKeepsTheDialogOpen)
{
    const struct {
        int radio;
        const char *current;
        QStringList boxes;
        const char *holder;   // null: refused
    } cases[] = {
        {2158, "", {}, ""},
        {2159, "", {"请选择一个患者！", "当前患者不能为空！"}, nullptr},
        {2159, "p1", {}, "p1"},
        {2160, "p1", {"请通过快捷查询指定患者！"}, nullptr},
    };
    for (const auto &c : cases) {
        currentPatient = QString::fromUtf8(c.current);
        boxes.clear();
        CDlgQueryCondition dialog(&CTestBus::BusSend, cache);
        dialog.HolderRadio(c.radio)->click();
        EXPECT_EQ(dialog.PatientSearch()->isEnabled(), c.radio == 2160);
        dialog.accept();
        EXPECT_EQ(boxes, c.boxes) << c.radio << c.current;
        // An empty holder differs from a null one: radio 2158 is accepted with "", a search not
        // tied to a holder.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.holder != nullptr) << c.radio << c.current;
        if (c.holder) {
            EXPECT_EQ(dialog.Search().holderId, QString::fromUtf8(c.holder));
        }
    }
}

TEST_F(CardSearchTest, PickedPatientBecomesTheHolder)
{
    CDlgQueryCondition dialog(&CTestBus::BusSend, cache);
    dialog.HolderRadio(2160)->click();
    dialog.OnPatientPicked(3104, QStringLiteral("p9"));
    EXPECT_EQ(boxes, QStringList{"没有找到患者！请重新输入!"});
    dialog.OnPatientPicked(3104, QStringLiteral("p1"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("edit1003"))->text(), QStringLiteral("王晓梅"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Compared to the blank: the stem ends in one and the condition starts with one, hence two
    // before "and".
    EXPECT_EQ(CardData::SearchStatement(dialog.Search()), QStringLiteral("select * from tessimorbase where 1=1  and patientid='p1'"));
}

TEST_F(CardSearchTest, ConditionsFindExactlyTheirCards)
{
    AddCard("c1", "A''1", "p1", "gold", 0);   // A'1 once stored
    AddCard("c2", "A1", "p2", "silver", 0);
    AddCard("c3", "B1", "p2", "gold", 0);
    // The three times sit on the edges of a day. A range from 1 March to 1 March must take in its
    // last second, c2, and leave out the first second of 2 March, c3.
    SetStart("c1", "2024-03-01 00:00:00");
    SetStart("c2", "2024-03-01 23:59:59");
    SetStart("c3", "2024-03-02 00:00:00");
    const QDate first(2024, 3, 1);
    const struct {
        const char *what;
        std::function<void(CDlgQueryCondition &)> choose;
        QStringList codes;
    } cases[] = {
        {"nothing chosen", [](CDlgQueryCondition &) {}, {"A'1", "A1", "B1"}},
        {"number with a quote", [](CDlgQueryCondition &d) { d.Code()->setText(QStringLiteral("A'1")); }, {"A'1"}},
        {"opened on one day",
         [&](CDlgQueryCondition &d) {
             d.RangeCheck(2162)->setChecked(true);
             d.Date(2047)->setDate(first);
             d.Date(2048)->setDate(first);
         },
         {"A'1", "A1"}},
        {"last used in a range holding none",
         [&](CDlgQueryCondition &d) {
             d.RangeCheck(2163)->setChecked(true);
             d.Date(2049)->setDate(first);
             d.Date(2050)->setDate(first);
         },
         {}},
        {"card type", [](CDlgQueryCondition &d) { d.Types()->setCurrentIndex(d.Types()->findText(QStringLiteral("银卡"))); }, {"A1"}},
    };
    for (const auto &c : cases) {
        CDlgQueryCondition dialog(&CTestBus::BusSend, cache);
        EXPECT_EQ(dialog.Types()->itemText(0), QStringLiteral("全部"));
        c.choose(dialog);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(Codes(CardData::Search(&CTestBus::BusSend, dialog.Search())), c.codes) << c.what;
    }
    CDlgQueryCondition plain(&CTestBus::BusSend, cache);
    plain.accept();
    // The 1=1 keeps the statement valid without a condition and lets each one be appended with a
    // leading "and".
    EXPECT_EQ(CardData::SearchStatement(plain.Search()), QStringLiteral("select * from tessimorbase where 1=1 "));
}

TEST_F(CardSearchTest, ViewListsWhatTheSearchFound)
{
    AddCard("c1", "M0001", "p1", "gold", 0);
    AddCard("c2", "M0002", "p2", "gold", 0);
    CView1 view(&CTestBus::BusSend, cache);
    // The heading counts as a row, so two cards make 3.
    EXPECT_EQ(view.Grid()->GetRowCount(), 3) << "both used lately";
    int ran = 0;
    // Takes the place of the user at the dialog: fills it in, accepts it and returns its result to
    // the view.
    CDlgQueryCondition::SetRunner([&](CDlgQueryCondition &dialog) {
        ++ran;
        dialog.Code()->setText(QStringLiteral("M0001"));
        dialog.accept();
        return dialog.result();
    });
    view.OnAdvancedSearch();
    // The runner is static and holds a reference to the local ran, so it must be cleared before
    // this test returns.
    CDlgQueryCondition::SetRunner({});
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(view.Grid()->GetRowCount(), 2);
    EXPECT_EQ(view.Grid()->GetItemText(1, 0), QStringLiteral("M0001"));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("static2071"))->text(), QStringLiteral("根据【高级查询】所得结果："));
}

TEST_F(CardSearchTest, CommandsWithoutACardSayWhichActionNeedsOne)
{
    CView1 view(&CTestBus::BusSend, cache);
    ASSERT_EQ(view.Grid()->GetRowCount(), 1) << "no card yet";
    const struct {
        void (CView1::*command)();
        const char *box;
    } cases[] = {
        {&CView1::OnEditCard, "请选中要修改的会员卡！"},
        {&CView1::OnDelete, "请选中要删除的会员卡！"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        (view.*c.command)();
        // The whole list is compared: a command without a card stops at this one message, so
        // deleting must not go on to ask for confirmation.
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.box)});
    }
}

} // namespace
