// The record page: its rows from the server, its buttons, printing; and the
// record entry dialog that writes what the page shows.
#include "halvickfixture.h"

#include "cdlg_diagnose.h"
#include "ckvdiagnoseview.h"
#include "recordpagedata.h"
#include "treatmentbus.h"
#include "treatmentmodule.h"

#include "ashgrove.h"
#include "messagebox.h"
#include "moravine.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>

#include <QImage>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

namespace {

// Common ground for the page tests: a seeded database, a module on the test bus, and handlers that
// answer what the page asks its host. The handlers read the members below at the moment a message
// arrives, so a test changes patient, denied or staffMay and the next click already sees the new
// value.
class RecordPageTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        UpgradeAll();
        owner = std::make_unique<CTreatmentModule>(&CTestBus::BusSend, nullptr);
        // LayoutFolder returns a reference that is assigned here, before any test opens a view.
        CKvDiagnoseView::LayoutFolder() = QStringLiteral(Q8_BIN_DIR);
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(70, 130, 180));
        picturePath = dir.filePath("x.png");
        picture.save(picturePath);
        patientNames = {{"p1", "张三"}, {"p2", "李四"}};
        workerNames = {{"d1", "王医生"}, {"d2", "赵医生"}, {"n1", "刘护士"}};
        // An id missing from patientNames yields an empty name, so clearing patient makes this
        // answer carry an empty id and an empty name.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
            auto *out = reinterpret_cast<PATIENT_ID_NAME *>(b);
            out->id = patient;
            out->name = patientNames.value(patient);
        });
        bus.AddHandler(PM_PATIENT_GET_CURRENT_NUMBER,
                       [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("0001"); });
        // Only pic1 has a file. For any other id the path is left untouched, which is how r1's
        // second picture, pic2, comes to be missing from its row.
        bus.AddHandler(PM_IMAGE_GET_FILES, [this](intptr_t a, intptr_t b) {
            if (QString::fromUtf8(reinterpret_cast<const char *>(a)) == QLatin1String("pic1"))
                reinterpret_cast<PICTURE_FILES *>(b)->imagePath = picturePath;
        });
        fakes.holdsEveryRight = true;
        denied = {127};   // 127 limits adding to the user's own patients
        fakes.Install(bus, CTestFakes::Rights);
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "d1"; });
        // Both scope questions share one handler, with the message number captured by value so
        // each keeps its own. The question is noted before it is answered, for instance "596 d1
        // 20240105", so a test can also prove that nothing was asked.
        for (int message : {PM_STAFF_CAN_MODIFY, PM_STAFF_CAN_DELETE}) {
            bus.AddHandler(message, [this, message](intptr_t a, intptr_t b) {
                const auto *stamp = reinterpret_cast<const RECORD_STAMP *>(a);
                stamps << QStringLiteral("%1 %2 %3").arg(message).arg(stamp->owner, stamp->date);
                *reinterpret_cast<int32_t *>(b) = staffMay ? 1 : 0;
            });
        }
        // Only the doctor list is filled; asking for any other sort of staff returns nobody. Tests
        // that pick index 0 of the doctor box get d1, index 1 gets d2.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            if (a == WORKER_SORT_DOCTOR) {
                list->push_back({"d1", "王医生"});
                list->push_back({"d2", "赵医生"});
            }
        });
        bus.AddHandler(PM_PATIENT_IS_FIRST_VISIT,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<bool *>(b) = firstVisit; });
        // A fixed clock: a new record that keeps its proposed visit date is stored as 20240106.
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
            *reinterpret_cast<QDateTime *>(a) = QDateTime(QDate(2024, 1, 6), QTime(9, 0));
        });
        // Boxes are answered with Ok at once, so no test waits for a click, and their texts are
        // kept in order for comparison.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages << request.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it must be removed before the fixture is
        // destroyed.
        SetMessageBoxAnswerer(nullptr);
        // Members are destroyed only after TearDown has run, so the module is dropped by hand
        // here, while the bus is still bound and the base fixture still stands.
        owner.reset();
        BindTreatmentBus(nullptr, nullptr);
        HalvickDatabaseTest::TearDown();
    }
    void SeedTwoRecords()
    {
        // r1 has every column filled, a "#" in its complaint and two pictures; r2 has a date
        // without a day and mostly empty columns. A failed ASSERT leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,assist_doctor,nurse,date,bOrigin,ZS,XBS,JWS,JC,"
                            "ZD,ZL,isMilkTooth,note,docnote,image,image2) VALUES"
                            "('r1','p1','d1','d2','n1','20240105',1,'牙痛#三天','夜间加重','无','叩痛','牙髓炎',"
                            "'开髓','0','勿咬硬物','复查','pic1','pic2'),"
                            "('r2','p1','d2','','','202401',0,'复诊','','','','','','1','','','','')"));
    }
    std::unique_ptr<CKvDiagnoseView> OpenView()
    {
        auto view = std::make_unique<CKvDiagnoseView>();
        view->resize(800, 700);
        // Replaces the opening of the entry dialog by a note of id and row: "r1@1" is an edit of
        // r1 at row 1, "@2" a new record at row 2.
        view->Command().openEntry = [this](const QString &id, int row) {
            entries << QStringLiteral("%1@%2").arg(id).arg(row);
        };
        return view;
    }
    // The cast is unchecked: the index must exist on the page and the item there must be a Block.
    Block *BlockAt(CKvDiagnoseView &view, int i) { return static_cast<Block *>(view.GetPage()->At(i)); }

    QTemporaryDir dir;
    QString picturePath;
    std::unique_ptr<CTreatmentModule> owner;
    QString patient = QStringLiteral("p1");
    // An alias into the fake, not a copy: assigning to it changes which rights the next check
    // refuses. The fake belongs to the base class and so exists before this reference is bound.
    QSet<int> &denied = fakes.deniedRights;
    bool staffMay = true;
    QStringList stamps;
    QStringList messages;
    QStringList entries;
    bool firstVisit = false;
    // Bytes of the latest message sent, or empty when none was sent, so a test can check for
    // silence without touching an empty list.
    QByteArray Announced() const { return fakes.sent.isEmpty() ? QByteArray() : fakes.sent.last().data; }
};

