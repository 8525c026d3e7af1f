// The magnetic card dialog: how a swipe is normalised, looked up and bound,
// in read, bind and self-service mode.
#include "cdlg_card.h"
#include "dialogstest.h"
#include "patientglobals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CardTest : public DialogsTest {
protected:
    // Binding needs right 177, so every test starts with it; BindModeAsksOrRefuses takes it away
    // to get the refusal box.
    CardTest() { rights = {177}; }
    // Replaces the field's whole text and then presses Return. sendEvent delivers the key before
    // it returns, so boxes, result and table can be checked straight after the call.
    static void Swipe(CDlg_Card &dialog, const QString &text)
    {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("card"));
        edit->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
    }
    QString CardOf(const PatientRow &row)
    {
        return Value(QStringLiteral("select card from patient where id='%1'").arg(row.id));
    }
    // Writes the table directly, past the dialog and CurrentPatient. The text goes into the SQL
    // unescaped, so it must hold no quote.
    void SetCard(const PatientRow &row, const QString &card)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("update patient set card='%1' where id='%2'").arg(card, row.id)));
    }
};

TEST_F(CardTest, SwipesAreNormalisedAsStored)
{
    // The enclosing sentinels and outer blanks go in either width, and a full-width equals sign
    // inside becomes a plain one. Quote and backslash turn into backtick and slash.
    const struct {
        const char *swiped;
        const char *stored;
    } cases[] = {
        {"；12345=6？", "12345=6"},   // full-width input method
        {";12345＝6?", "12345=6"},
        {"  ;98765?  ", "98765"},
        {"ab'c\\d", "ab`c/d"},
        {"；？", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CDlg_Card::NormaliseCard(QString::fromUtf8(c.swiped)), QString::fromUtf8(c.stored)) << c.swiped;
}

TEST_F(CardTest, BoundCardIsFoundByTheNextSwipe)
{
    CDlg_Card bind;
    // A patient id set before the swipe makes this bind mode; the second dialog below leaves it
    // unset and only reads.
    bind.patientId = zhang.id;
    Swipe(bind, QStringLiteral("；O'Neil\\7=1？"));
    EXPECT_EQ(bind.result(), QDialog::Accepted);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定用此卡关联病人(病历号:0001  姓名: 张三)？")});
    EXPECT_EQ(CardOf(zhang), QStringLiteral("O`Neil/7=1"));
    EXPECT_EQ(selected, QStringList{zhang.id});   // not current: made current

    boxes.clear();
    selected.clear();
    CDlg_Card read;
    // The same card with the widths of its signs swapped: both swipes normalise to O`Neil/7=1, so
    // the lookup finds what the bind stored.
    Swipe(read, QStringLiteral(";O'Neil\\7＝1?"));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(selected, QStringList{zhang.id});
    // Rejected is 0, also the result of a dialog that was never finished, so this shows only that
    // nothing was accepted.
    EXPECT_EQ(read.result(), QDialog::Rejected);
}

TEST_F(CardTest, BindModeAsksOrRefuses)
{
    const struct {
        bool hasCard;
        bool right;
        QMessageBox::StandardButton answer;
        const char *box;
        bool bound;
    } cases[] = {
        {false, true, QMessageBox::Ok, "确定用此卡关联病人(病历号:0002  姓名: 李四)？", true},
        {true, true, QMessageBox::Ok, "病人(病历号: 0002  姓名: 李四)已经存在磁卡，确定用新卡覆盖旧卡吗？", true},
        {true, true, QMessageBox::Cancel, "病人(病历号: 0002  姓名: 李四)已经存在磁卡，确定用新卡覆盖旧卡吗？", false},
        {false, false, QMessageBox::Ok, "对不起，您无此权限!", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        // Puts the row back for each case. Otherwise the 5555 bound by an earlier case would still
        // be there, and the next swipe would find a card that already has an owner.
        SetCard(li, c.hasCard ? QStringLiteral("OLD") : QString());
        MakeCurrent(li);
        rights = c.right ? QSet<int>{177} : QSet<int>{};
        answer = c.answer;
        boxes.clear();
        CDlg_Card dialog;
        dialog.patientId = li.id;
        Swipe(dialog, QStringLiteral(";5555?"));
        // Must stop the test here, as boxes[0] on an empty list would be out of range.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], QString::fromUtf8(c.box));
        EXPECT_EQ(dialog.result(), c.bound ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(CardOf(li), c.bound ? QStringLiteral("5555") : c.hasCard ? QStringLiteral("OLD") : QString());
        // When nothing is bound the current patient's card stays empty even where the row holds
        // OLD, because SetCard wrote only the table.
        EXPECT_EQ(CurrentPatient.GetCard(), c.bound ? QStringLiteral("5555") : QString());
    }
    EXPECT_TRUE(selected.isEmpty());   // the patient was current already
}

// The lookup comes before any bind question: a card that has an owner selects that owner, zhang,
// although the dialog was opened to bind li.
TEST_F(CardTest, CardOfAnotherPatientIsNeverRebound)
{
    SetCard(zhang, QStringLiteral("777"));
    CDlg_Card dialog;
    dialog.patientId = li.id;
    Swipe(dialog, QStringLiteral(";777?"));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(selected, QStringList{zhang.id});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(CardOf(li), QString());
}

// Read mode: the card was unknown at the swipe, but the text picked with
// belongs to another patient by then.
TEST_F(CardTest, ReadModePickNeverRebindsACardOfAnotherPatient)
{
    SetCard(zhang, QStringLiteral("777"));
    MakeCurrent(li);
    CDlg_Card dialog;
    // Shown first because isVisible() is false for any child of a hidden window, which would fail
    // the check on the search field.
    dialog.show();
    Swipe(dialog, QStringLiteral(";4242?"));
    ASSERT_TRUE(dialog.findChild<QLineEdit *>(QStringLiteral("search"))->isVisible());
    // Changes the text without Return, so no lookup runs until the pick; the pick then has to look
    // up 777 itself and finds zhang.
    dialog.findChild<QLineEdit *>(QStringLiteral("card"))->setText(QStringLiteral(";777?"));

    dialog.OnSearchPicked(32785, li.id);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(selected, QStringList{zhang.id});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(CardOf(li), QString());
    EXPECT_EQ(CardOf(zhang), QStringLiteral("777"));
}

TEST_F(CardTest, ReadModeOffersAPickForAnUnknownCard)
{
    MakeCurrent(li);
    CDlg_Card dialog;
    dialog.show();
    Swipe(dialog, QStringLiteral("   "));
    Swipe(dialog, QStringLiteral("；？"));   // nothing but sentinels must not find every card-less patient
    EXPECT_EQ(boxes, QStringList({QStringLiteral("不能为空！"), QStringLiteral("不能为空！")}));
    EXPECT_TRUE(selected.isEmpty());

    boxes.clear();
    // An unknown card in read mode raises no box: the same dialog stays open and shows its notice
    // and search field.
    Swipe(dialog, QStringLiteral(";4242?"));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("notice"))->isVisible());
    EXPECT_TRUE(dialog.findChild<QLineEdit *>(QStringLiteral("search"))->isVisible());
    EXPECT_TRUE(dialog.isVisible());

    // The pick binds the card still in the field, 4242, after the same question as in bind mode.
    // li is current already, so no selection follows, but CurrentPatient must take the new card.
    dialog.OnSearchPicked(32785, li.id);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定用此卡关联病人(病历号:0002  姓名: 李四)？")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CardOf(li), QStringLiteral("4242"));
    EXPECT_EQ(CurrentPatient.GetCard(), QStringLiteral("4242"));
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(CardTest, SelfServiceStationClosesOnlyOnAFoundCard)
{
    selfMode = 1;
    SetCard(zhang, QStringLiteral("31415"));
    CDlg_Card dialog;
    dialog.show();
    // The search field does not exist at all here, whereas the cancel button exists and is merely
    // hidden.
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("search")), nullptr);
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("cancel"))->isVisible());
    dialog.reject();   // Esc
    EXPECT_TRUE(dialog.isVisible());

    // No patient has 27182: the station reports the failure and stays open for the next swipe,
    // without offering a pick.
    Swipe(dialog, QStringLiteral(";27182?"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("查询失败，请重试或咨询管理人员！")});
    EXPECT_TRUE(dialog.isVisible());

    boxes.clear();
    Swipe(dialog, QStringLiteral(";31415?"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("查询成功！为了防止别人看到您的信息，请在使用完毕后，点击“读磁卡”按钮！")});
    EXPECT_EQ(selected, QStringList{zhang.id});
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
