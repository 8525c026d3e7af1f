// The message module's windows offscreen on the real tables: the task list
// (in-place edits, deletion at this desk and at another, clearing a run),
// the kind picker, the template manager and editor with the compose window
// open beside them, the outbox view and the settings dialog.
#include "smsfixture.h"

#include <algorithm>

#include "cdlgsend.h"
#include "cdlgset.h"
#include "cdlgtask.h"
#include "cdlgtasktype.h"
#include "cdlgtemplate.h"
#include "cdlgtemplateedit.h"
#include "cformmain.h"
#include "fakegateway.h"
#include "smssender.h"
#include "smsgateway.h"
#include "smsmodule.h"

#include "configxml.h"
#include "gridctrl.h"
#include "gridtyping.h"
#include "lockwaitender.h"
#include "messagebox.h"
#include "systemtexts.h"
#include "testcapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Both ids are 32 characters long and differ only at the end. The first test appends two spaces to
// one of them, giving 34 characters, to get an id that is too long.
const QString kTaskA = QStringLiteral("0123456789abcdef0123456789abcda1");
const QString kTaskB = QStringLiteral("0123456789abcdef0123456789abcdb2");

// The module's code in this process, where its windows run; the built module
// on the bus serves the queue for the fixture. Boxes are answered and kept.
class SmsWindowsTest : public SmsTest {
protected:
    // An ASSERT that fails in the base SetUp returns only from that function, so the fatal failure
    // is looked for here before anything is built on the base. After such a stop the module stays
    // null, which is why TearDown tests the pointer.
    void SetUp() override
    {
        SmsTest::SetUp();
        if (HasFatalFailure())
            return;
        module = std::make_unique<CSmsModule>(&CTestBus::BusSend, nullptr);
        // The lambda reads the answer member when a box comes up, not when it is installed, so a
        // test can change the answer between two clicks. Each box's text is appended in order; a
        // test that expects an exact list clears boxes first.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return answer;
        });
        // Stands in for the owner of a task kind: the request is only recorded and no window
        // opens. The task pointer is kept raw, so it can be used only while the module still holds
        // that task.
        bus.AddHandler(PM_SMS_EDIT_TASK, [this](intptr_t a, intptr_t b) {
            edited.append({BusArgA<PM_SMS_EDIT_TASK>(a), int(BusArgB<PM_SMS_EDIT_TASK>(b))});
        });
    }
    void TearDown() override
    {
        // The answerer goes first because its lambda captures this fixture. The module is then
        // told that the host exits, then destroyed, and only after that does the base take down
        // what the module was built on.
        SetMessageBoxAnswerer(nullptr);
        if (module)
            module->OnHostExit();
        module.reset();
        SmsTest::TearDown();
    }

    // What an in-place edit of the task list leaves behind.
    static void Edit(CDlgTask &dialog, int row, int col, const QString &text)
    {
        CGridCtrl *grid = dialog.findChild<CGridCtrl *>(QStringLiteral("tasks"));
        grid->SetItemText(row, col, text);
        // The notification carries the row and column but not the text, so the new text has to be
        // in the cell before the signal is emitted.
        emit grid->notify(NM_GRIDVIEW{2001, GVN_ENDLABELEDIT, row, col});
    }
    static CGridCtrl *Grid(QWidget *window, const char *name) { return window->findChild<CGridCtrl *>(QLatin1String(name)); }
    static void Click(QWidget *window, const char *name) { window->findChild<QPushButton *>(QLatin1String(name))->click(); }
    // Runs action while fill drives the modal dialog it opens.
    static void WithModal(const std::function<void(QDialog *)> &fill, const std::function<void()> &action)
    {
        // The zero timer cannot fire until an event loop runs, which happens inside the modal
        // dialog that action opens and that blocks it. So action has to open a dialog: fill is
        // captured by reference and must run before this function returns. A dialog still visible
        // after fill, for example because accept was refused, is rejected, or action would never
        // return.
        QTimer::singleShot(0, [&fill] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                fill(dialog);
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
        action();
    }
    QStringList SentTexts() const { return fakes.SentTexts(); }
    // Builds the form the fixture gives a sent record: the event number, one space, then the id.
    static QString Announced(uint16_t code, const QString &id) { return QStringLiteral("%1 %2").arg(code).arg(id); }

    std::unique_ptr<CSmsModule> module;
    QStringList boxes;
    // Google Test makes a new fixture object for each test, so every test starts with Yes whatever
    // an earlier one set.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // A null task asks for a new task of the given kind; otherwise the task is the one to change
    // and kind is its own kind.
    struct EditRequest {
        SMS_TASK *task;
        int kind;
    };
    QList<EditRequest> edited;
};

} // namespace