class RecordEntryTest : public RecordPageTest {
protected:
    // A record is saved for a patient on file: the save reads his row.
    void SetUp() override
    {
        RecordPageTest::SetUp();
        CreatePatientTable();
        ASSERT_TRUE(db.Exec("INSERT INTO patient (id, name) VALUES ('p1', '张三'), ('p2', '李四')"));
    }

    // Sends the focus event straight to the widget, so its focus handling runs even where no
    // window is active and setFocus would have no effect.
    static void Focus(QWidget *field)
    {
        QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(field, &event);
    }
    // A double click on the chart position of quadrant letter and tooth digit.
    static void ToggleTooth(CMoravine *chart, const char *quadrant, int tooth)
    {
        // Aims at the middle of the cell, away from the borders to its neighbours.
        const QPointF at = chart->CellRect(CMoravine::PositionOf(QString::fromLatin1(quadrant), tooth)).center();
        // The press goes first because a real double click also starts with one.
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &press);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &twice);
    }
};

TEST_F(RecordPageTest, RowsCarryEveryKeyInOrder)
{
    SeedTwoRecords();
    auto view = OpenView();
    // The pointer is used again after the reload and after the patient change below, so the view
    // has to refill this same object rather than make a new one.
    CRecord *rows = view->GetRecord();
    ASSERT_EQ(rows->GetSize(), 2);
    // Oldest first: "202401" sorts before "20240105".
    EXPECT_EQ(rows->Row(0), QStringLiteral("ID$r2#DvcBLH$0001#DvcBRMC$张三#DvcJZRQ$2024-01#DvcYGMC$赵医生#"
                                           "DvcAssist$#DvcNurse$#DnoteHZZS$复诊#DnoteXBS$#DnoteJWS$#DnoteJCQK$#"
                                           "DnoteZDJG$#DnoteZLJL$#DnRY$1#DnoteBZ$#DDocnoteBZ$#IsCZ$复诊#"));
    // "#" inside a value would cut the row; image2 cannot be fetched and has no key.
    EXPECT_EQ(rows->Row(1), QStringLiteral("ID$r1#DvcBLH$0001#DvcBRMC$张三#DvcJZRQ$2024-01-05#DvcYGMC$王医生#"
                                           "DvcAssist$赵医生#DvcNurse$刘护士#DnoteHZZS$牙痛＃三天#DnoteXBS$夜间加重#"
                                           "DnoteJWS$无#DnoteJCQK$叩痛#DnoteZDJG$牙髓炎#DnoteZLJL$开髓#DnRY$0#"
                                           "DnoteBZ$勿咬硬物#DDocnoteBZ$复查#IsCZ$初诊病历#image1$") +
                                picturePath + u'#');
    EXPECT_EQ(view->GetPage()->Size(), 2);

    // With nOrder set the order turns round and r1, the newer record, moves to row 0.
    owner->Settings().nOrder = true;
    view->LoadRecords();
    EXPECT_EQ(rows->GetRecord(0, "ID"), "r1");

    // The patient leaves: the page keeps its one empty block.
    patient.clear();
    // The module is told, not the view, yet the view's rows go: the change reaches the open page
    // through the module.
    owner->OnPatientChanged();
    EXPECT_EQ(rows->GetSize(), 0);
    EXPECT_EQ(view->GetPage()->Size(), 1);

    const QImage shot = view->viewport()->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(Q8_BIN_DIR "/../recordpage-empty.png")));
}

