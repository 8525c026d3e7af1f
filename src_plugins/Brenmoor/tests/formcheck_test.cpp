// The oral-examination record and the view "病历首页": the record's columns
// against the created table, the group encoding, loading and saving the row
// (also after failed statements), and both pages painted offscreen; the
// pages are saved as formcheck-front.png and formcheck-exam.png in the
// build folder.
#include "patienttestbase.h"
#include "systemtexts.h"

#include "cformcheck.h"
#include "columnlimits.h"
#include "overallcheckrecord.h"
#include "patientglobals.h"
#include "patientlock.h"
#include "patientschema.h"
#include "readwait.h"
#include "trevassa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <list>
#include "recordsetlease.h"

namespace {

const QString kSaved = QStringLiteral("保存成功！");
const QString kFailed = QStringLiteral("保存失败！");

class FormCheckTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables();
        CreateCheckTable();
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
            for (TERM_ITEM &term : terms)
                if (term.classId == int(a))
                    reinterpret_cast<TERM_LIST *>(b)->push_back(&term);
        });
        AddPatient(PatientRow(PatientId(1), QStringLiteral("张三"), {}, QStringLiteral("A0001")));
        CurrentPatient.SetValue(QStringLiteral("id"), PatientId(1));
        CurrentPatient.SetValue(QStringLiteral("name"), QStringLiteral("张三"));
        CurrentPatient.SetValue(QStringLiteral("str1"), QStringLiteral("A0001"));
        CurrentPatient.SetValue(QStringLiteral("first_date"), QStringLiteral("2024-03-01"));
    }

    void CreateCheckTable()
    {
        CRecordsetLease lease(&CTestBus::BusSend);
        IDbRecordset *rs = lease.Get();
        ASSERT_TRUE(rs);
        PatientSchema::Upgrade("overall_check", rs, 0, &CTestBus::BusSend);
    }

    void AddTerm(int classId, const QString &name)
    {
        TERM_ITEM term;
        term.name = name;
        term.classId = classId;
        term.code = int(terms.size());
        terms.push_back(term);
    }

    QList<QStringList> Rows(const QString &columns)
    {
        return db.Rows(QStringLiteral("select %1 from overall_check").arg(columns));
    }

    static QCheckBox *Box(const CFormCheck &form, CFormCheck::Group group, const QString &caption)
    {
        for (QCheckBox *box : form.Boxes(group))
            if (box->text() == caption)
                return box;
        return nullptr;
    }

    static QPushButton *SaveButton(const CFormCheck &form)
    {
        for (QPushButton *button : form.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("保存修改"))
                return button;
        return nullptr;
    }

    // Shows the form and lets the page paint (children placed by a painting
    // are drawn by the next one).
    static QImage Paint(CFormCheck &form)
    {
        form.show();
        QApplication::processEvents();
        form.Canvas()->grab();
        QApplication::processEvents();
        return form.Canvas()->grab().toImage();
    }

    std::list<TERM_ITEM> terms;
};

TEST_F(FormCheckTest, RecordColumnsMatchTheCreatedTable)
{
    COverallCheckRecord record;
    EXPECT_EQ(record.GetTableName(), "overall_check");
    QStringList columns;
    for (const QStringList &row : db.Rows(QStringLiteral("SHOW COLUMNS FROM overall_check")))
        columns << row.value(0);
    QStringList fields;
    for (const TABLE_FIELD &field : record.GetFieldList()) {
        fields << field.name;
        EXPECT_EQ(field.flags, field.name == "id" ? FIELD_KEY : 0) << field.name.toStdString();
    }
    EXPECT_EQ(fields.size(), 84);
    EXPECT_EQ(fields, columns);

    const struct {
        const char *column;
        const char *caption;
    } captions[] = {
        {"id", "ID"},
        {"cavity5", "龋齿5度牙位"},
        {"repair2Txt3", "牙缺失修复描述3"},
        {"other", "其他"},
        {"urgency", "症状缓急程度"},
        {"spanHours", "持续时间（小时）"},
        {"present1txt", "现病史1（时间）"},
        {"previous3txt", " 既往史3文本"},
        {"medicine4", "用药情况4 "},
        {"medicine5txt", "用药情况5文本"},
    };
    for (const auto &c : captions) {
        const TABLE_FIELD *field = record.FindField(QString::fromUtf8(c.column));
        ASSERT_TRUE(field) << c.column;
        EXPECT_EQ(field->caption, QString::fromUtf8(c.caption)) << c.column;
    }

    // Accessors keep to the column names; urgency reads as a number.
    record.SetPresent1txt(QStringLiteral("x"));
    record.SetRepair2Txt1(QStringLiteral("y"));
    EXPECT_EQ(record.GetValueMap()->value("present1txt"), "x");
    EXPECT_EQ(record.GetValueMap()->value("repair2Txt1"), "y");
    for (const auto &[stored, urgency] : {std::pair{"2", 2}, {"急", 0}, {"", 0}}) {
        record.SetValue(QStringLiteral("urgency"), QString::fromUtf8(stored));
        EXPECT_EQ(record.GetUrgency(), urgency) << stored;
    }
}

