// The opening dialog's holder found through "已有患者", and clearing a card's
// password in "修改卡" at a clinic without a head office to ask.
#include "cardfixture.h"

#include "cardpassword.h"
#include "cdlgstart.h"
#include "logintransaction.h"
#include "patientlock.h"
#include "pindlow.h"
#include "plancache.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Adds the parts of the host the holder dialog talks to: a small patient register and a log that
// keeps its lines. Tests drive CDlgStart through its controls and then compare boxes, rows, sent
// messages and logs.
class CardHolderTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        AddPlan("gold", "金卡", 10, 90);
        struct Patient {
            const char *id, *name, *number, *mobile, *phone;
        };
        // p2 has no mobile, which makes the dialog fall back to the landline. The array is static
        // because the handlers use it after SetUp has returned.
        static const Patient patients[] = {{"p1", "王晓梅", "A0001", "13900000001", "010-1"},
                                           {"p2", "李四", "A0002", "", "010-2"}};
        // Makes one handler per field, the number being the index into values. An id not in the
        // list, such as p9, leaves the caller's string untouched, which is how an unknown patient
        // looks.
        auto answer = [](int field) {
            return [field](intptr_t a, intptr_t b) {
                const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
                for (const Patient &p : patients) {
                    const char *values[] = {p.name, p.number, p.mobile, p.phone};
                    if (id == QString::fromUtf8(p.id))
                        *reinterpret_cast<QString *>(b) = QString::fromUtf8(values[field]);
                }
            };
        };
        bus.AddHandler(PM_PATIENT_GET_NAME, answer(0));
        bus.AddHandler(PM_PATIENT_GET_NUMBER, answer(1));
        bus.AddHandler(PM_PATIENT_GET_MOBILE, answer(2));
        bus.AddHandler(PM_PATIENT_GET_PHONE, answer(3));
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            LOG_RECORD *record = BusArgA<PM_LOG_WRITE>(a);
            // A line with a token is kept only if LogLineInTransaction accepts it; one without a
            // token is kept as it is. The token is noted in hexadecimal.
            if (record->token == 0 || LogLineInTransaction(record))
                logs << QStringLiteral("%1|%2").arg(QString::fromUtf8(record->obj)).arg(record->token, 0, 16);
        });
    }

    // Finds a button by its exact caption and gives null if there is none. Callers use the result
    // at once, so a changed caption must be changed here too.
    static QRadioButton *Radio(CDlgStart &dialog, const char *text)
    {
        for (QRadioButton *radio : dialog.findChildren<QRadioButton *>())
            if (radio->text() == QString::fromUtf8(text))
                return radio;
        return nullptr;
    }

    CPlanCache cache{&CTestBus::BusSend};
    QStringList logs;
};

TEST_F(CardHolderTest, ExistingPatientPickedFillsTheHolder)
{
    // p1 has both numbers and shows the mobile 13900000001, not 010-1; p2 shows 010-2; p9 is not
    // in the register and must leave the fields empty.
    const struct {
        const char *patient;
        const char *name, *number, *phone;
        bool found;
    } picks[] = {{"p1", "王晓梅", "A0001", "13900000001", true},
                 {"p2", "李四", "A0002", "010-2", true},
                 {"p9", "", "", "", false}};
    for (const auto &p : picks) {
        boxes.clear();
        CDlgStart dialog(&CTestBus::BusSend, cache);
        EXPECT_FALSE(dialog.PatientSearch()->isEnabled());
        Radio(dialog, "已有患者")->click();
        EXPECT_TRUE(dialog.PatientSearch()->isEnabled());
        dialog.OnPatientPicked(3104, QString::fromUtf8(p.patient));
        EXPECT_EQ(dialog.Edit(2002)->text(), QString::fromUtf8(p.name)) << p.patient;
        EXPECT_EQ(dialog.Edit(1003)->text(), QString::fromUtf8(p.number)) << p.patient;
        EXPECT_EQ(dialog.Edit(2004)->text(), QString::fromUtf8(p.phone)) << p.patient;
        // The code carries the patient's id, so the query below finds this round's card among
        // those saved in earlier rounds.
        dialog.Edit(1013)->setText(QStringLiteral("N-%1").arg(p.patient));
        dialog.Save();
        const QString holder =
            db.Value(QStringLiteral("select patientid from tessimorbase where code='N-%1'").arg(p.patient));
        if (p.found) {
            EXPECT_EQ(holder, QString::fromUtf8(p.patient));
        } else {
            // The first message comes from the pick, the second from Save, which refuses to open a
            // card without a holder.
            EXPECT_EQ(boxes, (QStringList{"没有找到患者！请重新输入!", "请指定相关联的患者！"}));
            EXPECT_TRUE(holder.isEmpty());
        }
    }
}

