// The doctors' small stores offscreen: the holdings view, the use form and
// the use and receive records, against the fixture server with the staff,
// patient and log modules faked on the bus.
#include "storefixture.h"

#include "logintransaction.h"

#include "cdlghistorydoctor.h"
#include "cdlguse.h"
#include "cformsheetdoctor.h"
#include "doctorstoredata.h"
#include "gridctrl.h"
#include "listpatientcases.h"
#include "messagebox.h"
#include "nettleby.h"
#include "patientlock.h"
#include "pindlow.h"
#include "storecache.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

// Drives the doctors' store view, the use form and the history dialog against a test database, and
// checks the rows they write, the boxes they show and the notices they send. SetUp puts fake
// answers on the bus and two items and two sheets in the tables. Issue and Use then write rows
// straight into the tables, so a window sees them when it is opened or filled afterwards. What the
// windows do is gathered in boxes, logs and fakes.sent, which tests compare with what they expect.
class DoctorStoreTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        // A failed ASSERT leaves just the function it stands in, so the base set-up can fail and
        // still return here. Without this check the rest would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        CreateAll();
        // Answers each box at once, so no test waits for a user: Yes where it is offered, else Ok.
        // The texts pile up in boxes, so a test that compares the whole list clears it first.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return request.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
        });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            // The doctors are given only when the request has the stock recipient bit; other
            // requests leave the list as it was.
            if (a & WORKER_SORT_STOCK_RECIPIENT) {
                reinterpret_cast<WORKER_LIST *>(b)->push_back({QStringLiteral("d1"), QStringLiteral("王医生")});
                reinterpret_cast<WORKER_LIST *>(b)->push_back({QStringLiteral("d2"), QStringLiteral("李医生")});
            }
        });
        // Reads the member at the time of the call, so a test can set patient later, after the
        // handlers are in place.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) { *reinterpret_cast<PATIENT_ID_NAME *>(b) = patient; });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            // No other id gets a name. The test of the patient modes relies on this when it picks
            // "nobody".
            if (QByteArray(reinterpret_cast<const char *>(a)) == "p1")
                *reinterpret_cast<QString *>(b) = QStringLiteral("张三");
        });
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("u1"); });
        // Kept only when handed over inside the save's transaction.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            // Clearing objId is how this fake refuses a log line. Otherwise a line is kept if it
            // comes inside the transaction, so a line written outside it shows up as missing from
            // logs.
            if (refuseLogs)
                log->objId = nullptr;
            else if (LogLineInTransaction(log))
                logs << QString::fromUtf8(log->obj) + QLatin1Char(' ') + QString::fromUtf8(log->note);
        });
        fakes.heldRights = {474, 475};   // not 1863, which limits the list to the user
        fakes.staffNames[QStringLiteral("u1")] = QStringLiteral("操作员甲");
        AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 5, 2);
        AddItem(QStringLiteral("i2"), QStringLiteral("手套"), 5, 2);
        // The same size and unit that Issue and Use write into their rows.
        ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set bShow=1, size='大', unit='包'")));
        // Sheet s1 has no patient and sp belongs to p1. Lines on sp went to a patient, so the
        // tests expect them to stay out of a doctor's holdings.
        AddSheet(QStringLiteral("s1"), QString());
        AddSheet(QStringLiteral("sp"), QStringLiteral("p1"));
        parameters[QStringLiteral("StorePrecision")] = QStringLiteral("1");
    }
    void TearDown() override
    {
        // The runner and the answerer may hold references to a test's locals or to this fixture,
        // so both are taken away before these are gone.
        CFormSheetDoctor::SetDialogRunner(nullptr);
        SetMessageBoxAnswerer(nullptr);
        StoreDatabaseTest::TearDown();
    }

    void AddSheet(const QString &id, const QString &patientId)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,patient) values('%1','%2')").arg(id, patientId)));
    }
    // A line issued to (type 2) or returned by (type 3) a recipient.
    void Issue(const QString &id, const QString &item, int type, double quantity, const QString &receiver = QStringLiteral("d1"),
               const QString &sheet = QStringLiteral("s1"), const QString &batch = QString(), const QString &valid = QString(),
               const QString &date = QStringLiteral("20140601"))
    {
        const QString name = item == QLatin1String("i1") ? QStringLiteral("纱布") : QStringLiteral("手套");
        // The arg calls fill the lowest markers still open: the first takes %1 to %3, the next two
        // %4 and %5, the last %6 to %10. Qt reads %10 as marker ten, not as %1 and a zero.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,res,name,size,unit,type,quantity,receiver,sheet,batch,validdate,date,operator) "
                                           "values('%1','%2','%3','大','包',%4,%5,'%6','%7','%8','%9','%10','u1')")
                                .arg(id, item, name)
                                .arg(type)
                                .arg(quantity)
                                .arg(receiver, sheet, batch, valid, date)));
    }
    void Use(const QString &id, const QString &item, int type, double quantity, const QString &batch = QString())
    {
        const QString name = item == QLatin1String("i1") ? QStringLiteral("纱布") : QStringLiteral("手套");
        // The counter gives each use a later day than the one before: the first is dated
        // 2014-06-01, the second 2014-06-02. The day has room for one digit, so a test can write
        // nine uses with valid dates.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into resUse(id,res,name,size,unit,type,quantity,receiver,batch,date) "
                                           "values('%1','%2','%3','大','包',%4,%5,'d1','%6','2014-06-0%7 10:00:00')")
                                .arg(id, item, name)
                                .arg(type)
                                .arg(quantity)
                                .arg(batch)
                                .arg(++uses)));
    }
    std::unique_ptr<CFormSheetDoctor> OpenView(const QString &recipient = QStringLiteral("王医生"))
    {
        auto view = std::make_unique<CFormSheetDoctor>(&CTestBus::BusSend, cache);
        // Chosen by the name that the faked staff list gives. The tests read the grid straight
        // after this, without calling FillStore.
        view->Recipients()->setCurrentIndex(view->Recipients()->findText(recipient));
        return view;
    }
    // Name, received and remaining of every row.
    QStringList Holdings(CFormSheetDoctor &view)
    {
        QStringList rows;
        CGridCtrl *grid = view.Grid();
        // Starts below the header. With 5 received and 2 used, a row reads "纱布/5.0/3.0". The rows
        // come in the grid's order, so tests with more than one row sort them before comparing.
        for (int row = 1; row < grid->GetRowCount(); ++row)
            rows << QStringList{grid->GetItemText(row, 2), grid->GetItemText(row, view.ReceivedColumn()),
                                grid->GetItemText(row, view.RemainingColumn())}
                        .join(QLatin1Char('/'));
        return rows;
    }
    std::unique_ptr<CDlgUse> UseForm(const QString &item = QStringLiteral("i1"))
    {
        return std::make_unique<CDlgUse>(&CTestBus::BusSend, cache, item, QStringLiteral("d1"), QStringLiteral("纱布"),
                                         QStringLiteral("大"), QStringLiteral("包"), QString(), QString());
    }
    int Count(const QString &sql) { return db.Value(sql).toInt(); }

    CStoreCache cache{&CTestBus::BusSend};
    QStringList boxes;
    QStringList logs;
    bool refuseLogs = false;
    // Empty until a test sets it. With a patient in it, a new use form starts in the mode for the
    // current patient, else in the one for no patient.
    PATIENT_ID_NAME patient;
    int uses = 0;
};

