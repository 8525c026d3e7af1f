// Every card write's log lines, which the transfer station makes its tasks
// from, go on the write's own connection inside its transaction: a write
// killed at its commit leaves neither its rows nor its lines, a write that
// commits leaves both.
#include "cardfixture.h"

#include "cardlog.h"
#include "cardopening.h"
#include "carddata.h"
#include "deadlockingdesk.h"
#include "recordsetlease.h"
#include "serverwait.h"
#include "sqlquote.h"

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

class CardLogLinesTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        AddPlan("gold", "金卡", 10, 90);
        ASSERT_TRUE(db.Exec("CREATE TABLE logged(line varchar(300))"));
        ASSERT_TRUE(db.Exec("CREATE TABLE IF NOT EXISTS receipt(id char(32) primary key)"));
        // The log module's part: the line on the caller's connection, never
        // on a connection of its own.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            LOG_RECORD *record = BusArgA<PM_LOG_WRITE>(a);
            // The first line of a write's first run meets the deadlocking desk,
            // which the server lets go on; the write's transaction ends.
            if (deadlocking && record->connection && !std::exchange(crossed, true)
                && !deadlocking->Cross(record->connection)) {
                record->objId = nullptr;
                return;
            }
            const QString line = QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(record->oper), QString::fromUtf8(record->obj))
                                     .arg(record->token, 0, 16);
            if (!record->connection
                || !Recordset::Execute(record->connection, QStringLiteral("insert into logged values(%1)").arg(SqlQuote(line)))) {
                record->objId = nullptr;
                return;
            }
            if (++linesWritten == killAfterLines)
                KillSession(record->connection);
        });
    }

    // The write's session ends as a kill at its commit would end it: after
    // its last statement, before COMMIT.
    void KillSession(IDbRecordset *connection)
    {
        ASSERT_GT(Recordset::Query(connection, QStringLiteral("select connection_id() as id")), 0);
        ASSERT_TRUE(db.Exec(QStringLiteral("KILL %1").arg(Recordset::Field(connection, "id"))));
    }

    QStringList Lines()
    {
        QStringList lines;
        for (const QStringList &row : db.Rows("select line from logged"))
            lines << row[0];
        return lines;
    }

    static CardOpening::Card NewCard(const char *code)
    {
        CardOpening::Card card;
        card.code = QString::fromUtf8(code);
        card.name = QStringLiteral("王晓梅");
        card.planId = QStringLiteral("gold");
        card.planName = QStringLiteral("金卡");
        card.amount = 100;
        return card;
    }

    // Every card write with its log lines, as the windows and the bus run it.
    struct WriteCase {
        const char *what;
        std::function<void()> before;
        std::function<bool()> write;
        const char *written;   // a statement whose value is 1 once the write is stored
        QStringList lines;
        bool tells = true;   // the write itself tells the other desks (else its window does)
    };
    std::vector<WriteCase> Writes();

    int linesWritten = 0;
    int killAfterLines = 0;   // 0: no kill
    CDeadlockingDesk *deadlocking = nullptr;
    bool crossed = false;
};

