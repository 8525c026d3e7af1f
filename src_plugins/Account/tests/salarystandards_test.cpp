// A worker's salary standard and the salary items, against the fixture
// server: what opening the standard stores, the totals while editing, an OK
// that stores all or nothing, and item renames that fail.
#include "accountfixture.h"

#include "cconfigsalary.h"
#include "cworkersalary.h"
#include "salarydata.h"
#include "salaryitems.h"
#include "salarystanrecord.h"

#include "gridctrl.h"
#include "gridtyping.h"
#include "lockwaitender.h"
#include "systemtexts.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <atomic>
#include <functional>

#include <thread>

namespace {

class SalaryStandardTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Start(true);
    }
    void TearDown() override
    {
        CConfigSalary::SetNameAsker({});
        AccountTest::TearDown();
    }

    static QString Total(CWorkerSalary &dialog, const char *name)
    {
        return dialog.findChild<QLabel *>(QLatin1String(name))->text();
    }

    static void Type(CGridCtrl *grid, int row, const char *amount)
    {
        grid->SetItemText(row, 1, QLatin1String(amount));
        NM_GRIDVIEW nm;
        nm.idFrom = grid->GetDlgCtrlID();
        nm.code = GVN_ENDLABELEDIT;
        nm.iRow = row;
        nm.iColumn = 1;
        emit grid->notify(nm);
    }
};

} // namespace

TEST_F(SalaryStandardTest, OpeningStoresAZeroStandardPerItemThatCancelKeeps)
{
    {
        CWorkerSalary dialog(Bus(), QStringLiteral("d1"), nullptr);
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("workerName"))->text(), QStringLiteral("李医生"));
        EXPECT_EQ(dialog.Additions()->GetRowCount(), 5);   // header and four additions
        EXPECT_EQ(dialog.Deductions()->GetItemText(1, 0), QStringLiteral("四金扣除"));
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        dialog.reject();
    }
    EXPECT_EQ(db.Rows("select salary, value from salaryinit where worker='d1' order by salary"),
              (QList<QStringList>{{"1", "0"}, {"2", "0"}, {"3", "0"}, {"4", "0"}, {"5", "0"}}));
}

TEST_F(SalaryStandardTest, EditedAmountMovesTheTotalsAndOkStoresEveryStandard)
{
    ASSERT_TRUE(db.Exec("insert into salaryinit(id,worker,salary,value) values('i1','d1','1',100),('i5','d1','5',30)"));
    CWorkerSalary dialog(Bus(), QStringLiteral("d1"), nullptr);
    EXPECT_EQ(Total(dialog, "additionTotal"), QStringLiteral("100.00"));
    EXPECT_EQ(Total(dialog, "total"), QStringLiteral("70.00"));
    Type(dialog.Additions(), 1, "150");
    EXPECT_EQ(Total(dialog, "additionTotal"), QStringLiteral("150.00"));
    EXPECT_EQ(Total(dialog, "deductionTotal"), QStringLiteral("30.00"));
    EXPECT_EQ(Total(dialog, "total"), QStringLiteral("120.00"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    Type(dialog.Additions(), 4, "12345.67");
    ASSERT_TRUE(dialog.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("worker-salary.png")));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.Rows("select salary, value from salaryinit where worker='d1' order by salary"),
              (QList<QStringList>{{"1", "150"}, {"2", "0"}, {"3", "0"}, {"4", "12345.67"}, {"5", "30"}}));
}

TEST_F(SalaryStandardTest, FailedOkStoresNothingAndStaysOpen)
{
    CWorkerSalary dialog(Bus(), QStringLiteral("d1"), nullptr);
    ASSERT_TRUE(db.Exec("CREATE TRIGGER standard_refuse BEFORE UPDATE ON salaryinit FOR EACH ROW "
                        "IF NEW.salary='5' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF"));
    Type(dialog.Additions(), 1, "3000");
    Type(dialog.Deductions(), 1, "300");
    dialog.accept();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kOperationFailed)});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.Value("select sum(value) from salaryinit where worker='d1'"), QStringLiteral("0"));
}

TEST_F(SalaryStandardTest, FailedRenameKeepsTheOldNameInListAndCache)
{
    CConfigSalary dialog(Bus(), nullptr);
    QListWidget *list = dialog.List(true);
    ASSERT_EQ(list->count(), 4);
    list->setCurrentRow(3);
    CConfigSalary::SetNameAsker([](QString &name) {
        name = QStringLiteral("夜班费");
        return true;
    });
    ASSERT_TRUE(db.Exec("CREATE TRIGGER item_refuse BEFORE UPDATE ON salarystan FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'"));
    dialog.OnRename(true);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("加班费"));
    EXPECT_EQ(SalaryItems::Find(QStringLiteral("4"))->GetName(), QStringLiteral("加班费"));

    ASSERT_TRUE(db.Exec("DROP TRIGGER item_refuse"));
    dialog.OnRename(true);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("夜班费"));
    EXPECT_EQ(db.Value("select name from salarystan where id='4'"), QStringLiteral("夜班费"));

    dialog.OnAdd(false);   // a new deduction, at the end of its list and of the cache
    EXPECT_EQ(dialog.List(false)->count(), 2);
    EXPECT_EQ(GetSalaryItems(false).last()->GetAddItem(), 0);
}