TEST_F(DoctorStoreTest, UseFormRefusesQuantitiesThatAreNoUse)
{
    // Besides texts that are no number, the list has 0.000001: it is above zero, yet so small that
    // it must be refused like 0.
    for (const char *typed : {"", "0", "-2", "0.000001", "abc"}) {
        boxes.clear();
        // A new form for each text, so the result of an earlier round can't count for this one.
        auto form = UseForm();
        form->Quantity()->setText(QString::fromUtf8(typed));
        form->accept();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("请填写使用数量！")}) << typed;
        EXPECT_NE(form->result(), QDialog::Accepted) << typed;
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from resUse")), 0);
}

TEST_F(DoctorStoreTest, UseFormPatientFollowsTheChosenMode)
{
    auto form = UseForm();
    EXPECT_TRUE(form->Mode(CDlgUse::kNoPatient)->isChecked());
    EXPECT_FALSE(form->PatientSearch()->isEnabled());
    // The bus has no current patient yet, so this choice must ask for one and leave the id empty.
    form->Mode(CDlgUse::kCurrentPatient)->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择一个患者！")});
    EXPECT_TRUE(form->PatientId().isEmpty());

    form->Mode(CDlgUse::kPickedPatient)->click();
    EXPECT_TRUE(form->PatientSearch()->isEnabled());
    // The name handler leaves the name empty for this id, which is how the form learns that there
    // is no such patient.
    form->OnPatientPicked(QStringLiteral("nobody"));
    EXPECT_TRUE(form->PatientId().isEmpty());
    EXPECT_EQ(boxes.last(), QStringLiteral("没有找到患者！请重新输入!"));
    form->OnPatientPicked(QStringLiteral("p1"));
    EXPECT_EQ(form->PatientId(), QStringLiteral("p1"));

    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    // The form above was made while there was no patient. A new one is needed to see that the
    // starting mode follows the patient on the bus.
    auto current = UseForm();
    EXPECT_TRUE(current->Mode(CDlgUse::kCurrentPatient)->isChecked());
    EXPECT_EQ(current->PatientId(), QStringLiteral("p1"));
    // No quantity is typed, yet the row is saved, so the form must open with one that passes its
    // own check.
    current->accept();
    EXPECT_EQ(db.Value(QStringLiteral("select patient from resUse")), QStringLiteral("p1"));
}

