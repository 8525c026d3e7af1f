// The record entry dialog, its phrase windows and the record class picker
// against phrases, templates and records on the server.
#include "halvickfixture.h"

#include "cdlg_class2.h"
#include "cdlg_diagnose2.h"
#include "cdlgpicture.h"
#include "cdlginput.h"
#include "cdlgtype.h"
#include "templaterecord.h"
#include "treatmentcache.h"
#include "treatmentsettings.h"

#include "cphrasetree.h"
#include "gridctrl.h"
#include "testcapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>

namespace {

// The dialog with the class picker answered by the test.
class EntryDialog : public CDlg_Diagnose2 {
public:
    EntryDialog(const QString &id, CTreatmentCache &cache, TreatmentSettings &settings)
        : CDlg_Diagnose2(id, cache, settings, nullptr)
    {
        // Keeps the result of loading, so that a test can also examine a dialog whose record was
        // not found.
        loaded = Load(id);
    }
    // An empty pickAnswer plays the user cancelling the picker. The count shows whether the dialog
    // asked at all.
    bool PickClass(QString &name) override
    {
        ++picks;
        name = pickAnswer;
        return !pickAnswer.isEmpty();
    }
    bool loaded = false;
    int picks = 0;
    QString pickAnswer;
};

// Gives each test a small set of phrases, one template and one stored record, and answers the bus
// messages the dialog sends. Handlers that capture this read the members when called, so a test
// can change patient or mustType midway.
class EntryDialogTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        BindModuleCode();
        // Class -1 marks a major class and -2 a minor one below its parent; the other numbers tie
        // a phrase to an entry field. The odd rows are deliberate: k3 and k4 have a col outside 0
        // to 3, k5 has no parent, and k6 belongs to a different field from the rest.
        ASSERT_TRUE(db.Exec("DELETE FROM treat_term"));
        ASSERT_TRUE(db.Exec("INSERT INTO treat_term(id,code,name,class,parent,col) VALUES"
                            "('m1',1,'牙体',-1,'',0),('m2',2,'牙周',-1,'',0),('n1',3,'龋病',-2,'m1',0),"
                            "('n2',4,'牙髓病',-2,'m1',0),('k1',5,'牙痛',4,'n1',0),('k2',6,'冷痛',4,'n1',1),"
                            "('k3',7,'不显示',4,'n1',4),('k4',8,'也不显示',4,'n1',-1),('k5',9,'无类',4,'',0),"
                            "('k6',10,'龋齿',14,'n1',0),('k7',11,'跳痛',4,'n2',2)"));
        // Each section has its own character, so a section copied into the wrong column shows up
        // in the comparison.
        ASSERT_TRUE(db.Exec("INSERT INTO template(id,name,code,parent,p1,XBS,JWS,p2,FZJC,p3,p4,p5) VALUES"
                            "('t1','深龋',1,'m1','主','现','既','查','辅','诊','治','嘱')"));
        ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,date,ZS,JC,ZD,ZL,bOrigin) VALUES"
                            "('r1','p1','d1','20240105','牙痛','叩痛','龋','充填',0)"));
        // A record is saved for a patient on file: the save reads his row.
        CreatePatientTable();
        ASSERT_TRUE(db.Exec("INSERT INTO patient (id, name) VALUES ('p1', '张三')"));
        workerNames = {{"d1", "王医生"}};
        bus.AddHandler(PM_PATIENT_GET_CURRENT,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<PATIENT_ID_NAME *>(b) = patient; });
        // Only d1 and s1 are on the active lists. Any other worker id found on a record therefore
        // counts as someone who has left.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            if (a == WORKER_SORT_DOCTOR)
                list->push_back({"d1", "王医生"});
            else if (a == WORKER_SORT_NURSE)
                list->push_back({"s1", "李护士"});
        });
        bus.AddHandler(PM_PATIENT_GET_LAST_DOCTOR,
                       [](intptr_t, intptr_t b) { reinterpret_cast<QString *>(b)[0] = QStringLiteral("d1"); });
        bus.AddHandler(PM_PATIENT_IS_FIRST_VISIT, [](intptr_t, intptr_t b) { *reinterpret_cast<bool *>(b) = true; });
        // The clock stands still at 5 March 2024, which is where the visit date 20240305 of new
        // records comes from.
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
            *reinterpret_cast<QDateTime *>(a) = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
        });
        // Each new record gets the same id, so a test that saves two of them has to delete the
        // first in between.
        bus.AddHandler(PM_DB_NEW_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "rnew"; });
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            if (QByteArray(reinterpret_cast<const char *>(a)) == "TreatMustType")
                *reinterpret_cast<QString *>(b) = mustType;
        });
        // The list receives a pointer to the fixture's own item, which therefore has to outlive
        // the dialogs that show it.
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
            if (a == 47)
                reinterpret_cast<TERM_LIST *>(b)->push_back(&upperLeft);
        });
    }
    // Qt delivers the mouse events of a scrolling text edit to its viewport, so the event is sent
    // there and not to the edit itself.
    static void Click(QPlainTextEdit *edit, QEvent::Type type)
    {
        QMouseEvent event(type, QPointF(5, 5), edit->viewport()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &event);
    }
    // Row 0 is passed over, so that the result holds the phrases alone.
    QStringList Column(CDlgInput *window, int col)
    {
        QStringList texts;
        for (int row = 1; row < window->column(col)->GetRowCount(); ++row)
            texts << window->column(col)->GetItemText(row, 0);
        return texts;
    }

    // The dialogs take the cache and the settings by reference. As members of the fixture they
    // outlive every dialog a test creates on its stack.
    CTreatmentCache cache;
    TreatmentSettings settings;
    PATIENT_ID_NAME patient{"p1", "张三"};
    QString mustType = "No";
    TERM_ITEM upperLeft{"x", "左上", "zs", 47, 1};
    // Another name for the list inside the fakes, not a copy: clearing it clears what the fake has
    // recorded.
    QList<CTestFakes::SentRecord> &sent = fakes.sent;
    CTestCapture capture;
};