// Another desk holds the row: the window stays alive while the write waits,
// the user is told the database is busy, nothing is stored, and the same
// action stores once the lock is gone.
TEST_F(SalaryStandardTest, WritesMeetingALockAreToldBusyAndTheNextOneStores)
{
    CWorkerSalary standard(Bus(), QStringLiteral("d1"), nullptr);
    CConfigSalary items(Bus(), nullptr);
    items.List(true)->setCurrentRow(3);
    CConfigSalary::SetNameAsker([](QString &name) {
        name = QStringLiteral("夜班费");
        return true;
    });
    struct Case {
        const char *action;
        const char *lock;
        std::function<void()> run;
        const char *stored;
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {"ok", "select id from salaryinit where worker='d1' and salary='1' for update",
         [&] {
             Type(standard.Additions(), 1, "2500");
             standard.accept();
         },
         "select value from salaryinit where worker='d1' and salary='1'", "0", "2500"},
        {"rename", "select id from salarystan where id='4' for update", [&] { items.OnRename(true); },
         "select name from salarystan where id='4'", "加班费", "夜班费"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        ASSERT_TRUE(db.Exec("START TRANSACTION"));
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.lock)));
        {
            CLockWaitEnder ender(db);
            c.run();
            EXPECT_GE(ender.Ended(), 1) << c.action;
            EXPECT_GE(ender.Ticks(), 8) << c.action << ": the interface thread ran during the wait";
        }
        ASSERT_TRUE(db.Exec("ROLLBACK"));
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)}) << c.action;
        EXPECT_EQ(db.Value(QString::fromUtf8(c.stored)), QString::fromUtf8(c.before)) << c.action;
        c.run();
        EXPECT_EQ(db.Value(QString::fromUtf8(c.stored)), QString::fromUtf8(c.after)) << c.action;
    }
    EXPECT_EQ(standard.result(), QDialog::Accepted);
    EXPECT_EQ(items.List(true)->item(3)->text(), QStringLiteral("夜班费"));
    EXPECT_EQ(SalaryItems::Find(QStringLiteral("4"))->GetName(), QStringLiteral("夜班费"));
}

TEST_F(SalaryStandardTest, ItemDialogWithoutTheRightIsRefusedAndDisabled)
{
    fakes.heldRights = {810};
    CConfigSalary dialog(Bus(), nullptr);
    EXPECT_EQ(boxes.size(), 1);
    for (QWidget *control : dialog.findChildren<QWidget *>())
        if (qobject_cast<QListWidget *>(control) || qobject_cast<QPushButton *>(control)) {
            EXPECT_FALSE(control->isEnabled());
        }
}

// Two desks store the same worker's standards from the same loaded values at
// the same moment: each item ends as one row holding one desk's amount, and
// the later desk is refused rather than overwriting it.
TEST_F(SalaryStandardTest, StandardsSavedAtTwoDesksAtOnceStayOneRowEach)
{
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        const QString item = QString::number(100 + round);
        std::atomic<int> ready {0};
        std::atomic<int> saved {0};
        auto desk = [&](double amount) {
            ++ready;
            while (ready < 2) {
            }
            QList<SalaryData::Standard> standards {{item, amount, QString()}};
            if (SalaryData::SaveStandards(Bus(), QStringLiteral("d1"), standards) == SalaryData::SaveResult::Saved)
                ++saved;
        };
        std::thread first(desk, 10.0), second(desk, 20.0);
        first.join();
        second.join();
        EXPECT_EQ(saved.load(), 1) << "round " << round;
        const QString rows = QStringLiteral("select count(*) from salaryinit where worker='d1' and salary='%1'");
        EXPECT_EQ(db.Value(rows.arg(item)), QStringLiteral("1")) << "round " << round;
    }
}

// The other desk stores the worker's standard in a transaction still open
// when this desk opens the worker: the opening waits for it and reads its
// amount instead of storing a second standard of the item.
TEST_F(SalaryStandardTest, OpeningWaitsForAStandardTheOtherDeskIsStoring)
{
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("insert into salaryinit(id,worker,salary,value) values('s9','d1','1',3500)"));
    double read = -1;
    std::thread desk([&] { read = SalaryData::GetStandard(Bus(), QStringLiteral("d1"), QStringLiteral("1")); });
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("COMMIT"));
    desk.join();
    EXPECT_EQ(read, 3500);
    EXPECT_EQ(db.Value("select count(*) from salaryinit where worker='d1' and salary='1'"), QStringLiteral("1"));
}