TEST_F(DoctorStoreTest, SavedUseIsAnnouncedWithItsPaddedIdAndLogged)
{
    auto form = UseForm();
    form->Quantity()->setText(QStringLiteral("2.5"));
    form->accept();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // The condition spells out the whole expected row, so an id comes back only when each of these
    // fields was stored as given, with the operator taken from the bus.
    const QString id = db.Value(QStringLiteral("select id from resUse where type=1 and quantity=2.5 and operator='u1' and patient='' and receiver='d1'"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_STOCK_USE_CHANGED);
    const QByteArray data = fakes.sent[0].data;
    // The notice is a field of 34 bytes for the use id, filled up with zero bytes, and then the
    // receiver without a closing zero: 36 bytes for "d1".
    ASSERT_EQ(data.size(), 34 + 2);
    // Built from a bare pointer, the byte array ends at the first zero byte, so this reads the id
    // without its padding.
    EXPECT_EQ(QByteArray(data.constData()), id.toUtf8());
    EXPECT_EQ(data.mid(id.size(), 34 - id.size()), QByteArray(34 - id.size(), '\0'));
    EXPECT_EQ(data.mid(34), QByteArray("d1"));
    // The log handler keeps only lines written inside the transaction, so this one entry also
    // shows that the log was part of the save.
    ASSERT_EQ(logs.size(), 1);
    // The time of use changes from run to run, so only the text before and after it is compared.
    // The batch is empty, which is why the entry ends right behind its caption.
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("使用记录 操作人：操作员甲，使用时间："))) << logs[0].toStdString();
    EXPECT_TRUE(logs[0].endsWith(QStringLiteral("使用物品：纱布，批次："))) << logs[0].toStdString();
}

// The row and its log entry stand or fall together; a recipient whose rows
// are being moved to his successor gets none.
TEST_F(DoctorStoreTest, FailedUseInsertIsReportedAndNeitherAnnouncedNorLogged)
{
    const QString failed = QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
    // Each case stops the save at another point: a trigger refuses the row, the fake refuses the
    // log line, or the worker's row says that he is being replaced. The last has a message of its
    // own.
    const struct {
        const char *what;
        const char *before, *after;   // statements around the save, or null
        bool refuseLog;
        QString box;
    } cases[] = {
        {"row refused", "create trigger refuse_use before insert on resUse for each row signal sqlstate '45000'",
         "drop trigger refuse_use", false, failed},
        {"log line refused", nullptr, nullptr, true, failed},
        {"recipient being replaced", "update worker set replacing='d2' where id='d1'", "update worker set replacing=''", false,
         QString::fromUtf8(kWorkerGoneText)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) {
            ASSERT_TRUE(db.Exec(QString::fromUtf8(c.before)));
        }
        // Set in each round, so the refusal of the second case doesn't carry over into the third.
        refuseLogs = c.refuseLog;
        auto form = UseForm();
        form->accept();
        EXPECT_NE(form->result(), QDialog::Accepted);
        // The boxes of earlier cases are still in the list, so the last one is compared.
        EXPECT_EQ(boxes.last(), c.box);
        EXPECT_TRUE(fakes.sent.isEmpty());
        EXPECT_TRUE(logs.isEmpty());
        // In the case of the refused log line the insert itself can work, so a count of 0 there
        // means that the row was taken back.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from resUse")), 0);
        if (c.after) {
            // Takes the obstacle away again, or the next case would fail for the reason of this
            // one.
            ASSERT_TRUE(db.Exec(QString::fromUtf8(c.after)));
        }
    }
}