TEST_F(SmsWindowsTest, TaskDeletedAtAnotherDeskLeavesTheListTheFinderAndTheOpenManager)
{
    InsertTask(kTaskA, 102, QStringLiteral("08:00"), true);
    InsertTask(kTaskB, 101, QStringLiteral("09:00"), true);
    CDlgTask manager(*module);
    // Row 0 of a grid is the heading, so two tasks make three rows. The row counts in the other
    // tests are read the same way.
    ASSERT_EQ(Grid(&manager, "tasks")->GetRowCount(), 3);
    SMS_TASK *found = nullptr;
    module->FindTask(102, &found);
    ASSERT_NE(found, nullptr);

    // Ids that are no task of this table change nothing: too long, quoted, a settings row.
    const QString padded = kTaskB + QStringLiteral("  ");
    // Each id tries another way to match by mistake. Trailing spaces can compare equal in SQL
    // under a padding collation; the quoted text would turn a condition pasted from it into one
    // true for every row; and 1 is the kind of short id the settings rows have in the same table.
    for (const QString &id : {padded, QStringLiteral("x' or ''='"), QStringLiteral("1")}) {
        const QByteArray data = id.toUtf8();
        // The record holds only a pointer and a length, so the byte array has to stay alive until
        // OnNetReceived returns. The length leaves out the terminating zero: 32 for a plain task
        // id.
        const NET_RECORD record{NET_SMS_TASK_CHANGED, data.constData(), uint32_t(data.size())};
        module->OnNetReceived(&record, false);
        // True asks for the tasks and false for the message templates; both kinds of row live in
        // sms_template.
        EXPECT_EQ(module->Lists().LoadSmsList(true).size(), 2) << id.toStdString();
        EXPECT_EQ(Grid(&manager, "tasks")->GetRowCount(), 3) << id.toStdString();
    }

    // Desk A deleted task A; its announcement reaches this desk.
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from sms_template where id='%1'").arg(kTaskA)));
    const QByteArray data = kTaskA.toUtf8();
    const NET_RECORD record{NET_SMS_TASK_CHANGED, data.constData(), uint32_t(data.size())};
    // The row was removed by plain SQL behind the module's back, so its list still has the task up
    // to this call. The announcement is what makes the list, the finder and the open manager
    // follow the table.
    module->OnNetReceived(&record, false);

    EXPECT_EQ(module->Lists().FindSmsTask(kTaskA), nullptr);
    // A value that is neither null nor a real task is put in first. Finding null afterwards proves
    // that FindTask writes null when nothing matches, instead of leaving the caller's pointer as
    // it was.
    found = reinterpret_cast<SMS_TASK *>(1);
    module->FindTask(102, &found);
    EXPECT_EQ(found, nullptr);
    CGridCtrl *grid = Grid(&manager, "tasks");
    ASSERT_EQ(grid->GetRowCount(), 2);
    // The name of the cell in column 0 carries the task's id, which tells which of the two rows
    // stayed without relying on the displayed texts.
    EXPECT_EQ(grid->GetCellName(1, 0), kTaskB);
    module->FindTask(101, &found);
    EXPECT_EQ(found, module->Lists().FindSmsTask(kTaskB));
}

TEST_F(SmsWindowsTest, DeletionIsAnnouncedOnlyAfterTheRowIsGone)
{
    InsertTask(kTaskA, 102, QStringLiteral("08:00"), true);
    CDlgTask manager(*module);
    CGridCtrl *grid = Grid(&manager, "tasks");
    grid->SetFocusCell(1, 1);
    // The trigger lets every read succeed and makes just the delete fail, so the failure comes
    // after the user has confirmed. That is why two boxes are expected below: the question, then
    // the failure.
    ASSERT_TRUE(db.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON sms_template FOR EACH ROW "
                                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")));
    Click(&manager, "deleteTask");
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("您确实要删除: “task”吗？"), QString::fromUtf8(SystemText::kOperationFailed)}));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from sms_template where id='%1'").arg(kTaskA)), QStringLiteral("1"));
    EXPECT_NE(module->Lists().FindSmsTask(kTaskA), nullptr);
    EXPECT_EQ(grid->GetRowCount(), 2);
    // Nothing may be sent while the row still exists, since other desks act on the announcement by
    // looking at the table again.
    EXPECT_TRUE(fakes.sent.isEmpty());

    // Answered No: nothing happens either.
    ASSERT_TRUE(db.Exec(QStringLiteral("DROP TRIGGER refuse")));
    // The trigger is gone by now, so the answer No is the only thing that can stop the deletion in
    // this step.
    boxes.clear();
    answer = QMessageBox::No;
    Click(&manager, "deleteTask");
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_TRUE(fakes.sent.isEmpty());

    answer = QMessageBox::Yes;
    Click(&manager, "deleteTask");
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from sms_template")), QStringLiteral("0"));
    EXPECT_EQ(module->Lists().FindSmsTask(kTaskA), nullptr);
    EXPECT_EQ(grid->GetRowCount(), 1);
    // The whole list is compared, so a second announcement for the same deletion would fail the
    // test as surely as a missing one.
    EXPECT_EQ(SentTexts(), QStringList{Announced(NET_SMS_TASK_CHANGED, kTaskA)});
}

