// The record dialog "回访记录" offscreen: the choices a save needs, what it
// stores, announces and logs, a request's source receipt, an existing
// revisit's controls, and a row changed at another desk meanwhile.
#include "reviewfixture.h"

#include "cdlgreview.h"

#include "gridctrl.h"
#include "patientlock.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>
#include <QTimer>

namespace {

// Most tests build the dialog themselves: Prepare reads the revisit, request or current patient,
// the controls are set by object name, and OnSave is called as the button would. The outcome is
// read from the message boxes collected in boxes, the review table, fakes.sent and operlog. The
// source grid is tested through the bus instead, where the module opens its own dialog.
class ReviewDialogTest : public ReviewTest {
protected:
    // Looks the control up by object name and type, so renaming a control in the dialog breaks
    // these tests. The expectation prints the missing name.
    template <typename W>
    static W *Find(QWidget *dialog, const char *name)
    {
        W *widget = dialog->findChild<W *>(QLatin1String(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    static void Check(QWidget *dialog, const char *radio) { Find<QRadioButton>(dialog, radio)->setChecked(true); }
    // Index -1 leaves the box without a choice, and index 0 is the reviewer stored as u1.
    static void ChooseReviewer(QWidget *dialog, int index) { Find<QComboBox>(dialog, "reviewer")->setCurrentIndex(index); }

    // What the dialog a request opens shows: its treatment date, then the
    // rows of its source grid; saved as a picture when shot names one.
    QStringList ShownForRequest(const REVIEW_REQUEST &request, const char *shot)
    {
        QStringList seen;
        // Send does not return until the dialog is closed, so the dialog has to be read from
        // inside its own event loop. The timer fires there, and is started before Send for that
        // reason.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&seen, shot] {
            // The module's own copy of the class: found by name, not by cast.
            QDialog *dialog = nullptr;
            // Until the dialog is on screen the search finds nothing and the next tick tries
            // again.
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "CDlgReview" && widget->isVisible())
                    dialog = qobject_cast<QDialog *>(widget);
            if (!dialog)
                return;
            seen << dialog->findChild<QDateEdit *>("treatmentDate")->date().toString("yyyyMMdd");
            // A dialog without a source grid adds just its date, so callers check the length of
            // the list before they index it.
            if (auto *grid = dialog->findChild<CGridCtrl *>("sourceGrid")) {
                for (int row = 0; row < grid->GetRowCount(); ++row)
                    seen << grid->RowTexts(row).join('|');
            }
            if (shot) {
                EXPECT_TRUE(dialog->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath(QString::fromUtf8(shot))));
            }
            // Closes the dialog without saving, which lets Send return with the rows collected so
            // far.
            dialog->reject();
        });
        poll.start(20);
        bus.Send(PM_REVIEW_NEW, reinterpret_cast<intptr_t>(&request), 0);
        return seen;
    }
};

TEST_F(ReviewDialogTest, SaveAsksForWhatTheStateNeeds)
{
    Start();
    AddSavedPatients();
    // No request is passed to the dialog here, so the patient comes from the current one.
    currentPatient = "p1";
    const struct {
        const char *name;
        const char *state;
        const char *grade;
        int reviewer;
        QString box;
        QString stored;   // contentment,reviewer,review_date; empty: nothing stored
    } cases[] = {
        {"reached without a grade", "reached", nullptr, 0, "回访成功，请选择患者满意度!", ""},
        {"satisfied without a reviewer", "reached", "satisfied", -1, "请选择回访人!", ""},
        {"unreachable needs no reviewer, next try is the date", "unreachable", nullptr, -1, "回访保存成功！",
         "3,," + QDate(2031, 2, 3).toString("yyyyMMdd")},
        {"planned", "planned", nullptr, -1, "回访保存成功！", "4,," + QDate::currentDate().toString("yyyyMMdd")},
    };
    // Each case starts with an empty table and no boxes, so the one message and the one stored row
    // belong to it alone.
    for (const auto &c : cases) {
        db.Exec("DELETE FROM review");
        boxes.clear();
        CDlgReview dialog(CTestBus::BusSend, QString(), nullptr, nullptr);
        ASSERT_TRUE(dialog.Prepare());
        Check(&dialog, c.state);
        if (c.grade)
            Check(&dialog, c.grade);
        ChooseReviewer(&dialog, c.reviewer);
        // Set in each case, but it matters only for the unreachable state, which stores 20310203.
        // The planned case stores today's date although the same next date is filled in.
        Find<QDateEdit>(&dialog, "nextDate")->setDate(QDate(2031, 2, 3));
        dialog.OnSave();
        EXPECT_EQ(boxes, QStringList{c.box}) << c.name;
        // The three values are joined with commas, so 3,,20310203 means unreachable, no reviewer,
        // next try on that day. Where the save was refused there is no row and the text is empty.
        EXPECT_EQ(db.Value("SELECT concat(contentment,',',reviewer,',',review_date) FROM review"), c.stored) << c.name;
    }
}