// A holder another desk is deleting, or has deleted, gets no card.
TEST_F(CardHolderTest, NoCardForAPatientGoing)
{
    for (const char *change : {"UPDATE patient SET deleting=1 WHERE id='p1'", "DELETE FROM patient WHERE id='p1'"}) {
        SCOPED_TRACE(change);
        CDlgStart dialog(&CTestBus::BusSend, cache);
        Radio(dialog, "已有患者")->click();
        dialog.OnPatientPicked(3104, QStringLiteral("p1"));
        dialog.Edit(1013)->setText(QStringLiteral("N-gone"));
        // The change comes after the pick and before Save, so the dialog already holds a patient
        // who was still there; only a fresh look at save time can notice it.
        ASSERT_TRUE(db.Exec(QString::fromUtf8(change)));
        boxes.clear();
        dialog.Save();
        EXPECT_TRUE(boxes.contains(QString::fromUtf8(kPatientGoneText))) << boxes.join(u'|').toStdString();
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from tessimorbase")), QStringLiteral("0"));
    }
}

TEST_F(CardHolderTest, PasswordClearedLocallyWithItsRecord)
{
    AddCard("c1", "M0003", "p1", "gold", 100, 0, 0, 1, QString(), CCardPassword::Stored(QStringLiteral("8888")));
    CDlgStart dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    // ASSERT, since the rest makes sense only if the card has a password and the user may clear
    // it.
    ASSERT_FALSE(dialog.Button(2005)->isHidden());
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(Q8_BUILD_DIR "/card-edit-dialog.png")));
    dialog.ClearPassword();
    // The fixture answers the first box with Yes; without that answer nothing would be cleared.
    EXPECT_EQ(boxes, (QStringList{"确定要将会员卡（M0003）的密码清空吗？", "密码清空成功！"}));
    EXPECT_EQ(db.Value("select password from tessimorbase where id='c1'"), QString());
    // The receiver u1 is the user id the fixture's handler returns.
    EXPECT_EQ(db.Rows("select code,opertype,note,receiver from tessimoroper where cardid='c1'"),
              (QList<QStringList>{{"M0003", "11", "会员卡密码清空！", "u1"}}));
    // ASSERT guards the two index reads below. The operation is told before the card change.
    ASSERT_EQ(fakes.sent.size(), 2);
    EXPECT_EQ(fakes.sent[0].event, NET_CARD_OPERATION_ADDED);
    EXPECT_EQ(fakes.sent[1].event, NET_CARD_CHANGED);
    EXPECT_EQ(logs, (QStringList{"会员操作|5090", "会员|5092"}));
    EXPECT_FALSE(dialog.Edit(1017)->isEnabled());
    // The dialog's later save no longer asks for the old password.
    boxes.clear();
    dialog.Save();
    EXPECT_EQ(boxes, QStringList{"修改成功！"});
}

TEST_F(CardHolderTest, ClearingRefusedWithoutTheRightOrForACardGone)
{
    AddCard("c1", "M0003", "p1", "gold", 100, 0, 0, 1, QString(), CCardPassword::Stored(QStringLiteral("8888")));
    // The right is withdrawn before the dialog is built, because the button's visibility is
    // already checked right after construction.
    fakes.holdsEveryRight = false;
    {
        CDlgStart dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
        EXPECT_TRUE(dialog.Button(2005)->isHidden());
    }
    fakes.holdsEveryRight = true;
    CDlgStart dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    // The dialog has read the card by now, so the clearing meets a row that has vanished in
    // between.
    ASSERT_TRUE(db.Exec("delete from tessimorbase where id='c1'"));
    dialog.ClearPassword();
    // Only the last box is compared, as the confirmation comes before it.
    EXPECT_EQ(boxes.last(), QStringLiteral("密码清空失败！"));
    EXPECT_EQ(db.Value("select count(*) from tessimoroper"), QStringLiteral("0"));
    EXPECT_TRUE(fakes.sent.isEmpty());
}

