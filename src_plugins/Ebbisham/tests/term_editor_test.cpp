// The term maintenance dialogs on a database of their own: add, edit,
// delete and move change table, list and cache together; a move whose
// second statement fails leaves both codes as they were.
#include "ashgrove.h"
#include "dlg_class.h"
#include "dlg_class_new.h"
#include "lockwaitender.h"
#include "systemtexts.h"
#include "termmodule.h"
#include "tablerecord.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives each test a fresh database and two module objects: the plugin loaded on the bus, which
// creates the table, and terms, built here so that a test can look into its cache. The dialogs
// under test work on terms, so the plugin's own cache plays no part in the checks.
class TermEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name in lower case keeps the databases apart, so two tests may not differ in
        // case alone.
        const QString name = QStringLiteral("termed_") +
                             QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
        db = std::make_unique<CTestDatabase>(name);
        ASSERT_TRUE(db->IsReady()) << db->LastError().toStdString();
        ASSERT_TRUE(db->UseForDatabaseModule());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Ebbisham"))) << bus.LastError().toStdString();
        bus.RunHostInit();
        // Version 0 stands for no table yet, so the upgrade creates it and adds the eleven seed
        // terms of class 16.
        int32_t version = 0;
        bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>("term"), reinterpret_cast<intptr_t>(&version));
        ASSERT_EQ(version, 6);
        terms = std::make_unique<CTermModule>(&CTestBus::BusSend, nullptr);
        // The order matters: 科室 comes first, so row 0 of the list is its header, which the tests
        // select to preset that class.
        const TERM_CLASS classes[] = {{45, "科室"}, {16, "收费项目"}};
        for (const TERM_CLASS &c : classes)
            terms->OnRegisterClass(&c);
        // Every message is recorded and answered at once, so no box can hold up a test run.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return answer;
        });
    }

    void TearDown() override
    {
        // The answerer captures this fixture and must be gone before the fixture is. The module
        // object is released while the bus is still up.
        SetMessageBoxAnswerer({});
        terms.reset();
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }

    // Runs action while the term dialog it opens gets name typed and is saved;
    // a dialog still open after saving is cancelled.
    static void WithTermDialog(const QString &name, const std::function<void()> &action)
    {
        bool seen = false;
        // The timer has to be set before action runs, because action blocks in the dialog's own
        // event loop, and that loop is what fires it.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<CDlg_Class_New *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            // Setting the name also derives the initials through the dialog's change handler, so
            // no test types them.
            dialog->findChild<QTextEdit *>(QStringLiteral("name"))->setPlainText(name);
            dialog->accept();
            // A refused save leaves the dialog open; without this reject, action would never
            // return.
            if (dialog->isVisible())
                dialog->reject();
        });
        action();
        // Catches an action that opened no term dialog, which would otherwise pass as a change
        // without effect.
        EXPECT_TRUE(seen);
    }

    // Reads the names under one caption in the order shown, so a comparison also checks the order.
    QStringList Items(CAshgrove *list, const QString &caption)
    {
        QStringList items;
        for (int i = 0; i < list->GetCategoryItemCount(caption); ++i)
            items << list->GetCategoryItemName(caption, i);
        return items;
    }

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CTermModule> terms;
    QStringList boxes;
    // With Yes as the answer, the question before a delete is agreed to.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

// The list is addressed by caption, so these two must equal the captions registered in SetUp.
const QString kSeeds = QStringLiteral("收费项目");
const QString kDepartments = QStringLiteral("科室");