TEST(FormCheckGroups, EncodingAndDecodingAsATable)
{
    const QStringList captions = {QStringLiteral("人工种植牙"), QStringLiteral("矫正"), QStringLiteral("美白"),
                                  QStringLiteral("牙周治疗"), QStringLiteral("镶牙")};
    QWidget parent;
    QList<QCheckBox *> group;
    for (const QString &caption : captions)
        group << new QCheckBox(caption, &parent);

    const struct {
        const char *stored;
        const char *joined;   // what the ticked boxes give back
    } cases[] = {
        {"", ""},
        {"矫正;美白", "矫正;"},                 // after the last ";" is no caption
        {"矫正;美白;", "矫正;美白;"},
        {"镶牙;人工种植牙;", "人工种植牙;镶牙;"}, // box order, not stored order
        {"改名的项目;牙周治疗;", "牙周治疗;"},    // an unknown piece is skipped
        {"矫正", ""},
        {"矫正 ;矫正;", "矫正;"},               // captions match exactly
    };
    for (const auto &c : cases) {
        for (QCheckBox *box : group)
            box->setChecked(false);
        CFormCheck::CheckByCaptions(group, QString::fromUtf8(c.stored));
        EXPECT_EQ(CFormCheck::JoinChecked(group), QString::fromUtf8(c.joined)) << c.stored;
    }

    // Applying never unticks.
    group[2]->setChecked(true);
    CFormCheck::CheckByCaptions(group, QStringLiteral("矫正;"));
    EXPECT_EQ(CFormCheck::JoinChecked(group), "矫正;美白;");
}

TEST_F(FormCheckTest, FirstSaveInsertsTheSecondUpdates)
{
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.resize(1100, 800);
    Paint(form);
    ASSERT_EQ(form.Boxes(CFormCheck::Present1).size(), 5);
    EXPECT_TRUE(form.Control(8201)->isVisible());

    Box(form, CFormCheck::Present1, QStringLiteral("矫正"))->setChecked(true);
    Box(form, CFormCheck::Present2, QStringLiteral("其他"))->setChecked(true);
    static_cast<QRadioButton *>(form.Control(8201))->setChecked(true);
    // A drawn field opens its editor; leaving it keeps the text.
    form.OnLButtonDown(form.ClickArea(6208).center());
    auto *edit = qobject_cast<QLineEdit *>(form.Control(6208));
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_EQ(edit->geometry(), form.ClickArea(6208));
    edit->setText(QStringLiteral("三年前"));
    form.OnKillFocusField(6208);
    EXPECT_FALSE(edit->isVisible());

    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    const QString columns = QStringLiteral("id,patient,date,urgency,present1,present2,previous5,present1txt");
    QList<QStringList> rows = Rows(columns);
    ASSERT_EQ(rows.size(), 1);
    const QString id = rows[0][0];
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(rows[0].mid(1), QStringList({PatientId(1), "2024-03-01", "1", "矫正;", "其他;", "", "三年前"}));

    Box(form, CFormCheck::Present1, QStringLiteral("矫正"))->setChecked(false);
    Box(form, CFormCheck::Present1, QStringLiteral("美白"))->setChecked(true);
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    rows = Rows(QStringLiteral("id,present1"));
    EXPECT_EQ(rows, QList<QStringList>({{id, "美白;"}}));
}