TEST_F(SmsWindowsTest, InPlaceEditsAndClearingTheLastRunAreStoredAndAnnounced)
{
    InsertTask(kTaskA, 102, QStringLiteral("08:00"), true, QStringLiteral("2026-03-04 08:00"));
    CDlgTask manager(*module);
    CGridCtrl *grid = Grid(&manager, "tasks");
    EXPECT_EQ(grid->RowTexts(1), (QStringList{"启用", "task", "hello", "08:00", "2026-03-04 08:00"}));
    // The last run can be emptied with its button but not typed over, so the cell has to refuse
    // editing.
    EXPECT_TRUE(grid->GetItemState(1, 4) & GVIS_READONLY);
    // The pointer is fetched once and read after every edit below, so an edit has to change the
    // module's task in place and not replace it. It is not used again once the row is deleted at
    // the end.
    SMS_TASK *task = module->Lists().FindSmsTask(kTaskA);

    const struct {
        const char *typed;
        const char *shown;
        // An active task shows the word in column 0 and an inactive one shows a blank cell. Typing
        // the word for off therefore leaves an empty text and a stored 0, and the second round
        // switches the same task back on.
        const char *stored;
    } switches[] = {{"停用", "", "0"}, {"启用", "启用", "1"}};
    for (const auto &c : switches) {
        fakes.sent.clear();
        Edit(manager, 1, 0, QString::fromUtf8(c.typed));
        EXPECT_EQ(grid->GetItemText(1, 0), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(db.Value(QStringLiteral("select active from sms_template")), QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(task->active, *c.stored == '1') << c.typed;
        EXPECT_EQ(SentTexts(), QStringList{Announced(NET_SMS_TASK_CHANGED, kTaskA)}) << c.typed;
    }
    Edit(manager, 1, 3, QStringLiteral("07:45"));
    EXPECT_EQ(db.Value(QStringLiteral("select time from sms_template")), QStringLiteral("07:45"));

    fakes.sent.clear();
    grid->SetFocusCell(1, 2);
    Click(&manager, "clearLastRun");
    EXPECT_EQ(boxes.last(), QStringLiteral("清除最后一次执行时间，将使该任务再次被执行，请谨慎操作！"));
    // Qt compares a null string equal to an empty one, so the check holds whether the column was
    // set to NULL or to an empty text.
    EXPECT_EQ(db.Value(QStringLiteral("select lasttime from sms_template")), QString());
    EXPECT_TRUE(task->lasttime.isEmpty());
    EXPECT_TRUE(grid->GetItemText(1, 4).isEmpty());
    EXPECT_EQ(SentTexts(), QStringList{Announced(NET_SMS_TASK_CHANGED, kTaskA)});

    // Deleted at another desk before this edit: told so, nothing written or
    // announced, and the row and the task leave once the edit is over.
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from sms_template")));
    fakes.sent.clear();
    boxes.clear();
    Edit(manager, 1, 3, QStringLiteral("06:30"));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from sms_template")), QStringLiteral("0"));
    EXPECT_TRUE(fakes.sent.isEmpty());
    // The row's removal is queued until the grid has finished the edit that reported it, so the
    // event loop has to run once before the row count can be checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_EQ(module->Lists().FindSmsTask(kTaskA), nullptr);
}

// Typed over the task list's cells and confirmed with Return, as the user
// does: the switch's drop-down and the texts are stored as shown; while
// another client holds the task's row the write is told busy and the row
// shows the stored task again.
TEST_F(SmsWindowsTest, TaskCellsTypedAndConfirmedWithReturnShowWhatIsStored)
{
    InsertTask(kTaskA, 102, QStringLiteral("08:00"), true, QStringLiteral("2026-03-04 08:00"));
    CDlgTask manager(*module);
    manager.show();
    CGridCtrl *grid = Grid(&manager, "tasks");
    // Reads the task in the form of the grid's first four columns, with the switch turned into its
    // word or a blank. When there is no row, value(0) gives an empty list, so the comparison fails
    // cleanly.
    const auto stored = [this] {
        const QStringList row = db.Rows(QStringLiteral("select if(active,'启用',''),name,text,time from sms_template")).value(0);
        return row;
    };
    const struct {
        int col;
        const char *typed;
        bool held;
        const char *box;
    } cases[] = {
        {0, "停", false, ""}, {0, "启", false, ""}, {1, "复诊提醒", false, ""}, {3, "07:45", false, ""},
        {0, "停", true, SystemText::kDatabaseBusy}, {2, "明天复诊", true, SystemText::kDatabaseBusy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        // When held, another client holds the row while the edit is stored.
        const QString hold = c.held ? QStringLiteral("select id from sms_template for update") : QString();
        ASSERT_TRUE(CLockWaitEnder::WhileHeld(db, hold, [&] { KeyIntoGridCell(grid, 1, c.col, QString::fromUtf8(c.typed)); }));
        EXPECT_EQ(boxes, c.held ? QStringList{QString::fromUtf8(c.box)} : QStringList{});
        EXPECT_EQ(grid->RowTexts(1).mid(0, 4), stored());
        EXPECT_EQ(grid->GetRowCount(), 2);
    }
    // Neither refused edit left a trace: the task is still on and its text is still hello, while
    // the name and time from the unheld cases remain.
    EXPECT_EQ(stored(), (QStringList{"启用", "复诊提醒", "hello", "07:45"}));
}

TEST_F(SmsWindowsTest, ChangingAndAddingATaskAskTheKindsOwner)
{
    InsertTask(kTaskA, 102, QStringLiteral("08:00"), true);
    const SMS_TASK_KIND kinds[] = {{100, "预约删除"}, {102, "预约确认"}};
    for (const SMS_TASK_KIND &kind : kinds)
        module->RegisterKind(&kind);
    CDlgTask manager(*module);
    CGridCtrl *grid = Grid(&manager, "tasks");

    // The focus is on the heading row, which counts as no task chosen: the user is told to pick a
    // row and the owner gets no request.
    grid->SetFocusCell(0, 1);
    Click(&manager, "editTask");
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择要修改的行")});
    EXPECT_TRUE(edited.isEmpty());
    grid->SetFocusCell(1, 1);
    Click(&manager, "editTask");
    ASSERT_EQ(edited.size(), 1);
    // The owner receives the module's own task object, not a copy, together with the kind stored
    // with the task.
    EXPECT_EQ(edited[0].task, module->Lists().FindSmsTask(kTaskA));
    EXPECT_EQ(edited[0].kind, 102);

    // The picker lists the kinds in their order; OK without a choice does nothing.
    CDlgTaskType picker(*module);
    auto *combo = picker.findChild<QComboBox *>(QStringLiteral("kinds"));
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("预约确认"));
    // With no kind chosen, accept returns without closing the picker as accepted and without a
    // request, so edited stays at the one entry from the change above.
    picker.accept();
    EXPECT_EQ(edited.size(), 1);
    EXPECT_NE(picker.result(), QDialog::Accepted);
    combo->setCurrentIndex(0);
    picker.accept();
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited[1].task, nullptr);
    EXPECT_EQ(edited[1].kind, 100);
    EXPECT_EQ(picker.result(), QDialog::Accepted);

    // A task the owner saved elsewhere arrives in the open list.
    InsertTask(kTaskB, 100, QStringLiteral("10:00"), false);
    const QByteArray data = kTaskB.toUtf8();
    const NET_RECORD added{NET_SMS_TASK_ADDED, data.constData(), uint32_t(data.size())};
    module->OnNetReceived(&added, false);
    ASSERT_EQ(grid->GetRowCount(), 3);
    // The task was inserted inactive and has never run, so both its first and its last column are
    // blank.
    EXPECT_EQ(grid->RowTexts(2), (QStringList{"", "task", "hello", "10:00", ""}));
    // Saves a picture for looking at; the result of save is not checked, so a failed write does
    // not fail the test.
    manager.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("sms-tasks.png"));
}

