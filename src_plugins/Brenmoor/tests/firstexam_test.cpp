// The first examination dialog: the staff it offers, the rows it writes,
// their 66-byte announcements and log entries, and who may delete.
#include "cdlgfirstexam.h"
#include "columnlimits.h"
#include "dialogstest.h"
#include "patientlock.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

// Adds two departments with one doctor each, one nurse on the list and one who is known by name
// only. The logged-in user is the doctor of 首诊科, which lets the tests tell a preselected user from
// a first entry.
class FirstExamTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // The base fixture can stop early on a fatal failure, and its tables and handlers would
        // then be incomplete.
        if (HasFatalFailure())
            return;
        MakeCurrent(zhang);
        departments = {{QStringLiteral("t1"), QStringLiteral("外科"), {}, 45, 1},
                       {QStringLiteral("t2"), QStringLiteral("首诊科"), {}, 45, 2}};
        AddWorker(doctors, otherDoctor, QStringLiteral("赵医生"), QStringLiteral("外科"));
        AddWorker(doctors, userId, QStringLiteral("王医生"), QStringLiteral("首诊科"));
        AddWorker(nurses, nurse, QStringLiteral("孙护士"), QStringLiteral("首诊科"));
        // She has a name but no place in nurses, so a dialog can't offer her although her name can
        // still be looked up for a log line.
        workerNames[leftNurse] = QStringLiteral("钱护士");
    }
    static QComboBox *Combo(CDlgFirstExam &dialog, const char *name)
    {
        return dialog.findChild<QComboBox *>(QLatin1String(name));
    }
    static QStringList Entries(QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    void AddExam(const QString &id)
    {
        // A failure here ends only this helper, not the test that called it. The row names the
        // unlisted nurse and the doctor who is not the user.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into first_exam(id,date,patient,doctor,nurse,note) values('%1',"
                                           "'2024-03-01 09:00:00','%2','%3','%4','龋齿')")
                                .arg(id, zhang.id, otherDoctor, leftNurse)));
    }
    // Expects exactly one event since the list was last empty, so a test with several saves must
    // clear events between them. The exam's id starts at byte 0 and the patient's at 34. That
    // leaves 66 - 34 = 32 bytes, so a patient id of 32 characters has no closing zero and Field
    // reads it to the end.
    void ExpectAnnounced(uint16_t code, const QString &id)
    {
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].flags, code);
        EXPECT_EQ(events[0].data.size(), 66);
        EXPECT_EQ(Field(events[0].data, 0), id);
        EXPECT_EQ(Field(events[0].data, 34), zhang.id);
    }

    QString otherDoctor = QStringLiteral("d0c0000000000000000000000000d0c2");
    QString nurse = QStringLiteral("0e500000000000000000000000000001");
    QString leftNurse = QStringLiteral("0e500000000000000000000000000009");
    QString examId = QStringLiteral("e0000000000000000000000000000001");
};

