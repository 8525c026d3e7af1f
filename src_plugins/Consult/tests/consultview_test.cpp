// The view "导医咨询" opened through the module's menu command, on the test
// bus against the fixture server.
#include "consultfixture.h"

#include "cview1.h"

#include "gridctrl.h"
#include "lockwaitender.h"
#include "patientlock.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Uses the consultation view as a user and the rest of the program would: the menu command opens
// it, patient changes and network records reach it over the bus, and the tests type into its
// fields and call its slots. Results are read from the grid, the table, the recorded message
// boxes, the announcements and the log. The current patient has to be set before the view is
// opened, and answer before a step that asks a question with Yes or No.
class ConsultViewTest : public ConsultTest {
protected:
    CView1 *Open()
    {
        bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(consult));
        // The module's own copy of the class built it, so no qobject_cast.
        return static_cast<CView1 *>(openView);
    }

    void ChangePatient(const QString &patient)
    {
        // The fixture's patient is changed before the message goes out, so that a view asking for
        // the patient on receipt gets the new one.
        currentPatient = patient;
        bus.Send(PM_PATIENT_CHANGED);
    }

    static QStringList RowIds(CView1 *view)
    {
        QStringList ids;
        // Row 0 holds the headings; the consultation's id is the cell name of column 0.
        for (int row = 1; row < view->Grid()->GetRowCount(); ++row)
            ids << view->Grid()->GetCellName(row, 0);
        return ids;
    }

    static void WaitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        // Events are handled until the condition holds or the time is up. A timeout is not
        // reported, so the caller checks the condition again afterwards.
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(ConsultViewTest, NewConsultationIsSavedAnnouncedAndAppendedByItsEcho)
{
    AddConsult("c1", "p1", "");
    currentPatient = QStringLiteral("p1");
    CView1 *view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->objectName(), QStringLiteral("ConsultView"));
    ASSERT_EQ(RowIds(view), QStringList{"c1"});
    ASSERT_EQ(view->AimBoxes().size(), 3u);
    EXPECT_TRUE(view->AimBoxes()[0]->isChecked());   // "种植;" of the opened row

    view->OnNew();
    view->Doctors()->setCurrentIndex(0);
    view->Consulters()->setCurrentIndex(0);
    view->Question()->setPlainText(QStringLiteral("牙齿松动"));
    // The stored aim lists the checked boxes, each closed by a semicolon. The first box was
    // checked for c1, and its text must be missing from the saved row, which shows that OnNew
    // cleared it.
    view->AimBoxes()[1]->setChecked(true);
    view->AimBoxes()[2]->setChecked(true);
    view->AttentionRadio()->click();
    view->NextDate()->setDate(QDate(2026, 3, 17));
    ASSERT_TRUE(view->SaveButton()->isEnabled());
    ASSERT_TRUE(view->OnSave()) << boxes.join(u'|').toStdString();

    // The first id handed out is the number 1 filled with zeros to 32 digits.
    const QString id = QStringLiteral("%1").arg(1, 32, 10, QLatin1Char('0'));
    EXPECT_EQ(db.Rows(QStringLiteral("select patient,doctor,consulter,consult_question,result,aim,nextDate,section from "
                                     "consult where id='%1'")
                          .arg(id)),
              (QList<QStringList>{{"p1", "d1", "k1", "牙齿松动", "2", "矫正;洁牙;", "2026-03-17", ""}}));
    EXPECT_EQ(RowIds(view), (QStringList{"c1", id}));   // at the end until the next reload
    EXPECT_FALSE(view->SaveButton()->isEnabled());
    EXPECT_EQ(logs, QStringList{"新增|导医咨询|" + id + "|20608"});

    // A second save of the same form is a change, written once.
    view->Question()->setPlainText(QStringLiteral("牙齿松动两周"));
    // The form now belongs to a stored row. This save must change that row, so the table stays at
    // two rows and the list gets no second entry.
    ASSERT_TRUE(view->OnSave());
    EXPECT_EQ(logs.last(), "修改|导医咨询|" + id + "|20609");
    EXPECT_EQ(db.Rows("select count(*) from consult"), (QList<QStringList>{{"2"}}));
    EXPECT_EQ(RowIds(view), (QStringList{"c1", id}));
}