TEST_F(SmsWindowsTest, TemplatesAreCheckedStoredAsTypedAndOfferedToTheOpenComposeWindow)
{
    module->Compose(nullptr, nullptr);
    // Compose returns while its window stays open. It is opened before any template exists, so
    // whatever its list offers later must have reached it while open.
    CDlgSend *compose = module->ComposeDialog();
    ASSERT_NE(compose, nullptr);
    auto *offered = compose->findChild<QComboBox *>(QStringLiteral("templates"));
    ASSERT_EQ(offered->count(), 0);
    CDlgTemplate manager(*module);
    CGridCtrl *grid = Grid(&manager, "templateList");

    // An empty name keeps the editor open.
    {
        CDlgTemplateEdit editor(*module, nullptr);
        editor.findChild<QPlainTextEdit *>(QStringLiteral("templateText"))->setPlainText(QStringLiteral("x"));
        editor.accept();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("模板名称不能为空！")});
        EXPECT_NE(editor.result(), QDialog::Accepted);
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from sms_template")), QStringLiteral("0"));
    }

    // A single quote and a backslash both have a meaning inside a MySQL string literal, so storing
    // them unchanged shows that the values are escaped. The doubled backslash in the source is one
    // character in the text.
    const QString name = QStringLiteral("O'Neil\\复诊");
    const QString text = QStringLiteral("<PatName>您好，请带上'病历'\\单");
    boxes.clear();
    WithModal([&](QDialog *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("templateName"))->setText(name);
        editor->findChild<QPlainTextEdit *>(QStringLiteral("templateText"))->setPlainText(text);
        editor->accept();
    }, [&] { Click(&manager, "addTemplate"); });
    EXPECT_EQ(boxes, QStringList{QStringLiteral("保存成功！")});
    // Type 0 marks a message template; the settings rows in the same table have type -1.
    EXPECT_EQ(db.Rows(QStringLiteral("select name, text, type from sms_template")), (QList<QStringList>{{name, text, "0"}}));
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->RowTexts(1), (QStringList{name, text}));
    ASSERT_EQ(offered->count(), 1);
    EXPECT_EQ(offered->itemText(0), name);
    EXPECT_EQ(offered->currentIndex(), -1);   // offered, not shown as chosen with another text
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the choice is
    // made here by emitting the signal directly.
    emit offered->activated(0);
    auto *content = compose->findChild<QPlainTextEdit *>(QStringLiteral("messageText"));
    EXPECT_EQ(content->toPlainText(), text);

    // Changed in the editor: the compose window fills the new text.
    const QString changed = QStringLiteral("<PatName>，明天见");
    // This focus cell serves the deletion further down as well, so refreshing the grid after the
    // edit must leave the focus on the template's row.
    grid->SetFocusCell(1, 1);
    WithModal([&](QDialog *editor) {
        editor->findChild<QPlainTextEdit *>(QStringLiteral("templateText"))->setPlainText(changed);
        editor->accept();
    }, [&] { Click(&manager, "editTemplate"); });
    EXPECT_EQ(db.Value(QStringLiteral("select text from sms_template")), changed);
    EXPECT_EQ(grid->GetItemText(1, 1), changed);
    emit offered->activated(0);
    EXPECT_EQ(content->toPlainText(), changed);

    // Deleted: gone from the table, the grid and the compose window.
    Click(&manager, "deleteTemplate");
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from sms_template")), QStringLiteral("0"));
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_EQ(offered->count(), 0);
}

