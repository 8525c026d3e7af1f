// A card of a head-office type is fetched again from the head office before
// it is used; a fake synchronisation service answers as each case says.
#include "cardfixture.h"

#include "cardonlinerefresh.h"
#include "cardoperation.h"
#include "cardpassword.h"
#include "cdlgoper.h"
#include "cdlgstart.h"
#include "plancache.h"
#include "sqlquote.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Opens the card dialogs on card c1 over a bus whose PM_SYNC_REFRESH handler records the request
// and, unless answer is negative, queues syncRefreshDone back to the asking object. A dialog sends
// its first request while it is constructed, so chainMode, headOffice, answer and the card's plan
// have to be set before that. Answers and the timeout run from the event loop, so a case opens a
// dialog, calls Settle, and then compares requests, buttons and status text.
class CardOnlineRefreshTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        AddPlan("local", "本店卡", 10, 90);
        AddPlan("hq", "总部卡", 10, 90);
        // Both plans are added with the same figures; bEdit=0 is what sets hq apart, and a card on
        // the local plan sends no request.
        ASSERT_TRUE(db.Exec("update membercat set bEdit=0 where id='hq'"));
        AddCard("c1", "M0001", "p1", "hq", 100, 0, 0, 1, QString(), CCardPassword::Stored(QStringLiteral("8888")));
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            if (QString::fromUtf8(BusArgA<PM_SETTING_GET>(a)) == QStringLiteral("IsChainMode"))
                *BusArgB<PM_SETTING_GET>(b) = chainMode;
        });
        bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b) = headOffice; });
        bus.AddHandler(PM_SYNC_REFRESH, [this](intptr_t a, intptr_t) {
            const SYNC_REQUEST *request = BusArgA<PM_SYNC_REFRESH>(a);
            const QString key = QString::fromUtf8(request->key);
            // The flags are written in hexadecimal, so 80000 in the expected strings means
            // 0x80000.
            requests << QStringLiteral("%1|%2|%3").arg(key, QString::fromUtf8(request->where)).arg(request->flags, 0, 16);
            // The balance is stored before the answer is queued, so a dialog that reads the card
            // on the answer shows 777.00 and not the 100 of SetUp. The password request has a
            // longer key and does not come in here.
            if (key == QStringLiteral("tessimorbase"))
                db.Exec("update tessimorbase set curcurrency=777 where id='c1'");   // the head office's balance arrives
            // Being queued, the answer arrives after the send has returned, and Qt drops it if the
            // asking object is gone by then.
            if (answer >= 0)
                QMetaObject::invokeMethod(request->notify, "syncRefreshDone", Qt::QueuedConnection, Q_ARG(QString, key),
                                          Q_ARG(int, answer));
        });
        // Short enough to run out within one default Settle. The value is static, so TearDown has
        // to put the long wait back for later tests.
        CCardOnlineRefresh::SetWait(50);
    }
    void TearDown() override
    {
        CCardOnlineRefresh::SetWait(30000);
        CardTest::TearDown();
    }

    // Lets queued answers and the guard run.
    static void Settle(int milliseconds = 200)
    {
        QElapsedTimer clock;
        clock.start();
        // processEvents returns at once when nothing is pending, so the clock ends the loop, not
        // an empty queue.
        while (clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    CPlanCache cache{&CTestBus::BusSend};
    QString chainMode = QStringLiteral("1");
    int32_t headOffice = 0;
    // Handed to syncRefreshDone: 1 is success, 0 failure, and a negative value leaves the request
    // unanswered.
    int answer = 1;
    QStringList requests;
};

const QString kBaseById = QStringLiteral("tessimorbase|select * from tessimorbase where id='c1'|80000");
const QString kOperations = QStringLiteral("tessimoroper|select * from tessimoroper where cardid='c1'|80480000");

TEST_F(CardOnlineRefreshTest, BranchFetchesCardThenOperations)
{
    CDlgOper dialog(&CTestBus::BusSend, cache, CARD_OP_CONSUME, QStringLiteral("c1"));
    // Until the event loop runs no answer can arrive, so the state straight after construction is
    // the waiting one.
    EXPECT_FALSE(dialog.Button(2069)->isEnabled());
    EXPECT_EQ(dialog.Status()->text(), QStringLiteral("会员卡联网更新中，请稍后！"));
    Settle();
    EXPECT_EQ(requests, (QStringList{kBaseById, kOperations}));
    EXPECT_EQ(dialog.Status()->text(), QStringLiteral("会员卡联网更新成功！"));
    EXPECT_TRUE(dialog.Button(2069)->isEnabled());
    EXPECT_EQ(dialog.Edit(2044)->text(), QStringLiteral("777.00"));

    // A typed number travels quoted.
    requests.clear();
    // The quote signs belong to the typed number and must stay inside one SQL literal. No card has
    // this number, so even the answer 1 ends in "not found" and a disabled button.
    const QString typed = QStringLiteral("X' or '1'='1");
    dialog.Edit(2042)->setText(typed);
    dialog.ReadCard();
    Settle();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first(),
              QStringLiteral("tessimorbase|select * from tessimorbase where code=%1|80000").arg(SqlQuote(typed)));
    EXPECT_EQ(dialog.Status()->text(), QStringLiteral("未找到相关会员卡！"));
    EXPECT_FALSE(dialog.Button(2069)->isEnabled());

    // The change dialog asks the same way when it opens.
    requests.clear();
    CDlgStart change(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    EXPECT_FALSE(change.Button(2001)->isEnabled());
    Settle();
    EXPECT_EQ(requests, (QStringList{kBaseById, kOperations}));
    EXPECT_TRUE(change.Button(2001)->isEnabled());
    EXPECT_EQ(change.Status()->text(), QStringLiteral("会员卡联网更新成功！"));
}

TEST_F(CardOnlineRefreshTest, NoAnswerTimesOut)
{
    answer = -1;
    CDlgOper dialog(&CTestBus::BusSend, cache, CARD_OP_CONSUME, QStringLiteral("c1"));
    Settle();
    // The request for the operations follows the card's answer, so without one it is not sent.
    EXPECT_EQ(requests, QStringList{kBaseById});
    EXPECT_EQ(dialog.Status()->text(), QStringLiteral("连接超时，无法使用！"));
    EXPECT_EQ(boxes, QStringList{"连接超时，请重试！"});
    EXPECT_FALSE(dialog.Button(2069)->isEnabled());
    EXPECT_TRUE(dialog.Button(1004)->isEnabled());
    // A late answer changes nothing.
    dialog.findChild<CCardOnlineRefresh *>()->syncRefreshDone(QStringLiteral("tessimorbase"), 1);
    Settle(20);
    EXPECT_EQ(requests, QStringList{kBaseById});
    EXPECT_EQ(dialog.Status()->text(), QStringLiteral("连接超时，无法使用！"));
}

TEST_F(CardOnlineRefreshTest, NothingAskedWithoutAHeadOfficeToAsk)
{
    // A request needs the hq plan, chain mode "1" and head 0 together; each case changes one of
    // the three.
    const struct {
        const char *what;
        const char *plan;
        const char *chain;
        int head;
    } cases[] = {{"local type", "local", "1", 0}, {"at the head office", "hq", "1", 1}, {"not chain mode", "hq", "0", 0}};
    for (const auto &c : cases) {
        requests.clear();
        ASSERT_TRUE(db.Exec(QStringLiteral("update tessimorbase set membercat='%1'").arg(c.plan)));
        chainMode = QString::fromUtf8(c.chain);
        headOffice = c.head;
        CDlgOper dialog(&CTestBus::BusSend, cache, CARD_OP_CONSUME, QStringLiteral("c1"));
        CDlgStart change(&CTestBus::BusSend, cache, QStringLiteral("c1"));
        Settle(20);
        EXPECT_TRUE(requests.isEmpty()) << c.what;
        EXPECT_TRUE(dialog.Button(2069)->isEnabled()) << c.what;
        // isHidden reports an explicit hide. isVisible would be false anyway for a dialog the test
        // does not show.
        EXPECT_TRUE(dialog.Status()->isHidden()) << c.what;
    }
    // Without a head office a password is cleared here.
    CDlgStart change(&CTestBus::BusSend, cache, QStringLiteral("c1"));
    // The settings of the last case still hold, hq with chain mode "0", so the password is emptied
    // at once without a Settle.
    change.ClearPassword();
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(db.Value("select password from tessimorbase"), QString());
}

TEST_F(CardOnlineRefreshTest, HeadOfficeClearsThePasswordFirst)
{
    // The failure has to come first: it leaves the password and no row of type 11, which the
    // success then changes to an empty password and one row.
    for (int answered : {0, 1}) {
        // The refresh at opening has to succeed in both rounds; the answer under test is set after
        // it.
        answer = 1;
        CDlgStart change(&CTestBus::BusSend, cache, QStringLiteral("c1"));
        Settle();
        requests.clear();
        boxes.clear();
        answer = answered;
        change.ClearPassword();
        EXPECT_FALSE(change.Button(2005)->isEnabled());
        Settle();
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(requests.first(), QStringLiteral("tessimorbase:clearpassword|c1|80000"));
        const QString told = answered ? QStringLiteral("密码清空成功！") : QStringLiteral("密码清空失败，请重试一次！");
        EXPECT_EQ(boxes.last(), told) << answered;
        // A failure is told in a box alone, so the status keeps the text of the refresh at
        // opening.
        EXPECT_EQ(change.Status()->text(), answered ? told : QStringLiteral("会员卡联网更新成功！")) << answered;
        EXPECT_EQ(db.Value("select password from tessimorbase").isEmpty(), answered == 1);
        EXPECT_EQ(db.Value("select count(*) from tessimoroper where opertype=11"), QString::number(answered));
        EXPECT_TRUE(change.Button(2005)->isEnabled());
    }
}

} // namespace