TEST_F(ConsultViewTest, SavesThatMustNotWriteKeepTheForm)
{
    AddConsult("x1", "p1", "", QStringLiteral("BX"));
    AddConsult("c2", "p2", "");
    currentPatient = QStringLiteral("p1");
    CView1 *view = Open();
    ASSERT_TRUE(view);
    // Another branch's row shows only when asked for.
    EXPECT_TRUE(RowIds(view).isEmpty());
    view->OnShowOuter(true);
    ASSERT_EQ(RowIds(view), QStringList{"x1"});
    EXPECT_EQ(view->Grid()->GetItemData(1, 2), 1);

    // The row of section BX can be shown and typed over, but the save is refused with a message.
    view->Question()->setPlainText(QStringLiteral("改"));
    EXPECT_FALSE(view->OnSave());
    EXPECT_EQ(boxes.last(), QStringLiteral("非本机构记录，无权操作！"));

    // Another desk deleted the row being edited.
    ChangePatient(QStringLiteral("p2"));
    ASSERT_EQ(RowIds(view), QStringList{"c2"});
    // The row is deleted directly in the database and no record is sent, so the view still lists
    // c2 and learns of it only when it saves.
    ASSERT_TRUE(db.Exec("delete from consult where id='c2'"));
    view->Question()->setPlainText(QStringLiteral("还在"));
    EXPECT_FALSE(view->OnSave());
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kChangedElsewhere));
    // The text and the enabled button stay after the refusal, so what the user typed is not lost.
    EXPECT_EQ(view->Question()->toPlainText(), QStringLiteral("还在"));
    EXPECT_TRUE(view->SaveButton()->isEnabled());
    // The one row left is x1; the refused save must not have put c2 back.
    EXPECT_EQ(db.Rows("select count(*) from consult"), (QList<QStringList>{{"1"}}));

    // Another desk is moving the doctor's rows to his successor, or deleting
    // the patient: a new consultation is refused.
    const std::pair<const char *, const char *> going[] = {{"update worker set replacing='d2' where id='d1'", kWorkerGoneText},
                                                           {"update patient set deleting=1 where id='p2'", kPatientGoneText}};
    for (const auto &[change, told] : going) {
        SCOPED_TRACE(change);
        // The marks are not taken back between the rounds. In the second round both the doctor and
        // the patient are going, and the text about the patient is the one told.
        ASSERT_TRUE(db.Exec(change));
        view->OnNew();
        view->Doctors()->setCurrentIndex(0);
        view->Question()->setPlainText(QStringLiteral("新的"));
        EXPECT_FALSE(view->OnSave());
        EXPECT_EQ(boxes.last(), QString::fromUtf8(told));
        EXPECT_EQ(db.Rows("select count(*) from consult"), (QList<QStringList>{{"1"}}));
    }
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
}

// Another desk holds the consultation: the form stays painted while the
// save waits, shows that it is saving and tells the busy database; nothing
// is written, announced or logged and the form keeps the text. The next
// save stores it.
TEST_F(ConsultViewTest, SavingAHeldConsultationIsToldBusyAndTheNextSaveStores)
{
    AddConsult("c1", "p1", "");
    currentPatient = QStringLiteral("p1");
    CView1 *view = Open();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->EditRecord().GetId(), QStringLiteral("c1"));
    view->Question()->setPlainText(QStringLiteral("改过"));
    // The test's connection holds c1 in an open transaction, so the view's save has to wait for
    // the row.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("select id from consult where id='c1' for update"));
    bool noticeSeen = false;
    {
        // The helper lives only as long as the save. What it saw of the notice is copied out
        // before the block ends.
        CLockWaitEnder ender(db);
        EXPECT_FALSE(view->OnSave());
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the save";
        noticeSeen = ender.NoticeSeen();
    }
    // The lock is given back before the next save, which could not write the row otherwise.
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_NE(db.Value("select consult_question from consult where id='c1'"), QStringLiteral("改过"));
    EXPECT_EQ(view->Question()->toPlainText(), QStringLiteral("改过"));
    EXPECT_TRUE(view->SaveButton()->isEnabled());
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());

    // The text is still in the form, so saving again without typing stores it and sends the single
    // announcement.
    EXPECT_TRUE(view->OnSave());
    EXPECT_EQ(db.Value("select consult_question from consult where id='c1'"), QStringLiteral("改过"));
    EXPECT_EQ(fakes.sent.size(), 1);
}

TEST_F(ConsultViewTest, SwitchingPatientWithUnsavedChangesAsksAndAFailedSaveKeepsTheList)
{
    AddConsult("c1", "p1", "");
    AddConsult("x1", "p1", "", QStringLiteral("BX"));
    AddConsult("c2", "p2", "");
    currentPatient = QStringLiteral("p1");
    CView1 *view = Open();
    ASSERT_TRUE(view);
    view->OnShowOuter(true);
    view->Grid()->SetFocusCell(2, 0);
    // The test sends the grid's notification for row 2 itself, and by it the view takes x1 into
    // the form.
    emit view->Grid()->notify(NM_GRIDVIEW{0, LVN_ITEMCHANGED, 2, 0});
    ASSERT_EQ(view->EditRecord().GetId(), QStringLiteral("x1"));
    view->Answer()->setPlainText(QStringLiteral("改了"));
    // Yes leads to a save, which is refused because x1 is not a local row. Hence the two boxes in
    // this order, and the list stays with p1 though the current patient is already p2.
    answer = [](const QString &) { return QMessageBox::Yes; };
    ChangePatient(QStringLiteral("p2"));
    EXPECT_EQ(boxes, (QStringList{"回访页面信息已被修改，需要保存吗？", "非本机构记录，无权操作！"}));
    EXPECT_EQ(RowIds(view), (QStringList{"c1", "x1"}));

    answer = [](const QString &) { return QMessageBox::No; };
    boxes.clear();
    // The patient was changed in the fixture before, so the message alone is repeated. No drops
    // the edit and lets the list move on to p2.
    bus.Send(PM_PATIENT_CHANGED);
    EXPECT_EQ(boxes, QStringList{"回访页面信息已被修改，需要保存吗？"});
    EXPECT_EQ(RowIds(view), QStringList{"c2"});
}

