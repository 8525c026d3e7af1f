// The prescriptions view offscreen against the fixture server: the lists of
// the current patient, the rights on changing and deleting, billing and
// dispensing as the charge module answers, the deletion in one transaction,
// the workstation records and the print data.
#include "storefixture.h"

#include "cdlg_store_operate.h"
#include "cformprescription.h"
#include "gridctrl.h"
#include "gridtyping.h"
#include "lockwaitender.h"
#include "logintransaction.h"
#include "messagebox.h"
#include "readwait.h"
#include "storecache.h"
#include "systemtexts.h"
#include "xmldomopt.h"

#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <list>
#include <memory>
#include <optional>

namespace {

// The first two index the prescription grid, the third the line grid. Row 000007 reads number,
// date, doctor, 未缴费, 未领药, note, so paid is 3 and given is 4; a line row has 口服 at 6.
enum { kPaidColumn = 3, kGivenColumn = 4, kUsageColumn = 6 };

// The bus handlers set in SetUp read the members below at the time of the call. A test therefore
// changes patient, paid, ownerMayChange or refuseLogs at any point and the next bus call sees it,
// without a new handler.
class PrescriptionViewTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base leaves only the base's own SetUp, so it has to be asked for
        // here before anything touches the database.
        StoreDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateAll();
        // Boxes are answered without a user and their texts gathered in boxes; the deletion tests
        // rely on the question being confirmed.
        AnswerBoxes(true);
        // Setting patient alone changes nothing on screen: the view takes up the new one when a
        // test calls ShowPatient.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) { *reinterpret_cast<PATIENT_ID_NAME *>(b) = patient; });
        // Whoever is current has the number A0007, p2 as well; no patient gives an empty text.
        bus.AddHandler(PM_PATIENT_GET_CURRENT_NUMBER, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<QString *>(b) = patient.id.isEmpty() ? QString() : QStringLiteral("A0007");
        });
        bus.AddHandler(PM_STAFF_CAN_MODIFY, [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = ownerMayChange; });
        // With paid unset the result is left untouched, so whatever the caller put there
        // beforehand stands. That is how a charge module that gives no answer is played.
        bus.AddHandler(PM_CHARGE_IS_PAID, [this](intptr_t a, intptr_t b) {
            paidAsked << QString::fromUtf8(reinterpret_cast<const char *>(a));
            if (paid.has_value())
                *reinterpret_cast<bool *>(b) = *paid;
        });
        // Flattens a request to one comparable text: source, receipt, patient and doctor, then a
        // part for each item. The first line of rx1 becomes "阿莫西林 12.5x2=25 []", the brackets
        // holding the stdid.
        bus.AddHandler(PM_CHARGE_OPEN_REQUEST, [this](intptr_t a, intptr_t b) {
            const auto *request = reinterpret_cast<const CHARGE_REQUEST *>(a);
            const auto *items = reinterpret_cast<const CHARGE_REQUEST_LIST *>(b);
            QStringList texts{QString::fromUtf8(request->sourceId), QString::fromUtf8(request->receiptId),
                              QString::fromUtf8(request->patientId), QString::fromUtf8(request->doctorId)};
            for (const CHARGE_REQUEST_ITEM &item : *items)
                texts << QStringLiteral("%1 %2x%3=%4 [%5]").arg(item.name).arg(item.price).arg(item.quantity).arg(item.amount).arg(item.stdid);
            requests << texts.join(QLatin1Char('|'));
        });
        // A null objId tells the caller that the log line was not written. Otherwise the text is
        // kept in logs once LogLineInTransaction has accepted the record.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            if (refuseLogs)
                log->objId = nullptr;
            else if (LogLineInTransaction(log))
                logs << QString::fromUtf8(log->obj) + QLatin1Char(' ') + QString::fromUtf8(log->note);
        });
        fakes.heldRights = {934};
        fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("王医生");
        // With this value the tests expect the quantity 2 as "2.0", in the line grid and in print.
        parameters[QStringLiteral("StorePrecision")] = QStringLiteral("1");
        patient = {QStringLiteral("p1"), QStringLiteral("张三")};
        // Three states to work from: rx1 has no receipt and is not dispensed, rx2 has a receipt
        // and is dispensed, and rx3 belongs to another patient and must stay out of p1's list.
        AddPrescription(QStringLiteral("rx1"), 7, QStringLiteral("p1"), QString(), 0);
        AddPrescription(QStringLiteral("rx2"), 8, QStringLiteral("p1"), QStringLiteral("r2"), 1);
        AddPrescription(QStringLiteral("rx3"), 9, QStringLiteral("p2"), QString(), 0);
        // One line of type 0 tied to the use row u1 and one of type 1 without a use row. Together
        // they cost 12.5 x 2 + 200 x 1 = 225, the fee the print test looks for.
        AddLine(QStringLiteral("l1"), QStringLiteral("rx1"), QStringLiteral("i1"), QStringLiteral("阿莫西林"), 0, 12.5, 2, QStringLiteral("u1"));
        AddLine(QStringLiteral("l2"), QStringLiteral("rx1"), QStringLiteral("s1"), QStringLiteral("洗牙"), 1, 200, 1);
        // u9 is for the same item i1 but no line refers to it. It shows whether a deletion goes by
        // the line's useid or wrongly by the item.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into resUse(id,res,type,quantity) values('u1','i1',1,2),('u9','i1',1,1)")));
    }
    // The dialog runner is static and may hold references to a finished test's locals, so it is
    // cleared before the next test can reach it. The view goes before the base takes down what the
    // view works on.
    void TearDown() override
    {
        CFormPrescription::SetDialogRunner(nullptr);
        view.reset();
        StoreDatabaseTest::TearDown();
    }

    // Stores a prescription directly, with no record sent, so an open view doesn't learn of it. An
    // empty receipt means not billed, and number 7 is shown as 000007. Values go into the SQL text
    // as they are, so pass none with a quote. A failed ASSERT leaves this helper, not the calling
    // test.
    void AddPrescription(const QString &id, int number, const QString &patientId, const QString &receipt, int given)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription(id,number,patient,doctor,receipt,date,note,isGive) "
                                           "values('%1',%2,'%3','d1','%4','20260105','饭后',%5)")
                                .arg(id)
                                .arg(number)
                                .arg(patientId, receipt)
                                .arg(given)))
            << db.LastError().toStdString();
    }
    // Type 0 is a stock item and type 1 a standard, whose resid goes out as the stdid when billed.
    // Leave useId empty for a line without a resUse row; the row itself is not created here.
    void AddLine(const QString &id, const QString &prescription, const QString &resid, const QString &name, int type,
                 double price, double quantity, const QString &useId = QString())
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription_detail(id,prescription,resid,name,package,size,unit,price,"
                                           "quantity,HowUse,type,useid) values('%1','%2','%3','%4','华北','0.25g','盒',%5,%6,"
                                           "'口服',%7,'%8')")
                                .arg(id, prescription, resid, name)
                                .arg(price)
                                .arg(quantity)
                                .arg(type)
                                .arg(useId)))
            << db.LastError().toStdString();
    }
    // Builds a view and waits for its first read, because the rows arrive after the constructor
    // has returned. A second call in a test replaces the view, so references from the earlier call
    // are dead. EXPECT is used since ASSERT can't stand in a function that returns a value.
    CFormPrescription &Open()
    {
        view = std::make_unique<CFormPrescription>(StoreContext{&CTestBus::BusSend, cache, nullptr});
        EXPECT_TRUE(WaitForRead(*view));
        return *view;
    }
    QStringList Row(CGridCtrl *grid, int row) { return grid->RowTexts(row); }
    // Focuses and selects the prescription's row as a click does.
    int Pick(const QString &number)
    {
        CGridCtrl *grid = view->Prescriptions();
        // Row 0 is the header, here and in all the row counts below: an empty grid counts 1.
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            if (grid->GetItemText(row, 0) == number) {
                grid->SetFocusCell(row, 0);
                // Fills the line grid for the row; the tests that read or edit lines depend on
                // this call having been made.
                view->ShowLines(row);
                return row;
            }
        }
        // Marks the test as failed but lets it run on, so the caller gets -1 as its row.
        ADD_FAILURE() << "no row " << number.toStdString();
        return -1;
    }
    // Hands a record straight to the view, past the bus and the module, so nothing the module
    // would store gets stored. The record points into data and is valid during this call. echo is
    // true for a record this workstation sent itself.
    void Receive(uint16_t code, const QByteArray &data, bool echo = false)
    {
        const NET_RECORD record{code, data.constData(), static_cast<uint32_t>(data.size())};
        view->OnNetRecord(record, echo);
    }
    QString Value(const QString &sql) { return db.Value(sql); }

    // Declared before the view, which is given a reference to it in its context: members are
    // destroyed in reverse order, so the cache outlives the view.
    CStoreCache cache{&CTestBus::BusSend};
    std::unique_ptr<CFormPrescription> view;
    PATIENT_ID_NAME patient;
    // Kept as int32_t because the handler writes the answer through a pointer of that type.
    int32_t ownerMayChange = 1;
    // Three answers: paid, not paid, or none at all while unset.
    std::optional<bool> paid;
    // What reached the fake modules, in order: accepted log lines, flattened charge requests, and
    // the receipt ids whose payment was asked for. None is cleared between the steps of a test, so
    // the comparisons cover everything up to that point.
    QStringList logs, requests, paidAsked;
    bool refuseLogs = false;   // the log module fails every write
};