// Follows a new record from an empty dialog to the row, the notices and the log line. With
// treatOver at 1 the finish box starts ticked, and saving sends a second notice that ends the
// visit.
TEST_F(EntryDialogTest, NewRecordFromATemplateAlsoFinishesTheVisit)
{
    settings.treatOver = 1;
    EntryDialog dialog("", cache, settings);
    ASSERT_TRUE(dialog.loaded);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("张三 -> 病历"));
    EXPECT_EQ(dialog.doctor()->currentText(), QStringLiteral("王医生"));
    EXPECT_TRUE(dialog.finished()->isChecked());
    EXPECT_EQ(dialog.phraseCombo(47)->count(), 1);
    // Filling in the defaults while loading must not count as an edit by the user.
    EXPECT_FALSE(dialog.isModified());
    // The first tab's templates; a template fills the eight sections.
    ASSERT_EQ(dialog.templates()->count(), 1);
    // Text typed beforehand shows that a template is added after a space and does not replace what
    // is there.
    dialog.field(CDlg_Diagnose2::ZS)->setPlainText(QStringLiteral("已有"));
    dialog.ApplyTemplate(cache.GetTemplateCache(true).value(0));
    EXPECT_EQ(dialog.field(CDlg_Diagnose2::ZS)->toPlainText(), QStringLiteral("已有 主"));
    ASSERT_TRUE(dialog.Save());
    EXPECT_EQ(dialog.picks, 0);
    // The doctor, the date and the first-visit flag were never entered; they come from the bus
    // answers in SetUp. The type stays empty because mustType is No.
    EXPECT_EQ(db.Rows("select patient,doctor,date,bOrigin,type,ZS,XBS,JWS,JC,FZJC,ZD,ZL,note from treatment "
                      "where id='rnew'"),
              QList<QStringList>(
                  {{"p1", "d1", "20240305", "1", "", "已有 主", "现", "既", "查", "辅", "诊", "治", "嘱"}}));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].flags, uint32_t(NET_TREAT_ADDED));
    // An id followed by further data fills 34 bytes, padded with zeros, and the last part has no
    // padding: 34 + 2 makes 36 bytes here, and 34 + 34 + 8 makes 76 for the finish notice below.
    EXPECT_EQ(sent[0].data, QByteArray("rnew").leftJustified(34, '\0') + "p1");
    EXPECT_EQ(sent[1].flags, uint32_t(NET_TREAT_FINISHED));
    EXPECT_EQ(sent[1].data,
              QByteArray("p1").leftJustified(34, '\0') + QByteArray("d1").leftJustified(34, '\0') + "20240305");
    EXPECT_EQ(logLines, QStringList({QStringLiteral("新增|病历|rnew|患者：张三,就诊日期：20240305,就诊医生：王医生|%1")
                                         .arg(NET_TREAT_ADDED)}));
}