// The table's patient, one deleted from it, the temporary "0" and none: each
// use shows the name and number a question per row gave.
TEST_F(DoctorStoreTest, UsesShowEachPatientAsTheModuleAnswers)
{
    // The list's patients with their names, in place of the bare table saves look for.
    ASSERT_TRUE(db.Exec(QStringLiteral("DROP TABLE IF EXISTS patient")));
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    int n = 0;
    for (const ListPatientCase &c : ListPatientCases()) {
        // The id carries the index of its case, u0 for the first and u1 for the second. The loop
        // over the grid gets the index back from it, so the check doesn't depend on the order of
        // the rows.
        const QString id = QStringLiteral("u%1").arg(n++);
        Use(id, QStringLiteral("i1"), 1, 1);
        // Use writes no patient, so the row gets its patient in a second step.
        ASSERT_TRUE(db.Exec(QStringLiteral("update resUse set patient='%1' where id='%2'").arg(c.id, id)));
    }
    CDlgHistoryDoctor history(&CTestBus::BusSend, cache, QStringLiteral("i1"), QStringLiteral("d1"), QStringLiteral("纱布"),
                              QStringLiteral("大"), QStringLiteral("包"), QString());
    CGridCtrl *grid = history.Grid();
    // The header, one row for each case and the total row. The loop below stops before the total,
    // which belongs to no use.
    ASSERT_EQ(grid->GetRowCount(), 2 + ListPatientCases().size());
    for (int row = 1; row <= int(ListPatientCases().size()); ++row) {
        const QString id = grid->GetCellName(row, 0);
        const ListPatientCase &c = ListPatientCases().at(id.mid(1).toInt());
        EXPECT_EQ(grid->RowTexts(row).mid(5, 2), (QStringList{c.name, c.number})) << id.toStdString();
    }
    EXPECT_EQ(ListPatientTableAsks(), 0);
}

TEST_F(DoctorStoreTest, UndoAddsOneUndoRowOnlyForAUseRow)
{
    // A use of 3 and an undo of 1, so the total row must read 3 - 1 = 2.0.
    Use(QStringLiteral("u_a"), QStringLiteral("i1"), 1, 3);
    Use(QStringLiteral("u_b"), QStringLiteral("i1"), 2, 1);
    CDlgHistoryDoctor history(&CTestBus::BusSend, cache, QStringLiteral("i1"), QStringLiteral("d1"), QStringLiteral("纱布"),
                              QStringLiteral("大"), QStringLiteral("包"), QString());
    CGridCtrl *grid = history.Grid();
    // The header, the two rows and the total.
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("使用"));
    EXPECT_EQ(grid->GetItemText(2, 1), QStringLiteral("使用撤销"));
    EXPECT_EQ(grid->RowTexts(3).mid(0, 3), (QStringList{QStringLiteral("合计"), QString(), QStringLiteral("2.0")}));
    EXPECT_TRUE(history.UndoButton()->isVisibleTo(&history));

    for (int row : {2, 3}) {   // an undo row, the total row
        boxes.clear();
        grid->SetFocusCell(row, 0);
        history.OnUndoUse();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("未找到使用记录，撤销失败！")}) << row;
    }
    // Without right 475 the undo must end in one box, with the table still at the two rows written
    // above.
    fakes.heldRights.remove(475);
    boxes.clear();
    grid->SetFocusCell(1, 0);
    history.OnUndoUse();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from resUse")), 2);

    fakes.heldRights.insert(475);
    // The focus is still on row 1, the use of 3. Its undo is a row of its own, with type 2 and the
    // same quantity; the use row stays.
    history.OnUndoUse();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from resUse where type=2 and quantity=3 and operator='u1' and res='i1'")), 1);
    ASSERT_EQ(grid->GetRowCount(), 5);
    // The new row moves the total down to row 4, which now reads 3 - 1 - 3 = -1.0.
    EXPECT_EQ(grid->GetItemText(4, 2), QStringLiteral("-1.0"));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_STOCK_USE_CHANGED);

    // The same use once more: refused, the holding is not raised again, and
    // the key refuses a second undo that another writer might slip in.
    boxes.clear();
    grid->SetFocusCell(1, 0);
    history.OnUndoUse();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该使用记录已撤销，不能再次撤销！")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from resUse where origin='u_a'")), 1);
    EXPECT_EQ(grid->GetRowCount(), 5);
    EXPECT_EQ(fakes.sent.size(), 1);
    // The id u_c is new to the table, so it can only be the repeated origin u_a that makes this
    // insert fail.
    EXPECT_FALSE(db.Exec(QStringLiteral("insert into resUse(id,type,quantity,origin) values('u_c',2,3,'u_a')")));
}