TEST_F(PrescriptionViewTest, ListsTheCurrentPatientsPrescriptionsAndTheLinesOfThePickedOne)
{
    CFormPrescription &form = Open();
    EXPECT_EQ(form.PatientName()->text(), QStringLiteral("张三"));
    EXPECT_EQ(form.PatientNumber()->text(), QStringLiteral("A0007"));
    // The header, rx1 and rx2. A count of 4 would mean that rx3 of patient p2 had slipped in.
    ASSERT_EQ(form.Prescriptions()->GetRowCount(), 3);
    // Paid and given are worded from the stored row: an empty receipt reads 未缴费 and isGive 0 reads
    // 未领药. rx2 below has r2 and 1 and gets the opposite words.
    EXPECT_EQ(Row(form.Prescriptions(), 1), (QStringList{"000007", "20260105", "王医生", "未缴费", "未领药", "饭后"}));
    EXPECT_EQ(Row(form.Prescriptions(), 2), (QStringList{"000008", "20260105", "王医生", "已缴费/划价", "已领药", "饭后"}));
    Pick(QStringLiteral("000007"));
    ASSERT_EQ(form.Lines()->GetRowCount(), 3);
    EXPECT_EQ(Row(form.Lines(), 1), (QStringList{"阿莫西林", "华北", "0.25g", "盒", "12.50", "2.0", "口服"}));
    // With the right to change it the usage is a phrase drop-down, the rest locked.
    EXPECT_EQ(form.Lines()->GetCellType(1, kUsageColumn), QStringLiteral("CGridCellCombo"));
    EXPECT_FALSE(form.Lines()->GetItemState(1, kUsageColumn) & GVIS_READONLY);
    EXPECT_TRUE(form.Lines()->GetItemState(1, 5) & GVIS_READONLY);

    // With no patient the view must empty both grids down to the header and clear name and number,
    // leaving nothing of the previous patient to act on.
    patient = {};
    form.ShowPatient();
    ASSERT_TRUE(WaitForRead(form));
    EXPECT_EQ(form.Prescriptions()->GetRowCount(), 1);
    EXPECT_EQ(form.Lines()->GetRowCount(), 1);
    EXPECT_TRUE(form.PatientName()->text().isEmpty());
    EXPECT_TRUE(form.PatientNumber()->text().isEmpty());
}