// Editing a stored record sends the change notice alone, even with treatOver at 1, since the
// finish box is offered only for new records.
TEST_F(EntryDialogTest, ChangedRecordLogsItsChangesAndNeverFinishes)
{
    settings.treatOver = 1;
    EntryDialog dialog("r1", cache, settings);
    ASSERT_TRUE(dialog.loaded);
    // The dialog is never shown, so isVisible would be false in any case. isVisibleTo asks whether
    // the box would appear once its dialog does.
    EXPECT_FALSE(dialog.finished()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.field(CDlg_Diagnose2::JC)->toPlainText(), QStringLiteral("叩痛"));
    dialog.field(CDlg_Diagnose2::ZS)->setPlainText(QStringLiteral("肿痛"));
    dialog.field(CDlg_Diagnose2::ZD)->setPlainText(QStringLiteral("牙髓炎"));
    ASSERT_TRUE(dialog.Save());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].flags, uint32_t(NET_TREAT_CHANGED));
    // The log line is split at the bars and part 3, counted from 0, is the note. It has one line
    // for each changed section with the old and the new text; JC was not touched and must not
    // appear.
    EXPECT_EQ(logLines.value(0).section(u'|', 3, 3),
              QStringLiteral("患者：张三,就诊日期：20240105,就诊医生：王医生\r\n主述被修改，原数据：牙痛，修改成：肿痛"
                             "\r\n诊断被修改，原数据：龋，修改成：牙髓炎"));
    // The flag stays 0 although the bus reports a first visit: editing does not decide it anew.
    EXPECT_EQ(db.Rows("select ZS,JC,bOrigin from treatment where id='r1'"),
              QList<QStringList>({{"肿痛", "叩痛", "0"}}));

    // A record that is gone, and no patient at all.
    EntryDialog gone("rX", cache, settings);
    EXPECT_FALSE(gone.loaded);
    // The bus handler hands out this member, so from here on no patient is selected.
    patient = {};
    EXPECT_EQ(CDlg_Diagnose2::Open("", cache, settings), nullptr);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"意外: 无法找到该病历记录!", "请选择一个患者！"}));
}

