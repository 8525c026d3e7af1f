// Batch opening: the numbers a range gives, the checks before anything is
// written, and taken numbers listed while the free ones are opened, each
// card with its opening row, records and log entries.
#include "cardfixture.h"

#include "batchnumbers.h"
#include "cdlgbatchstart.h"
#include "logintransaction.h"
#include "plancache.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Drives the batch dialog through its fields and checks what it leaves in the database, the
// message boxes, the sent records and the log. SetUp adds the one card type and collects log
// notes, Run fills in a range and executes it, and Codes lists the numbers now present. The number
// building is tested apart, without a dialog or database.
class CardBatchTest : public CardTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the plan and the handler use its database and bus.
        CardTest::SetUp();
        AddPlan("gold", "金卡", 10, 90);
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            LOG_RECORD *record = BusArgA<PM_LOG_WRITE>(a);
            // A note with a token counts only if it passes the transaction check; one without a
            // token is taken directly.
            if (record->token == 0 || LogLineInTransaction(record))
                logs << QString::fromUtf8(record->note);
        });
    }

    // Fills the fields and runs; the boxes shown.
    QStringList Run(const char *first, const char *last, const char *prefix, const char *amount = "100")
    {
        // Cleared so that the returned boxes belong to this run alone.
        boxes.clear();
        CDlgBatchStart dialog(&CTestBus::BusSend, cache);
        dialog.Field(2166)->setText(QString::fromUtf8(first));
        dialog.Field(2167)->setText(QString::fromUtf8(last));
        dialog.Field(2168)->setText(QString::fromUtf8(prefix));
        dialog.Field(1016)->setText(QString::fromUtf8(amount));
        dialog.Field(1015)->setText(QStringLiteral("5"));
        dialog.OnRun();
        // Copied out because the dialog ends with this method.
        result = dialog.LastResult();
        return boxes;
    }

    QStringList Codes()
    {
        QStringList codes;
        // Sorted as text, so 10 and 11 come before 9, which the expected lists below follow.
        for (const QStringList &row : db.Rows("select code from tessimorbase order by code"))
            codes << row[0];
        return codes;
    }

    CPlanCache cache{&CTestBus::BusSend};
    QStringList logs;
    CDlgBatchStart::Result result;
};

// The width is that of the typed first number: 0098 has four digits, so 102 becomes 0102. It is a
// minimum, so 10 after a typed 9 simply grows to two digits. Text without leading digits counts as
// 0.
TEST(CardBatchNumbers, RunningNumberKeepsTheTypedWidth)
{
    EXPECT_EQ(BatchNumbers::Number("A", "0098", 98, ""), QStringLiteral("A0098"));
    EXPECT_EQ(BatchNumbers::Number("A", "0098", 102, "-X"), QStringLiteral("A0102-X"));
    EXPECT_EQ(BatchNumbers::Number("", "9", 10, ""), QStringLiteral("10"));
    EXPECT_EQ(BatchNumbers::LeadingNumber("12ab"), 12);
    EXPECT_EQ(BatchNumbers::LeadingNumber("ab"), 0);
}

TEST_F(CardBatchTest, RangeOpensEachCardWithItsOpeningRow)
{
    Run("0098", "0102", "A");
    EXPECT_EQ(Codes(), (QStringList{"A0098", "A0099", "A0100", "A0101", "A0102"}));
    EXPECT_EQ(result.opened, 5);
    // The join also requires the operation to carry the code of its own card, so a row attached to
    // the wrong card would lower the count.
    EXPECT_EQ(db.Rows("select o.id from tessimoroper o join tessimorbase b on b.id=o.cardid and b.code=o.code "
                      "where o.opertype=1 and o.operfee=100 and o.operbonus=5 and o.receiver='u1'")
                  .size(),
              5);
    EXPECT_EQ(db.Rows("select id from tessimorbase where curcurrency=100 and bonus=5 and state=1 and membercat='gold' "
                      "and patientid=''").size(),
              5);
    // Two records and two log notes for each of the five cards.
    EXPECT_EQ(fakes.sent.size(), 10);
    ASSERT_EQ(logs.size(), 10);
    // For each card the note on the operation comes before the note on the card itself.
    EXPECT_EQ(logs[0], QStringLiteral("批量开卡：会员卡号：A0098, 操作金额：100.00, 操作赠金：5.00。"));
    EXPECT_EQ(logs[1], QStringLiteral("批量开卡：会员卡号：A0098,  会员类型：金卡, 初始金额：100.00, 初始赠金：5.00"));
    EXPECT_EQ(boxes.last(), QStringLiteral("批量开卡执行完成！成功 5 张，失败 0 张。\n\n失败的卡号为："));
}

TEST_F(CardBatchTest, ChecksAndTakenNumbers)
{
    // Both start with a zero balance, so an opening that wrote over them would show as 100.00 in
    // the final check of x1.
    AddCard("x1", "A0100", "", "gold", 0);
    AddCard("x2", "A0101", "", "gold", 0);
    const struct {
        const char *what;
        const char *first, *last, *prefix, *amount;
        const char *lastBox;
        QStringList added;
    } cases[] = {
        {"no leading zeros", "9", "11", "", "100", "批量开卡执行完成！成功 3 张，失败 0 张。\n\n失败的卡号为：", {"10", "11", "9"}},
        {"first equals last", "5", "5", "", "100", "结束序号必须大于开始序号！", {}},
        {"negative money", "1", "3", "N", "-1", "卡内本金不能为负数!", {}},
        {"taken numbers listed", "0098", "0102", "A", "100",
         "批量开卡执行完成！成功 3 张，失败 2 张。\n\n失败的卡号为：A0100;A0101;", {"A0098", "A0099", "A0102"}},
    };
    for (const auto &c : cases) {
        // The cases share one database and leave their cards behind, so each is judged by the
        // difference to the numbers before it.
        const QStringList before = Codes();
        Run(c.first, c.last, c.prefix, c.amount);
        EXPECT_EQ(boxes.last(), QString::fromUtf8(c.lastBox)) << c.what;
        QStringList added = Codes();
        for (const QString &code : before)
            added.removeOne(code);
        EXPECT_EQ(added, c.added) << c.what;
    }
    // The taken cards keep what they held.
    EXPECT_EQ(Balances("x1"), QStringLiteral("0.00|0.00|0.00|0|1"));
}

} // namespace
