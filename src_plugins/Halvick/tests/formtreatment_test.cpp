// The record browser against records on the server: what it lists for the
// current patient, its checks, and the records other workstations announce.
#include "halvickfixture.h"

#include "lockwaitender.h"

#include "backgroundread.h"
#include "cformtreatment.h"
#include "treatmentbus.h"
#include "treatmentsettings.h"

#include "messagebox.h"
#include "readwait.h"
#include "systemtexts.h"
#include "tarrow.h"
#include "testcapture.h"
#include "xmldomopt.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

class FormTreatmentTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        BindModuleCode();
        CreatePatientTable();
        ASSERT_TRUE(db.Exec("INSERT INTO patient(id,sex,birthday,birthdaydate,address,phone,mobile) VALUES"
                            "('p1','男',0,'1980011','北京','010','139'),('p2','女',1990,'19900102','','','')"));
        ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,date,ZS,docnote,section) VALUES"
                            "('r1','p1','d1','20240105','牙痛','备注',''),('r2','p1','d2','20240107','','','b9'),"
                            "('r3','p2','d1','20240108','','','')"));
        workerNames = {{"d1", "王医生"}, {"d2", "赵医生"}};
        current = {"p1", "张三"};
        bus.AddHandler(PM_PATIENT_GET_CURRENT,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<PATIENT_ID_NAME *>(b) = current; });
        bus.AddHandler(PM_PATIENT_GET_CURRENT_NUMBER, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<QString *>(b) = current.id.isEmpty() ? QString() : QStringLiteral("N-") + current.id;
        });
        fakes.Install(bus, CTestFakes::Rights);
        bus.AddHandler(PM_SETTING_GET, [](intptr_t a, intptr_t b) {
            if (QByteArray(reinterpret_cast<const char *>(a)) == "IsChainMode")
                *reinterpret_cast<QString *>(b) = QStringLiteral("1");
        });
        for (int message : {PM_STAFF_CAN_MODIFY, PM_STAFF_CAN_DELETE}) {
            bus.AddHandler(message, [this, message](intptr_t, intptr_t b) {
                asked << message;
                *reinterpret_cast<int32_t *>(b) = 1;
            });
        }
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "d1"; });
        bus.AddHandler(PM_PATIENT_GET_LAST_DOCTOR,
                       [this](intptr_t, intptr_t b) { reinterpret_cast<QString *>(b)[0] = lastDoctor; });
    }
    // The records read on a worker shown.
    static void Loaded(CFormTreatment &form) { ASSERT_TRUE(WaitForRead(form)); }
    static QStringList Cards(CFormTreatment &form)
    {
        QStringList cards;
        for (int i = 0; i < form.cases()->GetRowCount(); ++i)
            cards << form.cases()->GetRowAt(i)->id + (form.cases()->GetRowAt(i)->remote ? "*" : "");
        return cards;
    }
    static void Announce(CFormTreatment &form, uint16_t code, const QString &id, const QString &patient = QString())
    {
        QByteArray data = id.toUtf8();
        if (!patient.isNull())
            data = data.leftJustified(34, '\0') + patient.toUtf8();
        const NET_RECORD record{code, data.constData(), uint32_t(data.size())};
        form.OnNetRecord(&record, 0);
    }

    // Every box answered yes and kept in boxes; the record chosen with the delete right.
    void ChooseToDelete(CFormTreatment &form, const char *id)
    {
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            return QMessageBox::Yes;
        });
        held = {125};
        emit form.cases()->notify(CTarrow::kClicked, form.cases()->GetRow(id));
    }

    TreatmentSettings settings;
    QStringList boxes;
    PATIENT_ID_NAME current;
    QString lastDoctor = "d1";
    QSet<int> &held = fakes.heldRights;
    QList<int> asked;
    CTestCapture capture;
};