// Desk B changes the worker's base while desk A has the dialog open: A's OK
// writes only the deduction it changed and B's base stays; when both changed
// the same amount, A is refused and told, and B's amount stays.
TEST_F(SalaryStandardTest, OkWritesOnlyTheAmountsChangedHereAndIsRefusedOnTheOtherDesksChange)
{
    ASSERT_TRUE(db.Exec("insert into salaryinit(id,worker,salary,value) values('i1','d1','1',3000),('i5','d1','5',300)"));
    {
        CWorkerSalary dialog(Bus(), QStringLiteral("d1"), nullptr);
        ASSERT_TRUE(db.Exec("update salaryinit set value=3500 where id='i1'"));
        Type(dialog.Deductions(), 1, "250");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(boxes.isEmpty());
    }
    EXPECT_EQ(db.Rows("select salary, value from salaryinit where worker='d1' and salary in ('1','5') order by salary"),
              (QList<QStringList>{{"1", "3500"}, {"5", "250"}}));

    CWorkerSalary dialog(Bus(), QStringLiteral("d1"), nullptr);
    ASSERT_TRUE(db.Exec("update salaryinit set value=3600 where id='i1'"));
    Type(dialog.Additions(), 1, "4000");
    Type(dialog.Deductions(), 1, "200");
    dialog.accept();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.Rows("select salary, value from salaryinit where worker='d1' and salary in ('1','5') order by salary"),
              (QList<QStringList>{{"1", "3600"}, {"5", "250"}}));
}

// The other desk holds the standard's row in an open transaction: this
// desk's save waits for it and then sees the amount it committed.
TEST_F(SalaryStandardTest, SaveWaitingForTheOtherDesksLockIsRefusedByItsChange)
{
    ASSERT_TRUE(db.Exec("insert into salaryinit(id,worker,salary,value) values('i1','d1','1',3000)"));
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("update salaryinit set value=3500 where id='i1'"));
    SalaryData::SaveResult result = SalaryData::SaveResult::Saved;
    std::thread desk([&] {
        QList<SalaryData::Standard> standards {{QStringLiteral("1"), 4000, QStringLiteral("3000")}};
        result = SalaryData::SaveStandards(Bus(), QStringLiteral("d1"), standards);
    });
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("COMMIT"));
    desk.join();
    EXPECT_EQ(result, SalaryData::SaveResult::ChangedElsewhere);
    EXPECT_EQ(db.Value("select value from salaryinit where id='i1'"), QStringLiteral("3500"));
}

// Units, separators, words and a minus are refused at the cell, which goes
// back to the amount it held; nothing of them reaches the totals or a save.
TEST_F(SalaryStandardTest, AmountsThatAreNotAmountsAreRefusedAtTheCell)
{
    ASSERT_TRUE(db.Exec("insert into salaryinit(id,worker,salary,value) values('i1','d1','1',3000)"));
    CWorkerSalary dialog(Bus(), QStringLiteral("d1"), nullptr);
    for (const char *typed : {"3千", "3,500", "abc", "-500", "3500元", "1e3"}) {
        boxes.clear();
        Type(dialog.Additions(), 1, typed);
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kWrongAmount)}) << typed;
        EXPECT_EQ(dialog.Additions()->GetItemText(1, 1), QStringLiteral("3000.00")) << typed;
        EXPECT_EQ(Total(dialog, "additionTotal"), QStringLiteral("3000.00")) << typed;
    }
    boxes.clear();
    Type(dialog.Additions(), 1, "3500.5");
    EXPECT_TRUE(boxes.isEmpty());
    dialog.accept();
    EXPECT_EQ(db.Value("select value from salaryinit where id='i1'"), QStringLiteral("3500.5"));
}

// Typed key by key into a standard's cell: what the shared parser refuses
// cannot be typed at all, so the cell holds what is left and the totals follow.
TEST_F(SalaryStandardTest, TypedKeysThatAreNoAmountNeverReachTheCell)
{
    CWorkerSalary dialog(Bus(), QStringLiteral("d1"), nullptr);
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"12.5", "12.50"}, {"-3", "3.00"},   {"1,234", "1234.00"}, {"50元", "50.00"},
                 {"abc", "0.00"},   {"", "0.00"},     {"-0", "0.00"},       {"1e3", "13.00"}};
    for (const auto &c : cases) {
        boxes.clear();
        EXPECT_EQ(TypeIntoGridCell(dialog.Additions(), 1, 1, QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(Total(dialog, "additionTotal"), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_TRUE(boxes.isEmpty()) << c.typed;
    }
    TypeIntoGridCell(dialog.Additions(), 1, 1, QStringLiteral("3500.5"));
    dialog.accept();
    EXPECT_EQ(db.Value("select value from salaryinit where worker='d1' and salary='1'"), QStringLiteral("3500.5"));
}