TEST_F(DoctorStoreTest, ReceiveTabCountsThisItemsPatientFreeSheetsOfTheMainBranch)
{
    // Six lines, of which l1 and l2 should show. l3 is on a patient's sheet, l4 is another item,
    // l5 went to another doctor, and l6 gets a section further down.
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 2, 5);
    Issue(QStringLiteral("l2"), QStringLiteral("i1"), 3, 2, QStringLiteral("d1"), QStringLiteral("s1"), QString(), QString(), QStringLiteral("20140605"));
    Issue(QStringLiteral("l3"), QStringLiteral("i1"), 2, 7, QStringLiteral("d1"), QStringLiteral("sp"));
    Issue(QStringLiteral("l4"), QStringLiteral("i2"), 2, 9);
    Issue(QStringLiteral("l5"), QStringLiteral("i1"), 2, 4, QStringLiteral("d2"));
    Issue(QStringLiteral("l6"), QStringLiteral("i1"), 2, 8);
    // Issue leaves section at its default, which is the main branch here. The 'x' takes l6 out of
    // it.
    ASSERT_TRUE(db.Exec(QStringLiteral("update resInfo set section='x' where id='l6'")));
    CDlgHistoryDoctor history(&CTestBus::BusSend, cache, QStringLiteral("i1"), QStringLiteral("d1"), QStringLiteral("纱布"),
                              QStringLiteral("大"), QStringLiteral("包"), QString());
    history.Tabs()->setCurrentIndex(CDlgHistoryDoctor::kReceiveTab);
    CGridCtrl *grid = history.Grid();
    EXPECT_FALSE(history.UndoButton()->isVisibleTo(&history));
    // The header, l1, l2 and the total.
    ASSERT_EQ(grid->GetRowCount(), 4);
    // The ledger holds the date as 20140601; the tab shows it with dashes.
    EXPECT_EQ(grid->RowTexts(1).mid(0, 3), (QStringList{QStringLiteral("2014-06-01"), QStringLiteral("领用"), QStringLiteral("5.0")}));
    EXPECT_EQ(grid->RowTexts(2).mid(0, 3), (QStringList{QStringLiteral("2014-06-05"), QStringLiteral("领用退库"), QStringLiteral("2.0")}));
    // A return is stored with a positive quantity and its type makes it count down: 5 - 2 = 3.0.
    EXPECT_EQ(grid->GetItemText(3, 2), QStringLiteral("3.0"));
}

TEST_F(DoctorStoreTest, FullyReturnedHoldingGoesOnlyWhenItReadsZeroPointZero)
{
    // Received 5 and returned 5, so i1 nets to exactly 0, while i2 keeps 2 and must show in both
    // cases.
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 2, 5);
    Issue(QStringLiteral("l2"), QStringLiteral("i1"), 3, 5);
    Issue(QStringLiteral("l3"), QStringLiteral("i2"), 2, 2);
    // The amounts are the same in both cases. At one decimal i1 would read 0.0 and its row goes;
    // at two it reads 0.00 and its row stays.
    const struct {
        const char *precision;
        QStringList rows;
    } cases[] = {
        {"1", {QStringLiteral("手套/2.0/2.0")}},
        {"2", {QStringLiteral("纱布/0.00/0.00"), QStringLiteral("手套/2.00/2.00")}},
    };
    for (const auto &c : cases) {
        // Set before the view is opened, and each round opens its own view.
        parameters[QStringLiteral("StorePrecision")] = QString::fromUtf8(c.precision);
        auto view = OpenView();
        QStringList rows = Holdings(*view);
        rows.sort();
        QStringList expected = c.rows;
        expected.sort();
        EXPECT_EQ(rows, expected) << c.precision;
    }
}

TEST_F(DoctorStoreTest, UsesWithoutReceiptsShowOnlyBesideAReceipt)
{
    // A use of i2 without a receipt of it. On its own it must not bring up a row.
    Use(QStringLiteral("u_a"), QStringLiteral("i2"), 1, 2);
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 2, 7, QStringLiteral("d1"), QStringLiteral("sp"));   // to a patient
    auto view = OpenView();
    EXPECT_TRUE(Holdings(*view).isEmpty());

    Issue(QStringLiteral("l2"), QStringLiteral("i1"), 2, 3);
    // The receipt was written behind the open view's back, so the list has to be filled again.
    view->FillStore();
    QStringList rows = Holdings(*view);
    rows.sort();
    // One true receipt of i1 brings both rows. The gloves have no received quantity, so that text
    // is empty, and the remainder is 0 - 2 = -2.0.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("手套//-2.0"), QStringLiteral("纱布/3.0/3.0")}));
}