// Follows a new exam from its preselected staff to the stored row, the event and the log line.
TEST_F(FirstExamTest, NewExamOfTheFirstVisitDepartment)
{
    CDlgFirstExam dialog;
    EXPECT_EQ(Combo(dialog, "department")->currentText(), QStringLiteral("首诊科"));
    EXPECT_EQ(Entries(Combo(dialog, "doctor")), QStringList{QStringLiteral("王医生")});
    EXPECT_EQ(Combo(dialog, "doctor")->currentIndex(), 0);   // the logged-in user
    EXPECT_EQ(Combo(dialog, "nurse")->currentIndex(), -1);
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("delete"))->isVisibleTo(&dialog));

    // Entry 0 lifts the department filter, so both doctors appear in the register's order. The
    // user moves from index 0 to 1 and must stay selected, hence the check by text.
    Combo(dialog, "department")->setCurrentIndex(0);   // "全部"
    EXPECT_EQ(Entries(Combo(dialog, "doctor")), QStringList({QStringLiteral("赵医生"), QStringLiteral("王医生")}));
    EXPECT_EQ(Combo(dialog, "doctor")->currentText(), QStringLiteral("王医生"));

    dialog.findChild<QPlainTextEdit *>(QStringLiteral("note"))->setPlainText(QStringLiteral("36 深龋'"));
    dialog.OnSave();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QList<QStringList> rows = db.Rows(QStringLiteral("select id,date,patient,doctor,nurse,note from first_exam"));
    ASSERT_EQ(rows.size(), 1);
    // The id is made during the save, so it is read back from the table and then sought in the
    // event and the log.
    const QString id = rows[0][0];
    EXPECT_EQ(id.size(), 32);
    // The nurse left unselected is stored as an empty text, and the apostrophe typed in the note
    // arrives as a backtick: 36 深龋' becomes 36 深龋`.
    EXPECT_EQ(rows[0].mid(1), QStringList({QStringLiteral("2024-03-05 14:07:09"), zhang.id, userId, QString(),
                                           QStringLiteral("36 深龋`")}));
    ExpectAnnounced(NET_PATIENT_FIRST_EXAM_ADDED, id);
    EXPECT_EQ(logs, QList<QStringList>({{QStringLiteral("新增"), QStringLiteral("首诊检查"), id,
                                        QStringLiteral("患者：张三,首诊医生：王医生,护士：,日期：2024-03-05 14:07:09"),
                                        QStringLiteral("20560")}}));
}

// Another desk is deleting the patient, or has deleted him: the examination
// is refused and nothing is written, announced or logged.
TEST_F(FirstExamTest, PatientGoingGetsNoExam)
{
    // The order matters: the update needs the patient's row, which the second change removes.
    // Events and logs are not cleared between the passes because both must stay empty throughout.
    for (const char *change : {"UPDATE patient SET deleting=1 WHERE id='%1'", "DELETE FROM patient WHERE id='%1'"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(db.Exec(QString::fromUtf8(change).arg(zhang.id)));
        boxes.clear();
        CDlgFirstExam dialog;
        dialog.OnSave();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(kPatientGoneText)});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from first_exam")), QStringLiteral("0"));
        EXPECT_TRUE(events.isEmpty());
        EXPECT_TRUE(logs.isEmpty());
    }
}

// An index of -1 means different things for the two combos: a missing doctor stops the save, while
// a missing nurse leaves the stored one in place.
TEST_F(FirstExamTest, ExistingExamKeepsItsUnlistedNurse)
{
    AddExam(examId);
    CDlgFirstExam dialog(examId);
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("delete"))->isVisibleTo(&dialog));   // no right 220
    // An existing exam opens with all departments shown, otherwise 赵医生 of 外科 would be filtered out
    // by the preselection a new exam gets.
    EXPECT_EQ(Combo(dialog, "department")->currentIndex(), 0);
    EXPECT_EQ(Combo(dialog, "doctor")->currentText(), QStringLiteral("赵医生"));
    EXPECT_EQ(Combo(dialog, "nurse")->currentIndex(), -1);

    Combo(dialog, "department")->setCurrentText(QStringLiteral("首诊科"));   // his doctor is not there
    EXPECT_EQ(Combo(dialog, "doctor")->currentIndex(), -1);
    dialog.OnSave();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择首诊医生！")});
    EXPECT_TRUE(events.isEmpty());

    boxes.clear();
    // Lifting the filter brings the exam's doctor back without choosing him again, so this save
    // passes the check that refused the last one.
    Combo(dialog, "department")->setCurrentIndex(0);
    dialog.OnSave();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("保存成功！")});
    // The nurse and the date are the ones AddExam wrote: saving neither empties the unlisted nurse
    // nor moves the exam to the present time.
    EXPECT_EQ(db.Rows(QStringLiteral("select doctor,nurse,date,note from first_exam")),
              QList<QStringList>({{otherDoctor, leftNurse, QStringLiteral("2024-03-01 09:00:00"), QStringLiteral("龋齿")}}));
    ExpectAnnounced(NET_PATIENT_FIRST_EXAM_CHANGED, examId);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0][0], QStringLiteral("修改"));
    // The nurse's name can't come from the combo, which has no entry for her; it is found by her
    // id.
    EXPECT_EQ(logs[0][3], QStringLiteral("患者：张三,首诊医生：赵医生,护士：钱护士,日期：2024-03-01 09:00:00"));
    EXPECT_EQ(logs[0][4], QStringLiteral("20561"));
}