TEST_F(FormCheckTest, SavingBeforeAPageWasDrawnKeepsItsStoredValues)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO overall_check(id,patient,cavity1,complaintPos,urgency,present1) "
                                       "VALUES('r1','%1','*16*26','*11',2,'矫正;')")
                            .arg(PatientId(1))));
    CFormCheck form;   // loads, never painted
    ASSERT_TRUE(WaitForRead(form));
    EXPECT_TRUE(static_cast<QRadioButton *>(form.Control(8202))->isChecked());
    // Neither radio ticked: the stored urgency stays.
    auto *chronic = static_cast<QRadioButton *>(form.Control(8202));
    chronic->setAutoExclusive(false);
    chronic->setChecked(false);
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    EXPECT_EQ(Rows(QStringLiteral("id,cavity1,complaintPos,urgency,present1,date")),
              QList<QStringList>({{"r1", "*16*26", "*11", "2", "矫正;", "2024-03-01"}}));

    // Once drawn, the pickers carry the positions.
    form.resize(1100, 800);
    Paint(form);
    form.SelectPage(CFormCheck::ExamPage);
    Paint(form);
    EXPECT_EQ(form.GetPickerPos(6001), "*16*26");
    form.SetPickerPos(6001, QStringLiteral("*11*21"));
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    EXPECT_EQ(Rows(QStringLiteral("cavity1")), QList<QStringList>({{"*11*21"}}));
}

// Two desks on one patient's page: a new page saved after the other desk
// made one is refused rather than stored beside it, and a second save of
// this desk is guarded by what its first one wrote.
TEST_F(FormCheckTest, TwoDesksKeepOnePageAndEachOthersChange)
{
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.resize(1100, 800);
    Paint(form);
    Box(form, CFormCheck::Present1, QStringLiteral("矫正"))->setChecked(true);
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO overall_check(id,patient,present1) VALUES('b1','%1','美白;')")
                            .arg(PatientId(1))));
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
    EXPECT_EQ(Rows(QStringLiteral("id,present1")), QList<QStringList>({{"b1", "美白;"}}));
    ASSERT_TRUE(WaitForRead(form));

    // The page now shows the other desk's row; this desk's change goes into it.
    Box(form, CFormCheck::Present2, QStringLiteral("其他"))->setChecked(true);
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    EXPECT_EQ(Rows(QStringLiteral("id,present1,present2")), QList<QStringList>({{"b1", "美白;", "其他;"}}));

    // The other desk changes what this one wrote: a save here that leaves it
    // alone keeps it, one that changes it is refused.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE overall_check SET present2='牙痛;' WHERE id='b1'")));
    Box(form, CFormCheck::Present1, QStringLiteral("矫正"))->setChecked(true);
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    EXPECT_EQ(Rows(QStringLiteral("present2")), QList<QStringList>({{"牙痛;"}}));
    Box(form, CFormCheck::Present2, QStringLiteral("其他"))->setChecked(false);
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
    EXPECT_EQ(Rows(QStringLiteral("present2")), QList<QStringList>({{"牙痛;"}}));
}

TEST_F(FormCheckTest, OnlyAWrittenRowIsReportedAsSaved)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("DROP TABLE overall_check")));
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kFailed});
    // A failed insert leaves no id behind, so the next save inserts again.
    EXPECT_TRUE(form.Record().GetValueMap()->value(QStringLiteral("id")).isEmpty());

    CreateCheckTable();
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    const QList<QStringList> rows = Rows(QStringLiteral("id,patient"));
    ASSERT_EQ(rows.size(), 1);

    // The row went away behind the form's back: the save writes it again.
    ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM overall_check")));
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    EXPECT_EQ(Rows(QStringLiteral("id,patient")), rows);
}