// A stored visit date the date control cannot show is never rewritten
// unless the user sets one; staff who left stay on the record.
TEST_F(EntryDialogTest, UnshownDateAndStaffWhoLeftAreKept)
{
    // The date of r2 has no day and that of r3 is empty. The workers d9, a9 and s9 are missing
    // from the active lists, so a save that took its values straight from the controls could lose
    // them.
    ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,assist_doctor,nurse,date,ZS) VALUES"
                        "('r2','p1','d9','a9','s9','202403','牙痛'),('r3','p1','d1','','','','牙痛')"));
    workerNames = {{"d1", "王医生"}, {"d9", "钱医生"}, {"a9", "孙助理"}, {"s9", "周护士"}};
    for (const char *id : {"r2", "r3"}) {
        SCOPED_TRACE(id);
        EntryDialog dialog(QString::fromLatin1(id), cache, settings);
        ASSERT_TRUE(dialog.loaded);
        // One real change makes the save write the record, so the date and the staff get their
        // chance to be overwritten.
        dialog.field(CDlg_Diagnose2::ZS)->setPlainText(QStringLiteral("肿痛"));
        ASSERT_TRUE(dialog.Save());
    }
    EXPECT_EQ(db.Rows("select id,date,doctor,assist_doctor,nurse,ZS from treatment where id in ('r2','r3') order by id"),
              (QList<QStringList>{{"r2", "202403", "d9", "a9", "s9", "肿痛"}, {"r3", "", "d1", "", "", "肿痛"}}));

    // Opened again to check what the user sees: the workers who left appear by name, not as an
    // empty choice.
    EntryDialog shown(QStringLiteral("r2"), cache, settings);
    EXPECT_EQ(shown.doctor()->currentText(), QStringLiteral("钱医生"));
    EXPECT_EQ(shown.findChild<QComboBox *>("assistant")->currentText(), QStringLiteral("孙助理"));
    EXPECT_EQ(shown.findChild<QComboBox *>("nurse")->currentText(), QStringLiteral("周护士"));
    // A date set in the control replaces the incomplete one, which was kept up to this point.
    shown.findChild<QDateEdit *>("visitDate")->setDate(QDate(2024, 3, 8));
    ASSERT_TRUE(shown.Save());
    EXPECT_EQ(db.Value("select date from treatment where id='r2'"), QStringLiteral("20240308"));
}

// Two desks on one record: the other desk's change in another section is
// kept beside this desk's; one in the same section, or a deletion, is told
// and nothing is written, logged or announced.
TEST_F(EntryDialogTest, AnotherDesksChangeIsKeptOrTold)
{
    // This desk changes ZL in every case. The first statement touches ZS, so both edits survive;
    // the second touches ZL as well, so the other desk's text stays; the third removes the row,
    // and none may come back.
    const struct {
        const char *otherDesk;
        bool saved;
        QList<QStringList> stored;
    } cases[] = {
        {"UPDATE treatment SET ZS='肿痛' WHERE id='r1'", true, {{"肿痛", "根管治疗"}}},
        {"UPDATE treatment SET ZL='拔除' WHERE id='r1'", false, {{"牙痛", "拔除"}}},
        {"DELETE FROM treatment WHERE id='r1'", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.otherDesk);
        // Each case starts from the same stored record and from empty lists of notices and log
        // lines.
        ASSERT_TRUE(db.Exec("DELETE FROM treatment"));
        ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,date,ZS,JC,ZD,ZL,bOrigin) VALUES"
                            "('r1','p1','d1','20240105','牙痛','叩痛','龋','充填',0)"));
        sent.clear();
        logLines.clear();
        EntryDialog dialog("r1", cache, settings);
        ASSERT_TRUE(dialog.loaded);
        dialog.field(CDlg_Diagnose2::ZL)->setPlainText(QStringLiteral("根管治疗"));
        // Has to run between loading and saving: only then does the dialog hold older values than
        // the server.
        ASSERT_TRUE(db.Exec(c.otherDesk));
        EXPECT_EQ(dialog.Save(), c.saved);
        EXPECT_EQ(db.Rows("select ZS,ZL from treatment"), c.stored);
        EXPECT_EQ(capture.TakeBoxTexts(),
                  c.saved ? QStringList() : QStringList{QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！")});
        EXPECT_EQ(sent.size(), c.saved ? 1 : 0);
        EXPECT_EQ(logLines.size(), c.saved ? 1 : 0);
        // A save that finds its record gone must not store the text as a new record instead.
        EXPECT_EQ(db.Value("select count(*) from treatment where id='rnew'"), QStringLiteral("0"));
    }
}