// Another desk changes the card while "修改卡" is open: the dialog writes only
// what its user changed, and a column changed under it is told, never overwritten.
TEST_F(CardHolderTest, ChangeMeetsAnotherDesk)
{
    // In the first case the user changes only the code, so the other desk's name, end date and 55
    // must survive. In the second the phone was read as 010-1, became 139 elsewhere and is typed
    // as 138: the save is refused and 139 stays. In the third the row is gone, so stored is empty.
    const struct {
        const char *what;
        const char *otherDesk;     // run on the test's own connection after the dialog read the card
        const char *typedPhone;    // null: the phone is left as read
        const char *typedCode;
        QStringList boxes;
        const char *stored;        // "code|phone|name|enddate|curcurrency" afterwards
    } cases[] = {
        {"other columns changed elsewhere", "update tessimorbase set name='改名',enddate='2027-01-01',curcurrency=55 where id='c1'",
         nullptr, "M0009", {"修改成功！"}, "M0009|010-1|改名|2027-01-01|55"},
        {"the same column changed elsewhere", "update tessimorbase set phone='139' where id='c1'", "138", "M0003",
         {"该记录已被其他工作站修改或删除，请刷新后重试！"}, "M0003|139|王晓梅||100"},
        {"the card deleted elsewhere", "delete from tessimorbase where id='c1'", nullptr, "M0009",
         {"该记录已被其他工作站修改或删除，请刷新后重试！"}, ""},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(db.Exec("delete from tessimorbase"));
        ASSERT_TRUE(db.Exec("delete from tessimoroper"));
        AddCard("c1", "M0003", "p1", "gold", 100);
        // Gives the card known values before the dialog reads it; they are what the save compares
        // with.
        ASSERT_TRUE(db.Exec("update tessimorbase set phone='010-1',name='王晓梅' where id='c1'"));
        boxes.clear();
        fakes.sent.clear();
        CDlgStart dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
        // Must run after the dialog is built and before Save, or there would be no conflict to
        // meet.
        ASSERT_TRUE(db.Exec(c.otherDesk)) << c.what;
        if (c.typedPhone)
            dialog.Edit(2004)->setText(QString::fromUtf8(c.typedPhone));
        dialog.Edit(1013)->setText(QString::fromUtf8(c.typedCode));
        dialog.Save();
        EXPECT_EQ(boxes, c.boxes) << c.what;
        const QList<QStringList> rows = db.Rows("select code,phone,name,enddate,curcurrency from tessimorbase where id='c1'");
        QString stored;
        if (!rows.isEmpty())
            stored = QStringLiteral("%1|%2|%3|%4|%5").arg(rows[0][0], rows[0][1], rows[0][2], rows[0][3]).arg(rows[0][4].toDouble());
        EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.what;
        // Derived from the expected box: a save that succeeds leaves one operation row and tells
        // the other desks, a refused one does neither.
        const bool saved = c.boxes == QStringList{"修改成功！"};
        EXPECT_EQ(db.Value("select count(*) from tessimoroper"), saved ? QStringLiteral("1") : QStringLiteral("0")) << c.what;
        EXPECT_EQ(fakes.sent.isEmpty(), !saved) << c.what;
    }
}

// "修改卡" to a number that differs only in spelling as a number is a new
// number: the card and its history move together, in one transaction.
TEST_F(CardHolderTest, RenumberedCardTakesItsHistory)
{
    const struct {
        const char *stored;
        // Each pair is equal when compared as floating-point numbers. The 17-digit codes lie above
        // 2^53, where doubles are 8 apart, so ...334 and ...335 both round to ...336. Only a
        // comparison as text sees a new number.
        const char *typed;
    } cases[] = {{"00123", "123"}, {"62220202001122334", "62220202001122335"}, {"1.50", "1.5"}};
    for (const auto &c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        const QString typed = QString::fromUtf8(c.typed);
        ASSERT_TRUE(db.Exec("delete from tessimorbase"));
        ASSERT_TRUE(db.Exec("delete from tessimoroper"));
        AddCard("c1", stored, "p1", "gold", 100);
        // An operation made under the old number, with type 1 so that the query for type 11 below
        // does not pick it up.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into tessimoroper (id,code,cardid,opertype,operfee) values ('o1','%1','c1',1,100)").arg(stored)));
        boxes.clear();
        CDlgStart dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
        dialog.Edit(1013)->setText(typed);
        dialog.Save();
        EXPECT_EQ(boxes, QStringList{"修改成功！"}) << c.typed;
        EXPECT_EQ(db.Value("select code from tessimorbase where id='c1'"), typed);
        // The earlier operation follows the card; the change's own row keeps the old number.
        EXPECT_EQ(db.Value("select code from tessimoroper where id='o1'"), typed);
        EXPECT_EQ(db.Value("select code from tessimoroper where opertype=11"), stored);
    }
}

} // namespace