// A template's name takes its column's length: what does not fit cannot be
// typed, and the name is stored whole.
TEST_F(SmsWindowsTest, TemplateNameTakesItsColumnsLength)
{
    CDlgTemplateEdit editor(*module, nullptr);
    auto *name = editor.findChild<QLineEdit *>(QStringLiteral("templateName"));
    EXPECT_EQ(name->maxLength(), 60);
    // QLineEdit cuts a text set by code to maxLength just as it stops typing, so 61 characters
    // become 60.
    name->setText(QString(61, QChar(u'名')));
    EXPECT_EQ(name->text().size(), 60);
    editor.findChild<QPlainTextEdit *>(QStringLiteral("templateText"))->setPlainText(QStringLiteral("x"));
    boxes.clear();
    editor.accept();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("保存成功！")});
    // char_length counts characters. This one takes three bytes in UTF-8, so a count in bytes
    // would give 180 for the same name.
    EXPECT_EQ(db.Value(QStringLiteral("select char_length(name) from sms_template")), QStringLiteral("60"));
}

// A template's text stops at its column's length however it comes in:
// typed at the end, pasted in the middle (the pasted text's tail is cut), or
// put in whole; what is shown is what is stored.
TEST_F(SmsWindowsTest, TemplateTextTakesItsColumnsLength)
{
    const QString head = QStringLiteral("<PatName>您好，");
    // The head has 12 characters, 9 for the tag and 3 after it, so the tail gets 238 and together
    // they make 250. The column takes 255, which leaves room for exactly 5 more in each case
    // below.
    const QString tail = QString(250 - head.size(), QChar(u'文'));
    const QString pasted = QStringLiteral("请带上病历单");
    const struct {
        const char *what;
        std::function<void(QPlainTextEdit *)> put;
        QString shown;
    } cases[] = {
        {"typed", [&](QPlainTextEdit *t) {
             for (const QChar key : QStringLiteral("一二三四五六七八九十")) {
                 // Every character arrives as its own key press, as in real typing, so the limit
                 // has to hold key by key: of ten characters the first five fit and the rest are
                 // dropped.
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
                 QApplication::sendEvent(t, &press);
             }
         },
         head + tail + QStringLiteral("一二三四五")},
        {"pasted", [&](QPlainTextEdit *t) {
             // textCursor returns a copy, so moving it has no effect on the editor until it is set
             // back. Position 12 lies between head and tail.
             QTextCursor at = t->textCursor();
             at.setPosition(int(head.size()));
             t->setTextCursor(at);
             QGuiApplication::clipboard()->setText(pasted);
             QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
             // Six characters are pasted where five fit. The cut has to fall on the pasted text,
             // giving 12 + 5 + 238 = 255; cutting the end of the document would lose a character
             // the user already had.
             QApplication::sendEvent(t, &paste);
         }, head + pasted.left(5) + tail},
        {"set whole", [&](QPlainTextEdit *t) { t->setPlainText(head + tail + tail); }, (head + tail + tail).left(255)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The check at the end of each round reads the text without a condition, so the table may
        // hold only the row of this round.
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from sms_template")));
        CDlgTemplateEdit editor(*module, nullptr);
        editor.findChild<QLineEdit *>(QStringLiteral("templateName"))->setText(QStringLiteral("复诊"));
        auto *text = editor.findChild<QPlainTextEdit *>(QStringLiteral("templateText"));
        text->setPlainText(head + tail);
        editor.show();
        text->setFocus();
        // Setting the plain text leaves the cursor at the start, and the typed case has to begin
        // at the end. The pasted case moves the cursor itself.
        text->moveCursor(QTextCursor::End);
        c.put(text);
        EXPECT_EQ(text->toPlainText(), c.shown);
        boxes.clear();
        editor.accept();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("保存成功！")});
        EXPECT_EQ(db.Value(QStringLiteral("select text from sms_template")), c.shown);
    }
}