// Every section takes no more than its text column holds: a long paste is
// stored, never refused by the server.
TEST_F(EntryDialogTest, SectionsTakeWhatTheirColumnsHold)
{
    EntryDialog dialog("", cache, settings);
    ASSERT_TRUE(dialog.loaded);
    // Two characters repeated 20000 times make 40000, far more than fits.
    for (auto field : {CDlg_Diagnose2::ZS, CDlg_Diagnose2::FZJC, CDlg_Diagnose2::Custom})
        dialog.field(field)->setPlainText(QStringLiteral("牙痛").repeated(20000));
    ASSERT_TRUE(dialog.Save());
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList());
    // Whole-number division gives 16383. The query below uses char_length, which counts characters
    // and not bytes, so the two can be compared directly.
    const QString held = QString::number(65535 / 4);
    EXPECT_EQ(db.Rows("select char_length(ZS),char_length(FZJC),char_length(custom) from treatment where id='rnew'"),
              (QList<QStringList>{{held, held, held}}));
}

// A past history from a template far longer than the 200 characters of old
// reaches the record whole.
TEST_F(EntryDialogTest, LongPastHistoryFromATemplateIsKeptWhole)
{
    // Eight characters repeated 40 times make 320, well past 200.
    const QString history = QStringLiteral("高血压病史十年，").repeated(40);
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE template SET JWS='%1' WHERE id='t1'").arg(history)));
    EntryDialog dialog("", cache, settings);
    ASSERT_TRUE(dialog.loaded);
    dialog.ApplyTemplate(cache.GetTemplateCache(true).value(0));
    ASSERT_TRUE(dialog.Save());
    // Comparing the full text also catches a cut in the middle or a lost last character, which a
    // check of the length alone might not explain.
    EXPECT_EQ(db.Value("select JWS from treatment where id='rnew'"), history);
}

// The pictures dialog runs modally; what it hands back counts only after OK.
TEST_F(EntryDialogTest, PicturesAreTakenBackOnlyOnOk)
{
    ASSERT_TRUE(db.Exec("UPDATE treatment SET image='old', image2='', image3='kept' WHERE id='r1'"));
    bus.AddHandler(PM_IMAGE_SELECT, [](intptr_t a, intptr_t) { *reinterpret_cast<QString *>(a) = QStringLiteral("new"); });
    EntryDialog dialog("r1", cache, settings);
    ASSERT_TRUE(dialog.loaded);
    // Cancel has to come first: it must leave the dialog unmodified with its old pictures, and
    // after an OK neither could be checked any more.
    for (const bool ok : {false, true}) {
        // EditImages blocks until the pictures dialog closes. The timer is therefore set
        // beforehand and fires inside that dialog's event loop, where it does the user's part.
        QTimer::singleShot(0, &dialog, [&dialog, ok] {
            auto *pictures = dialog.findChild<CDlgPicture *>();
            ASSERT_NE(pictures, nullptr);
            // One slot is emptied, one is filled through the bus answer and the third is left
            // alone, so each kind of outcome is seen in the result.
            pictures->m_slots.Remove(0);
            pictures->m_slots.Choose(1);
            ok ? pictures->accept() : pictures->reject();
        });
        dialog.EditImages();
        EXPECT_EQ(dialog.isModified(), ok);
        EXPECT_EQ(QStringList({dialog.image(0), dialog.image(1), dialog.image(2)}),
                  ok ? QStringList({"", "new", "kept"}) : QStringList({"old", "", "kept"}));
    }
    ASSERT_TRUE(dialog.Save());
    EXPECT_EQ(db.Rows("select image,image2,image3 from treatment where id='r1'"),
              QList<QStringList>({{"", "new", "kept"}}));
}

