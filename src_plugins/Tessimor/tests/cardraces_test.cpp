// Two desks on one card at once, each on a connection of its own: the card
// row is read under a lock in the operation's transaction, so the second desk
// sees what the first one stored, whatever its dialog showed.
#include "cardfixture.h"

#include "cardoperation.h"
#include "cdlgoper.h"
#include "plancache.h"

#include "recordsetlease.h"
#include "transactionguard.h"

#include <QLineEdit>
#include <QPushButton>

#include <future>
#include <thread>

namespace {

// The other desk: carries its operation on a connection of its own inside a
// transaction (as a charge save lends one), holds it open until this desk is
// seen waiting for the card, then commits. Constructed once the operation is
// written and its locks are held.
class COtherDesk {
public:
    COtherDesk(const QString &database, const CardOperation::Request &request)
        : m_watcher(database, true)
    {
        std::promise<void> written;
        std::future<void> ready = written.get_future();
        m_thread = std::thread([this, request, &written] {
            CRecordsetLease rs(&CTestBus::BusSend);
            CTransactionGuard transaction(rs.Get());
            m_result = CardOperation::Carry(&CTestBus::BusSend, request, rs.Get()).result;
            written.set_value();
            m_waitedFor = m_watcher.AwaitLockWait();
            m_committed = m_result == CardOperation::Result::Done && transaction.Commit();
        });
        ready.wait();
    }
    ~COtherDesk() { Join(); }

    // True when the other desk's operation was stored.
    bool Join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_committed;
    }
    // This desk waited for the other desk's commit.
    bool WaitedFor() const { return m_waitedFor; }

private:
    CTestDatabase m_watcher;
    std::thread m_thread;
    CardOperation::Result m_result = CardOperation::Result::Failed;
    bool m_committed = false;
    bool m_waitedFor = false;
};

CardOperation::Request OtherRequest(int opType, double amount, int points = 0)
{
    CardOperation::Request request;
    request.opType = opType;
    request.cardId = QStringLiteral("c1");
    request.code = QStringLiteral("001");
    request.amount = amount;
    request.points = points;
    return request;
}

class CardRacesTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        AddPlan("gold", "金卡", 10, 90, 0, 0, QString(), QString(), 1);
        AddCard("c1", "001", "p1", "gold", 100, 0, 100, 1, QString(), QStringLiteral("88"));
    }

    int Rows(int opType)
    {
        return db.Value(QStringLiteral("select count(*) from tessimoroper where opertype=%1").arg(opType)).toInt();
    }
};

TEST_F(CardRacesTest, SecondDeskSeesWhatTheFirstStored)
{
    const struct {
        const char *what;
        CardOperation::Request other;   // stored by the other desk while this one's dialog is open
        int opType;                     // this desk's operation, typed into its dialog
        const char *amount;
        const char *box;
        const char *balances;           // money|bonus|consumed|points|state
        int rows;                       // rows of this desk's type
    } cases[] = {
        {"points exchanged twice", OtherRequest(CARD_OP_POINTS_EXCHANGE, 80, 80), CARD_OP_POINTS_EXCHANGE, "80",
         "填写积分超过已有积分！", "100.00|0.00|0.00|20|1", 1},
        {"balance spent twice", OtherRequest(CARD_OP_CONSUME, 60, 60), CARD_OP_CONSUME, "60", "当前余额不足以支付金额！",
         "40.00|0.00|60.00|160|1", 1},
        {"refund of money spent meanwhile", OtherRequest(CARD_OP_CONSUME, 60, 60), CARD_OP_REFUND, "80",
         "退款金额超过会员卡账户余额 40.00，不能退款！", "40.00|0.00|60.00|160|1", 0},
        {"recharge of a card cancelled meanwhile", OtherRequest(CARD_OP_CANCEL, 0), CARD_OP_RECHARGE, "100",
         "该卡已经被注销！", "0.00|0.00|0.00|0|2", 0},
    };
    CPlanCache cache(&CTestBus::BusSend);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Exec("update tessimorbase set curcurrency=100,bonus=0,consumeall=0,npoints=100,state=1"));
        ASSERT_TRUE(db.Exec("delete from tessimoroper"));
        boxes.clear();
        CDlgOper dialog(&CTestBus::BusSend, cache, c.opType, QStringLiteral("c1"));
        ASSERT_EQ(dialog.Edit(2051)->text(), QStringLiteral("100"));
        // A refund's amount is the sum of its ways of paying out.
        dialog.Edit(c.opType == CARD_OP_REFUND ? 2998 : 2045)->setText(QString::fromUtf8(c.amount));
        dialog.Edit(1017)->setText(QStringLiteral("88"));
        COtherDesk other(db.Name(), c.other);
        dialog.Button(2069)->click();   // waits for the other desk's commit
        EXPECT_TRUE(other.Join());
        EXPECT_TRUE(other.WaitedFor());
        ASSERT_EQ(boxes.size(), c.opType == CARD_OP_REFUND ? 2 : 1);   // a refund is asked first
        EXPECT_EQ(boxes.last(), QString::fromUtf8(c.box));
        EXPECT_EQ(Balances("c1"), QString::fromUtf8(c.balances));
        EXPECT_EQ(Rows(c.opType), c.rows);
        EXPECT_TRUE(dialog.LastOperId().isEmpty());
    }
}

// The repair writes absolute balances: it must count a recharge another desk
// is storing, not overwrite it with a sum taken before that desk committed.
TEST_F(CardRacesTest, RepairWaitsForAnOperationUnderWay)
{
    ASSERT_TRUE(db.Exec("update tessimorbase set curcurrency=999,npoints=0"));   // damaged
    ASSERT_TRUE(db.Exec("insert into tessimoroper(id,cardid,code,operdate,opertype,operfee) "
                        "values('o1','c1','001','2026-01-01 08:00:00',1,100)"));
    {
        COtherDesk other(db.Name(), OtherRequest(CARD_OP_RECHARGE, 50));
        bus.Send(PM_TABLE_MAINTAIN);
        EXPECT_TRUE(other.Join());
        EXPECT_TRUE(other.WaitedFor());
    }
    EXPECT_EQ(Balances("c1"), QStringLiteral("150.00|0.00|0.00|0|1"));
}

} // namespace