TEST_F(ConsultViewTest, ReceivedRecordsFollowTheListAndMalformedOnesAreIgnored)
{
    AddConsult("c1", "p1", "");
    currentPatient = QStringLiteral("p1");
    CView1 *view = Open();
    ASSERT_TRUE(view);
    // These rows go straight into the table, so the view cannot know them until a record arrives.
    AddConsult("c2", "p1", "");
    AddConsult("c3", "p3", "");
    const auto receive = [this](uint16_t code, const QByteArray &data) {
        // The record only points into data, which therefore has to last until Send has returned.
        const NET_RECORD record{code, data.constData(), uint32_t(data.size())};
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 0);
    };
    const auto added = [](const QByteArray &id, const QByteArray &patient) {
        // The id is filled with NULs to 34 bytes and the patient follows: c2 gets 32 of them, so
        // p1 starts at offset 34.
        return id + QByteArray(34 - id.size(), '\0') + patient;
    };
    receive(NET_CONSULT_ADDED, QByteArray(34, 'c') + "p1");        // no NUL in the id field
    receive(NET_CONSULT_ADDED, QByteArray("c2\0", 3));              // shorter than its layout
    receive(NET_CONSULT_ADDED, added("c3", "p3"));                  // another patient
    // None of the three records may add a row, not even the well-formed one, as it belongs to p3.
    EXPECT_EQ(RowIds(view), QStringList{"c1"});
    receive(NET_CONSULT_ADDED, added("c2", "p1"));
    EXPECT_EQ(RowIds(view), (QStringList{"c1", "c2"}));
    ASSERT_TRUE(db.Exec("update consult set reson='太贵' where id='c1'"));
    // The record carries only the two ids. The new reason can reach the grid only by reading the
    // row again.
    receive(NET_CONSULT_CHANGED, added("c1", "p1"));
    EXPECT_EQ(view->Grid()->GetItemText(1, 5), QStringLiteral("太贵"));
    // A deletion is sent as the bare id, without filling and without a patient.
    receive(NET_CONSULT_DELETED, "c1");
    EXPECT_EQ(RowIds(view), QStringList{"c2"});
    EXPECT_FALSE(view->SaveButton()->isEnabled());
}

TEST_F(ConsultViewTest, DeletingAnotherBranchsRowLogsItWithoutAnnouncing)
{
    AddConsult("x1", "p1", "", QStringLiteral("BX"));
    currentPatient = QStringLiteral("p1");
    CView1 *view = Open();
    ASSERT_TRUE(view);
    view->OnShowOuter(true);
    // The outer row has to be the one in the form, because OnDelete works on it.
    ASSERT_EQ(view->EditRecord().GetId(), QStringLiteral("x1"));
    answer = [](const QString &) { return QMessageBox::Yes; };
    view->OnDelete();
    EXPECT_TRUE(RowIds(view).isEmpty());
    EXPECT_TRUE(db.Rows("select id from consult").isEmpty());
    // Unlike a change, the deletion of a BX row goes through. It is not announced, and its log
    // line ends in 0.
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_EQ(logs, QStringList{"删除|导医咨询|x1|0"});
}

TEST_F(ConsultViewTest, RemoteRefreshEndsInTimeOutOrReload)
{
    currentPatient = QStringLiteral("p1");
    CView1 *view = Open();
    ASSERT_TRUE(view);
    const struct {
        int answer;
        const char *status;
        int rows;
    } cases[] = {{-1, "请求超时！", 0}, {1, "请求已完成！", 1}};
    for (const auto &c : cases) {
        // The ids are made from the answer: -1 gives r0 and 1 gives r2, so the second round finds
        // both rows in the table.
        AddConsult(QStringLiteral("r%1").arg(c.answer + 1), "p1", "", QStringLiteral("BX"));
        view->OnShowOuter(c.answer > 0);
        const int before = view->Grid()->GetRowCount();
        // The answer refers to the case of this round, which is why it is set anew each time.
        syncAnswer = [&c] { return c.answer; };
        view->OnRemoteRefresh();
        EXPECT_EQ(view->Status()->text(), QStringLiteral("请求处理中..."));
        // The closing status needs the event loop to run, so the waiting status can be checked
        // first. The wait gives up after 3 seconds.
        WaitFor([&] { return view->Status()->text() != QStringLiteral("请求处理中..."); }, 3000);
        EXPECT_EQ(view->Status()->text(), QString::fromUtf8(c.status));
        // After the timeout the list is as it was, empty because outer rows are hidden. After the
        // completed request r0 and r2 are both shown.
        EXPECT_EQ(view->Grid()->GetRowCount() - 1, c.answer > 0 ? 2 : before - 1);
    }
}

} // namespace