TEST_F(RecordPageTest, VisitDatesGetDashesOnlyWhereTheyAreLongEnough)
{
    // A dash needs text behind it: the first comes only with more than four characters, the second
    // only with more than six. So "202401" gets one dash, while "2024010" gets two and ends in a
    // lone 0.
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {{"20240105", "2024-01-05"}, {"202401", "2024-01"}, {"2024", "2024"}, {"", ""}, {"2024010", "2024-01-0"}};
    for (const auto &c : cases)
        EXPECT_EQ(RecordPageData::FormatVisitDate(c.stored), QString::fromUtf8(c.shown)) << c.stored;
}

TEST_F(RecordPageTest, EmptyBlockOfAPatientWithoutRecordsAddsAtRowZero)
{
    // p2 is on file but has no treatment rows, so block 0 is the empty one the page keeps.
    patient = QStringLiteral("p2");
    auto view = OpenView();
    Block *empty = BlockAt(*view, 0);
    view->Command().ButtonClick(empty, nullptr, "新增");
    view->Command().ButtonClick(empty, nullptr, "修改");
    view->Command().ButtonClick(empty, nullptr, "删除");
    // Three clicks leave two openings, both without an id and at row 0. With no record behind the
    // block there is no owner to check, so the staff scope is not asked and no message appears.
    EXPECT_EQ(entries, QStringList({"@0", "@0"}));
    EXPECT_TRUE(stamps.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// Where the page says a strip button is, a mouse click on the page finds it.
TEST_F(RecordPageTest, ButtonPointIsWhereAClickFindsTheButton)
{
    SeedTwoRecords();
    auto view = OpenView();
    view->show();
    // Shifts the page sideways as far as the bar's range allows, so a point that ignored scrolling
    // would miss the button.
    view->horizontalScrollBar()->setValue(7);
    // An unknown caption gives a null point, which is why the real one is checked before it is
    // clicked.
    EXPECT_TRUE(view->ButtonPoint(QStringLiteral("不存在")).isNull());
    const QPoint at = view->ButtonPoint(QStringLiteral("新增"));
    ASSERT_FALSE(at.isNull());
    // On release the left button is still the cause of the event but is no longer held, hence
    // NoButton in the state of the second event.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    ASSERT_EQ(entries.size(), 1);
    // An entry that starts with "@" has no id, so the click reached the button for a new record.
    EXPECT_TRUE(entries[0].startsWith(u'@'));
}

TEST_F(RecordPageTest, ButtonsCheckRightsAndTheStaffScope)
{
    SeedTwoRecords();
    auto view = OpenView();
    // Block 1 is r1, since the oldest record comes first. Adding opens at row 2, behind the two
    // existing rows, whichever block was clicked; editing opens the block's own row.
    view->Command().ButtonClick(BlockAt(*view, 1), nullptr, "新增");
    view->Command().ButtonClick(BlockAt(*view, 1), nullptr, "修改");
    EXPECT_EQ(entries, QStringList({"@2", "r1@1"}));
    // One question for two clicks: only the edit asks the staff scope, and it passes the date as
    // stored, without dashes.
    EXPECT_EQ(stamps, QStringList{"596 d1 20240105"});

    entries.clear();
    staffMay = false;
    // A double click counts as an edit: it is refused with the same modify message.
    view->Command().BlockDBClick(BlockAt(*view, 0), nullptr);
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "删除");
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_EQ(messages, QStringList({"对不起，未通过权限范围检查，您无权修改此病历!",
                                     "对不起，未通过权限范围检查，您无权删除此病历!"}));
    // Deleting asks the delete scope with the date as shown.
    EXPECT_EQ(stamps.last(), "597 d2 2024-01");
    EXPECT_EQ(db.Rows("SELECT id FROM treatment").size(), 2);

    // Someone else's patient, while the user may only add for his own.
    messages.clear();
    // Right 127 is a restriction, so emptying the denied set switches it on for this user. He is
    // d1 and the patient's last doctor is d2, so adding is refused although no right is missing.
    denied = {};
    bus.AddHandler(PM_PATIENT_GET_LAST_DOCTOR, [](intptr_t, intptr_t b) { reinterpret_cast<QString *>(b)[0] = "d2"; });
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "新增");
    EXPECT_EQ(messages, QStringList{"对不起，您无此权限!"});
    EXPECT_TRUE(entries.isEmpty());

    // Without the right nothing is asked further.
    denied = {131};
    stamps.clear();
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "修改");
    EXPECT_TRUE(stamps.isEmpty());

    staffMay = true;
    // Block 0 is r2. Once it is deleted the page reloads by itself, and r1 moves up to row 0.
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "删除");
    EXPECT_EQ(db.Rows("SELECT id FROM treatment"), QList<QStringList>{{"r1"}});
    EXPECT_EQ(view->GetRecord()->GetSize(), 1);
    EXPECT_EQ(view->GetRecord()->GetRecord(0, "ID"), "r1");
    EXPECT_EQ(view->GetPage()->Size(), 1);
    // The only message of the whole test comes from the successful delete; the refused clicks
    // before it sent nothing.
    EXPECT_EQ(fakes.sent.size(), 1);
}