std::vector<CardLogLinesTest::WriteCase> CardLogLinesTest::Writes()
{
    const PFN_BUS_SEND send = &CTestBus::BusSend;
    const auto opened = [](CardOpening::Outcome outcome) { return outcome.result == CardOpening::Result::Done; };
    const auto changeCode = [send, opened] {
        CardRow card = CardData::ById(send, QStringLiteral("c1"));
        return card && opened(CardOpening::Change(send, *card, NewCard("N1"), QStringLiteral("会员卡号：M1->N1")));
    };
    const auto voidReceipt = [send] {
        CARD_VOID request;
        request.receiptId = "r1";
        request.voidId = "v1";
        int32_t done = 0;
        BusSend<PM_CARD_VOID_RECEIPT>(send, &request, &done);
        return done == 1;
    };
    const auto reconcile = [send] {
        return CardLog::Reconcile(send, QStringLiteral("c1"), CardLogRules::Sums{},
                                  [send](IDbRecordset *rs, const CardLogRules::Sums &) {
                                      return CardOperation::Log(send, "更新", "会员", QStringLiteral("c1"), QStringLiteral("合计"),
                                                                0, rs);
                                  })
                   .result
               == CardLog::Reconciled::Done;
    };
    const auto deleteAbnormal = [send] {
        return CardLog::DeleteAbnormal(send, QStringLiteral("o1"), [send](IDbRecordset *rs) {
                   return CardOperation::Log(send, "删除", "会员", QStringLiteral("o1"), QStringLiteral("o1"),
                                             NET_CARD_OPERATION_DELETED, rs);
               })
               == CardLog::Deleted::Done;
    };
    const auto deleteCard = [send] {
        QString section;
        return CardData::DeleteCancelled(send, QStringLiteral("c1"), &section, [send](IDbRecordset *rs) {
                   return CardOperation::Log(send, "删除", "会员", QStringLiteral("c1"), QStringLiteral("c1"), NET_CARD_DELETED, rs);
               })
               == CardData::DeleteResult::Deleted;
    };
    return {
        {"opening", [] {}, [send, opened] { return opened(CardOpening::Open(send, NewCard("M9"), QStringLiteral("2026-03-15 10:00:00"))); },
         "select count(*) from tessimorbase b join tessimoroper o on o.cardid=b.id where b.code='M9'",
         {"充值|会员|5090", "开卡|会员|5091"}},
        {"batch opening", [] {},
         [send, opened] { return opened(CardOpening::OpenInBatch(send, NewCard("B9"), QStringLiteral("2026-03-15 10:00:00"))); },
         "select count(*) from tessimorbase b join tessimoroper o on o.cardid=b.id where b.code='B9'",
         {"开卡|会员|5090", "开卡|会员|5091"}},
        {"card change", [this] { AddCard("c1", "M1", "p1", "gold", 50); }, changeCode,
         "select count(*) from tessimorbase where code='N1'", {"修改|会员操作|5090", "修改|会员|5092"}},
        {"password cleared", [this] { AddCard("c1", "M1", "p1", "gold", 50, 0, 0, 1, QString(), QStringLiteral("x")); },
         [send, opened] { return opened(CardOpening::ClearPassword(send, QStringLiteral("c1"), QStringLiteral("M1"))); },
         "select count(*) from tessimorbase where password=''", {"修改|会员操作|5090", "修改|会员|5092"}},
        {"receipt voided",
         [this] {
             AddCard("c1", "M1", "p1", "gold", 50);
             ASSERT_TRUE(db.Exec("insert into tessimoroper(id,code,cardid,operdate,opertype,operfee,receipt) "
                                 "values('o1','M1','c1','2026-03-15 09:00:00',3,30,'r1')"));
         },
         voidReceipt, "select count(*) from tessimoroper where receipt='v1'", {"新增|会员作废补款|5090"}},
        {"figures reconciled", [this] { AddCard("c1", "M1", "p1", "gold", 50); }, reconcile,
         "select count(*) from tessimorbase where curcurrency=0", {"更新|会员|0"}, false},
        {"abnormal consumption deleted",
         [this] {
             AddCard("c1", "M1", "p1", "gold", 50);
             ASSERT_TRUE(db.Exec("insert into tessimoroper(id,code,cardid,operdate,opertype,operfee,receipt) "
                                 "values('o1','M1','c1','2026-03-15 09:00:00',3,30,'gone')"));
         },
         deleteAbnormal, "select count(*)=0 from tessimoroper", {QStringLiteral("删除|会员|%1").arg(NET_CARD_OPERATION_DELETED, 0, 16)}, false},
        {"cancelled card deleted", [this] { AddCard("c1", "M1", "p1", "gold", 0, 0, 0, 2); }, deleteCard,
         "select count(*)=0 from tessimorbase", {QStringLiteral("删除|会员|%1").arg(NET_CARD_DELETED, 0, 16)}, false},
    };
}

// A write killed after its last statement leaves neither rows nor lines; committed, both.
TEST_F(CardLogLinesTest, KilledAtCommitLeavesNoLine)
{
    for (const WriteCase &c : Writes()) {
        for (const bool killed : {true, false}) {
            ASSERT_TRUE(db.Exec("delete from tessimorbase") && db.Exec("delete from tessimoroper") && db.Exec("delete from logged"));
            c.before();
            linesWritten = 0;
            killAfterLines = killed ? int(c.lines.size()) : 0;
            fakes.sent.clear();
            EXPECT_EQ(c.write(), !killed) << c.what << (killed ? " killed" : "");
            EXPECT_EQ(db.Value(QString::fromUtf8(c.written)), killed ? QStringLiteral("0") : QStringLiteral("1"))
                << c.what << (killed ? " killed" : "");
            EXPECT_EQ(Lines(), killed ? QStringList() : c.lines) << c.what << (killed ? " killed" : "");
            // Other desks hear only of what was stored.
            if (c.tells) {
                EXPECT_EQ(fakes.sent.isEmpty(), killed) << c.what;
            }
        }
    }
}