TEST_F(ReviewDialogTest, NewRevisitIsAnnouncedAndLoggedForItsOwnPatient)
{
    Start();
    AddSavedPatients();
    currentPatient = "p2";   // someone else is current while the request is for p1
    // Patient, doctor, source id, kind of source and treatment date. They come back in the stored
    // row below, with the kind 2 in firstvisit.
    const REVIEW_REQUEST request{"p1", "d2", "rc1", 2, "20090105"};
    CDlgReview dialog(CTestBus::BusSend, QString(), &request, nullptr);
    ASSERT_TRUE(dialog.Prepare());
    Check(&dialog, "reached");
    Check(&dialog, "satisfied");
    ChooseReviewer(&dialog, 0);
    Find<QComboBox>(&dialog, "visitcon")->setCurrentText("术后复查");
    // The branch queue is made from the log: no line, no revisit; the next save stores both.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_log BEFORE INSERT ON operlog FOR EACH ROW SIGNAL SQLSTATE '45000'"));
    dialog.OnSave();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_NE(boxes.value(0), QStringLiteral("回访保存成功！"));
    // The revisit and its log line are stored together or not at all, so the refused log line
    // takes the revisit with it and no announcement goes out.
    EXPECT_EQ(db.Value("SELECT count(*) FROM review"), "0");
    EXPECT_TRUE(fakes.sent.isEmpty());
    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_log"));
    boxes.clear();
    // The same dialog saves again with the choices still in it, as a user would after the error.
    dialog.OnSave();
    ASSERT_EQ(boxes, QStringList{"回访保存成功！"});
    const QList<QStringList> rows =
        db.Rows("SELECT id,patient,doctor,reviewer,contentment,treatment_date,treatment_id,firstvisit,visitcon,section FROM review");
    ASSERT_EQ(rows.size(), 1);
    const QString id = rows[0][0];
    EXPECT_EQ(id.size(), 32);
    // Satisfied is stored as grade 0, and the patient is the request's p1 and not the current p2.
    EXPECT_EQ(rows[0].mid(1), (QStringList{"p1", "d2", "u1", "0", "20090105", "rc1", "2", "术后复查", ""}));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_REVIEW_ADDED);
    // The 32 characters of the id and two zero bytes make up the 34-byte field, and the doctor
    // follows.
    EXPECT_EQ(fakes.sent[0].data, id.toUtf8() + QByteArray(2, '\0') + "d2");
    // The log's token holds the number of the announced event. The date in the note is the day of
    // the revisit, today, and not the treatment date 20090105.
    EXPECT_EQ(db.Rows("SELECT oper,obj,obj_id,token,note FROM operlog"),
              (QList<QStringList>{{"新增", "回访", id, QString::number(NET_REVIEW_ADDED),
                                   "患者：王小明 日期：" + QDate::currentDate().toString("yyyyMMdd") + ",医生：赵医生"}}));
}

// A revisit of a patient another desk is deleting, or has deleted, or of a
// doctor whose rows another desk is moving to his successor, is not stored:
// the user is told why, and nothing is logged or announced.
TEST_F(ReviewDialogTest, PatientOrDoctorGoingGetsNoRevisit)
{
    Start();
    const REVIEW_REQUEST request{"p1", "d2", "rc1", 2, "20090105"};
    const struct {
        const char *change;
        const char *told;
    } cases[] = {{"UPDATE patient SET deleting=1 WHERE id='p1'", kPatientGoneText},
                 {"DELETE FROM patient WHERE id='p1'", kPatientGoneText},
                 {"UPDATE worker SET replacing='d1' WHERE id='d2'", kWorkerGoneText}};
    for (const auto &[change, told] : cases) {
        SCOPED_TRACE(change);
        // Run in each round because the second case deletes p1. The two updates after it take back
        // the marks that the other cases set.
        AddSavedPatients();
        ASSERT_TRUE(db.Exec("UPDATE patient SET deleting=0"));
        ASSERT_TRUE(db.Exec("UPDATE worker SET replacing=''"));
        CDlgReview dialog(CTestBus::BusSend, QString(), &request, nullptr);
        ASSERT_TRUE(dialog.Prepare());
        Check(&dialog, "reached");
        Check(&dialog, "satisfied");
        ChooseReviewer(&dialog, 0);
        // The change comes after Prepare and after the choices, so the check has to be made at the
        // save itself; what the dialog read on opening is out of date by then.
        ASSERT_TRUE(db.Exec(change));
        boxes.clear();
        dialog.OnSave();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(told)});
        // Two counts put side by side as text, so 00 means no revisit and no log line.
        EXPECT_EQ(db.Value("SELECT count(*) FROM review") + db.Value("SELECT count(*) FROM operlog"), "00");
        EXPECT_TRUE(fakes.sent.isEmpty());
    }
}