// The right is asked for twice, when the dialog decides whether to show the button and again when
// the deletion runs.
TEST_F(FirstExamTest, DeleteNeedsTheRightWhereItRuns)
{
    AddExam(examId);
    rights = {220};
    answer = QMessageBox::Yes;
    CDlgFirstExam dialog(examId);
    EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("delete"))->isVisibleTo(&dialog));

    rights.clear();   // taken away while the dialog is open
    dialog.OnDelete();
    // The refusal is the only box, so the right is checked before the question is put. The
    // prepared Yes would otherwise have let the deletion go on.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("对不起，您无此权限!")});
    EXPECT_EQ(Value(QStringLiteral("select count(*) from first_exam")), QStringLiteral("1"));

    boxes.clear();
    rights = {220};
    dialog.OnDelete();
    EXPECT_EQ(boxes, QStringList({QStringLiteral("确定要删除该条首诊检查记录吗 ？"), QStringLiteral("删除成功！")}));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from first_exam")), QStringLiteral("0"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ExpectAnnounced(NET_PATIENT_FIRST_EXAM_DELETED, examId);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].mid(0, 3), QStringList({QStringLiteral("删除"), QStringLiteral("首诊检查"), examId}));
    EXPECT_EQ(logs[0][4], QStringLiteral("20562"));
}