// Saves once with the class optional and then with it required, where the picker is first
// cancelled and then answered.
TEST_F(EntryDialogTest, RecordClassWhenRequired)
{
    {
        EntryDialog dialog("", cache, settings);
        ASSERT_TRUE(dialog.Save());
        EXPECT_EQ(dialog.picks, 0);
    }
    EXPECT_EQ(db.Rows("select type from treatment where id='rnew'"), QList<QStringList>({{""}}));
    // Makes room for the next record, which gets the id rnew again.
    ASSERT_TRUE(db.Exec("DELETE FROM treatment WHERE id='rnew'"));
    mustType = "Yes";
    sent.clear();
    EntryDialog dialog("", cache, settings);
    EXPECT_FALSE(dialog.Save());   // the picker cancelled: nothing, silently
    EXPECT_EQ(dialog.picks, 1);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(capture.Boxes().isEmpty());
    // The same dialog is used on purpose: a cancelled picker must leave it able to save at the
    // next attempt.
    dialog.pickAnswer = QStringLiteral("龋病");
    ASSERT_TRUE(dialog.Save());
    EXPECT_EQ(db.Rows("select type from treatment where id='rnew'"), QList<QStringList>({{"龋病"}}));
}

TEST_F(EntryDialogTest, PhraseWindowsAndQuickFind)
{
    EntryDialog dialog("", cache, settings);
    dialog.show();
    QPlainTextEdit *complaint = dialog.field(CDlg_Diagnose2::ZS);
    // The quick-find lists the field's classified phrases; a field without phrases empties it.
    Click(complaint, QEvent::MouseButtonPress);
    // The five are k1, k2, k3, k4 and k7. A col outside the window's columns does not keep a
    // phrase out of this list, but a missing parent does, and k6 belongs to another field.
    EXPECT_EQ(dialog.quickFindRecords().size(), 5);
    EXPECT_FALSE(dialog.quickFindRecords().join(u',').contains(QStringLiteral("无类")));
    Click(dialog.field(CDlg_Diagnose2::DocNote), QEvent::MouseButtonPress);
    EXPECT_TRUE(dialog.quickFindRecords().isEmpty());

    // The tab's major class gives the first minor class; col 4 and -1 nowhere.
    Click(complaint, QEvent::MouseButtonDblClick);
    // The second double click must find the window already open for this field and not add
    // another.
    Click(complaint, QEvent::MouseButtonDblClick);
    ASSERT_EQ(dialog.phraseWindows().size(), 1);
    CDlgInput *window = dialog.phraseWindows().value(0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("张三 -> 主诉"));
    EXPECT_EQ(window->minorClass()->currentText(), QStringLiteral("龋病"));
    // Of the phrases under 龋病 only k1 and k2 have a column to stand in. k7 has col 2 but belongs
    // to 牙髓病, so column 2 is still empty.
    EXPECT_EQ(Column(window, 0), QStringList({"牙痛"}));
    EXPECT_EQ(Column(window, 1), QStringList({"冷痛"}));
    EXPECT_TRUE(Column(window, 2).isEmpty() && Column(window, 3).isEmpty());
    // Emptied so that the comparison sees just the composed text, whatever the clicks before may
    // have left.
    complaint->clear();
    window->composeLine()->setText(QStringLiteral("两天"));
    window->InsertComposed();
    EXPECT_EQ(complaint->toPlainText(), QStringLiteral("两天"));
    // A minor class chosen here is where the next window starts.
    window->minorClass()->setCurrentIndex(1);
    EXPECT_EQ(Column(window, 2), QStringList({"跳痛"}));
    // A different field gets a window of its own. It opens at the minor class last chosen, not at
    // the first one.
    Click(dialog.field(CDlg_Diagnose2::ZD), QEvent::MouseButtonDblClick);
    ASSERT_EQ(dialog.phraseWindows().size(), 2);
    EXPECT_EQ(dialog.phraseWindows().value(1)->minorClass()->currentText(), QStringLiteral("牙髓病"));
    dialog.close();
}