// Right 934 and the staff module's ownership rule together allow a change.
TEST_F(PrescriptionViewTest, WithoutTheRightOrOwnershipNothingChangesOrGoes)
{
    // Each case takes away one half of the condition and leaves the other, so a check that joined
    // them with "or" would fail here.
    const struct {
        QSet<int> rights;
        int32_t owner;
    } cases[] = {{{}, 1}, {{934}, 0}};
    for (const auto &c : cases) {
        fakes.heldRights = c.rights;
        ownerMayChange = c.owner;
        boxes.clear();
        int opened = 0;
        // Counts dialogs that should not open. If one does, Rejected closes it without a change
        // and the count reports it.
        CFormPrescription::SetDialogRunner([&opened](CDlg_Store_Operate &) { return ++opened, int(QDialog::Rejected); });
        CFormPrescription &form = Open();
        const int row = Pick(QStringLiteral("000007"));
        EXPECT_TRUE(form.Lines()->GetItemState(1, kUsageColumn) & GVIS_READONLY);
        form.OnChange(row);
        form.OnDelete();
        EXPECT_EQ(opened, 0);
        // A change is refused at once, while a deletion asks first and checks the right after the
        // confirmation. That gives three boxes in this order.
        EXPECT_EQ(boxes, (QStringList{"您无权修改该处方！", "确实要删除处方记录 000007 ?", "您无权修改该处方！"}));
        EXPECT_EQ(Value(QStringLiteral("select count(*) from prescription_detail where prescription='rx1'")), QStringLiteral("2"));
    }
}

