// Card passwords are stored hashed: set on opening and on a change, asked by
// the swipes; a password from before hashing matches as text once and is
// hashed by the operation that matched it. No password reaches the log or a
// message box.
#include "cardfixture.h"

#include "cardoperation.h"
#include "cardpassword.h"
#include "cdlgoper.h"
#include "cdlgstart.h"
#include "logintransaction.h"
#include "plancache.h"

#include <QLineEdit>

namespace {

class CardPasswordsTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        AddPlan("gold", "金卡", 10, 90);
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            LOG_RECORD *record = BusArgA<PM_LOG_WRITE>(a);
            if (record->token == 0 || LogLineInTransaction(record))
                logNotes << QString::fromUtf8(record->note ? record->note : "");
        });
    }

    QString Password(const QString &cardId)
    {
        return db.Value(QStringLiteral("select password from tessimorbase where id='%1'").arg(cardId));
    }

    // Opens the operation dialog on the card, types the amount and the password, carries it out.
    QStringList Operate(const QString &cardId, int opType, const QString &amount, const QString &password)
    {
        boxes.clear();
        CDlgOper dialog(&CTestBus::BusSend, cache, opType, cardId);
        dialog.Edit(2045)->setText(amount);
        dialog.Edit(1017)->setText(password);
        dialog.Operate();
        return boxes;
    }

    // Every text a user or the log saw so far.
    QString Seen() const { return (logNotes + boxes).join(QLatin1Char('\n')); }

    CPlanCache cache{&CTestBus::BusSend};
    QStringList logNotes;
};

const QString kDone = QStringLiteral("操作成功！");
const QString kWrong = QStringLiteral("刷卡密码错误，无法操作!");

TEST_F(CardPasswordsTest, OpenedPasswordIsStoredHashedAndAskedBySwipes)
{
    const struct {
        const char *code;
        const char *password;
        bool asked;   // the swipe shows the password field
    } cards[] = {{"M1", "1234", true}, {"M2", "", false}};
    for (const auto &c : cards) {
        CDlgStart dialog(&CTestBus::BusSend, cache);
        dialog.Edit(1013)->setText(QString::fromUtf8(c.code));
        dialog.Edit(2998)->setText(QStringLiteral("100"));
        dialog.Edit(1017)->setText(QString::fromUtf8(c.password));
        dialog.Edit(1018)->setText(QString::fromUtf8(c.password));
        dialog.Save();
        const QString card = db.Value(QStringLiteral("select id from tessimorbase where code='%1'").arg(c.code));
        ASSERT_FALSE(card.isEmpty()) << c.code;
        const QString stored = Password(card);
        EXPECT_EQ(stored.startsWith(QStringLiteral("$argon2id$")), c.asked) << c.code;
        EXPECT_EQ(stored.isEmpty(), !c.asked) << c.code;

        CDlgOper swipe(&CTestBus::BusSend, cache, CARD_OP_CONSUME, card);
        EXPECT_EQ(swipe.Edit(1017)->isHidden(), !c.asked) << c.code;
    }
    const QString m1 = db.Value("select id from tessimorbase where code='M1'");
    const QString m2 = db.Value("select id from tessimorbase where code='M2'");
    EXPECT_EQ(Operate(m1, CARD_OP_CONSUME, "10", "1235"), QStringList{kWrong});
    EXPECT_EQ(Operate(m1, CARD_OP_CONSUME, "10", ""), QStringList{kWrong});
    EXPECT_EQ(Operate(m1, CARD_OP_CONSUME, "10", "1234"), QStringList{kDone});
    EXPECT_EQ(Operate(m2, CARD_OP_CONSUME, "10", ""), QStringList{kDone});
    EXPECT_EQ(Balances(m1), QStringLiteral("90.00|0.00|10.00|10|1"));
    EXPECT_FALSE(Seen().contains(QStringLiteral("1234")));
}