// Runs the picker without showing it. A minor class wins over its major class, and without any
// major class the picker stays open with a message.
TEST_F(EntryDialogTest, ClassPickerTakesAMajorOrMinorClass)
{
    struct Case {
        int major, minor;   // -1: none chosen; minor 0 is "未选择"
        bool accepted;
        QString result;
    };
    // The minor list begins with the entry for no choice, so index 2 is the second minor class,
    // 牙髓病. Index 0 and an untouched list both give the major class, 牙体.
    const Case cases[] = {{-1, -1, false, ""}, {0, -1, true, "牙体"}, {0, 0, true, "牙体"}, {0, 2, true, "牙髓病"}};
    for (const Case &c : cases) {
        QString result;
        CDlgType picker(&result, cache);
        EXPECT_EQ(picker.majorClass()->count(), 2);
        // The major class is set first, because the entries of the minor list depend on it.
        picker.majorClass()->setCurrentIndex(c.major);
        if (c.minor >= 0)
            picker.minorClass()->setCurrentIndex(c.minor);
        picker.accept();
        EXPECT_EQ(picker.result() == QDialog::Accepted, c.accepted) << c.major << c.minor;
        EXPECT_EQ(result, c.result);
    }
    // One text for four cases: only the case without a major class may complain.
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"请选择病历分类！"}));
}

// The maintenance dialog works on the cache the open entry dialog reads.
TEST_F(EntryDialogTest, MaintenanceReachesAnOpenDialogAtOnce)
{
    EntryDialog dialog("", cache, settings);
    dialog.show();
    QPlainTextEdit *complaint = dialog.field(CDlg_Diagnose2::ZS);
    Click(complaint, QEvent::MouseButtonDblClick);
    ASSERT_EQ(dialog.phraseWindows().size(), 1);
    CDlgInput *window = dialog.phraseWindows().value(0);
    ASSERT_EQ(dialog.templates()->count(), 1);

    CDlg_Class2 maintenance(cache);
    // Selecting the minor class in the tree decides where the phrase typed below will belong.
    maintenance.tree()->setCurrentItem(
        maintenance.tree()->findItems(QStringLiteral("龋病"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    CGridCtrl *first = maintenance.grid(0);
    // The last row takes new entries: text put there becomes a phrase once the edit is ended.
    const int trailing = first->GetRowCount() - 1;
    first->SetItemText(trailing, 0, QStringLiteral("胀痛"));
    ASSERT_TRUE(maintenance.EndEdit(0, trailing));

    // The quick-find is filled on a click into the field, so another click is what brings in the
    // new phrase.
    Click(complaint, QEvent::MouseButtonPress);
    EXPECT_TRUE(dialog.quickFindRecords().join(u',').contains(QStringLiteral("胀痛")));
    // Setting the index a combo box already has changes nothing in Qt, so the test goes to the
    // other class and back to make the window fill its columns again.
    window->minorClass()->setCurrentIndex(1);
    window->minorClass()->setCurrentIndex(0);
    EXPECT_EQ(Column(window, 0), QStringList({"牙痛", "胀痛"}));

    // A template deleted while the dialog lists it still fills the record.
    SetMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::Yes; });
    maintenance.tabs()->setCurrentIndex(8);
    maintenance.grid(4)->SetFocusCell(1, 0);
    ASSERT_TRUE(maintenance.DeleteTemplate());
    // The list still shows the deleted template, and that is the situation to be tested.
    ASSERT_EQ(dialog.templates()->count(), 1);
    // The signal is emitted by hand in place of a real double click on the entry. The text must
    // still arrive although the template is gone from the server.
    emit dialog.templates()->itemDoubleClicked(dialog.templates()->item(0));
    EXPECT_EQ(dialog.field(CDlg_Diagnose2::ZD)->toPlainText(), QStringLiteral("诊"));
    dialog.close();
}

} // namespace