TEST_F(PrescriptionViewTest, BillingSendsTheLinesOrReopensTheUnpaidReceiptAndRefusesAPaidOne)
{
    CFormPrescription &form = Open();
    Pick(QStringLiteral("000007"));
    form.OnCharge();
    // ASSERT, since the next check indexes the list.
    ASSERT_EQ(requests.size(), 1);
    // The standard's id on the standard's line only; amounts are price times quantity.
    EXPECT_EQ(requests[0], QStringLiteral("rx1||p1|d1|阿莫西林 12.5x2=25 []|洗牙 200x1=200 [s1]"));
    // Without a receipt there is nothing whose payment could be asked for, so the charge module
    // must be left alone.
    EXPECT_TRUE(paidAsked.isEmpty());

    // The receipt is written behind the view's back. The view must read again to know of it, and
    // the row must be picked again after the reload.
    ASSERT_TRUE(db.Exec(QStringLiteral("update prescription set receipt='r1' where id='rx1'")));
    form.ShowPatient();
    ASSERT_TRUE(WaitForRead(form));
    Pick(QStringLiteral("000007"));
    paid = false;
    form.OnCharge();
    ASSERT_EQ(requests.size(), 2);
    // With an unpaid receipt its id goes along and no items follow: the existing receipt is
    // reopened, not billed a second time.
    EXPECT_EQ(requests[1], QStringLiteral("rx1|r1|p1|d1"));
    paid = true;
    form.OnCharge();
    // Still 2: the paid receipt ends in the box and sends no request.
    EXPECT_EQ(requests.size(), 2);
    EXPECT_EQ(boxes, QStringList{"该处方已经付费!"});
    // Asked afresh at both attempts, so a payment made in between is noticed.
    EXPECT_EQ(paidAsked, (QStringList{"r1", "r1"}));
}