TEST_F(ReviewDialogTest, RequestShowsTheReceiptItFollows)
{
    Start();
    ASSERT_TRUE(db.Exec("CREATE TABLE receipt(id char(32), fid char(20), date char(8), Server char(32), fee_need double, "
                        "fee_fact double, Client char(32))"));
    ASSERT_TRUE(db.Exec("CREATE TABLE detail(id char(32), receipt char(32), name char(30), unit char(10), quantity double, "
                        "fee double, discount_fee double)"));
    ASSERT_TRUE(db.Exec("INSERT INTO receipt VALUES('rc1','F0001','20090105','d1',120,100,'p1')"));
    ASSERT_TRUE(db.Exec("INSERT INTO detail VALUES('l1','rc1','补牙','颗',1,120,100)"));
    const QStringList seen = ShownForRequest({"p1", "d1", "rc1", 2, "20090105"}, nullptr);
    // The treatment date comes first, then the grid's rows with their cells joined by a bar: the
    // receipt's head at the top and the item charged at the bottom.
    ASSERT_GE(seen.size(), 9);
    EXPECT_EQ(seen[0], "20090105");
    EXPECT_TRUE(seen[1].startsWith("票据号|F0001")) << seen[1].toStdString();
    // The grid shows the stored 20090105 with hyphens, and the sums in the item's row with two
    // decimals.
    EXPECT_TRUE(seen[1].contains("2009-01-05"));
    EXPECT_TRUE(seen.last().startsWith("补牙|颗|1|120.00|100.00")) << seen.last().toStdString();
}

// The plan's state is named by the charge module; sums keep their cents
// beyond what a float holds.
TEST_F(ReviewDialogTest, PlanRequestShowsThePlanWithItsStateAndSums)
{
    Start();
    // Stands in for the charge module: it reads the state number behind the first argument and
    // writes the name behind the second. Any state but 1 gives a question mark, so a wrong number
    // passed on would show in the grid.
    bus.AddHandler(PM_CHARGE_GET_PLAN_STATE_NAME, [](intptr_t a, intptr_t b) {
        *BusArgB<PM_CHARGE_GET_PLAN_STATE_NAME>(b) = *BusArgA<PM_CHARGE_GET_PLAN_STATE_NAME>(a) == 1 ? "治疗中" : "?";
    });
    ASSERT_TRUE(db.Exec("CREATE TABLE treat_plan(id char(32), name char(60), doctor char(32), counselor char(32), "
                        "state int, type char(30), date char(8))"));
    ASSERT_TRUE(db.Exec("CREATE TABLE tp_detail(id char(32), tplan char(32), standard char(60), tooth char(60), "
                        "sum double, state char(8))"));
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan VALUES('tp1','种植计划','d1','d2',1,'种植','20090105')"));
    // The first item has a date in its state and counts as completed, the second has none. The
    // total is 12345678.91 + 0.10 = 12345679.01, the completed sum 12345678.91. At this size a
    // float moves in steps of 1, so the cents would be lost.
    ASSERT_TRUE(db.Exec("INSERT INTO tp_detail VALUES('i1','tp1','种植体','',12345678.91,'20090106'),"
                        "('i2','tp1','牙冠','',0.10,'')"));
    const QStringList seen = ShownForRequest({"p1", "d1", "tp1", 4, "20090105"}, "review-dialog.png");
    ASSERT_GE(seen.size(), 5);
    // Searched in the joined text, so the check does not depend on which row the state and the
    // sums stand in.
    EXPECT_TRUE(seen.join('\n').contains("治疗计划状态|治疗中|计划分类|种植")) << seen.join('\n').toStdString();
    EXPECT_TRUE(seen.join('\n').contains("总金额|12345679.01|已完成金额|12345678.91")) << seen.join('\n').toStdString();
}