TEST_F(RecordPageTest, NoButtonActsWithoutAPatient)
{
    SeedTwoRecords();
    auto view = OpenView();
    // The module is not told of the change, so the blocks still show r2 and r1. The click must ask
    // for the current patient itself and stop before it deletes.
    patient.clear();
    view->Command().ButtonClick(BlockAt(*view, 0), nullptr, "删除");
    EXPECT_EQ(messages, QStringList{"请选择一个患者！"});
    EXPECT_EQ(db.Rows("SELECT id FROM treatment").size(), 2);
}

TEST_F(RecordPageTest, PagePrintsToPdfAndShows)
{
    SeedTwoRecords();
    auto view = OpenView();
    view->m_bPrintAll = 1;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QStringLiteral(Q8_BIN_DIR "/../recordpage.pdf");
    printer.setOutputFileName(pdf);
    // The paper is set before Print, which lays its output out on this printer.
    CGlyphView::FitPaper(&printer);
    EXPECT_GE(view->Print(&printer), 1);
    // Only a lower limit: the content of the PDF is not compared, just that more than an empty
    // shell was written.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    const QImage shot = view->viewport()->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(Q8_BIN_DIR "/../recordpage.png")));
}

TEST_F(RecordEntryTest, NewRecordStoredAndAnnounced)
{
    auto view = OpenView();
    // An empty id asks for a new record. QPointer turns null when the dialog deletes itself, which
    // the end of this test relies on.
    QPointer<CDlg_Diagnose> dialog = CDlg_Diagnose::Open(QString(), 2);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->FirstVisit()->isChecked() == false);
    dialog->FieldEdit(CDlg_Diagnose::kZS)->setPlainText("a#b$c");
    // The patient has no last doctor: one must be chosen.
    EXPECT_FALSE(dialog->Save());
    EXPECT_EQ(messages, QStringList{"请选择就诊医生！"});
    // The refused save left no row behind, and the dialog stays usable for a second try.
    EXPECT_TRUE(db.Rows("SELECT id FROM treatment").isEmpty());

    dialog->Doctor()->setCurrentIndex(0);
    // The id exists before anything is stored. It is copied now because the dialog is gone once
    // the deferred delete has run.
    const QString id = dialog->Record().GetId();
    ASSERT_EQ(id.size(), 32);
    EXPECT_TRUE(dialog->Save());
    // The separators are replaced before storing, so the database itself holds the wide ＃ and ￥.
    // The seeded r1 differs: its "#" is stored and replaced only for display.
    const QList<QStringList> stored = {{"p1", "d1", "20240106", "a＃b￥c", "0"}};
    EXPECT_EQ(db.Rows("SELECT patient,doctor,date,ZS,bOrigin FROM treatment"), stored);
    // The open page shows the record without a call from the test, so saving also refreshes it.
    EXPECT_EQ(view->GetRecord()->GetRecord(0, "DnoteHZZS"), "a＃b￥c");
    EXPECT_EQ(logLines, QStringList{"新增|病历|" + id + "|患者：张三,就诊日期：20240106,就诊医生：王医生|" +
                                    QString::number(NET_TREAT_ADDED)});
    // The message is the 32 characters of the id, two zero bytes and the patient's id, 36 bytes
    // for this patient.
    EXPECT_EQ(Announced(), id.toUtf8() + QByteArray(2, '\0') + "p1");
    // Without a running event loop a deleteLater stays queued; this carries it out so the pointer
    // can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
}