// The steps build on each other: each one's expected state is the starting point of the next, so
// they can't be reordered or run alone.
TEST_F(TermEditorTest, AddEditDeleteAndMoveKeepTableListAndCacheTogether)
{
    CDlg_Class dialog(*terms, &CTestBus::BusSend);
    CAshgrove *list = dialog.List();
    ASSERT_EQ(Items(list, kSeeds).size(), 11);

    struct Step {
        const char *what;
        std::function<void()> run;
        QStringList departments;                  // list items of 科室 afterwards
        QString departmentRows;                   // "code name spell;" from table term, class 45
        QString firstSeeds;                       // first three seeds in the list
    };
    const QString seedRows = QStringLiteral("select group_concat(name order by code separator ',') from term where class=16");
    const QString departmentRows = QStringLiteral(
        "select group_concat(concat(code,' ',name,' ',spell) order by code separator ';') from term where class=45");
    const QList<Step> steps = {
        {"add to the selected class",
         [&] {
             list->SetCurSel(0);   // the header of 科室: its class is preselected
             // The first term of class 45 gets code 1, since the class is still empty.
             WithTermDialog(QStringLiteral("口腔外科"), [&] { dialog.OnAdd(); });
         },
         {"口腔外科"}, "1 口腔外科 kqwk", "洁治费,治疗费,拔牙费"},
        {"add a name with an apostrophe: the cache keeps the stored text",
         [&] { WithTermDialog(QStringLiteral("Dr's 科"), [&] { dialog.OnAdd(); }); },
         {"口腔外科", "Dr`s 科"}, "1 口腔外科 kqwk;2 Dr`s 科 Dr`s k", "洁治费,治疗费,拔牙费"},
        {"edit changes name and spell only",
         [&] {
             // Item 0 is the term added first. It keeps code 1 through the edit, while the
             // initials follow the new name to "xfk".
             list->SetCurSel(kDepartments, 0);
             WithTermDialog(QStringLiteral("修复科"), [&] { dialog.OnEdit(); });
         },
         {"修复科", "Dr`s 科"}, "1 修复科 xfk;2 Dr`s 科 Dr`s k", "洁治费,治疗费,拔牙费"},
        {"delete after yes",
         [&] {
             // Item 1 is the term with the back-quote, so the remaining one keeps code 1.
             list->SetCurSel(kDepartments, 1);
             dialog.OnDelete();
         },
         {"修复科"}, "1 修复科 xfk", "洁治费,治疗费,拔牙费"},
        {"up on the first term does nothing",
         [&] {
             // There is no neighbour above to swap with, so codes and list must stay as they are.
             list->SetCurSel(kSeeds, 0);
             dialog.OnMoveUp();
         },
         {"修复科"}, "1 修复科 xfk", "洁治费,治疗费,拔牙费"},
        {"down swaps the codes",
         [&] {
             // 洁治费 goes from 1 to 2 and 治疗费 from 2 to 1; 拔牙费 stays at 3.
             list->SetCurSel(kSeeds, 0);
             dialog.OnMoveDown();
         },
         {"修复科"}, "1 修复科 xfk", "治疗费,洁治费,拔牙费"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(Items(list, kDepartments), step.departments);
        EXPECT_EQ(db->Value(departmentRows), step.departmentRows);
        // The query returns all the seeds but a step names just three, hence the comparison of the
        // beginning.
        EXPECT_TRUE(db->Value(seedRows).startsWith(step.firstSeeds)) << db->Value(seedRows).toStdString();
        EXPECT_EQ(Items(list, kSeeds).mid(0, 3).join(','), step.firstSeeds);
    }
    // One box in the whole run, the question before the delete: neither the saves nor the move at
    // the top edge may show a message.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定要删除吗?")});

    // The cache: names as stored, the moved term after its neighbour with the swapped code.
    TERM_LIST departments;
    // The cache already holds terms and is not read again, so this shows what the dialogs put
    // there, not a new look at the table.
    terms->OnList(45, &departments);
    ASSERT_EQ(departments.size(), 1u);
    EXPECT_EQ(departments.front()->name, QStringLiteral("修复科"));
    TERM_LIST seeds;
    terms->OnList(16, &seeds);
    EXPECT_EQ(seeds.front()->name, QStringLiteral("治疗费"));
    EXPECT_EQ(seeds.front()->code, 1);
}

// A long name is saved with every character; only its initials are cut to
// their column, and a name past its column stops at its length as it comes in.
TEST_F(TermEditorTest, LongNameIsSavedWithInitialsCutToTheirColumn)
{
    CDlg_Class dialog(*terms, &CTestBus::BusSend);
    dialog.List()->SetCurSel(0);
    // Quotes, a backslash, a piece of SQL and a character of four UTF-8 bytes must all arrive as
    // plain text.
    const QString typed = QString::fromUtf8("x'); drop table term; -- \\ \"q\" 中文😀");
    WithTermDialog(typed, [&] { dialog.OnAdd(); });
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // The initials column takes 20 characters, and "x`); drop table term" is exactly 20, so the
    // cut falls right after "term".
    EXPECT_EQ(db->Rows("select name, spell from term where class=45"),
              (QList<QStringList>{{CTableRecord::StoredForm(typed), QStringLiteral("x`); drop table term")}}));

    // The length is asked of the schema, so the test follows the column if it is widened. At 255
    // characters, 300 are typed and 255 must be stored.
    const int length = db->Value("select character_maximum_length from information_schema.columns where "
                                 "table_schema=database() and table_name='term' and column_name='name'").toInt();
    ASSERT_GT(length, 0);
    WithTermDialog(QString(length + 45, QLatin1Char('n')), [&] { dialog.OnAdd(); });
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(db->Value("select name from term where class=45 and name like 'nn%'"), QString(length, QLatin1Char('n')));
}

TEST_F(TermEditorTest, NoClassNoTermAndAFailedMoveChangesNothing)
{
    CDlg_Class dialog(*terms, &CTestBus::BusSend);
    CAshgrove *list = dialog.List();
    // A new term needs a class: nothing is stored while none is chosen.
    bool refused = false;
    // WithTermDialog doesn't fit here, because the class must be cleared and the dialog looked at
    // between the refusal and the cancel.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<CDlg_Class_New *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        // Undoes any class chosen on opening, so that accept meets index -1.
        form->findChild<QComboBox *>(QStringLiteral("class"))->setCurrentIndex(-1);
        form->findChild<QTextEdit *>(QStringLiteral("name"))->setPlainText(QStringLiteral("无类"));
        form->accept();
        // Still being visible after accept is the proof of the refusal; the reject then lets OnAdd
        // return.
        refused = form->isVisible();
        form->reject();
    });
    dialog.OnAdd();
    EXPECT_TRUE(refused);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择词语类别！")});
    EXPECT_EQ(db->Value("select count(*) from term where name='无类'"), QStringLiteral("0"));

    // The second statement of the move fails: the first is taken back.
    ASSERT_TRUE(db->Exec("create trigger no_code_2 before update on term for each row "
                         "begin if NEW.name = '治疗费' then signal sqlstate '45000'; end if; end"));
    // The move gives 洁治费 code 2, which the trigger lets pass, and then updates 治疗费, which raises
    // the error.
    list->SetCurSel(kSeeds, 0);
    dialog.OnMoveDown();
    // Without the rollback both terms would hold code 2 and this would read "2,2". The next check
    // tells which of them has the 1.
    EXPECT_EQ(db->Value("select group_concat(code order by code) from term where name in ('洁治费','治疗费')"),
              QStringLiteral("1,2"));
    EXPECT_EQ(db->Value("select code from term where name='洁治费'"), QStringLiteral("1"));
    EXPECT_EQ(Items(list, kSeeds).mid(0, 2).join(','), QStringLiteral("洁治费,治疗费"));
    // List and cache must not run ahead of the table, so both still begin with 洁治费.
    TERM_LIST seeds;
    terms->OnList(16, &seeds);
    EXPECT_EQ(seeds.front()->name, QStringLiteral("洁治费"));
    EXPECT_EQ(seeds.front()->code, 1);
}