// The net holding the prescription dialogs offer: received less returned,
// less used, plus undone; other recipients, patient sheets, crumbs and
// items never received stay out.
TEST_F(DoctorStoreTest, HeldQuantitiesNetReturnsAndUsesPerItemAndPerBatch)
{
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 2, 10, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("A"), QStringLiteral("20301231"));
    Issue(QStringLiteral("l2"), QStringLiteral("i1"), 3, 3, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("A"));
    Issue(QStringLiteral("l3"), QStringLiteral("i1"), 2, 2, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("B"));
    Issue(QStringLiteral("l4"), QStringLiteral("i1"), 2, 7, QStringLiteral("d1"), QStringLiteral("sp"), QStringLiteral("A"));   // to a patient
    Issue(QStringLiteral("l5"), QStringLiteral("i1"), 2, 4, QStringLiteral("d2"), QStringLiteral("s1"), QStringLiteral("A"));   // someone else
    // The received amount is a crumb, so i2 must be missing from the items, although u5 below also
    // uses 1 of it.
    Issue(QStringLiteral("l6"), QStringLiteral("i2"), 2, 0.00001);
    // Just l1 gets a brand and prices, so finding them in batch A shows that the details were
    // taken from this line.
    ASSERT_TRUE(db.Exec(QStringLiteral("update resInfo set brand='牌', price=2, price_out=3.5 where id='l1'")));
    Use(QStringLiteral("u1"), QStringLiteral("i1"), 1, 4, QStringLiteral("A"));
    Use(QStringLiteral("u2"), QStringLiteral("i1"), 2, 1, QStringLiteral("A"));
    Use(QStringLiteral("u3"), QStringLiteral("i1"), 1, 2, QStringLiteral("B"));
    Use(QStringLiteral("u4"), QStringLiteral("i1"), 1, 5, QStringLiteral("C"));   // never received
    Use(QStringLiteral("u5"), QStringLiteral("i2"), 1, 1);

    QList<DoctorStoreData::Holding> items;
    ASSERT_TRUE(DoctorStoreData::HeldPerItem(&CTestBus::BusSend, QStringLiteral("d1"), &items));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].res, QStringLiteral("i1"));
    // Comes to -1, and the item is still listed. The 5 used of batch C count here although that
    // batch was never received.
    EXPECT_DOUBLE_EQ(items[0].quantity, 10 - 3 + 2 - 4 + 1 - 2 - 5);

    QList<DoctorStoreData::Holding> batches;
    ASSERT_TRUE(DoctorStoreData::HeldPerBatch(&CTestBus::BusSend, QStringLiteral("d1"), QStringLiteral("i1"), &batches));
    // Batches A and B. C has uses but no receipt, so it gets no entry, though it lowers the item's
    // total above.
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[0].batch, QStringLiteral("A"));
    // Comes to 4: 10 issued, 3 returned, 4 used and 1 undone. The 7 on the patient's sheet and the
    // 4 of d2 are not in it.
    EXPECT_DOUBLE_EQ(batches[0].quantity, 10 - 3 - 4 + 1);
    // The return l2 has no expiry date, so this one comes from the issue l1.
    EXPECT_EQ(batches[0].first.validdate, QStringLiteral("20301231"));
    EXPECT_EQ(batches[0].first.brand, QStringLiteral("牌"));
    EXPECT_DOUBLE_EQ(batches[0].first.priceOut, 3.5);
    EXPECT_EQ(batches[1].batch, QStringLiteral("B"));
    // 2 received and 2 used: a batch that is used up stays in the list with 0.
    EXPECT_DOUBLE_EQ(batches[1].quantity, 0);

    // The list still holds i1 from the call above and must be emptied for the check. For a
    // recipient without any lines the call gives false.
    items.clear();
    EXPECT_FALSE(DoctorStoreData::HeldPerItem(&CTestBus::BusSend, QStringLiteral("d3"), &items));
    EXPECT_TRUE(items.isEmpty());
}

// A batch returned before any issue of it is still listed by its return.
TEST_F(DoctorStoreTest, HeldBatchesListIssuesBeforeReturns)
{
    // The return goes in first and has another expiry date than the issue l3, so the date found
    // below tells which of the two lines was used.
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 3, 1, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("A"), QStringLiteral("20991231"));
    Issue(QStringLiteral("l2"), QStringLiteral("i1"), 2, 5, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("Z"));
    Issue(QStringLiteral("l3"), QStringLiteral("i1"), 2, 3, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("A"), QStringLiteral("20301231"));
    QList<DoctorStoreData::Holding> batches;
    ASSERT_TRUE(DoctorStoreData::HeldPerBatch(&CTestBus::BusSend, QStringLiteral("d1"), QStringLiteral("i1"), &batches));
    ASSERT_EQ(batches.size(), 2);
    // A stands before Z although the issue of Z was written earlier than that of A.
    EXPECT_EQ(batches[0].batch, QStringLiteral("A"));
    // 3 issued less 1 returned.
    EXPECT_DOUBLE_EQ(batches[0].quantity, 2);
    EXPECT_EQ(batches[0].first.validdate, QStringLiteral("20301231"));   // from the issue
    EXPECT_EQ(batches[1].batch, QStringLiteral("Z"));
}