// Another desk is deleting the patient, or has deleted him: his page is not
// saved, and the user is told why.
TEST_F(FormCheckTest, APatientGoingGetsNoPage)
{
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    for (const char *change : {"UPDATE patient SET deleting=1 WHERE id='%1'", "DELETE FROM patient WHERE id='%1'"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(db.Exec(QString::fromUtf8(change).arg(PatientId(1))));
        form.SaveCheck();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QString::fromUtf8(kPatientGoneText)});
        EXPECT_TRUE(Rows(QStringLiteral("id")).isEmpty());
    }
}

// The editors take their columns' lengths; ticked captions joined past their
// column are said before anything is written, and a column narrowed behind
// the form's back is said by the server's refusal with the field's caption.
TEST_F(FormCheckTest, TextsLongerThanTheirColumnsAreStoppedAndSaid)
{
    CColumnLimits::Reset();
    {
        CFormCheck form;
        ASSERT_TRUE(WaitForRead(form));
        const struct {
            int id;
            int length;
        } editors[] = {{2032, 40}, {2043, 40}, {6204, 10}, {6208, 40}, {6211, 100}, {6219, 65535 / 4}};
        for (const auto &e : editors) {
            QWidget *editor = form.Control(e.id);
            auto *edit = qobject_cast<QLineEdit *>(editor);
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                edit = combo->lineEdit();
            ASSERT_TRUE(edit) << e.id;
            EXPECT_EQ(edit->maxLength(), e.length) << e.id;
            edit->setText(QString(e.length + 5, QChar(0x6587)));
            EXPECT_EQ(edit->text().size(), e.length) << e.id;
        }
    }

    const struct {
        bool limitsReadAgain;   // false: the form still holds the old length
        const char *box;
    } cases[] = {
        {true, "内容过长：现病史1"},
        {false, "内容过长：现病史1"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(db.Exec(QStringLiteral("ALTER TABLE overall_check MODIFY present1 varchar(100) NOT NULL default ''")));
        CColumnLimits::Reset();
        CFormCheck form;
        ASSERT_TRUE(WaitForRead(form));
        form.resize(1100, 800);
        Paint(form);
        ASSERT_TRUE(db.Exec(QStringLiteral("ALTER TABLE overall_check MODIFY present1 varchar(5) NOT NULL default ''")));
        if (c.limitsReadAgain)
            CColumnLimits::Reset();
        Box(form, CFormCheck::Present1, QStringLiteral("矫正"))->setChecked(true);
        Box(form, CFormCheck::Present1, QStringLiteral("美白"))->setChecked(true);
        form.SaveCheck();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QString::fromUtf8(c.box)}) << c.limitsReadAgain;
        EXPECT_TRUE(Rows(QStringLiteral("id")).isEmpty()) << c.limitsReadAgain;
    }
    CColumnLimits::Reset();
}

TEST_F(FormCheckTest, APageLeftFromThePreviousPatientIsNotSavedUnderTheNextOne)
{
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    const QList<QStringList> rows = Rows(QStringLiteral("id,patient,date"));

    // The reload on the switch found no database, so the page still holds
    // the first patient's row.
    AddPatient(PatientRow(PatientId(2), QStringLiteral("李四"), {}, QStringLiteral("A0002")));
    CurrentPatient.SetValue(QStringLiteral("id"), PatientId(2));
    CurrentPatient.SetValue(QStringLiteral("first_date"), QStringLiteral("2024-04-01"));
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kFailed});
    EXPECT_EQ(Rows(QStringLiteral("id,patient,date")), rows);

    form.LoadCheck();

    ASSERT_TRUE(WaitForRead(form));
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kSaved});
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from overall_check")), QStringLiteral("2"));
}

TEST_F(FormCheckTest, LoadingAnotherPatientDiscardsAnOpenEdit)
{
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.resize(1100, 800);
    Paint(form);
    // An empty field still opens its editor when clicked.
    const QPoint at = form.ClickArea(6219).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, form.Canvas()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form.Canvas(), &press);
    auto *edit = qobject_cast<QLineEdit *>(form.Control(6219));
    ASSERT_TRUE(edit && edit->isVisible());
    edit->setText(QStringLiteral("未保存"));
    CurrentPatient.Clear();
    form.LoadCheck();
    ASSERT_TRUE(WaitForRead(form));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(form.Record().GetMedicine5txt(), "");
    form.SaveCheck();   // no patient: nothing happens
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
}

