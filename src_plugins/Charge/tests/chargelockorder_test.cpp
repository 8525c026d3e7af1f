// Money paths of two desks at once, each on a connection of its own: a
// void and a new receipt of one patient take their locks in one order, and
// the card side of a void is given back once however many ask for it.
#include "chargefixture.h"

#include "chargeevents.h"
#include "receiptvoid.h"
#include "recordsetlease.h"
#include "serverwait.h"
#include "testdatabase.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

class ChargeLockOrderTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.Exec("CREATE TABLE card_back (receipt char(32))"));
        CreateOperlog();
        AddPatients({QStringLiteral("P1"), QStringLiteral("PA"), QStringLiteral("PB")});
        AddWorkers({QStringLiteral("D1")});
        now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        // Both desks log on this one test connection: one at a time.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            if (reinterpret_cast<const LOG_RECORD *>(a)->token != NET_CHARGE_RECEIPT_ADDED)
                return;
            const std::lock_guard<std::mutex> hold(logMutex);
            LogReceipt(now.toString("yyyy-MM-dd HH:mm:ss"));
        });
        // A card module that checks for a reversal made before, then lets
        // the test hold it (whileReversing): a second desk not held back
        // would reverse again.
        bus.AddHandler(PM_CARD_VOID_RECEIPT, [this](intptr_t a, intptr_t b) {
            const auto *cardVoid = reinterpret_cast<const CARD_VOID *>(a);
            IDbRecordset *rs = cardVoid->connection;
            if (!rs)
                return;
            const QString reverse = QStringLiteral("'%1'").arg(QString::fromUtf8(cardVoid->voidId));
            if (Recordset::Query(rs, QStringLiteral("select receipt from card_back where receipt=%1").arg(reverse)) > 0) {
                *reinterpret_cast<int32_t *>(b) = 1;
                return;
            }
            ++reversing;
            if (whileReversing)
                whileReversing();
            if (Recordset::Execute(rs, QStringLiteral("insert into card_back values(%1)").arg(reverse)))
                *reinterpret_cast<int32_t *>(b) = 1;
        });
        Module();
    }

    void AddPaidReceipt(const QString &id)
    {
        InsertRow(QStringLiteral("receipt"),
                  {{"id", "'" + id + "'"}, {"fid", "'F" + id + "'"}, {"Client", "'P1'"}, {"date", "'20260310'"},
                   {"fee_total", "10"}, {"fee_need", "10"}, {"fee_fact", "10"}, {"ispayed", "1"}, {"section", "''"}},
                  QString());
    }

    std::mutex logMutex;
    std::atomic<int> reversing = 0;   // card steps entered
    std::function<void()> whileReversing;
};

TEST_F(ChargeLockOrderTest, CardSideGivenBackOnce)
{
    AddPaidReceipt(QStringLiteral("V"));
    AddPaidReceipt(QStringLiteral("C"));
    std::atomic<int> handled = 0;
    // The first desk's card step goes on once the second desk waits for its
    // locks, or has come into the card step beside it.
    CTestDatabase watcher(db.Name(), true);
    whileReversing = [&] {
        EXPECT_TRUE(AwaitServer([&] { return reversing > 1 || watcher.LockWaiters() > 0; }));
    };
    auto desk = [&] {
        if (ReverseCardSide(&CTestBus::BusSend, QStringLiteral("V"), QStringLiteral("C")))
            ++handled;
    };
    std::thread voiding(desk), repairing(desk);
    voiding.join();
    repairing.join();
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(db.Value("select count(*) from card_back"), "1");
}

// Each desk waits at most for the other's commit: nothing runs into a lock's
// time-out, and every void and save is stored.
TEST_F(ChargeLockOrderTest, VoidAndSaveFinishTogether)
{
    constexpr int kRounds = 4;
    for (int i = 0; i < kRounds; ++i)
        AddPaidReceipt(QStringLiteral("V%1").arg(i));
    std::atomic<int> voided = 0, saved = 0;
    std::atomic<bool> savesDone = false;
    // Each void's card step goes on once the saving desk waits for a lock.
    CTestDatabase watcher(db.Name(), true);
    whileReversing = [&] {
        EXPECT_TRUE(AwaitServer([&] { return savesDone || watcher.LockWaiters() > 0; }));
    };
    QElapsedTimer clock;
    clock.start();
    std::thread voiding([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (CancelReceipt(&CTestBus::BusSend, QStringLiteral("V%1").arg(i), false))
                ++voided;
        }
    });
    std::thread saving([&] {
        for (int i = 0; i < kRounds; ++i) {
            ChargeSaveInput input = NewReceiptInput(QStringLiteral("N%1").arg(i), QStringLiteral("P1"), true);
            if (RunSave(input) == CChargeSave::Failure::None)
                ++saved;
        }
        savesDone = true;
    });
    voiding.join();
    saving.join();
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(voided, kRounds);
    EXPECT_EQ(saved, kRounds);
    EXPECT_EQ(db.Value("select count(*) from receipt where iscancel=1 and original<>''"), QString::number(kRounds));
    EXPECT_EQ(db.Value("select count(distinct fid) from receipt where fid not like 'F%'"), QString::number(2 * kRounds));
}

// Two desks saving lines of one day, doctor and items add to the same summary
// rows, in opposite item order: each waits for the other's commit, neither's
// lines or receipts are lost and no save fails on a deadlock.
TEST_F(ChargeLockOrderTest, TwoDesksSavingOneDayItemBothCount)
{
    constexpr int kRounds = 5;
    std::atomic<int> saved = 0;
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    const auto desk = [&](const QString &prefix, const QStringList &items) {
        for (int i = 0; i < kRounds; ++i) {
            ChargeSaveInput input = NewReceiptInput(prefix + QString::number(i), QStringLiteral("P") + prefix, false);
            input.receipt.SetServer(QStringLiteral("D1"));
            for (const QString &item : items) {
                ChargeSaveLine line;
                line.name = item;
                line.quantity = 1;
                line.fee = line.discountFee = line.factPay = 10;
                line.changed = true;
                input.lines << line;
            }
            const CChargeSave::Failure failure = RunSave(input);
            if (failure == CChargeSave::Failure::None)
                ++saved;
            else {
                const std::lock_guard<std::mutex> hold(failuresMutex);
                failures.push_back(prefix.toStdString() + std::to_string(static_cast<int>(failure)));
            }
        }
    };
    std::thread first(desk, QStringLiteral("A"), QStringList {QStringLiteral("补牙"), QStringLiteral("洁牙")});
    std::thread second(desk, QStringLiteral("B"), QStringList {QStringLiteral("洁牙"), QStringLiteral("补牙")});
    first.join();
    second.join();
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(saved, 2 * kRounds);
    const QString count = QString::number(2 * kRounds), amount = QString::number(20 * kRounds) + ".0000";
    EXPECT_EQ(db.Rows("SELECT Server, name, line_count, discount_fee FROM day_items ORDER BY name"),
              (QList<QStringList> {{"D1", "洁牙", count, amount}, {"D1", "补牙", count, amount}}));
    // Their receipts add to the same rows of the receipts' summary, by day, by month and by stored date.
    EXPECT_EQ(db.Rows("SELECT grain, staff, receipt_count FROM day_receipts WHERE kind='Server' ORDER BY grain"),
              (QList<QStringList> {{"d", "D1", count}, {"m", "D1", count}, {"s", "D1", count}}));
}

} // namespace