TEST_F(SmsWindowsTest, ViewCountsTheQueueAndDeletesTheSelectedRows)
{
    // For i = 2 this queues m2 with a number ending in 2 and the time 02:00, so the three rows can
    // be told apart in every column.
    for (int i = 1; i <= 3; ++i)
        QueueRow(QStringLiteral("m%1").arg(i), QStringLiteral("第%1条").arg(i), QStringLiteral("王(1381234567%1);").arg(i),
                 QStringLiteral("2026-03-05 0%1:00").arg(i));
    // Box decides the tab: Send rows wait in the queue and Sdok rows count as sent, so this row
    // must not add to the three waiting messages.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into notemsg(ID,Text,Number,Box,Date,sendTime) "
                                       "values('s1','已发','李(13900000000);','Sdok','2026-03-04 08:00','2026-03-04 08:01')")));
    CFormMain view;
    view.resize(900, 400);
    auto *count = view.findChild<QLabel *>(QStringLiteral("outboxCount"));
    auto *remove = view.findChild<QPushButton *>(QStringLiteral("deleteQueued"));
    auto *tabs = view.findChild<QTabBar *>(QStringLiteral("outboxTabs"));
    CGridCtrl *grid = Grid(&view, "outbox");
    EXPECT_EQ(count->text(), QStringLiteral("共有3条待发短信"));
    // The view is never shown, so isVisible would be false for all its children. isHidden tells
    // whether the button itself was hidden.
    EXPECT_FALSE(remove->isHidden());
    view.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("sms-view.png"));

    tabs->setCurrentIndex(1);
    EXPECT_EQ(count->text(), QStringLiteral("当前显示1条已发短信"));
    EXPECT_TRUE(remove->isHidden());
    EXPECT_EQ(grid->RowTexts(1), (QStringList{"1", "李(13900000000);", "2026-03-04 08:00", "2026-03-04 08:01", "已发"}));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(count->text(), QStringLiteral("共有0条短信发送失败"));
    EXPECT_TRUE(remove->isHidden());
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(remove->isHidden());

    remove->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择要删除的待发短信！")});
    answer = QMessageBox::Ok;
    grid->SetSelectedRange(1, 1, 2, 3);
    // The id of row 3 is read before the deletion, because that row moves up to row 1 afterwards.
    // Reading it from the grid also keeps the test free of the order in which the view sorts the
    // queue.
    const QString kept = grid->GetCellName(3, 0);
    remove->click();
    EXPECT_EQ(boxes.last(), QStringLiteral("的确要删除选中的待发短信吗？"));
    EXPECT_EQ(db.Rows(QStringLiteral("select ID from notemsg where Box='Send'")), (QList<QStringList>{{kept}}));
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetCellName(1, 0), kept);
    EXPECT_EQ(count->text(), QStringLiteral("共有1条待发短信"));
}

// A queued message another desk holds: the view stays painted while the
// deletion waits, shows that it is saving and tells the busy database;
// none of the chosen messages goes. The next try deletes them.
TEST_F(SmsWindowsTest, DeletingHeldQueuedMessagesIsToldBusyAndTheNextTryDeletes)
{
    for (int i = 1; i <= 2; ++i)
        QueueRow(QStringLiteral("m%1").arg(i), QStringLiteral("第%1条").arg(i), QStringLiteral("王(1381234567%1);").arg(i),
                 QStringLiteral("2026-03-05 0%1:00").arg(i));
    CFormMain view;
    CGridCtrl *grid = Grid(&view, "outbox");
    auto *remove = view.findChild<QPushButton *>(QStringLiteral("deleteQueued"));
    answer = QMessageBox::Ok;
    grid->SetSelectedRange(1, 1, 2, 3);
    // A lock taken by select for update lasts only as long as its transaction; with autocommit it
    // would be gone before the click.
    ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
    // Only m2 is held while m1 is free, yet both must still be queued after the refused deletion:
    // the chosen rows go together or not at all.
    ASSERT_TRUE(db.Exec(QStringLiteral("select ID from notemsg where ID='m2' for update")));
    bool noticeSeen = false;
    {
        CLockWaitEnder ender(db);
        remove->click();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the deletion";
        noticeSeen = ender.NoticeSeen();
    }
    // The lock has to be released before the second click, or that one would wait for the same row
    // again.
    ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from notemsg where Box='Send'")), QStringLiteral("2"));
    EXPECT_EQ(grid->GetRowCount(), 3);

    // No new selection is made, so the refused try must have left both rows selected.
    remove->click();
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from notemsg where Box='Send'")), QStringLiteral("0"));
    EXPECT_EQ(grid->GetRowCount(), 1);
}