// Another client holds the table: a patient switch returns at once and the
// window runs on; the row of a patient switched away from while his read
// waited is never shown, and the page up meanwhile is saved under nobody.
TEST_F(FormCheckTest, AHeldTableHoldsNoSwitchAndAStaleReadIsDropped)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO overall_check(id,patient,present1) VALUES('c1','%1','美白;'),('c2','%2','矫正;')")
                            .arg(PatientId(1), PatientId(2))));
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.resize(1100, 800);
    Paint(form);
    ASSERT_TRUE(db.Exec(QStringLiteral("LOCK TABLES overall_check WRITE")));
    QElapsedTimer clock;
    clock.start();
    CurrentPatient.SetValue(QStringLiteral("id"), PatientId(2));
    CurrentPatient.SetValue(QStringLiteral("name"), QStringLiteral("李四"));
    form.LoadCheck();
    CurrentPatient.SetValue(QStringLiteral("id"), PatientId(1));
    CurrentPatient.SetValue(QStringLiteral("name"), QStringLiteral("张三"));
    form.LoadCheck();
    EXPECT_LT(clock.elapsed(), 1000) << "the switches waited for the table";
    EXPECT_GE(InterfaceTicksUntil(clock, 400), 5) << "the interface thread ran while the read waited";
    EXPECT_TRUE(form.Loading());
    EXPECT_FALSE(SaveButton(form)->isEnabled());
    form.SaveCheck();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{kFailed});
    ASSERT_TRUE(db.Exec(QStringLiteral("UNLOCK TABLES")));
    ASSERT_TRUE(WaitForRead(form));
    EXPECT_TRUE(SaveButton(form)->isEnabled());
    EXPECT_EQ(form.Record().GetPresent1(), QStringLiteral("美白;"));
    EXPECT_TRUE(Box(form, CFormCheck::Present1, QStringLiteral("美白"))->isChecked());
    EXPECT_FALSE(Box(form, CFormCheck::Present1, QStringLiteral("矫正"))->isChecked());
    EXPECT_EQ(Rows(QStringLiteral("id,present1")), QList<QStringList>({{"c1", "美白;"}, {"c2", "矫正;"}}));
}

TEST_F(FormCheckTest, SelfModeHidesTheSaveButton)
{
    bus.AddHandler(PM_HOST_GET_SELFMODE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = '1'; });
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.show();
    QPushButton *save = SaveButton(form);
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isVisible());
}