TEST_F(DoctorStoreTest, CategorySearchAndHiddenItemsShapeTheList)
{
    // c2 lies below c1 and c3 stands apart. i1 is put in c2, so choosing c1 finds it only if the
    // subtree is searched too.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('c1',1,'耗材','',0),('c2',2,'手术','c1',0),('c3',3,'药品','',0)")));
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set class='c2' where id='i1'")));
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set class='c3' where id='i2'")));
    AddItem(QStringLiteral("i3"), QStringLiteral("旧针"), 0, 0);
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set bShow=0 where id='i3'")));   // hidden
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 2, 2);
    Issue(QStringLiteral("l2"), QStringLiteral("i2"), 2, 3);
    // Written by hand because Issue gives the name 手套 to any item but i1. The 4 pieces received
    // must not show, as the item is hidden.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,res,name,type,quantity,receiver,sheet) values('l3','i3','旧针',2,4,'d1','s1')")));
    auto view = OpenView();
    QStringList rows = Holdings(*view);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("手套/3.0/3.0"), QStringLiteral("纱布/2.0/2.0")}));

    // The path goes from the root to c1, one level above the category of i1.
    view->Categories()->SelectString(QStringLiteral("全部/耗材"));
    view->FillStore();
    EXPECT_EQ(Holdings(*view), QStringList{QStringLiteral("纱布/2.0/2.0")});
    // A searched item ignores the category; without receipts it shows as nothing held.
    view->FillStore(QStringLiteral("i2"));
    EXPECT_EQ(Holdings(*view), QStringList{QStringLiteral("手套/3.0/3.0")});
    // With its only receipt gone, i2 must still appear when it is searched for, as 0.0 received
    // and 0.0 remaining.
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from resInfo where res='i2'")));
    view->FillStore(QStringLiteral("i2"));
    EXPECT_EQ(Holdings(*view), QStringList{QStringLiteral("手套/0.0/0.0")});
}

TEST_F(DoctorStoreTest, ExpiryFilterKeepsTheMonthsDaysAndUndatedBatches)
{
    // Must be set before the view is opened. In this mode each batch has a row of its own, so one
    // item gives three rows below.
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 2, 1, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("B1"), QStringLiteral("20140630"));
    Issue(QStringLiteral("l2"), QStringLiteral("i1"), 2, 1, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("B2"), QStringLiteral("20140701"));
    Issue(QStringLiteral("l3"), QStringLiteral("i1"), 2, 1, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("B3"), QString());
    auto view = OpenView();
    ASSERT_TRUE(view->BatchMode());
    EXPECT_EQ(view->Grid()->GetRowCount(), 4);
    // For 201406, B1 with its date of 20140630 stays and B2 with 20140701 goes, a day past the
    // month. B3 has no date and stays as well.
    view->ExpiryText()->setText(QStringLiteral("201406"));
    // A click sends the clicked signal as a user's click would, which setChecked does not.
    view->ExpiryCheck()->click();
    QStringList batches;
    for (int row = 1; row < view->Grid()->GetRowCount(); ++row)
        batches << view->Grid()->GetItemText(row, 4);
    batches.sort();
    EXPECT_EQ(batches, (QStringList{QStringLiteral("B1"), QStringLiteral("B3")}));
    view->resize(900, 420);
    // Checks that the picture can be written, not what it shows.
    EXPECT_TRUE(view->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("doctor-store.png")));
}

TEST_F(DoctorStoreTest, UseCommandRefusesNothingLeftAndOpensTheFormOtherwise)
{
    // Leaves 2 - 2 = 0 of i1; the lines after it leave 1 - 3 = -2 of i2.
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 2, 2);
    Use(QStringLiteral("u_a"), QStringLiteral("i1"), 1, 2);
    Issue(QStringLiteral("l2"), QStringLiteral("i2"), 2, 1);
    Use(QStringLiteral("u_b"), QStringLiteral("i2"), 1, 3);
    Issue(QStringLiteral("l3"), QStringLiteral("i2"), 2, 0);   // keeps the row of i2 at remaining -2
    int forms = 0;
    // Counts the dialog and returns 0, the value of QDialog::Rejected, without showing it, so the
    // test doesn't block.
    CFormSheetDoctor::SetDialogRunner([&forms](QDialog &) { return ++forms, 0; });
    auto view = OpenView();
    QStringList rows = Holdings(*view);
    rows.sort();
    ASSERT_EQ(rows, (QStringList{QStringLiteral("手套/1.0/-2.0"), QStringLiteral("纱布/2.0/0.0")}));
    // Both rows must be refused: 0 left is as little use as -2, although the text speaks of less
    // than 0.
    for (int row = 1; row < view->Grid()->GetRowCount(); ++row) {
        boxes.clear();
        view->Grid()->SetFocusCell(row, 0);
        view->OnUse();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("剩余数量小于0，不能使用！")}) << row;
    }
    EXPECT_EQ(forms, 0);

    // Now 3 received and 2 used leave 1 of i1, enough for the form to open.
    Issue(QStringLiteral("l4"), QStringLiteral("i1"), 2, 1);
    view->FillStore();
    view->Grid()->SetFocusCell(1, 0);
    // The order of the rows isn't fixed, so the row of i1 is found by its name.
    const int row = view->Grid()->GetItemText(1, 2) == QStringLiteral("纱布") ? 1 : 2;
    view->Grid()->SetFocusCell(row, 0);
    view->OnUse();
    EXPECT_EQ(forms, 1);
}