// The server ends a write's transaction for a deadlock with another desk:
// the write runs once more from what it was given and is stored once, with
// its lines once.
TEST_F(CardLogLinesTest, AWriteEndedByADeadlockRunsOnceMore)
{
    for (const WriteCase &c : Writes()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Exec("delete from tessimorbase") && db.Exec("delete from tessimoroper") && db.Exec("delete from logged"));
        ASSERT_TRUE(db.Exec("DROP TABLE IF EXISTS deadlock_pair, deadlock_bulk"));
        c.before();
        CDeadlockingDesk otherDesk(db);
        ASSERT_TRUE(otherDesk.IsReady());
        deadlocking = &otherDesk;
        crossed = false;
        EXPECT_TRUE(c.write());
        deadlocking = nullptr;
        EXPECT_TRUE(crossed);
        EXPECT_TRUE(otherDesk.Committed()) << otherDesk.Error().toStdString();
        EXPECT_EQ(db.Value(QString::fromUtf8(c.written)), QStringLiteral("1"));
        EXPECT_EQ(Lines(), c.lines);
    }
}

// A line the log does not take stores nothing of the write.
TEST_F(CardLogLinesTest, ALineTheLogRefusesStoresNothing)
{
    ASSERT_TRUE(db.Exec("CREATE TRIGGER log_refused BEFORE INSERT ON logged FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'"));
    EXPECT_EQ(CardOpening::Open(&CTestBus::BusSend, NewCard("M9"), QStringLiteral("2026-03-15 10:00:00")).result,
              CardOpening::Result::Failed);
    EXPECT_EQ(db.Value("select count(*) from tessimorbase"), QStringLiteral("0"));
    EXPECT_EQ(db.Value("select count(*) from tessimoroper"), QStringLiteral("0"));
    EXPECT_TRUE(fakes.sent.isEmpty());
}

// A change whose lines the log refuses leaves the card as the dialog changed
// it, so the next try writes the new number instead of finding nothing changed.
TEST_F(CardLogLinesTest, ARefusedChangeIsWrittenByTheNextTry)
{
    const PFN_BUS_SEND send = &CTestBus::BusSend;
    AddCard("c1", "M1", "p1", "gold", 50);
    CardRow card = CardData::ById(send, QStringLiteral("c1"));
    ASSERT_TRUE(card);
    const QString text = QStringLiteral("会员卡号：M1->N1");
    ASSERT_TRUE(db.Exec("CREATE TRIGGER log_refused BEFORE INSERT ON logged FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'"));
    EXPECT_EQ(CardOpening::Change(send, *card, NewCard("N1"), text).result, CardOpening::Result::Failed);
    EXPECT_EQ(db.Value("select code from tessimorbase"), QStringLiteral("M1"));
    ASSERT_TRUE(db.Exec("DROP TRIGGER log_refused"));
    EXPECT_EQ(CardOpening::Change(send, *card, NewCard("N1"), text).result, CardOpening::Result::Done);
    EXPECT_EQ(db.Value("select code from tessimorbase"), QStringLiteral("N1"));
    EXPECT_EQ(Lines(), (QStringList{"修改|会员操作|5090", "修改|会员|5092"}));
}

} // namespace

// A cancelled card another desk holds: the delete's locking read that ends
// in a lock-wait time-out is a failure (busy, to be tried again), not "the
// card is no longer cancelled"; once the hold is gone the card goes.
TEST_F(CardLogLinesTest, AHeldCardsDeleteFailsInsteadOfFindingItChanged)
{
    AddCard("c1", "M1", "p1", "gold", 0, 0, 0, 2);
    const PFN_BUS_SEND send = &CTestBus::BusSend;
    const auto deleteCard = [send] {
        QString section;
        return CardData::DeleteCancelled(send, QStringLiteral("c1"), &section, [](IDbRecordset *) { return true; });
    };
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("SELECT id FROM tessimorbase WHERE id='c1' FOR UPDATE"));
    CardData::DeleteResult held = CardData::DeleteResult::Deleted;
    std::thread otherDesk([&] { held = deleteCard(); });
    int ended = 0;
    EXPECT_TRUE(AwaitServer([&] { return (ended = db.EndLockWaits()) > 0; }));
    otherDesk.join();
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_GT(ended, 0);
    EXPECT_EQ(held, CardData::DeleteResult::Failed);
    EXPECT_EQ(db.Value("select count(*) from tessimorbase"), QStringLiteral("1"));
    EXPECT_EQ(deleteCard(), CardData::DeleteResult::Deleted);
    EXPECT_EQ(db.Value("select count(*) from tessimorbase"), QStringLiteral("0"));
}