// Another client holds the outbox: handing composed messages over waits off
// the interface thread with the saving notice, is told busy and queues
// nobody; the next try queues each recipient once and the open outbox shows
// them at once. A text with a recipient tag (a row each, in steps) and one
// without (one row for all).
TEST_F(SmsWindowsTest, ComposedMessagesBehindAHeldOutboxAreToldBusyAndTheNextTryQueues)
{
    const struct {
        const char *text;
        int rows;
    } cases[] = {{"<PatName>您好", 2}, {"明天停诊", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from notemsg")));
        // The outbox is opened before anything is queued and is never reloaded by the test, so it
        // has to pick up the new messages by itself.
        CFormMain view;
        auto *count = view.findChild<QLabel *>(QStringLiteral("outboxCount"));
        CDlgSend compose(*module);
        const auto fill = [&] {
            compose.AddRecipient(QStringLiteral("王"), QStringLiteral("13812345678"), QStringLiteral("先生"), nullptr);
            compose.AddRecipient(QStringLiteral("欧"), QStringLiteral("13912345678"), QStringLiteral("女士"), nullptr);
            compose.findChild<QPlainTextEdit *>(QStringLiteral("messageText"))->setPlainText(QString::fromUtf8(c.text));
        };
        fill();
        boxes.clear();
        // The outbox is empty, so there is no row to hold; a write lock on the whole table keeps
        // other connections from inserting into it.
        ASSERT_TRUE(db.Exec(QStringLiteral("LOCK TABLES notemsg WRITE")));
        bool noticeSeen = false;
        {
            CLockWaitEnder ender(db);
            compose.accept();
            EXPECT_GE(ender.Ended(), 1);
            EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the hand-over";
            noticeSeen = ender.NoticeSeen();
        }
        ASSERT_TRUE(db.Exec(QStringLiteral("UNLOCK TABLES")));
        EXPECT_TRUE(noticeSeen);
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
        // Counted after the unlock. Zero shows that the wait was not followed by a late insert,
        // and that with the tagged text no recipient was queued on its own.
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from notemsg")), QStringLiteral("0"));
        EXPECT_NE(compose.result(), QDialog::Accepted);

        // The recipients and the text are not filled in again, so the refused try must have kept
        // them. As it queued nothing, the count afterwards is exactly the expected 2 or 1, with
        // nobody queued twice.
        compose.accept();
        EXPECT_EQ(boxes.last(), QStringLiteral("发送请求保存成功！"));
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from notemsg where Box='Send'")), QString::number(c.rows));
        EXPECT_EQ(count->text(), QStringLiteral("共有%1条待发短信").arg(c.rows));
        EXPECT_EQ(Grid(&view, "outbox")->GetRowCount(), c.rows + 1);
    }
}

// 写短信 says so while no workstation sends: none marked a cycle lately and
// this desk is not the sending station. A station's cycle marks it, and the
// task lists pass over the mark.
TEST_F(SmsWindowsTest, ComposeSaysWhenNoWorkstationSends)
{
    CFakeGateway gateway;
    const struct {
        const char *what;
        // The cases lie clearly on both sides of the limit: a cycle just now counts as sending,
        // one four minutes ago does not.
        int cycleMinutesAgo;   // the sending station's last cycle; -1: none ran
        bool thisDeskSends;
        bool told;
    } cases[] = {
        {"a new install", -1, false, true},
        {"a station sending", 0, false, false},
        {"a station gone quiet", 4, false, true},
        {"this desk sends", -1, true, false},
    };
    const QDateTime opened = now;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from sms_template")));
        if (c.cycleMinutesAgo >= 0) {
            // The clock is set back for the cycle and then restored. With 4 the cycle runs at 240
            // seconds before the opening time, so its mark is four minutes old when the compose
            // window looks at it.
            now = opened.addSecs(-60 * c.cycleMinutesAgo);
            CSmsSender(&CTestBus::BusSend, gateway.Host()).RunCycle();
        }
        now = opened;
        module->SetSendingStation(c.thisDeskSends);
        // Built after the clock and the station switch are set, because the notice is looked for
        // as soon as the window exists.
        CDlgSend compose(*module);
        auto *notice = compose.findChild<QLabel *>(QStringLiteral("noSendingStation"));
        // The label is created only when there is something to say, so its absence is a missing
        // child and not a hidden one.
        EXPECT_EQ(notice != nullptr, c.told);
        if (notice) {
            EXPECT_TRUE(notice->text().contains(QStringLiteral("将本机设为短信主机")));
        }
    }
    module->SetSendingStation(false);
    EXPECT_TRUE(module->Lists().LoadSmsList(false).isEmpty()) << "the mark is no template";
}