TEST_F(DoctorStoreTest, UseNoticeChangesTheShownRecipientsListedItemOnly)
{
    Issue(QStringLiteral("l1"), QStringLiteral("i1"), 2, 5);
    auto view = OpenView();
    ASSERT_EQ(Holdings(*view), QStringList{QStringLiteral("纱布/5.0/5.0")});
    // The record only points at the bytes in data, which live until the lambda ends, so
    // OnNetRecord must be called in here.
    auto notify = [&view](const QString &useId, const QString &receiver) {
        const QByteArray data = DoctorStoreData::BuildUseChanged(useId, receiver);
        view->OnNetRecord(NET_RECORD{NET_STOCK_USE_CHANGED, data.constData(), static_cast<uint32_t>(data.size())});
    };
    // Both uses are in the table before any notice goes out. A notice names the use and the
    // receiver but not the quantity, which has to come from the table.
    Use(QStringLiteral("u_a"), QStringLiteral("i1"), 1, 2);
    Use(QStringLiteral("u_b"), QStringLiteral("i2"), 1, 2);
    // None of the next three notices may change the list: the first names a doctor who isn't
    // shown, the second a use of an item that isn't listed, and the third has 3 bytes, fewer than
    // the id field.
    notify(QStringLiteral("u_a"), QStringLiteral("d2"));
    notify(QStringLiteral("u_b"), QStringLiteral("d1"));
    const char shortData[] = "u_a";
    view->OnNetRecord(NET_RECORD{NET_STOCK_USE_CHANGED, shortData, 3});
    EXPECT_EQ(Holdings(*view), QStringList{QStringLiteral("纱布/5.0/5.0")});
    notify(QStringLiteral("u_a"), QStringLiteral("d1"));
    // 5 received less 2 used. The received column stays as it was.
    EXPECT_EQ(Holdings(*view), QStringList{QStringLiteral("纱布/5.0/3.0")});
    Use(QStringLiteral("u_c"), QStringLiteral("i1"), 2, 2);
    notify(QStringLiteral("u_c"), QStringLiteral("d1"));
    // Type 2 is an undo, so its 2 pieces go back on top of the 3.
    EXPECT_EQ(Holdings(*view), QStringList{QStringLiteral("纱布/5.0/5.0")});
}

} // namespace

namespace {

TEST_F(DoctorStoreTest, QueryCommandsOpenTheirViewsAndDialogs)
{
    QStringList opened;
    // Writes down the class name and title in place of opening a view, so the test sees what the
    // host would be asked for.
    bus.AddHandler(PM_VIEW_OPEN, [&opened](intptr_t a, intptr_t b) {
        opened << QString::fromUtf8(reinterpret_cast<const QMetaObject *>(a)->className()) + QLatin1Char(' ')
                      + QString::fromUtf8(reinterpret_cast<const char *>(b));
    });
    // Replaces the rights from SetUp with those for the commands below. The last step empties them
    // again to see that command 14 then opens nothing.
    fakes.heldRights = {460, 945, 473, 470, 641};
    for (int command : {14, 2, 12})
        bus.Send(PM_HOST_COMMAND, command, reinterpret_cast<intptr_t>(store));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("CFormSheetDoctor 医生库房"), QStringLiteral("CFormSheet 库存单据"),
                                   QStringLiteral("CFormSheetPatient 患者用药")}));
    for (const auto &[command, title] : {std::pair{8, "物品有效期查询"}, std::pair{16, "供应商统计"}}) {
        QString shown;
        // Must be queued before the command is sent, because Send doesn't return while the dialog
        // runs. The timer fires in the dialog's own event loop, notes the title and closes it. If
        // no dialog is up, shown stays empty and the check fails.
        QTimer::singleShot(0, [&shown] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                shown = dialog->windowTitle();
                dialog->close();
            }
        });
        bus.Send(PM_HOST_COMMAND, command, reinterpret_cast<intptr_t>(store));
        EXPECT_EQ(shown, QString::fromUtf8(title)) << command;
    }
    fakes.heldRights.clear();
    // Emptied so that the last check sees only what the command without rights did.
    opened.clear();
    bus.Send(PM_HOST_COMMAND, 14, reinterpret_cast<intptr_t>(store));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