// Another desk holds the term's row: an edit, a move and a delete each wait
// with the window painted and the saving notice shown, are told busy and
// leave table, list and cache as they were; the same change afterwards stores.
TEST_F(TermEditorTest, ALockedTermIsToldBusyThenChanged)
{
    CDlg_Class dialog(*terms, &CTestBus::BusSend);
    CAshgrove *list = dialog.List();
    // The id is fixed once here, because the cases below change the term's name and code.
    const QString id = db->Value("select id from term where class=16 and code=1");
    const QString row = QStringLiteral("select concat(name,'|',code) from term where id='%1'").arg(id);
    // Looks the term up by its present name, as the edit renames it and the move shifts it: it is
    // item 0 for the first two cases and item 1 for the delete.
    const auto pick = [&] { list->SetCurSel(kSeeds, Items(list, kSeeds).indexOf(db->Value("select name from term where id='" + id + "'"))); };
    // The cases run on the same term, from 洁治费 with code 1 to 洁牙费|1, then 洁牙费|2, then no row,
    // which reads as empty text.
    const struct {
        const char *label;
        std::function<void()> change;
        const char *stored;
    } cases[] = {
        {"edit", [&] { pick(); WithTermDialog(QStringLiteral("洁牙费"), [&] { dialog.OnEdit(); }); }, "洁牙费|1"},
        {"move down", [&] { pick(); dialog.OnMoveDown(); }, "洁牙费|2"},
        {"delete", [&] { pick(); dialog.OnDelete(); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString before = db->Value(row);
        const QStringList listed = Items(list, kSeeds);
        TERM_LIST cached;
        terms->OnList(16, &cached);
        ASSERT_TRUE(db->Exec("START TRANSACTION"));
        // The row lock lasts until the ROLLBACK below, so a write to this term from the dialog's
        // connection has to wait.
        ASSERT_TRUE(db->Exec("select id from term where id='" + id + "' for update"));
        bool noticeSeen = false;
        boxes.clear();
        {
            // The ender lives for this one attempt, so its counts belong to this case; what is
            // needed later is copied out before the block ends.
            CLockWaitEnder ender(*db);
            c.change();
            // At least one wait must have been ended, otherwise the change never met the lock and
            // the case would prove nothing.
            EXPECT_GE(ender.Ended(), 1);
            EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the change";
            noticeSeen = ender.NoticeSeen();
        }
        // Frees the row before the second attempt, which would otherwise run into the same lock.
        ASSERT_TRUE(db->Exec("ROLLBACK"));
        EXPECT_TRUE(noticeSeen);
        // Has to stop the test, since last() may not be called on an empty list.
        ASSERT_FALSE(boxes.isEmpty());
        // The last box counts, because the delete first asks its question and only then reports
        // the busy database.
        EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
        EXPECT_EQ(db->Value(row), before);
        EXPECT_EQ(Items(list, kSeeds), listed);
        TERM_LIST still;
        terms->OnList(16, &still);
        ASSERT_EQ(still.size(), cached.size());
        EXPECT_EQ(still.front()->name, cached.front()->name);

        boxes.clear();
        // The same change runs again from picking the term onwards, now without the lock, and must
        // succeed with no leftovers from the failed attempt.
        c.change();
        EXPECT_EQ(db->Value(row), QString::fromUtf8(c.stored)) << boxes.join('\n').toStdString();
    }
}

} // namespace