TEST_F(ReviewDialogTest, ExistingRevisitOpensReachedWithTheDoctorKept)
{
    Start();
    AddSavedPatients();
    // A planned revisit with an empty date. It opens as reached but with no grade chosen, so the
    // user has to pick one before saving.
    AddRevisit("r1", "p1", "", 4);
    CDlgReview dialog(CTestBus::BusSend, "r1", nullptr, nullptr);
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_TRUE(Find<QRadioButton>(&dialog, "reached")->isChecked());
    for (const char *grade : {"satisfied", "neutral", "dissatisfied"})
        EXPECT_FALSE(Find<QRadioButton>(&dialog, grade)->isChecked()) << grade;
    auto *doctor = Find<QComboBox>(&dialog, "doctor");
    EXPECT_FALSE(doctor->isEnabled());
    EXPECT_EQ(doctor->currentText(), QStringLiteral("李医生"));
    // The dialog is not shown in this test, so isVisible would be false for any of its controls;
    // isHidden tells whether this one was hidden on purpose.
    EXPECT_TRUE(Find<QWidget>(&dialog, "detailArea")->isHidden());
    // An empty stored date leaves the picker on today.
    EXPECT_EQ(Find<QDateEdit>(&dialog, "reviewDate")->date(), QDate::currentDate());
    EXPECT_EQ(Find<QComboBox>(&dialog, "reviewer")->currentData().toString(), "u1");
    Check(&dialog, "neutral");
    dialog.OnSave();
    // Neutral is grade 1, and doctor and reviewer are stored as the dialog had them. An existing
    // row is announced as changed, not as added.
    EXPECT_EQ(db.Value("SELECT concat(contentment,doctor,reviewer) FROM review"), "1d1u1");
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_REVIEW_CHANGED);
}

// A change refused with its log line leaves the revisit as the dialog
// filled it, so the next save writes it instead of finding nothing changed.
TEST_F(ReviewDialogTest, AChangeRefusedWithItsLogLineIsWrittenByTheNextSave)
{
    Start();
    AddSavedPatients();
    AddRevisit("r1", "p1", "", 4);
    CDlgReview dialog(CTestBus::BusSend, "r1", nullptr, nullptr);
    ASSERT_TRUE(dialog.Prepare());
    Check(&dialog, "neutral");
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_log BEFORE INSERT ON operlog FOR EACH ROW SIGNAL SQLSTATE '45000'"));
    dialog.OnSave();
    // The row still has its old grade 4, so the update was undone together with the refused log
    // line.
    EXPECT_EQ(db.Value("SELECT contentment FROM review"), "4");
    EXPECT_TRUE(fakes.sent.isEmpty());
    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_log"));
    // Nothing is touched between the two saves. If the dialog had taken the refused values as
    // stored, it would see no difference here and the grade would stay at 4.
    dialog.OnSave();
    EXPECT_EQ(db.Value("SELECT contentment FROM review"), "1");
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_REVIEW_CHANGED);
}

TEST_F(ReviewDialogTest, RevisitChangedAtAnotherDeskIsNotOverwritten)
{
    Start();
    AddSavedPatients();
    AddRevisit("r1", "p1", "20240105", 4);
    CDlgReview dialog(CTestBus::BusSend, "r1", nullptr, nullptr);
    ASSERT_TRUE(dialog.Prepare());
    // Written behind the dialog's back after Prepare has read the row. The save must notice that
    // the stored revisit is no longer the one it was filled from.
    ASSERT_TRUE(db.Exec("UPDATE review SET contentment=2, reviewer='d2' WHERE id='r1'"));
    Check(&dialog, "satisfied");
    ChooseReviewer(&dialog, 0);
    dialog.OnSave();
    EXPECT_EQ(boxes, QStringList{"该记录已被其他工作站修改或删除，请刷新后重试！"});
    // The other desk's grade 2 and reviewer d2 stay, although satisfied and another reviewer were
    // chosen here.
    EXPECT_EQ(db.Value("SELECT concat(contentment,reviewer) FROM review"), "2d2");
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_EQ(LogRows(), 0);
}

TEST_F(ReviewDialogTest, MissingRevisitOrPatientKeepsTheDialogShut)
{
    Start();
    // An id that matches no row makes Prepare fail, and a caller must not go on to show or save
    // such a dialog.
    CDlgReview gone(CTestBus::BusSend, "nothere", nullptr, nullptr);
    EXPECT_FALSE(gone.Prepare());
    // Neither a revisit id, a request nor a current patient is given, so there is nobody to record
    // a revisit for.
    CDlgReview noPatient(CTestBus::BusSend, QString(), nullptr, nullptr);
    EXPECT_FALSE(noPatient.Prepare());
    // Each failed Prepare tells the user once, with a message of its own, in the order of the
    // calls.
    EXPECT_EQ(boxes, (QStringList{"意外: 无法找到该回访记录!", "请选择一位患者！"}));
}

} // namespace