TEST_F(CardPasswordsTest, ClearTextOfAnOldRowMatchesOnceThenIsHashed)
{
    AddCard("c1", "001", "p1", "gold", 100, 0, 0, 1, QString(), QStringLiteral("1234"));
    EXPECT_EQ(Operate("c1", CARD_OP_RECHARGE, "50", "0000"), QStringList{kWrong});
    EXPECT_EQ(Password("c1"), QStringLiteral("1234"));
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|0.00|0.00|0|1"));

    EXPECT_EQ(Operate("c1", CARD_OP_RECHARGE, "50", "1234"), QStringList{kDone});
    const QString hashed = Password("c1");
    EXPECT_TRUE(hashed.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(CCardPassword::Matches(hashed, QStringLiteral("1234")));
    EXPECT_EQ(Balances("c1"), QStringLiteral("150.00|0.00|0.00|0|1"));

    // The hash is not a password in clear: typing it is refused.
    EXPECT_EQ(Operate("c1", CARD_OP_RECHARGE, "50", hashed), QStringList{kWrong});
    EXPECT_EQ(Operate("c1", CARD_OP_RECHARGE, "50", "1234"), QStringList{kDone});
    EXPECT_EQ(Password("c1"), hashed);
    EXPECT_EQ(Balances("c1"), QStringLiteral("200.00|0.00|0.00|0|1"));
    EXPECT_FALSE(Seen().contains(QStringLiteral("1234")));
}

// The dialog checked the typed password against the card it read; another
// desk changed the password before the operation's lock.
TEST_F(CardPasswordsTest, PasswordChangedMeanwhileRefusesTheSwipe)
{
    AddCard("c1", "001", "p1", "gold", 100, 0, 0, 1, QString(), CCardPassword::Stored(QStringLiteral("1234")));
    CDlgOper dialog(&CTestBus::BusSend, cache, CARD_OP_CONSUME, QStringLiteral("c1"));
    dialog.Edit(2045)->setText(QStringLiteral("10"));
    dialog.Edit(1017)->setText(QStringLiteral("1234"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update tessimorbase set password='%1'").arg(CCardPassword::Stored("9999"))));
    dialog.Operate();
    EXPECT_EQ(boxes, QStringList{kWrong});
    EXPECT_EQ(Balances("c1"), QStringLiteral("100.00|0.00|0.00|0|1"));
}

TEST_F(CardPasswordsTest, ChangeAsksTheOldPasswordAndStoresTheNewHashed)
{
    AddCard("c1", "001", "p1", "gold", 100, 0, 0, 1, QString(), QStringLiteral("1234"));
    const struct {
        const char *oldPassword;
        const char *newPassword;
        const char *box;
        const char *matches;   // the password stored afterwards takes this one
    } steps[] = {
        {"0000", "5678", "原密码不正确，无法修改会员卡!", nullptr},
        {"1234", "5678", "修改成功！", "5678"},   // the old one in clear
        {"1234", "9999", "原密码不正确，无法修改会员卡!", "5678"},
        {"5678", "9999", "修改成功！", "9999"},   // the old one hashed
    };
    for (const auto &s : steps) {
        boxes.clear();
        CDlgStart dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
        dialog.Edit(1017)->setText(QString::fromUtf8(s.oldPassword));
        dialog.Edit(1018)->setText(QString::fromUtf8(s.newPassword));
        dialog.Edit(1020)->setText(QString::fromUtf8(s.newPassword));
        dialog.Save();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(s.box)}) << s.oldPassword << s.newPassword;
        const QString stored = Password("c1");
        if (!s.matches)
            EXPECT_EQ(stored, QStringLiteral("1234"));
        else
            EXPECT_TRUE(CCardPassword::Matches(stored, QString::fromUtf8(s.matches)) && stored.startsWith('$'))
                << s.newPassword;
    }
    for (const char *secret : {"1234", "5678", "9999"})
        EXPECT_FALSE(Seen().contains(QString::fromUtf8(secret))) << secret;
}

// A change that sets no new password leaves the stored one as it is, also
// one another desk set after this dialog read the card.
TEST_F(CardPasswordsTest, ChangeWithoutNewPasswordKeepsTheStoredOne)
{
    AddCard("c1", "001", "p1", "gold", 100, 0, 0, 1, QString(), QStringLiteral("1234"));
    CDlgStart dialog(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    const QString elsewhere = CCardPassword::Stored(QStringLiteral("5678"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update tessimorbase set password='%1'").arg(elsewhere)));
    dialog.Edit(1013)->setText(QStringLiteral("002"));
    dialog.Save();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("修改成功！")});
    EXPECT_EQ(db.Value("select concat(code,'/',password) from tessimorbase"), QStringLiteral("002/") + elsewhere);
}

} // namespace