// The table is dropped after the dialog has loaded its exam, so the deletion itself is what fails.
TEST_F(FirstExamTest, FailedDeleteIsReported)
{
    AddExam(examId);
    rights = {220};
    answer = QMessageBox::Yes;
    CDlgFirstExam dialog(examId);
    // Without being shown first, the dialog would be invisible in any case and the check that it
    // stays open would prove nothing.
    dialog.show();
    ASSERT_TRUE(db.Exec(QStringLiteral("drop table first_exam")));
    dialog.OnDelete();
    EXPECT_EQ(boxes, QStringList({QStringLiteral("确定要删除该条首诊检查记录吗 ？"),
                                  QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！")}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
}

// A save or deletion whose log line is not written stores nothing and tells
// no one; the next try stores the row with its line.
TEST_F(FirstExamTest, RowGoesOnlyWithItsLogLine)
{
    AddExam(examId);
    rights = {220};
    answer = QMessageBox::Yes;
    const QString failed = QStringLiteral("保存未成功！请联系客服人员解决问题。");
    const QString gone = QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
    // The exam from AddExam is there in each case, so a refused new exam leaves that one row and a
    // successful one makes two. The deletion comes last because the clean-up after a pass restores
    // the note but can't bring back a deleted row.
    const struct {
        const char *label;
        bool existing, deleting;
        uint16_t token;
        const char *stored;   // the exam rows as "doctor:note" after the refused try
        const char *notes;    // the exam rows' notes after the next try
    } cases[] = {
        {"new", false, false, NET_PATIENT_FIRST_EXAM_ADDED, "d0c0000000000000000000000000d0c2:龋齿", "新,龋齿"},
        {"changed", true, false, NET_PATIENT_FIRST_EXAM_CHANGED, "d0c0000000000000000000000000d0c2:龋齿", "新"},
        {"deleted", true, true, NET_PATIENT_FIRST_EXAM_DELETED, "d0c0000000000000000000000000d0c2:龋齿", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CDlgFirstExam> opened =
            c.existing ? std::make_unique<CDlgFirstExam>(examId) : std::make_unique<CDlgFirstExam>();
        CDlgFirstExam &dialog = *opened;
        dialog.show();
        if (!c.deleting)
            dialog.findChild<QPlainTextEdit *>(QStringLiteral("note"))->setPlainText(QStringLiteral("新"));
        const auto run = [&] { c.deleting ? dialog.OnDelete() : dialog.OnSave(); };
        // The token of the log line equals the code of the event, so one value both picks the line
        // to refuse and checks the announcement later.
        refusedLogToken = c.token;
        boxes.clear();
        run();
        // A deletion also shows its question first, so the message is looked for among the boxes
        // instead of being compared with the whole list.
        EXPECT_TRUE(boxes.contains(c.deleting ? gone : failed)) << boxes.join(u'|').toStdString();
        EXPECT_EQ(Value(QStringLiteral("select group_concat(concat(doctor,':',note)) from first_exam")),
                  QString::fromUtf8(c.stored));
        EXPECT_TRUE(events.isEmpty());
        EXPECT_TRUE(logs.isEmpty());

        // The tokens in the table are unsigned, so -1 matches none of them. The same dialog tries
        // again without being reopened, which shows that the refusal left it usable.
        refusedLogToken = -1;
        run();
        ASSERT_EQ(logs.size(), 1);
        EXPECT_EQ(logs[0][4], QString::number(c.token));
        // A new exam's id is not known beforehand, so it is taken from the log line, which must
        // name the same row as the event.
        ExpectAnnounced(c.token, logs[0][2]);
        // The refused try left the exam as the dialog filled it: the next one writes its note.
        EXPECT_EQ(Value(QStringLiteral("select group_concat(note order by note) from first_exam")), QString::fromUtf8(c.notes));
        // Puts back the single exam with its first note for the next case: the row added by the
        // new case goes, and the changed note is reset.
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from first_exam where id<>'%1'").arg(examId)));
        ASSERT_TRUE(db.Exec(QStringLiteral("update first_exam set note='龋齿'")));
        logs.clear();
        events.clear();
    }
}

// A note longer than its column is said with its field, before a row is
// written (the column's length known) or by the server's refusal (narrowed
// meanwhile); the dialog stays open either way.
TEST_F(FirstExamTest, NoteLongerThanItsColumnIsSaidAndNothingWritten)
{
    for (const bool limitsReadAgain : {true, false}) {
        // The column is widened again on each pass, since the previous one left it at 4
        // characters. The dialog then opens and takes the 8-character note while there is still
        // room for it.
        ASSERT_TRUE(db.Exec(QStringLiteral("ALTER TABLE first_exam MODIFY note text NOT NULL")));
        CColumnLimits::Reset();
        CDlgFirstExam dialog;
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("note"))->setPlainText(QStringLiteral("龋齿，需复诊观察"));
        ASSERT_TRUE(db.Exec(QStringLiteral("ALTER TABLE first_exam MODIFY note varchar(4) NOT NULL default ''")));
        // With the reset, the save finds the new length of 4 and stops by itself. Without it, the
        // length of the wide column still counts, the note passes, and the server refuses the row.
        // Both ways must end in the same message.
        if (limitsReadAgain)
            CColumnLimits::Reset();
        boxes.clear();
        dialog.findChild<QPushButton *>(QStringLiteral("save"))->click();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("内容过长：备注")}) << limitsReadAgain;
        EXPECT_EQ(dialog.result(), 0) << limitsReadAgain;
        EXPECT_EQ(Value(QStringLiteral("select count(*) from first_exam")), "0") << limitsReadAgain;
        EXPECT_TRUE(events.isEmpty()) << limitsReadAgain;
    }
    // The limits are kept outside the dialog, so those read from this test's altered table are
    // dropped before another test can meet them.
    CColumnLimits::Reset();
}

} // namespace