TEST_F(RecordEntryTest, EditLogsChangedTextsOnly)
{
    SeedTwoRecords();
    firstVisit = true;
    auto view = OpenView();
    QPointer<CDlg_Diagnose> dialog = CDlg_Diagnose::Open("r1", 1);
    ASSERT_TRUE(dialog);
    // Filling the fields from the record must not count as a change, or closing an untouched
    // dialog would look like unsaved work.
    EXPECT_FALSE(dialog->IsModified());
    EXPECT_TRUE(dialog->FirstVisit()->isChecked());   // as stored, whatever the patient's visits
    // The texts are set in another order than the log lists them: the log puts the complaint
    // before the diagnosis. The XBS change is stored too but has no line between those two.
    dialog->FieldEdit(CDlg_Diagnose::kZD)->setPlainText("根尖周炎");
    dialog->FieldEdit(CDlg_Diagnose::kZS)->setPlainText("冷热痛");
    dialog->FieldEdit(CDlg_Diagnose::kXBS)->setPlainText("两周");
    EXPECT_TRUE(dialog->Save());
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines[0].endsWith("\r\n主述被修改，原数据：牙痛#三天，修改成：冷热痛"
                                     "\r\n诊断被修改，原数据：牙髓炎，修改成：根尖周炎|" +
                                     QString::number(NET_TREAT_CHANGED)))
        << logLines[0].toStdString();
    // The picture ids were not touched in the dialog and must survive the save unchanged.
    const QList<QStringList> stored = {{"冷热痛", "两周", "根尖周炎", "pic1", "pic2"}};
    EXPECT_EQ(db.Rows("SELECT ZS,XBS,ZD,image,image2 FROM treatment WHERE id='r1'"), stored);
    EXPECT_EQ(view->GetRecord()->GetRecord(1, "DnoteZDJG"), "根尖周炎");
}

TEST_F(RecordEntryTest, FailedWriteKeepsTheDialogAndThePage)
{
    SeedTwoRecords();
    auto view = OpenView();
    const QString before = view->GetRecord()->Row(1);
    QPointer<CDlg_Diagnose> dialog = CDlg_Diagnose::Open(QString(), 2);
    ASSERT_TRUE(dialog);
    dialog->Doctor()->setCurrentIndex(1);
    dialog->FieldEdit(CDlg_Diagnose::kZS)->setPlainText("不会保存");
    // A row with the dialog's own id makes the insert fail on the duplicate key. It belongs to p2,
    // so it would not show on p1's page.
    AddRecord(dialog->Record().GetId(), "p2", "d1", "20240101");   // the id is taken meanwhile
    EXPECT_FALSE(dialog->Save());
    EXPECT_EQ(messages.last(), "此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
    // Runs any deletion that the failed save might have queued, so the check below proves the
    // dialog really stayed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(view->GetRecord()->GetSize(), 2);
    EXPECT_EQ(view->GetRecord()->Row(1), before);
    EXPECT_TRUE(logLines.isEmpty());
    EXPECT_TRUE(Announced().isEmpty());
    // The dialog stays open after a failed save, so the test has to free it.
    delete dialog;
}

// Another desk began deleting the patient, or finished, or began moving the
// doctor's rows to his successor, while the dialog was open: the save
// refuses in plain words and writes nothing.
TEST_F(RecordEntryTest, RecordOfAPatientOrDoctorGoingIsRefused)
{
    // The patient table made in SetUp lacks this column, which the second case sets. The default 0
    // leaves the existing patients as not being deleted.
    ASSERT_TRUE(db.Exec("ALTER TABLE patient ADD deleting tinyint NOT NULL default 0"));
    auto view = OpenView();
    // The changes add up, since nothing is undone between the cases. In the second and third case
    // the doctor is still marked as replaced, so the expected text also shows that the patient's
    // refusal comes before the doctor's.
    const std::pair<const char *, const char *> cases[] = {
        {"UPDATE worker SET replacing='d2' WHERE id='d1'", "该员工已被删除或正在被替换，无法进行保存操作！"},
        {"UPDATE patient SET deleting=1 WHERE id='p1'", "该患者已被删除，无法进行保存操作！"},
        {"DELETE FROM patient WHERE id='p1'", "该患者已被删除，无法进行保存操作！"}};
    for (const auto &[otherDesk, told] : cases) {
        SCOPED_TRACE(otherDesk);
        QPointer<CDlg_Diagnose> dialog = CDlg_Diagnose::Open(QString(), 2);
        ASSERT_TRUE(dialog);
        dialog->Doctor()->setCurrentIndex(0);
        dialog->FieldEdit(CDlg_Diagnose::kZS)->setPlainText("不会保存");
        // The change comes after the dialog was opened and filled, so only a check made during the
        // save can notice it.
        ASSERT_TRUE(db.Exec(otherDesk));
        messages.clear();
        EXPECT_FALSE(dialog->Save());
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(told)});
        EXPECT_TRUE(db.Rows("SELECT id FROM treatment").isEmpty());
        EXPECT_TRUE(logLines.isEmpty());
        delete dialog;
    }
}