TEST_F(FormTreatmentTest, ListsRecordsAndOtherBranches)
{
    settings.bMorePat = true;
    CFormTreatment form(settings);
    Loaded(form);
    EXPECT_EQ(form.patientName()->text(), QStringLiteral("张三"));
    EXPECT_EQ(form.recordNumber()->text(), QStringLiteral("N-p1"));
    EXPECT_TRUE(form.showOuterBox()->isVisibleTo(&form));
    EXPECT_EQ(Cards(form), QStringList({"r1"}));
    const _DATA_ROW *card = form.cases()->GetRowAt(0);
    EXPECT_EQ(QStringList({card->date, card->doctorName, card->text[0], card->text[9], card->caption[9], card->age,
                           card->birthDate, card->phones}),
              QStringList({"2024-01-05", "王医生", "牙痛", "备注", "医生备注", "", "1980011", "010 139"}));

    // Other branches: listed as remote; they cannot be changed.
    form.showOuterBox()->setChecked(true);
    Loaded(form);
    EXPECT_TRUE(form.remoteRefreshButton()->isVisibleTo(&form));
    EXPECT_EQ(Cards(form), QStringList({"r1", "r2*"}));
    held = {131};
    emit form.cases()->notify(CTarrow::kClicked, form.cases()->GetRowAt(1));
    form.ModifyRecord();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"非本地记录，不能修改！"}));
    // Only that key is written.
    QFile file(configDir.filePath("Config.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("bShowOuter")));
    EXPECT_FALSE(xml.contains(QStringLiteral("bMorePat")));

    // Another patient, with a birth date of eight digits.
    current = {"p2", "李四"};
    form.LoadRecords();
    Loaded(form);
    EXPECT_EQ(Cards(form), QStringList({"r3"}));
    EXPECT_EQ(form.cases()->GetRowAt(0)->birthDate, QStringLiteral("1990-01-02"));
    EXPECT_EQ(form.cases()->GetRowAt(0)->age, QString::number(QDate::currentDate().year() - 1990 + 1));
    current = {};
    form.LoadRecords();
    Loaded(form);
    EXPECT_EQ(form.cases()->GetRowCount(), 0);
    EXPECT_TRUE(form.patientName()->text().isEmpty());
}

TEST_F(FormTreatmentTest, FollowsRecordsAnnouncedElsewhere)
{
    CFormTreatment form(settings);
    Loaded(form);
    ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,date) VALUES('r4','p1','d1','20240301'),"
                        "('r5','p2','d1','20240302')"));
    Announce(form, NET_TREAT_ADDED, "r5", "p2");
    Announce(form, NET_TREAT_ADDED, "r4", "p1");
    EXPECT_EQ(Cards(form), QStringList({"r1", "r4"}));
    settings.nOrder = true;   // newest first
    ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,date) VALUES('r6','p1','d2','20240401')"));
    Announce(form, NET_TREAT_ADDED, "r6", "p1");
    EXPECT_EQ(Cards(form), QStringList({"r6", "r1", "r4"}));
    ASSERT_TRUE(db.Exec("UPDATE treatment SET ZS='肿痛' WHERE id='r1'"));
    Announce(form, NET_TREAT_CHANGED, "r1", "p1");
    EXPECT_EQ(form.cases()->GetRow("r1")->text[0], QStringLiteral("肿痛"));
    // A deletion counts whatever patient is shown; a short record is read within its length.
    current = {"p9", "某"};
    Announce(form, NET_TREAT_DELETED, "r4");
    Announce(form, NET_TREAT_ADDED, "r");
    EXPECT_EQ(Cards(form), QStringList({"r6", "r1"}));
}

TEST_F(FormTreatmentTest, ChecksBeforeNewChangeAndDelete)
{
    CFormTreatment form(settings);
    Loaded(form);
    form.ModifyRecord();
    form.DeleteRecord();
    form.SaveAsTemplate();
    form.Revisit();
    EXPECT_EQ(capture.TakeBoxTexts(),
              QStringList({"请选择一个病历！", "请选择一个病历！", "请选择一个病历！", "请选择一个病历！!"}));
    held = {123, 127};
    lastDoctor = "d2";
    form.NewRecord();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"该患者未挂号给您，您无权为他新建病历!"}));

    // A remote record goes without log line or broadcast; the delete check is the delete one.
    settings.bShowOuter = true;
    form.LoadRecords();
    Loaded(form);
    QStringList questions;
    SetMessageBoxAnswerer([&questions](const MessageBoxRequest &box) {
        questions << box.text;
        return QMessageBox::Yes;
    });
    held = {125};
    emit form.cases()->notify(CTarrow::kClicked, form.cases()->GetRow("r2"));
    form.DeleteRecord();
    EXPECT_EQ(questions, QStringList({"确定要删除该病历吗?"}));
    EXPECT_EQ(asked, QList<int>({PM_STAFF_CAN_DELETE}));
    EXPECT_EQ(Cards(form), QStringList({"r1"}));
    EXPECT_EQ(form.selectedRow(), nullptr);
    EXPECT_TRUE(db.Rows("select id from treatment where id='r2'").isEmpty());
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logLines.isEmpty());
    // A local one is logged and broadcast.
    emit form.cases()->notify(CTarrow::kClicked, form.cases()->GetRow("r1"));
    form.DeleteRecord();
    EXPECT_EQ(fakes.SentTexts(), QStringList({QStringLiteral("%1 r1").arg(NET_TREAT_DELETED)}));
    EXPECT_EQ(logLines.size(), 1);
}