TEST_F(PrescriptionViewTest, DispensingNeedsAPaidReceiptOnceAndOpensTheStockOutOfThePrescription)
{
    FakeStaffLists();
    // Has a receipt and is not dispensed, which leaves the decision on 000010 to the charge
    // module's answer.
    AddPrescription(QStringLiteral("rx4"), 10, QStringLiteral("p1"), QStringLiteral("r4"), 0);
    QStringList titles;
    // Notes which dialog was about to open and rejects it, so nothing is dispensed and 000010 can
    // be used in two cases.
    CFormPrescription::SetDialogRunner([&titles](CDlg_Store_Operate &dialog) {
        titles << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    CFormPrescription &form = Open();
    // The order of checks shows in the cases: 000007 is refused although the module would say
    // paid, because it has no receipt, and 000008 is refused although paid, because it was given
    // out already.
    const struct {
        const char *number;
        std::optional<bool> answer;
        const char *box;
    } cases[] = {
        {"000007", true, "该处方尚未付费！"},   // no receipt
        {"000010", false, "该处方尚未付费！"},
        {"000008", true, "该处方已领药！"},
        {"000010", std::nullopt, nullptr},      // no charge module: taken as paid
    };
    for (const auto &c : cases) {
        boxes.clear();
        paid = c.answer;
        Pick(QString::fromUtf8(c.number));
        form.OnDispense();
        EXPECT_EQ(boxes, c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{}) << c.number;
    }
    // One title for four attempts: the three refused ones opened no dialog.
    EXPECT_EQ(titles, QStringList{"库存管理 >> 出库"});
}

TEST_F(PrescriptionViewTest, DeletionTakesLinesAndUseRowsInOneTransactionAndIsAnnounced)
{
    parameters[QStringLiteral("UseSmallInPres")] = QStringLiteral("1");
    CFormPrescription &form = Open();
    Pick(QStringLiteral("000007"));
    // A failing line deletion, or a log line that is not written, keeps the header too.
    const struct {
        // setUp makes the step fail and tearDown removes the cause. The trigger raises an SQL
        // error on any line deletion; the log case needs no change in the database, so a harmless
        // select fills both places.
        const char *name;
        const char *setUp, *tearDown;
        bool refuseLog;
    } failures[] = {
        {"line deletion", "create trigger keep_lines before delete on prescription_detail for each row "
                          "signal sqlstate '45000' set message_text='kept'",
         "drop trigger keep_lines", false},
        {"log line", "select 1", "select 1", true},
    };
    for (const auto &f : failures) {
        ASSERT_TRUE(db.Exec(QString::fromUtf8(f.setUp)));
        refuseLogs = f.refuseLog;
        boxes.clear();
        // The row was picked once before the loop. A failed deletion has to leave it selected, or
        // the next attempt would have nothing to delete.
        form.OnDelete();
        EXPECT_EQ(boxes, (QStringList{"确实要删除处方记录 000007 ?", "操作不成功！"})) << f.name;
        // Packs two counts in one number: tens for the header, ones for the use row. 11 means both
        // are still there, while 10 would mean that u1 was lost although the deletion failed.
        EXPECT_EQ(Value(QStringLiteral("select (select count(*) from prescription where id='rx1')*10 + "
                                       "(select count(*) from resUse where id='u1')")),
                  QStringLiteral("11")) << f.name;
        // Other workstations must not hear of a deletion that was rolled back, or they would drop
        // a row that still exists.
        EXPECT_TRUE(fakes.sent.isEmpty()) << f.name;
        // Has to go before the next case, which would otherwise fail on the trigger and never test
        // the log line.
        ASSERT_TRUE(db.Exec(QString::fromUtf8(f.tearDown)));
        refuseLogs = false;
    }

    boxes.clear();
    form.OnDelete();
    EXPECT_EQ(boxes, (QStringList{"确实要删除处方记录 000007 ?", "操作成功！"}));
    // Counts can't be negative, so a sum of 0 proves header, lines and use row all gone.
    EXPECT_EQ(Value(QStringLiteral("select (select count(*) from prescription where id='rx1') + "
                                   "(select count(*) from prescription_detail where prescription='rx1') + "
                                   "(select count(*) from resUse where id='u1')")),
              QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from resUse where id='u9'")), QStringLiteral("1"));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_PRESCRIPTION_DELETED);
    EXPECT_EQ(fakes.sent[0].data, QByteArray("rx1"));
    // A single entry after three attempts: the two that failed left none.
    EXPECT_EQ(logs, QStringList{"处方 删除患者处方：张三,日期：20260105"});
    // The row goes with the record; the lines shown with it too.
    Receive(NET_PRESCRIPTION_DELETED, "rx1", true);
    // The header and rx2 remain. Lines are down to the header and no row is selected, so a
    // following command can't act on the deleted rx1.
    EXPECT_EQ(form.Prescriptions()->GetRowCount(), 2);
    EXPECT_EQ(form.Lines()->GetRowCount(), 1);
    EXPECT_EQ(form.SelectedRow(), -1);

    // A dispensed row stays.
    boxes.clear();
    Pick(QStringLiteral("000008"));
    form.OnDelete();
    // Index 0 is the question. value() gives an empty text if the second box is missing, where []
    // would be out of range.
    EXPECT_EQ(boxes.value(1), QStringLiteral("该处方已领药，不能删除！"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from prescription where id='rx2'")), QStringLiteral("1"));
}

TEST_F(PrescriptionViewTest, WorkstationRecordsKeepTheRowsCurrent)
{
    CFormPrescription &form = Open();
    // Added after the view has read, so that the records alone can bring them in.
    AddPrescription(QStringLiteral("rx5"), 11, QStringLiteral("p1"), QString(), 0);
    AddPrescription(QStringLiteral("rx6"), 12, QStringLiteral("p2"), QString(), 0);
    Receive(NET_PRESCRIPTION_ADDED, "rx5");
    Receive(NET_PRESCRIPTION_ADDED, "rx6");   // another patient's
    // Header, rx1, rx2 and rx5. The record carries just the prescription's id, so whether it
    // belongs to the current patient has to be found out before a row is added.
    ASSERT_EQ(form.Prescriptions()->GetRowCount(), 4);
    EXPECT_EQ(form.Prescriptions()->GetItemText(3, 0), QStringLiteral("000011"));

    // The record below doesn't contain the new note; the view has to fetch the row again to show
    // it.
    ASSERT_TRUE(db.Exec(QStringLiteral("update prescription set note='睡前' where id='rx5'")));
    Receive(NET_PRESCRIPTION_CHANGED, "rx5");
    EXPECT_EQ(form.Prescriptions()->GetItemText(3, 5), QStringLiteral("睡前"));

    // Layout of the record: the receipt id in a zero-filled field of NET_ID_FIELD_SIZE bytes, then
    // the prescription id. Replacing 3 bytes by 3 keeps the field's length, so "rx5" begins
    // exactly behind it.
    QByteArray billed(NET_ID_FIELD_SIZE, '\0');
    billed.replace(0, 3, "r55");
    billed += "rx5";
    Receive(NET_CHARGE_PRESCRIPTION_BILLED, billed, false);   // another workstation's: its own echo marks it there
    EXPECT_EQ(form.Prescriptions()->GetItemText(3, kPaidColumn), QStringLiteral("未缴费"));
    Receive(NET_CHARGE_PRESCRIPTION_BILLED, billed, true);
    EXPECT_EQ(form.Prescriptions()->GetItemText(3, kPaidColumn), QStringLiteral("已缴费/划价"));
    // The receipt id is kept as the name of the cell in column 1. The database still has no
    // receipt for rx5, so it can only have come from the record.
    EXPECT_EQ(form.Prescriptions()->GetCellName(3, 1), QStringLiteral("r55"));

    Receive(NET_PRESCRIPTION_DISPENSED, "rx5");
    EXPECT_EQ(form.Prescriptions()->GetItemText(3, kGivenColumn), QStringLiteral("已领药"));
    // The given state is held as a number in the cell's data besides the text shown.
    EXPECT_EQ(form.Prescriptions()->GetItemData(3, kGivenColumn), 1);

    // Names a receipt, not a prescription: the row is found by the id kept in its cell. Row 2
    // holds r2 and must stay billed.
    Receive(NET_CHARGE_RECEIPT_VOIDED, "r55");
    EXPECT_EQ(form.Prescriptions()->GetItemText(3, kPaidColumn), QStringLiteral("未缴费"));
    EXPECT_TRUE(form.Prescriptions()->GetCellName(3, 1).isEmpty());
    EXPECT_EQ(form.Prescriptions()->GetItemText(2, kPaidColumn), QStringLiteral("已缴费/划价"));
}

TEST_F(PrescriptionViewTest, UsageIsStoredAtOnceAndAQuantityOnlyWhenItIsANumber)
{
    CFormPrescription &form = Open();
    Pick(QStringLiteral("000007"));
    // The trailing quote is deliberate: it must arrive in the table as typed and not end the SQL
    // text early.
    form.Lines()->SetItemText(1, kUsageColumn, QStringLiteral("每日三次'"));
    form.OnLineEdited(1, kUsageColumn);
    form.Lines()->SetItemText(1, 5, QStringLiteral("3.5"));
    form.OnLineEdited(1, 5);
    EXPECT_EQ(db.Rows(QStringLiteral("select HowUse, quantity from prescription_detail where id='l1'")),
              (QList<QStringList>{{QStringLiteral("每日三次'"), QStringLiteral("3.5")}}));
    // Begins like a number but isn't one. Put into the statement as it is, it could set a second
    // value, so the whole text must be refused and 3.5 must stay.
    form.Lines()->SetItemText(1, 5, QStringLiteral("1,quantity=99"));
    form.OnLineEdited(1, 5);
    // One box for three edits: the two good ones are stored without a message.
    EXPECT_EQ(boxes, QStringList{"保存不正确"});
    EXPECT_EQ(Value(QStringLiteral("select quantity from prescription_detail where id='l1'")), QStringLiteral("3.5"));
}

// 用法 picked by key and confirmed with Return, as the user does: stored as
// shown; while another client holds the line the change is told busy and
// the lines show what is stored.
TEST_F(PrescriptionViewTest, UsagePickedByKeyAndConfirmedWithReturnShowsWhatIsStored)
{
    // The handler below hands out the addresses of these entries, so the list must stay as it is
    // while the form uses them.
    std::list<TERM_ITEM> usages{{QStringLiteral("t1"), QStringLiteral("口服"), QString(), 23, 1},
                                {QStringLiteral("t2"), QStringLiteral("外用"), QString(), 23, 2},
                                {QStringLiteral("t3"), QStringLiteral("含漱"), QString(), 23, 3}};
    // Answers with the entries of the class asked for and adds nothing for other classes.
    bus.AddHandler(PM_TERM_LIST, [&usages](intptr_t a, intptr_t b) {
        for (TERM_ITEM &usage : usages)
            if (usage.classId == BusArgA<PM_TERM_LIST>(a))
                BusArgB<PM_TERM_LIST>(b)->push_back(&usage);
    });
    CFormPrescription &form = Open();
    // Shown because the edit goes through real key input, and a hidden widget can't take the
    // focus.
    form.show();
    Pick(QStringLiteral("000007"));
    // Ordered by id, so that l1 and l2 stand in the same order as grid rows 1 and 2 and both lists
    // can be compared with one expectation.
    const auto stored = [this] {
        QStringList usage;
        for (const QStringList &line : db.Rows(QStringLiteral("select HowUse from prescription_detail where prescription='rx1' order by id")))
            usage << line.value(0);
        return usage;
    };
    const auto shown = [&form] {
        QStringList usage;
        for (int row = 1; row < form.Lines()->GetRowCount(); ++row)
            usage << form.Lines()->GetItemText(row, kUsageColumn);
        return usage;
    };
    // The cases build on each other. 外 turns row 1 into 外用, 含 turns row 2 into 含漱, and the held
    // attempt to put 口服 back in row 1 must leave both as they were.
    const struct {
        int row;
        const char *typed;
        bool held;
        QStringList stored;
    } cases[] = {
        {1, "外", false, {"外用", "口服"}},
        {2, "含", false, {"外用", "含漱"}},
        {1, "口", true, {"外用", "含漱"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        // When held, another client holds the row while the edit is stored.
        const QString hold = c.held ? QStringLiteral("select id from prescription_detail where id='l1' for update") : QString();
        // The locked line l1 is the one in grid row 1, which the held case edits. An empty hold
        // runs the same keys without a lock.
        ASSERT_TRUE(CLockWaitEnder::WhileHeld(db, hold, [&] { KeyIntoGridCell(form.Lines(), c.row, kUsageColumn, QString::fromUtf8(c.typed)); }));
        EXPECT_EQ(boxes, c.held ? QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)} : QStringList{});
        EXPECT_EQ(stored(), c.stored);
        // The same expectation as for the table: after the busy message the grid must not keep the
        // typed 口服.
        EXPECT_EQ(shown(), c.stored);
    }
}

TEST_F(PrescriptionViewTest, PrintWritesThePatientTheLinesAndTheFee)
{
    // With the columns the print reads, in place of the bare one saves look for.
    ASSERT_TRUE(db.Exec(QStringLiteral("drop table if exists patient")));
    ASSERT_TRUE(db.Exec(QStringLiteral("create table patient(id varchar(40), str1 varchar(20), name varchar(40), sex varchar(4), "
                                       "birthdaydate varchar(10), address varchar(80), phone varchar(20), mobile varchar(20), "
                                       "birthday varchar(10))")));
    // Values go by column position. phone is empty and mobile filled, so the number expected under
    // Phone shows that the mobile one steps in.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into patient values('p1','A0007','张三','男','19800312','东城区','','13800000001','1980')")));
    QTemporaryDir folder;
    QString written;
    // Plays the print module: creates the file with the root and a Project node for the view to
    // fill, and returns its path. The folder lives as long as the test and removes the file
    // afterwards.
    bus.AddHandler(PM_PRINT_NEW_DATA_FILE, [&](intptr_t a, intptr_t b) {
        auto *doc = reinterpret_cast<CXmlDomOpt *>(a);
        const QString path = folder.filePath(QStringLiteral("rx.xml"));
        doc->CreateDocument(path);
        doc->CreateRoot(QStringLiteral("Print"));
        doc->AddChild(doc->GetRoot(), QStringLiteral("Project"));
        *reinterpret_cast<QString *>(b) = path;
    });
    // Reads the file during the call, when it must be complete. written stays empty if the job has
    // another kind or the file can't be opened.
    bus.AddHandler(PM_PRINT_DOCUMENT, [&](intptr_t a, intptr_t) {
        const auto *job = reinterpret_cast<const PRINT_JOB *>(a);
        QFile file(job->dataFile);
        if (job->kind == QStringLiteral("处方打印") && file.open(QIODevice::ReadOnly))
            written = QString::fromUtf8(file.readAll());
    });
    CFormPrescription &form = Open();
    form.OnPrint();
    // Opening the view selects nothing, so printing without a pick is refused.
    EXPECT_EQ(boxes, QStringList{"请至少选中一条处方，进行打印！"});
    Pick(QStringLiteral("000007"));
    form.OnPrint();
    // The year of birth counts as one: in 2026 this gives 2026 + 1 - 1980 = 47. It is worked out
    // at run time so the test holds in later years.
    const QString age = QString::number(QDate::currentDate().year() + 1 - 1980);
    // Looks for parts and not the whole file, so other nodes and their order are free. The two
    // aliases stand for the two lines, and the fee is 12.5 x 2 + 200 = 225.00.
    for (const QString &part : {QStringLiteral("<Date>2026-01-05</Date>"), QStringLiteral("<BillNo>000007</BillNo>"),
                                QStringLiteral("<PatientNo>A0007</PatientNo>"), QStringLiteral("<BillMan>王医生</BillMan>"),
                                QStringLiteral("<Birthdaydate>1980-03-12</Birthdaydate>"),
                                QStringLiteral("<Phone>13800000001</Phone>"), QStringLiteral("<Age>") + age + QStringLiteral("</Age>"),
                                QStringLiteral("<Report id=\"处方明细\">"), QStringLiteral("alias=\"1\""), QStringLiteral("alias=\"2\""),
                                QStringLiteral("<F1>阿莫西林 0.25g X 2.0盒 口服</F1>"), QStringLiteral("<Fee>225.00</Fee>")})
        EXPECT_TRUE(written.contains(part)) << part.toStdString() << "\n" << written.toStdString();
    // Another patient's list has nothing picked to print.
    written.clear();
    boxes.clear();
    patient = {QStringLiteral("p2"), QStringLiteral("李四")};
    form.ShowPatient();
    ASSERT_TRUE(WaitForRead(form));
    // p2 does have rx3 in the list, but the earlier pick of 000007 must not carry over to it.
    form.OnPrint();
    EXPECT_EQ(boxes, QStringList{"请至少选中一条处方，进行打印！"});
    EXPECT_TRUE(written.isEmpty());
}

// The module opens the view for its command and stores a billed receipt.
TEST_F(PrescriptionViewTest, ModuleOpensTheViewAndStoresTheBilledReceipt)
{
    QStringList opened;
    // Notes the class and title asked for and builds no view. The rest of this test also runs
    // without one, so what is stored at the end is the module's work.
    bus.AddHandler(PM_VIEW_OPEN, [&opened](intptr_t a, intptr_t b) {
        opened << QString::fromUtf8(reinterpret_cast<const QMetaObject *>(a)->className()) + QLatin1Char(' ')
                      + QString::fromUtf8(reinterpret_cast<const char *>(b));
    });
    fakes.heldRights = {940, 934};
    bus.Send(PM_HOST_COMMAND, 11, reinterpret_cast<intptr_t>(store));
    EXPECT_EQ(opened, QStringList{"CFormPrescription 处方管理"});

    // The module stores the receipt of its own echo; the view marks its row from the same record.
    QByteArray billed(NET_ID_FIELD_SIZE, '\0');
    // The same layout as in the workstation test: "r9" in the zero-filled field, the prescription
    // id behind it.
    billed.replace(0, 2, "r9");
    billed += "rx3";
    const NET_RECORD record{NET_CHARGE_PRESCRIPTION_BILLED, billed.constData(), static_cast<uint32_t>(billed.size())};
    // The last argument marks the record as this workstation's own echo. rx3 belongs to p2 while
    // p1 is current, so storing must not depend on the patient shown.
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 1);
    EXPECT_EQ(Value(QStringLiteral("select receipt from prescription where id='rx3'")), QStringLiteral("r9"));
}

// Another client holds the prescriptions' table: a patient switch returns at
// once and the window runs on; the rows of a patient switched away from while
// his read waited are never shown.
TEST_F(PrescriptionViewTest, AHeldTableHoldsNoSwitchAndAStaleReadIsDropped)
{
    CFormPrescription &form = Open();
    // Until UNLOCK TABLES this connection may use no table but the locked one, so keep other
    // queries through db out of the stretch between. The bus handlers answer from members and
    // don't need it.
    ASSERT_TRUE(db.Exec(QStringLiteral("LOCK TABLES prescription WRITE")));
    QElapsedTimer clock;
    clock.start();
    patient = {QStringLiteral("p2"), QStringLiteral("李四")};
    form.ShowPatient();
    // Switched back before the read for p2 could finish, so two reads are under way and the older
    // one must be thrown away.
    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    form.ShowPatient();
    // Checked before the next line, which lets the clock run on to 400 ms by itself.
    EXPECT_LT(clock.elapsed(), 1000) << "the switches waited for the table";
    EXPECT_GE(InterfaceTicksUntil(clock, 400), 5) << "the interface thread ran while the read waited";
    // Proves that the lock really held the read up; without this the timing checks could pass on a
    // read that was never blocked.
    EXPECT_TRUE(form.Loading());
    ASSERT_TRUE(db.Exec(QStringLiteral("UNLOCK TABLES")));
    ASSERT_TRUE(WaitForRead(form));
    // The header and p1's two rows. p2's stale result would give 2, and both results added
    // together 4.
    ASSERT_EQ(form.Prescriptions()->GetRowCount(), 3);
    EXPECT_EQ(form.Prescriptions()->GetItemText(1, 0), QStringLiteral("000007"));
    EXPECT_EQ(form.Prescriptions()->GetItemText(2, 0), QStringLiteral("000008"));
    EXPECT_EQ(form.PatientName()->text(), QStringLiteral("张三"));
}

} // namespace