// A change refused with its log line leaves the record as the dialog filled
// it, so the next save writes it instead of finding nothing changed.
TEST_F(RecordEntryTest, ARefusedLogLineLeavesTheChangeToSave)
{
    SeedTwoRecords();
    auto view = OpenView();
    bool refuseLog = true;
    // Clearing objId is how this handler refuses the log line. The flag is captured by reference,
    // so setting it to false later lets the next save through.
    bus.AddHandler(PM_LOG_WRITE, [&refuseLog](intptr_t a, intptr_t) {
        if (refuseLog)
            reinterpret_cast<LOG_RECORD *>(a)->objId = nullptr;
    });
    QPointer<CDlg_Diagnose> dialog = CDlg_Diagnose::Open("r1", 1);
    ASSERT_TRUE(dialog);
    const QString stored = db.Value("SELECT ZS FROM treatment WHERE id='r1'");
    dialog->FieldEdit(CDlg_Diagnose::kZS)->setPlainText("冷热痛");
    EXPECT_FALSE(dialog->Save());
    // The text change and its log line stand or fall together: with the log refused, the old
    // complaint is still in the database.
    EXPECT_EQ(db.Value("SELECT ZS FROM treatment WHERE id='r1'"), stored);
    refuseLog = false;
    // Nothing is typed again before this save, so it succeeds only if the dialog still knows its
    // change is unsaved.
    EXPECT_TRUE(dialog->Save());
    EXPECT_EQ(db.Value("SELECT ZS FROM treatment WHERE id='r1'"), "冷热痛");
    // The deletion queued by the successful save has not run yet; deleting directly is fine, as Qt
    // drops events still queued for a destroyed object.
    delete dialog;
}

// A section takes no more than its text column holds, so a long paste is
// stored instead of refused by the server; the other desk's record is kept.
TEST_F(RecordEntryTest, SectionTakesWhatItsColumnHolds)
{
    SeedTwoRecords();
    auto view = OpenView();
    QPointer<CDlg_Diagnose> dialog = CDlg_Diagnose::Open("r1", 1);
    ASSERT_TRUE(dialog);
    QPlainTextEdit *complaint = dialog->FieldEdit(CDlg_Diagnose::kZS);
    // 40000 characters, well above the limit of 16383.
    complaint->setPlainText(QStringLiteral("牙痛").repeated(20000));
    const int held = int(complaint->toPlainText().size());
    // A TEXT column holds 65535 bytes and a character may take four of them, so the limit is 65535
    // / 4 = 16383 characters.
    EXPECT_EQ(held, 65535 / 4);
    EXPECT_TRUE(dialog->Save());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').left(200).toStdString();
    // char_length counts characters, not bytes, so it can be compared with the length of the text
    // in the editor.
    EXPECT_EQ(db.Value("SELECT char_length(ZS) FROM treatment WHERE id='r1'"), QString::number(held));
}