TEST_F(SmsWindowsTest, SettingsInsertMissingRowsAndWriteTheSendingStation)
{
    // Row 1 keeps the gateway user in name and the password in text. Rows 2 and 3, for the
    // clinic's name and phone, do not exist yet and have to be inserted by the first save.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into sms_template(id,name,text,type) values('1','clinic','oldsecret',-1)")));
    // The statements are traced, the gateway password never.
    CTestCapture trace;
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return answer;
    });
    // Not yet the sending station: a login here does not silence the real sender.
    const NET_RECORD login{NET_USER_LOGIN, nullptr, 0};
    BusSend<PM_NET_RECEIVED>(&CTestBus::BusSend, &login, 1);
    const auto announcedOnline = [this] {
        return std::any_of(fakes.sent.begin(), fakes.sent.end(),
                           [](const auto &sent) { return sent.event == NET_SMS_SENDER_ONLINE; });
    };
    EXPECT_FALSE(announcedOnline());
    // The first round ticks the station box and the second unticks it: click toggles whatever the
    // new dialog loaded, so the second round also depends on the first save having been stored.
    for (const bool sending : {true, false}) {
        CDlgSet dialog(*module);
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("gatewayUser"))->text(), QStringLiteral("clinic"));
        auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("gatewayPassword"));
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("saveSettings"));
        // Filling the fields from the stored settings must not count as a change; the button
        // becomes available only after the click below.
        EXPECT_FALSE(save->isEnabled());
        dialog.findChild<QCheckBox *>(QStringLiteral("sendingStation"))->click();
        EXPECT_TRUE(save->isEnabled());
        password->setText(QStringLiteral("secret2"));
        dialog.findChild<QLineEdit *>(QStringLiteral("hospitalName"))->setText(QStringLiteral("康乐口腔"));
        dialog.findChild<QLineEdit *>(QStringLiteral("bookingPhone"))->setText(QStringLiteral("0571-1234"));
        // The gateway's address is read from and written to this station's settings.
        auto *gateway = dialog.findChild<QLineEdit *>(QStringLiteral("gatewayHost"));
        EXPECT_EQ(gateway->text(), sending ? QString() : QStringLiteral("127.0.0.1:8080"));
        // The blanks around the address are typed on purpose: the configured host is expected
        // without them, and so is the field when the second dialog opens.
        gateway->setText(QStringLiteral(" 127.0.0.1:8080 "));
        dialog.accept();
        EXPECT_EQ(CSmsGateway::ConfiguredHost(), QStringLiteral("127.0.0.1:8080"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        QString written;
        EXPECT_TRUE(ReadConfigValue(QStringLiteral("SMS"), QStringLiteral("bSender"), written));
        EXPECT_EQ(written, sending ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(module->IsSendingStation(), sending);
        // Ticked here: the sender runs here and the other station's stops.
        EXPECT_TRUE(announcedOnline());
    }
    // Two saves still leave three rows, so the second one updated the rows that the first had
    // inserted. The user's name in row 1 survives because that field was not touched.
    EXPECT_EQ(db.Rows(QStringLiteral("select id, name, text from sms_template order by id")),
              (QList<QStringList>{{"1", "clinic", "secret2"}, {"2", "", "康乐口腔"}, {"3", "", "0571-1234"}}));
    // The module's own lists must follow the save, since the tags are filled here without creating
    // a new module.
    EXPECT_EQ(module->Lists().ReplaceClinicTags(QStringLiteral("<Hospital>:<Tel>")), QStringLiteral("康乐口腔:0571-1234"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    const QStringList lines = trace.LinesStartingWith(QStringLiteral("_DB_[ok:"));
    EXPECT_FALSE(lines.filter(QStringLiteral("sms_template")).isEmpty());
    // Both the old and the new password contain this word. The checks before and after it keep it
    // from passing on an empty trace: the table's statements are there, and so is the clinic's
    // name, so the password alone is left out.
    EXPECT_TRUE(lines.filter(QStringLiteral("secret")).isEmpty()) << lines.filter(QStringLiteral("secret")).join('\n').toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("康乐口腔")).isEmpty());
}