// A page not drawn yet has no extent: the switch sizes the canvas to
// nothing (no invalid size), and the page's own painting then sizes it.
TEST_F(FormCheckTest, SwitchingToAPageNotDrawnYetGivesItNoSize)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << text;
        });
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.resize(1100, 800);
    Paint(form);
    form.SelectPage(CFormCheck::ExamPage);
    qInstallMessageHandler(previous);
    EXPECT_EQ(form.Canvas()->minimumSize(), QSize(0, 0));
    EXPECT_TRUE(warnings.filter(QStringLiteral("setMinimumSize")).isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(FormCheckTest, PaintsBothPagesAsPaperForms)
{
    for (const char *name : {"牙痛", "牙龈出血", "牙齿松动", "口臭", "镶牙咨询", "洗牙", "矫正", "美白",
                             "种植牙咨询", "智齿冠周炎疼痛不适", "定期检查", "儿童涂氟", "夜磨牙"})
        AddTerm(42, QString::fromUtf8(name));
    AddTerm(41, QStringLiteral("银汞"));
    AddTerm(41, QStringLiteral("树脂"));
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO overall_check(id,patient,complaint,complaintPos,other) "
                                       "VALUES('r1','%1','口臭;矫正;','*11*21','右上后牙冷热敏感')")
                            .arg(PatientId(1))));
    CFormCheck form;
    ASSERT_TRUE(WaitForRead(form));
    form.resize(1100, 800);
    const QImage front = Paint(form);
    ASSERT_TRUE(front.save(QStringLiteral(Q8_BUILD_DIR "/formcheck-front.png")));

    auto *complaintPicker = qobject_cast<CTrevassa *>(form.Control(6042));
    ASSERT_TRUE(complaintPicker);
    EXPECT_TRUE(complaintPicker->isVisible());
    EXPECT_EQ(complaintPicker->GetPos(), "*11*21");

    // Complaint boxes: 20 wider than their caption (at least 70), 5 apart,
    // wrapped to x 85 on a new row 3 below when passing x 700.
    const QList<QCheckBox *> &complaint = form.Boxes(CFormCheck::Complaint);
    ASSERT_EQ(complaint.size(), 13);
    const QFontMetrics metrics(complaint[0]->font());
    const int y0 = form.Control(8201)->y() + 3;
    QRect expected(85, y0 + 45, 0, 20);
    int rows = 1;
    for (QCheckBox *box : complaint) {
        const int width = std::max(metrics.horizontalAdvance(box->text()), 70) + 20;
        if (expected.width() > 0)
            expected.moveLeft(expected.right() + 1 + 5);
        expected.setWidth(width);
        if (expected.right() + 1 > 700) {
            expected.moveTo(85, expected.bottom() + 1 + 3);
            ++rows;
        }
        EXPECT_EQ(box->geometry(), expected) << box->text().toStdString();
        EXPECT_EQ(box->isChecked(), box->text() == "口臭" || box->text() == "矫正") << box->text().toStdString();
    }
    EXPECT_GE(rows, 2);
    EXPECT_EQ(form.SeparatorY(0), complaint.last()->geometry().bottom() + 1 + 10);
    EXPECT_EQ(form.Boxes(CFormCheck::Present1).first()->y(), form.SeparatorY(0) + 10);

    const int fixedBoxes[] = {5, 6, 4, 4, 4, 5, 4, 4, 5, 4, 4, 2, 5, 2, 2};
    for (int group = CFormCheck::Present1; group < CFormCheck::GroupCount; ++group)
        EXPECT_EQ(form.Boxes(CFormCheck::Group(group)).size(), fixedBoxes[group - 1]) << group;
    EXPECT_EQ(form.ClickArea(6219).width(), 500);
    EXPECT_EQ(form.ClickArea(6204).width(), 30);
    EXPECT_GT(form.PageExtent(CFormCheck::FrontPage).height(), form.SeparatorY(3));

    form.SelectPage(CFormCheck::ExamPage);
    const QImage exam = Paint(form);
    ASSERT_TRUE(exam.save(QStringLiteral(Q8_BUILD_DIR "/formcheck-exam.png")));
    int pickers = 0;
    for (int id = 6001; id <= 6041; ++id)
        if (auto *picker = qobject_cast<CTrevassa *>(form.Control(id))) {
            EXPECT_TRUE(picker->isVisible()) << id;
            EXPECT_EQ(picker->size(), complaintPicker->GetAutoSize()) << id;
            ++pickers;
        }
    EXPECT_EQ(pickers, 35);
    EXPECT_FALSE(complaintPicker->isVisible());
    EXPECT_FALSE(complaint[0]->isVisible());
    EXPECT_FALSE(form.Control(8201)->isVisible());
    const QSize extent = form.PageExtent(CFormCheck::ExamPage);
    EXPECT_GT(extent.width(), 0);
    EXPECT_EQ(form.Canvas()->minimumSize(), extent);

    // The text of "其 他" opens its multi-line editor; a label opens the combo of fillings.
    EXPECT_EQ(form.ClickArea(2044).left(), 70);
    form.OnLButtonDown(form.ClickArea(2032).center());
    auto *combo = qobject_cast<QComboBox *>(form.Control(2032));
    ASSERT_TRUE(combo && combo->isVisible());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "树脂");
    combo->setEditText(QStringLiteral("树脂"));
    form.OnLButtonDown(form.ClickArea(2044).center());   // the click ends the first edit
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(form.Record().GetFillTxt1(), "树脂");
    EXPECT_TRUE(form.Control(2044)->isVisible());
}

} // namespace