// A failed delete leaves the card and says so; a record another desk
// deleted first goes from the list, and the user is told.
TEST_F(FormTreatmentTest, DeleteKeepsTheCardUnlessTheRecordIsGone)
{
    CFormTreatment form(settings);
    Loaded(form);
    ChooseToDelete(form, "r1");
    ASSERT_TRUE(db.Exec("RENAME TABLE treatment TO treatment_away"));
    form.DeleteRecord();
    ASSERT_TRUE(db.Exec("RENAME TABLE treatment_away TO treatment"));
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kOperationFailed));
    EXPECT_TRUE(Cards(form).contains("r1"));

    ASSERT_TRUE(db.Exec("DELETE FROM treatment WHERE id='r1'"));   // at the other desk
    form.DeleteRecord();
    EXPECT_EQ(boxes.last(), QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！"));
    EXPECT_FALSE(Cards(form).contains("r1"));
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logLines.isEmpty());
    SetMessageBoxAnswerer({});
}

// Another desk holds the record's row: the browser stays alive while the
// delete waits, tells the server busy and keeps card and row; the next
// delete, the row free again, deletes, broadcasts and logs it.
TEST_F(FormTreatmentTest, ALockedRecordIsToldBusyAndDeletedAfter)
{
    CFormTreatment form(settings);
    Loaded(form);
    ChooseToDelete(form, "r1");
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("select id from treatment where id='r1' for update"));
    {
        CLockWaitEnder ender(db);
        form.DeleteRecord();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the delete";
    }
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_TRUE(Cards(form).contains("r1"));
    EXPECT_EQ(db.Rows("select id from treatment where id='r1'").size(), 1);
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logLines.isEmpty());

    boxes.clear();
    form.DeleteRecord();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定要删除该病历吗?")}) << "only the question";
    EXPECT_TRUE(db.Rows("select id from treatment where id='r1'").isEmpty());
    EXPECT_EQ(fakes.SentTexts(), QStringList({QStringLiteral("%1 r1").arg(NET_TREAT_DELETED)}));
    EXPECT_EQ(logLines.size(), 1);
    SetMessageBoxAnswerer({});
}

} // namespace

namespace {

// Runs events until done holds, at most a ceiling far above the work's time.
bool TreatmentEventsUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Another client holds the records' table: a patient switch returns at once
// and the window runs on; the rows of a patient switched away from while
// his read waited are never shown.
TEST_F(FormTreatmentTest, AHeldTableHoldsNoSwitchAndAStaleReadIsDropped)
{
    CFormTreatment form(settings);
    Loaded(form);
    ASSERT_TRUE(db.Exec("LOCK TABLES treatment WRITE"));
    QElapsedTimer clock;
    clock.start();
    current = {"p2", "李四"};
    form.LoadRecords();
    current = {"p1", "张三"};
    form.LoadRecords();
    EXPECT_LT(clock.elapsed(), 1000) << "the switches waited for the table";
    EXPECT_GE(InterfaceTicksUntil(clock, 400), 5) << "the interface thread ran while the read waited";
    EXPECT_TRUE(form.Loading());
    ASSERT_TRUE(db.Exec("UNLOCK TABLES"));
    Loaded(form);
    EXPECT_EQ(Cards(form), QStringList({"r1"}));
    EXPECT_EQ(form.patientName()->text(), QStringLiteral("张三"));
}

// Closed while its read waits behind the held table, the view goes at once
// and the interface thread runs on; the abandoned read ends on its own once
// the table is let go.
TEST_F(FormTreatmentTest, AViewClosedWhileItsReadWaitsGoesAtOnce)
{
    auto form = std::make_unique<CFormTreatment>(settings);
    Loaded(*form);
    ASSERT_TRUE(db.Exec("LOCK TABLES treatment WRITE"));
    current = {"p2", "李四"};
    form->LoadRecords();
    const auto readWaits = [this] {
        const QList<QStringList> rows = db.Rows("SELECT COUNT(*) FROM information_schema.processlist"
                                                " WHERE info LIKE '%treatment%' AND id <> CONNECTION_ID()");
        return !rows.isEmpty() && rows.first().value(0) != QStringLiteral("0");
    };
    ASSERT_TRUE(TreatmentEventsUntil(readWaits)) << "the read reached the held table";
    QElapsedTimer clock;
    clock.start();
    form.reset();
    EXPECT_LT(clock.elapsed(), 1000) << "the close waited for the read";
    EXPECT_GE(InterfaceTicksUntil(clock, 400), 5) << "the interface thread ran while the read waited";
    EXPECT_TRUE(readWaits()) << "the read still waits";
    ASSERT_TRUE(db.Exec("UNLOCK TABLES"));
    EXPECT_TRUE(TreatmentEventsUntil([] { return CBackgroundRead::WorkersRunning() == 0; })) << "the abandoned read ended";
}

} // namespace