// Only a real visit day is stored; the onset day may also stay empty.
TEST_F(RecordEntryTest, VisitDateMustBeARealDay)
{
    // 2024 is a leap year, so 2024-02-29 passes and 2024-02-30 does not. An unfinished date is
    // refused in either field, but only the onset date may be empty.
    const struct {
        const char *visit;
        const char *ill;
        const char *refusal;   // nullptr: stored
    } cases[] = {
        {"2024-03-", "", "请输入正确的就诊日期！"},
        {"2024-13-45", "", "请输入正确的就诊日期！"},
        {"", "", "请输入正确的就诊日期！"},
        {"2024-03-05", "2024-02-30", "请输入正确的患病日期！"},
        {"2024-03-05", "2024-0", "请输入正确的患病日期！"},
        {"2024-03-05", "", nullptr},
        {"2024-03-05", "2024-02-29", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.visit) + " " + c.ill);
        messages.clear();
        // A case that stores leaves a row behind, which would spoil the empty-table check or the
        // single value read by a later one.
        ASSERT_TRUE(db.Exec("DELETE FROM treatment"));
        // The unique_ptr frees the dialog at the end of each pass, whether the save was refused or
        // went through.
        std::unique_ptr<CDlg_Diagnose> dialog(CDlg_Diagnose::Open(QString(), 0));
        ASSERT_TRUE(dialog);
        dialog->Doctor()->setCurrentIndex(0);
        dialog->findChild<QLineEdit *>("visitDate")->setText(QString::fromLatin1(c.visit));
        dialog->findChild<QLineEdit *>("illDate")->setText(QString::fromLatin1(c.ill));
        EXPECT_EQ(dialog->Save(), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_TRUE(db.Rows("SELECT id FROM treatment").isEmpty());
        } else {
            // Dates are stored without dashes: 2024-02-29 gives "20240305|20240229". An empty
            // onset date must be an empty string, since CONCAT with NULL would return NULL.
            EXPECT_EQ(db.Value("SELECT CONCAT(date,'|',illdate) FROM treatment"),
                      QStringLiteral("20240305|") + QString::fromLatin1(c.ill).remove(u'-'));
        }
    }
}

// Staff who left, or work at another branch, stay on the records they
// signed: shown by name, kept by a save that does not change them. The
// blood pressures take no more than their columns hold.
TEST_F(RecordEntryTest, StoredStaffWhoLeftAreShownAndKept)
{
    SeedTwoRecords();
    // d9 is not among the active doctors the bus offers, and that list has no nurses at all, so
    // both stored people have to be added from their names.
    ASSERT_TRUE(db.Exec("UPDATE treatment SET doctor='d9' WHERE id='r1'"));
    workerNames = {{"d1", "王医生"}, {"d2", "赵医生"}, {"d9", "钱医生"}, {"n1", "孙护士"}};
    std::unique_ptr<CDlg_Diagnose> dialog(CDlg_Diagnose::Open("r1", 1));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Doctor()->currentText(), QStringLiteral("钱医生"));
    EXPECT_EQ(dialog->findChild<QComboBox *>("assistant")->currentText(), QStringLiteral("赵医生"));
    EXPECT_EQ(dialog->findChild<QComboBox *>("nurse")->currentText(), QStringLiteral("孙护士"));
    EXPECT_EQ(dialog->BpHigh()->maxLength(), 10);
    // Eighteen characters go in and the first ten stay, which is exactly "120/80mmHg".
    dialog->BpHigh()->setText(QStringLiteral("120/80mmHg and more"));
    EXPECT_EQ(dialog->BpHigh()->text(), QStringLiteral("120/80mmHg"));
    dialog->FieldEdit(CDlg_Diagnose::kZD)->setPlainText("根尖周炎");
    EXPECT_TRUE(dialog->Save());
    EXPECT_EQ(messages, QStringList());
    // The ids d9 and n1 are written back as they were, although neither is in the staff list.
    EXPECT_EQ(db.Rows("SELECT doctor,assist_doctor,nurse,ZD,BP_H FROM treatment WHERE id='r1'"),
              (QList<QStringList>{{"d9", "d2", "n1", "根尖周炎", "120/80mmHg"}}));
}

TEST_F(RecordEntryTest, NothingOpensWithoutPatientOrRecord)
{
    patient.clear();
    // Without a patient Open returns null before making a dialog; below, with a patient but an
    // unknown id, it does the same with a different message.
    EXPECT_EQ(CDlg_Diagnose::Open(QString(), 0), nullptr);
    patient = "p1";
    EXPECT_EQ(CDlg_Diagnose::Open("missing", 0), nullptr);
    EXPECT_EQ(messages, QStringList({"请选择一个患者！", "意外: 无法找到该病历记录!"}));
}

TEST_F(RecordEntryTest, TeethTypedIntoLastField)
{
    // For a new record the first-visit box follows the bus answer, unlike an edit, where the
    // stored value counts.
    firstVisit = true;
    std::unique_ptr<CDlg_Diagnose> dialog(CDlg_Diagnose::Open(QString(), 0));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->FirstVisit()->isChecked());
    CMoravine *chart = dialog->Chart();
    ToggleTooth(chart, "C", 6);   // no phrase field had the focus yet
    EXPECT_TRUE(dialog->FieldEdit(CDlg_Diagnose::kZS)->toPlainText().isEmpty());
    Focus(dialog->FieldEdit(CDlg_Diagnose::kZS));
    // A blood pressure field takes no phrases, so focusing it leaves the complaint as the target
    // of the next tooth.
    Focus(dialog->BpHigh());
    ToggleTooth(chart, "C", 6);   // un-marked: nothing typed
    ToggleTooth(chart, "C", 6);
    // Only marking types something. Quadrant C is written as 4, so tooth 6 there becomes "*46",
    // once for the third toggle.
    EXPECT_EQ(dialog->FieldEdit(CDlg_Diagnose::kZS)->toPlainText(), "*46");
    EXPECT_TRUE(dialog->BpHigh()->text().isEmpty());

    // The first click marks all 32 teeth, eight in each quadrant; the second finds them all marked
    // and clears them.
    dialog->AllTeeth()->click();
    QString a, b, c, d;
    chart->GetDirty(a, b, c, d);
    EXPECT_EQ(QStringList({a, b, c, d}), QStringList({"87654321", "12345678", "87654321", "12345678"}));
    dialog->AllTeeth()->click();
    chart->GetDirty(a, b, c, d);
    EXPECT_EQ(a + b + c + d, "");
}

TEST_F(RecordEntryTest, PhrasesAndTemplates)
{
    // A small tree: category c1 holds group g1, which holds the phrase t1. The template m1 hangs
    // directly under c1.
    ASSERT_TRUE(db.Exec("INSERT INTO treat_term(id,code,name,spell,class,parent) VALUES"
                        "('c1',1,'牙体','yt',-1,''),('g1',1,'症状','usual',-2,'c1'),"
                        "('t1',1,'冷热刺激痛','lrcjt',4,'g1')"));
    ASSERT_TRUE(db.Exec("INSERT INTO template(id,name,spell,p1,p2,p3,p4,p5,parent,XBS,JWS) VALUES"
                        "('m1','龋病','qb','牙痛','龋洞','深龋','充填','勿咬硬物','c1','一月','无')"));
    std::unique_ptr<CDlg_Diagnose> dialog(CDlg_Diagnose::Open(QString(), 0));
    ASSERT_TRUE(dialog);
    Focus(dialog->FieldEdit(CDlg_Diagnose::kZS));
    CAshgrove *list = dialog->Phrases();
    ASSERT_TRUE(list->SetCurSel("症状", 0));
    // The phrase goes into the field focused last and brings a trailing space with it.
    dialog->InsertFromList(list->GetCurSel());
    EXPECT_EQ(dialog->FieldEdit(CDlg_Diagnose::kZS)->toPlainText(), "冷热刺激痛 ");
    ASSERT_TRUE(list->SetCurSel("病历模板", 0));
    // A template fills several sections at once. It appends instead of overwriting, with a space
    // before its text where the section already has some: hence two spaces in the complaint and
    // none in the empty sections.
    dialog->InsertFromList(list->GetCurSel());
    EXPECT_EQ(dialog->FieldEdit(CDlg_Diagnose::kZS)->toPlainText(), "冷热刺激痛  牙痛");
    EXPECT_EQ(dialog->FieldEdit(CDlg_Diagnose::kZL)->toPlainText(), "充填");
    EXPECT_EQ(dialog->FieldEdit(CDlg_Diagnose::kJWS)->toPlainText(), "无");
    // The search puts its phrase directly behind the existing text and adds two spaces after it.
    dialog->InsertFromSearch("冷热刺激痛");
    EXPECT_EQ(dialog->FieldEdit(CDlg_Diagnose::kZS)->toPlainText(), "冷热刺激痛  牙痛冷热刺激痛  ");
    dialog->resize(1180, 760);
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(Q8_BIN_DIR "/../recordentry.png")));
}

} // namespace
