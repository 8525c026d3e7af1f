// The charge dialog against the fixture server: the charge module's code in
// this process with the real database module, and fakes for the patient,
// staff, rights, terms and member cards. Covers opening and loading, the
// totals and payment entry, and the modes the user's rights give.
#include "chargefixture.h"

#include "cdlg_charge.h"
#include "controltext.h"
#include "cdlg_package_info.h"
#include "cdlgchargeless.h"
#include "chargemodule.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "testcapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSet>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <list>
#include <memory>

namespace {

// This id is the patient the current-patient handler reports and the Client that Receipt() writes,
// so a receipt made by the helper belongs to the patient the dialog opens for. The CHARGE_REQUEST
// values further down spell the same id out by hand and must change together with it.
const QString kPatient = QStringLiteral("P0000000000000000001");
const QString kDoctor = QStringLiteral("D1");
const QString kNurse = QStringLiteral("N1");

// One staff member as the bus fakes know him. The field sort is a bit mask that the list handlers
// test with &, so a worker with sort 0 appears in no list, while his name can still be looked up
// by id.
struct Worker {
    QString id;
    QString name;
    int sort;
};

// The bus handlers registered here capture this and read the members below at the moment they are
// called. A test therefore sets active, lastDoctor, card or staff first and opens its dialog
// afterwards, without registering a handler again.
class ChargeDialogTest : public ChargeDatabaseTest {
protected:
    void SetUp() override
    {
        ChargeDatabaseTest::SetUp();
        // An ASSERT that fails inside the base SetUp() leaves only that function, so the failure
        // has to be asked for here; otherwise the lines below would go on with a half-built
        // fixture.
        if (HasFatalFailure())
            return;
        UpgradeAndAnswerRights();
        // This is the day the tests are written around: receipts dated 20260310 are of today, and
        // a receipt whose stored date cannot be used is expected to show this date.
        now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        // The tests below show what some of these decide: 210 allows a new charge, 204 changing a
        // paid receipt, and 259 choosing the cashier. A test that needs a narrower user replaces
        // the set or removes a number before it builds the dialog.
        held = {210, 204, 251, 252, 255, 259};
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<PATIENT_ID_NAME *>(b) = PATIENT_ID_NAME{kPatient, QStringLiteral("张三")};
        });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "张三"; });
        bus.AddHandler(PM_PATIENT_IS_ACTIVE, [this](intptr_t, intptr_t b) { *reinterpret_cast<bool *>(b) = active; });
        bus.AddHandler(PM_PATIENT_VISITED_TODAY,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<bool *>(b) = visited; });
        // Only the first string behind b is written; whatever else the caller keeps there stays as
        // he set it.
        bus.AddHandler(PM_PATIENT_GET_LAST_DOCTOR, [this](intptr_t, intptr_t b) {
            reinterpret_cast<QString *>(b)[0] = lastDoctor;
        });
        // One handler serves both staff lists. Here a is a mask of staff kinds and a worker is
        // listed when it shares a bit with his sort; the entries come in the order of staff, which
        // the cashier test compares exactly.
        auto list = [this](intptr_t a, intptr_t b) {
            for (const Worker &worker : staff) {
                if (worker.sort & static_cast<int>(a))
                    reinterpret_cast<WORKER_LIST *>(b)->push_back({worker.id, worker.name});
            }
        };
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, list);
        bus.AddHandler(PM_STAFF_LIST_FOR_ENTRY, list);
        bus.AddHandler(PM_STAFF_GET_NAME, [this](intptr_t a, intptr_t b) {
            for (const Worker &worker : staff) {
                if (worker.id == QString::fromUtf8(reinterpret_cast<const char *>(a)))
                    *reinterpret_cast<QString *>(b) = worker.name;
            }
        });
        bus.AddHandler(PM_STAFF_GET_SORT, [this](intptr_t a, intptr_t b) {
            for (const Worker &worker : staff) {
                if (worker.id == QString::fromUtf8(reinterpret_cast<const char *>(a)))
                    *reinterpret_cast<int32_t *>(b) = worker.sort;
            }
        });
        bus.AddHandler(PM_STAFF_CAN_MODIFY,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = canModify ? 1 : 0; });
        // The list receives pointers into terms, not copies. The elements must stay where they are
        // for as long as a dialog may use them, which std::list keeps even when further terms are
        // added.
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
            for (TERM_ITEM &term : terms) {
                if (term.classId == static_cast<int>(a))
                    reinterpret_cast<TERM_LIST *>(b)->push_back(&term);
            }
        });
        // The call goes through the member findCard, so a test can replace it while a dialog is
        // open and the next card lookup already gets the new answer.
        bus.AddHandler(PM_CARD_FIND_FOR_PATIENT,
                       [this](intptr_t, intptr_t b) { findCard(reinterpret_cast<CARD_CONTEXT *>(b)); });
        bus.AddHandler(PM_CARD_REOPEN_RECEIPT, [this](intptr_t a, intptr_t) {
            auto *context = reinterpret_cast<CARD_CONTEXT *>(a);
            // Copying card over the context would also overwrite the receipt the caller asked
            // about, so that field is saved first and put back afterwards.
            const QString receipt = context->receipt;
            *context = card;
            context->receipt = receipt;
        });
        // The discounted amount is added to what b already holds rather than stored over it. For
        // an amount of 100 this adds 80, which the tests see as 80.00 because the sum starts at
        // zero there.
        bus.AddHandler(PM_CARD_CALC_DISCOUNT, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<double *>(b) += reinterpret_cast<CARD_DISCOUNT_QUERY *>(a)->amount * 0.8;
        });
        card.planName = QStringLiteral("无");
        terms = {{"t1", "工行", "", 52, 1}, {"t2", "医保说明", "", 53, 1}, {"t3", "其他说明", "", 56, 1}};
        userId = QStringLiteral("C1");
    }

    // The module's code in this process, with the parameters set so far.
    void Receipt(const QString &id, const QString &columns)
    {
        AddPatients({kPatient});   // a change of it reads his row first
        // The text in columns is pasted into the statement as it stands, so quotes are the
        // caller's business. The empty section makes the receipt one of the own branch; a receipt
        // of another branch needs an UPDATE afterwards. A failing ASSERT ends this helper only,
        // not the test that called it.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt SET id='%1', Client='%2', section='', %3")
                                .arg(id, kPatient, columns)))
            << db.LastError().toStdString();
    }

    // Adds one line to a receipt, with columns pasted in unquoted as in Receipt(). The receipt
    // need not exist yet: the whole-discount test writes the lines first and sums them up for the
    // receipt.
    void Detail(const QString &id, const QString &receipt, const QString &columns)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO detail SET id='%1', receipt='%2', section='', %3")
                                .arg(id, receipt, columns)))
            << db.LastError().toStdString();
    }

    // Looks at the cell's read-only flag alone, so it tells whether the dialog opened the cell for
    // typing, not whether a value typed there would be accepted.
    static bool Editable(CGridCtrl *grid, int row, int col)
    {
        return (grid->GetItemState(row, col) & GVIS_READONLY) == 0;
    }

    // Qt reports a widget as disabled also when one of its parents is, so a false here can come
    // from the control itself or from a container around it.
    static bool Enabled(CDlg_Charge &dialog, int id) { return dialog.Control(id)->isEnabled(); }

    CTestCapture capture;
    bool active = true;
    bool visited = true;
    bool canModify = true;
    QString lastDoctor = kDoctor;   // the patient's doctor; empty: registered without one
    CARD_CONTEXT card;
    // The default answer copies card at the time of the call, so changes a test makes to card
    // before opening a dialog are seen by that dialog.
    std::function<void(CARD_CONTEXT *)> findCard = [this](CARD_CONTEXT *context) { *context = card; };
    std::list<TERM_ITEM> terms;
    // D2 carries the name 挂号费 although it is listed as a doctor; the registration dialog is
    // expected to preselect exactly this entry. The two cashiers let the tests tell a full cashier
    // list from one cut down to the user himself.
    std::list<Worker> staff = {{kDoctor, "王医生", WORKER_SORT_DOCTOR},
                               {"D2", "挂号费", WORKER_SORT_DOCTOR},
                               {kNurse, "李护士", WORKER_SORT_NURSE},
                               {"C1", "收款员甲", WORKER_SORT_CASHIER},
                               {"C2", "收款员乙", WORKER_SORT_CASHIER}};
};

TEST_F(ChargeDialogTest, OpeningRefusesWithTheMessageOfEachCase)
{
    // The date has seven characters instead of eight, which makes the dialog tell the user and
    // fall back to the current day instead of refusing to open.
    Receipt("R7", "fid='000007', date='2026031', ispayed=0, type=0");
    struct Case {
        // One way of opening the dialog and its outcome. A message and a refusal are separate
        // facts: the receipt with the bad date shows a box and still opens, so opens cannot be
        // derived from message.
        const char *name;
        bool active;
        bool visited;
        const char *mustLog;
        QString receipt;   // empty: a new receipt
        const char *message;
        bool opens;
    };
    const Case cases[] = {
        {"sealed patient", false, true, "0", {}, "该患者档案已封存，不允许新增收费信息！", false},
        {"not registered today", true, false, "1", {}, "患者今日未挂号，不能进行收费操作！", false},
        {"registration not required", true, false, "0", {}, nullptr, true},
        {"date of seven characters", true, true, "0", "R7", "收费日期格式不正确，取当前日期！", true},
        {"unknown receipt", true, true, "0", "NOSUCH", "意外: 无法找到该收费对象!", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The module of the previous case has to go first, because Module() builds one with the
        // parameters set so far and MUSTLOG differs between the cases.
        module.reset();
        params["MUSTLOG"] = QString::fromUtf8(c.mustLog);
        active = c.active;
        visited = c.visited;
        capture.Clear();
        // The two constructors are told apart by their second argument: a number is the type of a
        // new receipt, a string is the id of a stored one.
        auto dialog = c.receipt.isEmpty() ? std::make_unique<CDlg_Charge>(Module(), 0)
                                          : std::make_unique<CDlg_Charge>(Module(), c.receipt);
        EXPECT_EQ(dialog->Initialise(), c.opens);
        const QStringList boxes = capture.TakeBoxTexts();
        // A null message means that no box at all may appear, so the case without required
        // registration also catches a box that was not expected.
        if (c.message) {
            EXPECT_EQ(boxes, QStringList(QString::fromUtf8(c.message)));
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(',').toStdString();
        }
        if (c.receipt == "R7") {
            EXPECT_EQ(static_cast<QDateEdit *>(dialog->Control(3042))->date(), now.date());
        }
    }
}

TEST_F(ChargeDialogTest, OpenNewChargeWithoutEitherRightRefuses)
{
    // With no rights held, the request must end at the message; the null dialog afterwards shows
    // that none was left registered with the module.
    held.clear();
    Module().OpenNewCharge();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList("对不起，您无此权限!"));
    EXPECT_EQ(Module().ChargeDialog(), nullptr);
}

// A strict-mode receipt: which cells may change, the debts listed, the
// payment rows of the stored methods.
TEST_F(ChargeDialogTest, StrictReceiptLoadsLinesDebtsAndPaymentRows)
{
    params["ChargeCompact"] = "1";
    params["ChargePayment"] = "9";   // methods 1 and 8
    // The three parts add up to the amount paid, 40 + 20 + 40 = 100. On loading, the cash goes to
    // field 3005, fact_ybcard to the row of method 1 and other2 with its note to the row of method
    // 8, as checked at the end.
    Receipt("R1", "fid='000001', date='20260310', ispayed=1, type=0, oper_time='2026-03-10 09:00:00', "
                  "fee_total=100, fee_need=100, fee_fact=100, fact_cash=40, fact_ybcard=20, ybcardnote='', "
                  "other2=40, other2note='其他说明'");
    // Four of these lines set a single bit of bBlock and L0 sets none, so a closed cell found
    // below can be traced to one bit.
    const char *lines[][2] = {{"L2", "2"}, {"L4", "4"}, {"L16", "16"}, {"L64", "64"}, {"L0", "0"}};
    for (const auto &line : lines)
        Detail(line[0], "R1", QStringLiteral("name='%1', price=10, quantity=2, fee=20, ratio=100, discount_fee=20, "
                                             "fact_pay=20, bBlock=%2, debt=0")
                                  .arg(line[0], line[1]));
    Detail("LR", "R1", "name='LR', price=10, quantity=1, fee=10, ratio=100, discount_fee=10, fact_pay=0, debt=5");
    // Debts of other receipts: same day late, the day after, a refund.
    Receipt("E1", "fid='E1', ispayed=1, type=0, oper_time='2026-03-10 23:59:59'");
    // What is still owed is the discounted fee less what was paid then and what was repaid since,
    // here 30 - 10 - 0 = 20. Paid at 23:59:59 it still counts for a receipt paid at 09:00 the same
    // day: the limit is the end of the day, not the hour.
    Detail("DE1", "E1", "name='同日', discount_fee=30, fact_pay=10, debt=0");
    // One second later than E1 and already the next day, so this debt must stay out of the list.
    Receipt("E2", "fid='E2', ispayed=1, type=0, oper_time='2026-03-11 00:00:00'");
    Detail("DE2", "E2", "name='次日', discount_fee=30, fact_pay=0, debt=0");
    // Type 3 is a refund. It is a day older than the receipt and unpaid by the same sums, so
    // nothing but its type can keep it out of the list.
    Receipt("E3", "fid='E3', ispayed=1, type=3, oper_time='2026-03-09 10:00:00'");
    Detail("DE3", "E3", "name='退费', discount_fee=30, fact_pay=0, debt=0");
    // This line is owing too but belongs to R1 itself, and a receipt does not list its own lines
    // among the older debts.
    Detail("DR1", "R1", "name='本单欠', discount_fee=30, fact_pay=0, debt=0");

    CDlg_Charge dialog(Module(), QStringLiteral("R1"));
    ASSERT_TRUE(dialog.Initialise());
    CGridCtrl *grid = dialog.Items();
    // The rows are found by line name, since the order in which the lines load is not part of the
    // test. Row 0 is the header, so the 0 that value() returns for an unknown name can serve as
    // not found.
    QMap<QString, int> rows;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        rows[grid->GetItemText(row, 0)] = row;
    using C = CDlg_Charge;
    struct Expect {
        const char *line;
        bool price, quantity, amount, discount, tooth;
    };
    // Bit 2 closes price, quantity, amount and tooth, bit 4 the price, bit 16 amount and discount,
    // bit 64 the quantity. LR has no bit set but a repaid debt of 5, and that line is closed in
    // all the cells compared here.
    const Expect expects[] = {
        {"L2", false, false, false, true, false},  {"L4", false, true, true, true, true},
        {"L16", true, true, false, false, true},   {"L64", true, false, true, true, true},
        {"L0", true, true, true, true, true},      {"LR", false, false, false, false, false},
    };
    for (const Expect &e : expects) {
        SCOPED_TRACE(e.line);
        const int row = rows.value(e.line);
        ASSERT_GT(row, 0);
        EXPECT_EQ(Editable(grid, row, C::kPrice), e.price);
        EXPECT_EQ(Editable(grid, row, C::kQuantity), e.quantity);
        EXPECT_EQ(Editable(grid, row, C::kAmount), e.amount);
        EXPECT_EQ(Editable(grid, row, C::kRatio), e.discount);
        EXPECT_EQ(Editable(grid, row, C::kTooth), e.tooth);
        EXPECT_FALSE(Editable(grid, row, C::kName));
    }
    // The bit 16 that closes amount and discount is also what the user sees as the ticked lock box
    // of the line.
    EXPECT_TRUE(grid->GetCellAs<CGridCellCheck>(rows["L16"], C::kLock)->GetCheck());

    // Each debt is written as name and amount in one string, so a single comparison checks which
    // debts are listed and how much each still owes. Of the four owing lines added above only E1's
    // passes.
    QStringList debts;
    for (int row = 1; row < dialog.Debts()->GetRowCount(); ++row)
        debts << dialog.Debts()->GetItemText(row, 2) + "=" + dialog.Debts()->GetItemText(row, 3);
    EXPECT_EQ(debts, QStringList("同日=20.00"));

    auto *method0 = static_cast<QComboBox *>(dialog.Control(3062));
    auto *method1 = static_cast<QComboBox *>(dialog.Control(3063));
    // The combo keeps the method's bit value as its data, so the check does not depend on the
    // position of the entry or on its caption.
    EXPECT_EQ(method0->currentData().toInt(), 1);
    EXPECT_EQ(dialog.Text(3068), "20.00");
    EXPECT_EQ(dialog.Text(3065), "");
    EXPECT_EQ(method1->currentData().toInt(), 8);
    EXPECT_EQ(dialog.Text(3069), "40.00");
    EXPECT_EQ(dialog.Text(3066), "其他说明");
    EXPECT_EQ(dialog.Text(3005), "40.00");

    dialog.show();
    QApplication::processEvents();
    const QString path = QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("charge-dialog.png");
    EXPECT_TRUE(dialog.grab().save(path));
}

TEST_F(ChargeDialogTest, StaffPreselectionFollowsTypeAndCashierRight)
{
    // Type 1 preselects the entry named 挂号费 instead of the patient's own doctor, and type 2 shows
    // 无, which is no staff member's name. An ordinary receipt, type 0, takes the patient's doctor,
    // as the next test shows.
    CDlg_Charge registration(Module(), 1);
    ASSERT_TRUE(registration.Initialise());
    EXPECT_EQ(registration.Text(3043), "挂号费");

    CDlg_Charge quick(Module(), 2);
    ASSERT_TRUE(quick.Initialise());
    EXPECT_EQ(quick.Text(3043), "无");
}

// A new receipt is booked to nobody the user did not choose: with the right to
// pick the cashier no cashier is preselected, without it the user is the
// cashier; the doctor is the patient's, or none.
TEST_F(ChargeDialogTest, NewReceiptsStaffAsEachKindOfUser)
{
    // With sort 0 this user is in neither the doctor nor the cashier list, so a dialog that
    // wrongly preselected him would show up as a wrong or an extra entry.
    staff.push_back({"A1", "管理员", 0});
    const struct {
        const char *what;
        const char *user;
        bool picksCashier;        // holds 修改收款员
        const char *patientsDoctor;
        QStringList cashiers;     // the entries of 收款员
        const char *cashier;      // the one selected; empty: none
        const char *doctor;       // the doctor selected; empty: none
    } cases[] = {
        {"administrator", "A1", true, "D1", {"收款员甲", "收款员乙"}, "", "王医生"},
        {"cashier holding the right", "C2", true, "D1", {"收款员甲", "收款员乙"}, "", "王医生"},
        {"cashier", "C2", false, "D1", {"收款员乙"}, "收款员乙", "王医生"},
        {"doctor", "D1", false, "D1", {"王医生"}, "王医生", "王医生"},
        {"patient without a doctor", "C1", false, "", {"收款员甲"}, "收款员甲", ""},
        {"administrator, patient without a doctor", "A1", true, "", {"收款员甲", "收款员乙"}, "", ""},
    };
    // User, rights and doctor are set before the dialog is built, as it fills and preselects its
    // combos while opening. For example, the doctor D1 without right 259 gets a cashier list of
    // just himself, although his sort is not that of a cashier.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        userId = QString::fromUtf8(c.user);
        held = {210, 204, 251, 252, 255};
        if (c.picksCashier)
            held.insert(259);
        lastDoctor = QString::fromUtf8(c.patientsDoctor);
        CDlg_Charge dialog(Module(), 0);
        ASSERT_TRUE(dialog.Initialise());
        auto *cashiers = static_cast<QComboBox *>(dialog.Control(3060));
        QStringList entries;
        for (int i = 0; i < cashiers->count(); ++i)
            entries << cashiers->itemText(i);
        EXPECT_EQ(entries, c.cashiers);
        EXPECT_EQ(cashiers->currentText(), QString::fromUtf8(c.cashier));
        // An empty text alone could also come from a blank entry that is selected. The index below
        // zero proves that nothing is selected at all.
        EXPECT_EQ(cashiers->currentIndex() < 0, !*c.cashier);
        auto *doctors = static_cast<QComboBox *>(dialog.Control(3043));
        EXPECT_EQ(doctors->currentText(), QString::fromUtf8(c.doctor));
        EXPECT_EQ(doctors->currentIndex() < 0, !*c.doctor);
        // The button that picks a cashier is shown exactly to those who hold right 259.
        EXPECT_EQ(dialog.Control(3059)->isHidden(), !c.picksCashier);
    }
}

// Cash against the due amount; rounding; the promotion's limit.
TEST_F(ChargeDialogTest, PaymentFieldsFollowEachOther)
{
    CDlg_Charge dialog(Module(), 0);
    ASSERT_TRUE(dialog.Initialise());
    ASSERT_EQ(dialog.ChargeMode(), 1);
    // The total goes in before the due amount, so the two agree and no discount arises between
    // them; the cash field then follows the due amount.
    dialog.SetText(3017, "150.00");
    dialog.SetText(3002, "150.00");
    EXPECT_EQ(dialog.Text(3005), "150.00");
    // 50 more than the due 150 counts as change: 50.00 is handed back and 150.00 remains as paid.
    dialog.SetText(3005, "200");
    EXPECT_EQ(dialog.Text(3006), "50.00");
    EXPECT_EQ(dialog.Text(3028), "150.00");
    // Here the cash is twice the due amount. No change is shown and the whole 300 counts as paid,
    // unlike the 200 before.
    dialog.SetText(3005, "300");
    EXPECT_EQ(dialog.Text(3006), "");
    EXPECT_EQ(dialog.Text(3028), "300.00");
    // Text that is no number counts as zero paid instead of keeping the last valid amount.
    dialog.SetText(3005, "abc");
    EXPECT_EQ(dialog.Text(3028), "0.00");
}

TEST_F(ChargeDialogTest, DueIsRoundedDownAndLimitedByThePromotion)
{
    card.bRound = true;
    // The -1 stands where the other requests give the amount after discount. With it the dialog
    // arrives at the plain product, 49.90 x 2 = 99.80.
    CHARGE_REQUEST_LIST items = {{"洁治", "", 49.90, "次", 2, -1, "", "", "", "", ""}};
    const CHARGE_REQUEST request{"S1", "", "P0000000000000000001", "D1"};
    CDlg_Charge rounded(Module(), &request, &items);
    ASSERT_TRUE(rounded.Initialise());
    EXPECT_EQ(rounded.Items()->GetItemText(1, CDlg_Charge::kAfter), "99.80");
    // Rounding cuts the due amount to whole units, 99.80 to 99.00, while the line itself keeps
    // 99.80.
    EXPECT_EQ(rounded.Text(3002), "99.00");

    card.bRound = false;
    // The limit is on the discount, not on the due amount. A total of 100 with 60 due would mean
    // 40 off; only 30 is allowed, so the due amount is raised to 70 and the hint names the limit.
    card.max = 30;
    CDlg_Charge limited(Module(), 0);
    ASSERT_TRUE(limited.Initialise());
    limited.SetText(3017, "100.00");
    limited.SetText(3002, "60.00");
    EXPECT_EQ(limited.Text(3002), "70.00");
    EXPECT_EQ(limited.Text(3052), "最多优惠 30.00 元");
}

TEST_F(ChargeDialogTest, CellEditsAndCardChangesRespectLocks)
{
    Receipt("R2", "fid='000002', date='20260310', ispayed=0, type=0, fee_total=150, fee_need=150");
    // Bit 1 in bBlock locks line A against card discounts, while B is left open, so one call of
    // the discount shows both behaviours.
    Detail("A", "R2", "name='A', price=100, quantity=1, fee=100, ratio=100, discount_fee=100, bBlock=1");
    Detail("B", "R2", "name='B', price=50, quantity=1, fee=50, ratio=100, discount_fee=50, bBlock=0");
    held.remove(256);
    CDlg_Charge dialog(Module(), QStringLiteral("R2"));
    ASSERT_TRUE(dialog.Initialise());
    CGridCtrl *grid = dialog.Items();
    // The two lines may load in either order. They occupy rows 1 and 2, so the other row is 3 less
    // the one found.
    const int a = grid->GetItemText(1, 0) == "A" ? 1 : 2;
    const int b = 3 - a;

    // The edit handler is called by hand after the text is set, as the grid would do when the user
    // leaves the cell. A quantity of zero is refused and the last valid quantity put back.
    grid->SetItemText(b, CDlg_Charge::kQuantity, "0");
    dialog.OnItemEndEdit(b, CDlg_Charge::kQuantity);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList("数量输入不正确！请重新输入"));
    EXPECT_EQ(grid->GetItemText(b, CDlg_Charge::kQuantity), "1");

    grid->SetItemText(b, CDlg_Charge::kQuantity, "2.5");
    dialog.OnItemEndEdit(b, CDlg_Charge::kQuantity);
    EXPECT_EQ(grid->GetItemText(b, CDlg_Charge::kAmount), "125.00");
    EXPECT_EQ(dialog.Text(3017), "200.00");   // 100 + 2 x 50

    // Both lines end at 100.00 for different reasons: A is locked and keeps its price, while B
    // takes 80 % of its 125.00.
    dialog.Card().plan = "PLAN";
    dialog.ApplyCardDiscounts();
    EXPECT_EQ(grid->GetItemText(a, CDlg_Charge::kAfter), "100.00");
    EXPECT_EQ(grid->GetItemText(b, CDlg_Charge::kAfter), "100.00");
}

TEST_F(ChargeDialogTest, RightsChooseTheMode)
{
    struct Case {
        const char *name;
        QSet<int> rights;
        QString user;
        int mode;
        bool pricingEnabled;
        bool chargingEnabled;
    };
    // When both rights are held, the kind of user decides: a doctor starts in mode 0 and a cashier
    // in mode 1, and both modes can be chosen. With a single right the mode follows that right
    // whoever the user is, so the cashier C1 with 214 alone starts in mode 0.
    const Case cases[] = {
        {"doctor with both rights", {210, 214}, kDoctor, 0, true, true},
        {"cashier with both rights", {210, 214}, "C1", 1, true, true},
        {"new charge only", {210}, "C1", 1, false, true},
        {"pricing only", {214}, "C1", 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        held = c.rights;
        userId = c.user;
        CDlg_Charge dialog(Module(), 0);
        ASSERT_TRUE(dialog.Initialise());
        EXPECT_EQ(dialog.ChargeMode(), c.mode);
        EXPECT_EQ(Enabled(dialog, 3049), c.pricingEnabled);
        EXPECT_EQ(Enabled(dialog, 3050), c.chargingEnabled);
        EXPECT_EQ(dialog.Text(1181), c.mode == 0 ? "划  价" : "收  费");

        // Opened on a plan's items, as "治疗计划" does, the same rule holds.
        const CHARGE_REQUEST request{"S1", "", "P0000000000000000001", "D1"};
        // The same case is run through the other constructor, since the rule for the mode has to
        // hold however the dialog is opened.
        const CHARGE_REQUEST_LIST items = {{"洁治", "C1", 100, "次", 1, 100, "", "", "", "", ""}};
        CDlg_Charge fromPlan(Module(), &request, &items);
        ASSERT_TRUE(fromPlan.Initialise());
        EXPECT_EQ(fromPlan.ChargeMode(), c.mode);
    }
}

// A long name in the header takes a smaller font rather than being cut, and
// shows whole in its tooltip.
TEST_F(ChargeDialogTest, LongPatientNameFitsTheHeader)
{
    for (const QString &name : {QStringLiteral("张三"), QStringLiteral("欧阳司马慕容端木上官皇甫诸葛宇文长孙")}) {
        SCOPED_TRACE(name.toStdString());
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [name](intptr_t, intptr_t b) {
            reinterpret_cast<PATIENT_ID_NAME *>(b)->name = name;
        });
        CDlg_Charge dialog(Module(), 0);
        ASSERT_TRUE(dialog.Initialise());
        const QWidget *header = dialog.Control(3040);
        EXPECT_EQ(dialog.Text(3040), name);
        // The width is measured with the font the header ended up with, so the check follows
        // whatever size was chosen. The next line sets the floor: the font may shrink to 10 pixels
        // but not below.
        EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(name), header->width());
        EXPECT_GE(header->font().pixelSize(), 10);
        EXPECT_EQ(header->toolTip(), name);
    }
}

TEST_F(ChargeDialogTest, PaidRefundAndOtherBranchReceiptsAreGuarded)
{
    Receipt("PAID", "fid='1', date='20260310', ispayed=1, type=0, fee_need=50, fee_fact=50, fact_cash=50, "
                    "oper_time='2026-03-10 10:00:00'");
    Receipt("REF", "fid='2', date='20260310', ispayed=1, type=3, oper_time='2026-03-10 10:00:00'");
    Receipt("FAR", "fid='3', date='20260310', ispayed=0, type=0");
    // Receipt() writes an empty section, so the receipt of another branch is made by moving it
    // afterwards.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET section='B2' WHERE id='FAR'"));
    for (const char *id : {"PAID", "REF", "FAR"})
        Detail(QStringLiteral("L_%1").arg(id), id, "name='X', price=50, quantity=1, fee=50, discount_fee=50");

    // Without right 204 the paid receipt still opens, but its save button 1181 is off and the note
    // says why.
    held.remove(204);
    CDlg_Charge paid(Module(), QStringLiteral("PAID"));
    ASSERT_TRUE(paid.Initialise());
    EXPECT_EQ(paid.Text(3053), "本次收费您无权限修改！");
    EXPECT_FALSE(Enabled(paid, 1181));
    EXPECT_EQ(paid.ChargeMode(), 1);

    // The right is given back so that it cannot be the reason for what follows: the refund and the
    // other branch's receipt must be closed on their own account.
    held.insert(204);
    for (const char *id : {"REF", "FAR"}) {
        SCOPED_TRACE(id);
        CDlg_Charge dialog(Module(), QString::fromUtf8(id));
        ASSERT_TRUE(dialog.Initialise());
        EXPECT_FALSE(dialog.CanEditDetails());
        EXPECT_TRUE(dialog.Control(3202)->isHidden());
        // The loop runs from the price to the last column, so a column added at the end of the
        // grid is checked as well.
        for (int col = CDlg_Charge::kPrice; col < dialog.Items()->GetColumnCount(); ++col)
            EXPECT_FALSE(Editable(dialog.Items(), 1, col)) << col;
    }
}

TEST_F(ChargeDialogTest, PaidAmountGoesToDebtsThenMarkedLines)
{
    params["ChargeCompact"] = "1";
    Receipt("OLD", "fid='9', ispayed=1, type=0, fee_need=30, fee_fact=0, oper_time='2026-03-01 10:00:00'");
    // An older receipt leaves 30 owing, which the dialog offers as a debt to settle together with
    // the new lines.
    Detail("OLDL", "OLD", "name='旧', discount_fee=30, fact_pay=0, debt=0");
    CHARGE_REQUEST_LIST items = {{"甲", "", 50, "次", 1, 50, "", "", "", "", ""},
                                 {"乙", "", 40, "次", 1, 40, "", "", "", "", ""}};
    const CHARGE_REQUEST request{"S1", "", "P0000000000000000001", "D1"};
    CDlg_Charge dialog(Module(), &request, &items);
    ASSERT_TRUE(dialog.Initialise());
    ASSERT_EQ(dialog.ChargeMode(), 1);
    CGridCtrl *grid = dialog.Items();
    grid->GetCellAs<CGridCellCheck>(1, CDlg_Charge::kMark)->SetCheck(true);
    ASSERT_EQ(dialog.Debts()->GetRowCount(), 2);
    dialog.Debts()->GetCellAs<CGridCellCheck>(1, 5)->SetCheck(true);
    // The handler is called directly after the box is ticked. Ticking the debt adds its 30 to the
    // 90 of the two lines, so 120.00 becomes the amount to pay.
    dialog.OnDebtsGridClick(1, 5);
    EXPECT_EQ(dialog.Text(3003), "30.00");
    EXPECT_EQ(dialog.Text(3005), "120.00");
    dialog.SetText(3005, "100");
    EXPECT_EQ(dialog.Text(3028), "100.00");
    EXPECT_EQ(grid->GetItemText(1, CDlg_Charge::kFact), "50.00");
    EXPECT_EQ(grid->GetItemText(2, CDlg_Charge::kFact), "20.00");
    EXPECT_EQ(dialog.Text(3032), "70.00");

    grid->GetCellAs<CGridCellCheck>(1, CDlg_Charge::kMark)->SetCheck(false);
    grid->GetCellAs<CGridCellCheck>(2, CDlg_Charge::kMark)->SetCheck(true);
    dialog.DistributePaid();
    EXPECT_EQ(grid->GetItemText(1, CDlg_Charge::kFact), "30.00");
    EXPECT_EQ(grid->GetItemText(2, CDlg_Charge::kFact), "40.00");
}

TEST_F(ChargeDialogTest, RemoteChangeOfThisReceiptStopsTheSave)
{
    Receipt("R3", "fid='3', date='20260310', ispayed=0, type=0");
    CDlg_Charge dialog(Module(), QStringLiteral("R3"));
    ASSERT_TRUE(dialog.Initialise());
    ASSERT_EQ(Module().ChargeDialog(), &dialog);
    // The record has a fixed length and is filled with zeros, so the short id written at its start
    // stays terminated. The record only points into data, which must outlive both calls.
    QByteArray data(108, '\0');
    data.replace(0, 2, "R3");
    const NET_RECORD record{NET_CHARGE_RECEIPT_CHANGED, data.constData(), 108};
    // The same record is sent with 1 and then with 0. The first call must leave the open dialog
    // usable; the second shows the message and switches the save off.
    Module().OnChargeNetEvent(&record, 1);
    EXPECT_TRUE(Enabled(dialog, 1181));
    Module().OnChargeNetEvent(&record, 0);
    EXPECT_EQ(dialog.Text(3053), "本收费单已被修改，无法收费！");
    EXPECT_FALSE(Enabled(dialog, 1181));
}

TEST_F(ChargeDialogTest, ClosedDialogIsForgotten)
{
    {
        // The inner block ends the dialog's life before the checks that follow. The module holds a
        // bare pointer to it, which has to be cleared by then.
        CDlg_Charge dialog(Module(), 0);
        ASSERT_TRUE(dialog.Initialise());
        EXPECT_EQ(Module().ChargeDialog(), &dialog);
    }
    EXPECT_EQ(Module().ChargeDialog(), nullptr);
    // The length 3 counts the two characters and the terminating zero. With no dialog open, the
    // event has to pass without touching one.
    const NET_RECORD record{NET_CHARGE_RECEIPT_CHANGED, "R3", 3};
    Module().OnChargeNetEvent(&record, 0);
}

// Adds a small price list to the dialog's fixture: categories of three types, four standards with
// different flags, and one package made of three of them.
class ChargeItemsTest : public ChargeDialogTest {
protected:
    void SetUp() override
    {
        ChargeDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        // Type 0 holds ordinary categories, 1 registration, and the -1 of K4 keeps it out of both
        // trees below. K2 lies under K1, so choosing K1 must also bring up the standards of K2.
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('K1','治疗',1,0,''),"
                            "('K2','洁治',2,0,'K1'),('K3','挂号',3,1,''),('K4','停用',4,-1,'')"));
        // A is plain and can be discounted, B has discount 1 and comes in locked, and C has
        // canedit 0 and discount 4, which closes its price and its quantity. The text in A's state
        // is what the dialog shows as the explanation of the standard.
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,unit,price,category,code,canedit,discount,section,state) "
                            "VALUES('A','洁治',   '次',100,'K2',1,1,0,'','洗牙说明'),"
                            "('B','拔牙',   '颗',50,'K1',2,1,1,'',''),"
                            "('C','种植',   '颗',900,'K1',3,0,4,'',''),"
                            "('G','挂号费', '次',5,'K3',4,1,0,'','')"));
        // The three entries cover the forms the parser knows: with a quantity, without one, and a
        // last entry that has no semicolon after it.
        ASSERT_TRUE(db.Exec("INSERT INTO charge_package(id,name,detail,code) VALUES('PK','套餐','A,2;B;C,1',1)"));
    }

    static QStringList TreeTexts(QTreeWidget *tree)
    {
        // The iterator visits a parent before its children, so the expected lists read like the
        // opened tree from top to bottom.
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }

    static QStringList Line(CGridCtrl *grid, int row)
    {
        // Takes the first cells up to and including the amount after discount, hence the + 1; the
        // columns behind it hold flags and are checked one by one.
        return grid->RowTexts(row).mid(0, CDlg_Charge::kAfter + 1);
    }
};

TEST_F(ChargeItemsTest, PackageEntriesEndWithASemicolon)
{
    using Entries = QList<QPair<QString, QString>>;
    // An entry counts only when a semicolon closes it, so C,1 is dropped here. An entry without a
    // comma, such as B, gets the quantity 1.
    EXPECT_EQ(CDlg_Charge::PackageEntries("A,2;B;C,1"), Entries({{"A", "2"}, {"B", "1"}}));
    EXPECT_EQ(CDlg_Charge::PackageEntries(""), Entries());
    EXPECT_EQ(CDlg_Charge::PackageEntries("A;"), Entries({{"A", "1"}}));
}

TEST_F(ChargeItemsTest, TreeOffersTheCategoriesOfTheReceiptType)
{
    CDlg_Charge ordinary(Module(), 0);
    ASSERT_TRUE(ordinary.Initialise());
    EXPECT_EQ(TreeTexts(ordinary.Tree()), QStringList({"所有收费类别", "收费组合", "治疗", "洁治", "挂号"}));
    // Under the root the packages come first and 治疗 second, which makes it child 1. Its three
    // standards are B and C from the category itself and A from the one below it.
    ordinary.Tree()->setCurrentItem(ordinary.Tree()->topLevelItem(0)->child(1));
    EXPECT_EQ(ordinary.Standards()->GetRowCount(), 1 + 3);   // 治疗 and what lies under it
    ordinary.OnStandardSelected(1);
    EXPECT_EQ(ordinary.Text(2029), "洗牙说明");

    CDlg_Charge registration(Module(), 1);
    ASSERT_TRUE(registration.Initialise());
    EXPECT_EQ(TreeTexts(registration.Tree()), QStringList({"所有收费类别", "挂号"}));
    // Without a tree item the grid takes the standards of all the categories this type offers. For
    // a registration that is the single one in K3.
    registration.FillStandardsGrid(nullptr);
    EXPECT_EQ(registration.Standards()->RowTexts(1).value(0), "挂号费");
    EXPECT_EQ(registration.Standards()->GetRowCount(), 2);
}

TEST_F(ChargeItemsTest, PackageAddsItsLinesWithTheirFlags)
{
    // The card must be in place before the dialog opens, for the lines added afterwards are priced
    // with the card the dialog holds.
    card = CARD_CONTEXT{"PLAN", "金卡", "CARD", "001", "", "", 0, 0, false};
    CDlg_Charge dialog(Module(), 0);
    ASSERT_TRUE(dialog.Initialise());
    dialog.FillPackagesGrid();
    dialog.OnStandardDblClk(1);
    CGridCtrl *grid = dialog.Items();
    // The header and two lines: the package's third entry has no closing semicolon and is not
    // added.
    ASSERT_EQ(grid->GetRowCount(), 3);
    // The card's 80 % applies to the ordinary line only.
    EXPECT_EQ(Line(grid, 1), QStringList({"洁治", "次", "100.00", "2", "200.00", "80.00", "40.00", "160.00"}));
    EXPECT_EQ(Line(grid, 2), QStringList({"拔牙", "颗", "50.00", "1", "50.00", "100.00", "0.00", "50.00"}));
    EXPECT_TRUE(grid->GetCellAs<CGridCellCheck>(2, CDlg_Charge::kLock)->GetCheck());
    // The mark against discounts is kept as the cell's item data besides the lock box. This is why
    // B costs its full 50.00 even with the card, and the due amount comes to 160 + 50 = 210.
    EXPECT_EQ(grid->GetItemData(2, CDlg_Charge::kDiscount), CDlg_Charge::kNoDiscount);
    for (int col : {CDlg_Charge::kAmount, CDlg_Charge::kDiscount})
        EXPECT_FALSE(Editable(grid, 2, col)) << col;
    EXPECT_TRUE(Editable(grid, 1, CDlg_Charge::kAmount));
    EXPECT_EQ(dialog.Text(3002), "210.00");

    // A quantity set by the teeth starts at 0 and cannot be typed.
    dialog.AddStandardLine(Module().Standards().FindStandard("C"), "3");
    // The quantity 3 handed in is not used for this standard; the line starts at 0 and so costs
    // nothing yet.
    EXPECT_EQ(grid->GetItemText(3, CDlg_Charge::kQuantity), "0");
    EXPECT_EQ(grid->GetItemText(3, CDlg_Charge::kAmount), "0.00");
    EXPECT_FALSE(Editable(grid, 3, CDlg_Charge::kQuantity));
    EXPECT_FALSE(Editable(grid, 3, CDlg_Charge::kPrice));

    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("charge-items.png")));
}

// "详细信息" on a package row shows the package's editor with nothing to change.
TEST_F(ChargeItemsTest, PackageDetailsOpenReadOnly)
{
    CDlg_Charge dialog(Module(), 0);
    ASSERT_TRUE(dialog.Initialise());
    dialog.FillPackagesGrid();
    dialog.Standards()->SetFocusCell(1, 0);
    QStringList seen;
    // The timer has to be set before OnShowDetails(), which does not return while the modal dialog
    // is open. It fires inside that dialog's event loop, reads the controls and closes it; if no
    // package dialog were found, seen would stay empty and fail the comparison.
    QTimer::singleShot(0, [&seen] {
        auto *package = qobject_cast<CDlg_Package_Info *>(QApplication::activeModalWidget());
        if (!package)
            return;
        seen << ControlText(package->Control(2078)) << QString::number(package->Grid()->GetRowCount());
        for (int id : {1, 1043, 3202})
            seen << QString::number(package->Control(id)->isVisible());
        package->reject();
    });
    dialog.OnShowDetails();
    // The grid has three rows, the header and the two closed entries. The three zeros are buttons
    // that must be hidden, since nothing may be changed here.
    EXPECT_EQ(seen, QStringList({"套餐", "3", "0", "0", "0"}));
    EXPECT_EQ(db.Value("SELECT detail FROM charge_package WHERE id='PK'"), "A,2;B;C,1");
}

TEST_F(ChargeItemsTest, DiscountContextFollowsCardPromotionAndCancel)
{
    CDlg_Charge dialog(Module(), 0);
    ASSERT_TRUE(dialog.Initialise());
    dialog.AddStandardLine(Module().Standards().FindStandard("A"), "1");
    dialog.AddStandardLine(Module().Standards().FindStandard("A"), "1");
    CGridCtrl *grid = dialog.Items();
    // A price set by hand and then locked, so that each later change of card, promotion or cancel
    // can be checked against a line that must stay at 90.00.
    grid->SetItemText(2, CDlg_Charge::kAfter, "90.00");
    grid->GetCellAs<CGridCellCheck>(2, CDlg_Charge::kLock)->SetCheck(true);
    dialog.OnItemsGridClick(2, CDlg_Charge::kLock);

    // The card found prices the unlocked line.
    card = CARD_CONTEXT{"PLAN", "金卡", "CARD", "001", "", "正常", 0, 0, false};
    dialog.SetText(3010, "001");
    dialog.OnReadCard();
    EXPECT_EQ(dialog.Text(3024), "金卡");
    EXPECT_EQ(grid->GetItemText(1, CDlg_Charge::kAfter), "80.00");
    EXPECT_EQ(grid->GetItemText(2, CDlg_Charge::kAfter), "90.00");

    // A number that finds no card leaves no card behind.
    findCard = [](CARD_CONTEXT *context) {
        context->planName = "无";
        context->statusText.clear();
    };
    dialog.SetText(3010, "999");
    dialog.OnReadCard();
    EXPECT_TRUE(dialog.Card().plan.isEmpty());
    EXPECT_TRUE(dialog.Card().card.isEmpty());
    EXPECT_EQ(dialog.Text(3024), "无");

    // A promotion replaces the whole context, card number included.
    CARD_CONTEXT promotion{"PROMO", "春季活动", "", "", "", "", 0, 0, false};
    auto *combo = static_cast<QComboBox *>(dialog.Control(3021));
    // The entry carries a plain pointer to the local promotion, so that object has to stay alive
    // while the dialog may still read the entry.
    combo->addItem("春季活动", QVariant::fromValue(static_cast<void *>(&promotion)));
    combo->setCurrentIndex(combo->count() - 1);
    // A card number is planted just before the change; otherwise an empty number afterwards would
    // prove nothing.
    dialog.Card().cardCode = "001";
    dialog.OnPromotionChanged();
    EXPECT_EQ(dialog.Card().plan, "PROMO");
    EXPECT_TRUE(dialog.Card().cardCode.isEmpty());
    EXPECT_EQ(grid->GetItemText(1, CDlg_Charge::kAfter), "80.00");

    // Cancelling returns the unlocked line to its full 100.00 but leaves the locked one at 90.00,
    // and its ratio follows from that price as 90 of 100.
    dialog.OnCancelDiscount();
    EXPECT_EQ(dialog.Text(3024), "无");
    EXPECT_EQ(grid->GetItemText(1, CDlg_Charge::kAfter), "100.00");
    EXPECT_EQ(grid->GetItemText(2, CDlg_Charge::kAfter), "90.00");
    EXPECT_EQ(grid->GetItemText(2, CDlg_Charge::kRatio), "90.00");
}

// The whole-receipt discount spreads over the lines that may be discounted.
TEST_F(ChargeDialogTest, WholeDiscountSpreadsOverDiscountableLines)
{
    // A line of the receipt with its flags in bBlock, and the amounts expected once the discount
    // was applied or refused.
    struct Line {
        const char *name;
        double amount;
        int flags;
        const char *after;     // expected, "" when refused
        const char *discount;
    };
    struct Case {
        const char *ratio;
        const char *amount;
        std::vector<Line> lines;
        const char *refusal;
    };
    // A sum is shared in proportion to the open lines: 30 over 100 and 50 takes 20 and 10, while
    // the line with flag 1 stays out. 160 exceeds the total of 150. 140 stays below its total of
    // 150 but exceeds the 120 that can be discounted, as the line of 30 has flag 16.
    const Case cases[] = {
        {"90", "", {{"A", 100, 0, "90.00", "10.00"}, {"B", 50, 0, "45.00", "5.00"}}, ""},
        {"", "30", {{"A", 100, 0, "80.00", "20.00"}, {"B", 50, 0, "40.00", "10.00"}, {"C", 20, 1, "20.00", "0.00"}}, ""},
        {"", "160", {{"A", 100, 0, "100.00", "0.00"}, {"B", 50, 0, "50.00", "0.00"}}, "优惠金额已超过总应付金额，请重新填写！"},
        {"", "140", {{"A", 120, 0, "120.00", "0.00"}, {"B", 30, 16, "30.00", "0.00"}}, "优惠金额已经超过了可打折金额，请重新填写！"},
        {"", "0", {{"A", 100, 1, "100.00", "0.00"}}, ""},   // nothing to share over
    };
    int n = 0;
    for (const Case &c : cases) {
        // The cases share one database, so each gets its own receipt id and its lines carry that
        // id as a prefix.
        const QString receipt = QStringLiteral("W%1").arg(++n);
        double due = 0;
        for (const Line &line : c.lines) {
            // The lines go in before the receipt because their sum is needed for its totals.
            // QString::arg replaces each occurrence of %2, so price, fee and discounted fee are
            // equal and the line starts without a discount.
            Detail(receipt + line.name, receipt,
                   QStringLiteral("name='%1', price=%2, quantity=1, fee=%2, ratio=100, discount_fee=%2, bBlock=%3")
                       .arg(line.name)
                       .arg(line.amount)
                       .arg(line.flags));
            due += line.amount;
        }
        Receipt(receipt, QStringLiteral("fid='%1', date='20260310', ispayed=0, type=0, fee_total=%2, fee_need=%2")
                             .arg(receipt)
                             .arg(due));
        CDlg_Charge dialog(Module(), receipt);
        ASSERT_TRUE(dialog.Initialise());
        // Boxes shown while opening are dropped here, so the next comparison sees those of the
        // discount alone.
        capture.TakeBoxTexts();
        dialog.ApplyWholeDiscount(c.ratio, c.amount);
        EXPECT_EQ(capture.TakeBoxTexts(), *c.refusal ? QStringList(c.refusal) : QStringList()) << n;
        CGridCtrl *grid = dialog.Items();
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            const QString name = grid->GetItemText(row, CDlg_Charge::kName);
            for (const Line &line : c.lines) {
                if (name != line.name)
                    continue;
                EXPECT_EQ(grid->GetItemText(row, CDlg_Charge::kAfter), line.after) << n << line.name;
                EXPECT_EQ(grid->GetItemText(row, CDlg_Charge::kDiscount), line.discount) << n << line.name;
            }
        }
    }
}

// Tests of the dialog that adjusts a receipt already paid. The card fake adds up what it is asked
// to charge, so a test can see both the amount and whether the card was touched at all.
class ChargeAdjustTest : public ChargeDialogTest {
protected:
    void SetUp() override
    {
        ChargeDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        // The points and the bonus are the card's answer to the payment. A save must carry the
        // points over to the receipt, where a score of 0 becomes 3.
        AnswerCardPayments([this](CARD_PAYMENT &payment, IDbRecordset *) {
            cardPaid += payment.amount;
            payment.points = 3;
            payment.bonus = 1;
            return true;
        });
        params["ChargePayment"] = "9";   // methods 1 and 8
    }

    void Paid(const QString &id, const QString &columns)
    {
        // The caller's columns come last in the statement. Since ispayed and type are fixed here,
        // tests that need other values set them with an UPDATE afterwards.
        Receipt(id, QStringLiteral("fid='%1', date='20260310', oper_time='2026-03-10 10:00:00', ispayed=1, type=0, "
                                   "fee_need=100, fee_fact=100, Server='D1', Receiver='C1', %2")
                        .arg(id, columns));
    }

    QString Stored(const QString &id, const char *column)
    {
        // The column is pasted into the SELECT, so an expression such as ROUND(fact_card, 2) can
        // be passed as well and gives a stable text to compare.
        return db.Value(QStringLiteral("SELECT %1 FROM receipt WHERE id='%2'").arg(column, id));
    }

    double cardPaid = 0;
};

TEST_F(ChargeAdjustTest, OpeningRefusesReceiptsItMayNotChange)
{
    Paid("V", "iscancel=1");
    Paid("U", "iscancel=0");
    Paid("T", "iscancel=0");
    ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=0 WHERE id='U'"));
    ASSERT_TRUE(db.Exec("UPDATE receipt SET type=3 WHERE id='T'"));
    Paid("O", "iscancel=0");
    // A refund still waiting is a receipt of type 3, not yet paid, that names O as its original. O
    // itself is a normal paid receipt, so this second row is the sole reason for the refusal.
    Receipt("OR", "original='O', type=3, ispayed=0, iscancel=0");
    Paid("M", "iscancel=0");
    const struct {
        const char *id;
        bool canModify;
        const char *text;
    } cases[] = {{"V", true, "该收费无法修改!"},
                 {"U", true, "该收费未付费，无法修改!"},
                 {"T", true, "该收费无法修改!"},
                 {"O", true, "该收费已有退费申请，无法修改! 请先审核退费申请！"},
                 {"M", false, "该收费单无权限修改！"},
                 {"NONE", true, "意外: 无法找到该收费对象!"}};
    for (const auto &c : cases) {
        // The staff module's answer is set for each case. It is true wherever another reason is
        // tested, so a refusal there cannot come from it.
        canModify = c.canModify;
        CDlgChargeLess dialog(Module(), c.id);
        EXPECT_FALSE(dialog.Initialise()) << c.id;
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList(c.text)) << c.id;
    }
}

TEST_F(ChargeAdjustTest, CashierPickButtonAsksForACashierIntoItsCombo)
{
    Paid("P", "fact_cash=100");
    CDlgChargeLess dialog(Module(), "P");
    ASSERT_TRUE(dialog.Initialise());
    QList<std::pair<intptr_t, intptr_t>> picks;
    // The handler is added after the dialog has opened, so the list holds what the click asks for
    // and nothing from the loading.
    bus.AddHandler(PM_STAFF_PICK_IN_COMBO, [&picks](intptr_t a, intptr_t b) { picks.append({a, b}); });
    static_cast<QAbstractButton *>(dialog.Control(3059))->click();
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].first, WORKER_SORT_CASHIER);
    EXPECT_EQ(picks[0].second, reinterpret_cast<intptr_t>(dialog.Control(3060)));
}

TEST_F(ChargeAdjustTest, RaisingTheCardPartChargesTheCardAndLowersCash)
{
    Paid("R", "fact_card=50, fact_cash=50, score=0, fact_bonus=0");
    CDlgChargeLess dialog(Module(), "R");
    ASSERT_TRUE(dialog.Initialise());
    EXPECT_EQ(dialog.Text(3028), "100.00");
    // The card part may not fall below the 50 already taken from the card: the entry is refused
    // and the old amount put back.
    dialog.SetText(3004, "40");
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList("会员卡消费不能小于已消费金额!"));
    EXPECT_EQ(dialog.Text(3004), "50.00");
    // The total of 100 stays as it is, so raising the card part to 80 lowers the cash to 20.
    dialog.SetText(3004, "80");
    EXPECT_EQ(dialog.Text(3005), "20.00");
    dialog.OnSave();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The card is charged the difference, 80 - 50 = 30, and not the new card part as a whole.
    EXPECT_DOUBLE_EQ(cardPaid, 30);
    EXPECT_EQ(Stored("R", "fact_card").toDouble(), 80);
    EXPECT_EQ(Stored("R", "fact_cash").toDouble(), 20);
    EXPECT_EQ(Stored("R", "fee_fact").toDouble(), 100);
    EXPECT_EQ(Stored("R", "score").toInt(), 3);
}

TEST_F(ChargeAdjustTest, PaymentRowsKeepTheirNotesAndSwitchedOffMethods)
{
    // Nothing is edited in this test, so a plain save has to write back what it loaded. In the
    // second round method 8 is no longer switched on, yet its row with 20 and the note must still
    // be shown and kept.
    for (const char *enabled : {"9", "1"}) {   // both methods on; method 8 switched off since
        params["ChargePayment"] = enabled;
        module.reset();
        const QString id = QStringLiteral("K%1").arg(enabled);
        Paid(id, "fact_cash=70, fact_ybcard=10, ybcardnote='', other2=20, other2note='说明X'");
        CDlgChargeLess dialog(Module(), id);
        ASSERT_TRUE(dialog.Initialise());
        auto *row0 = static_cast<QComboBox *>(dialog.Control(3062));
        auto *row1 = static_cast<QComboBox *>(dialog.Control(3063));
        EXPECT_EQ(row0->currentData().toInt(), 1) << enabled;
        EXPECT_EQ(dialog.Text(3065), "") << enabled;
        EXPECT_EQ(row1->currentData().toInt(), 8) << enabled;
        EXPECT_EQ(dialog.Text(3069), "20.00") << enabled;
        EXPECT_EQ(dialog.Text(3066), "说明X") << enabled;
        dialog.OnSave();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << enabled;
        EXPECT_EQ(Stored(id, "other2").toDouble(), 20) << enabled;
        EXPECT_EQ(Stored(id, "other2note"), "说明X") << enabled;
        EXPECT_EQ(Stored(id, "fact_ybcard").toDouble(), 10) << enabled;
        EXPECT_EQ(Stored(id, "fact_cash").toDouble(), 70) << enabled;
    }
}

TEST_F(ChargeAdjustTest, ChangeMadeMeanwhileIsNotOverwritten)
{
    Paid("C", "fact_card=50, fact_cash=50");
    CDlgChargeLess dialog(Module(), "C");
    ASSERT_TRUE(dialog.Initialise());
    dialog.SetText(3004, "80");
    // The receipt is voided after the dialog has read it, which the save can notice only by
    // reading the row again.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET iscancel=1 WHERE id='C'"));
    capture.TakeBoxTexts();
    dialog.OnSave();
    // The confirmation comes first and the refusal after it, so a change that arrives while the
    // question is open is still noticed.
    EXPECT_EQ(capture.TakeBoxTexts(),
              QStringList({"请确认收费信息记录填写是否正确？", "本收费单已被修改，无法收费！"}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("C", "fact_card").toDouble(), 50);
}

// Two desks adjust one receipt: the card is debited on the save's
// connection, so a refused save takes its debit back with everything else.
TEST_F(ChargeAdjustTest, SecondDeskRaisingTheCardPartIsRefused)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE card_debit (receipt char(32), amount double)"));
    int told = 0;
    // Unlike the fixture's fake, this one writes its debit through the recordset it is handed, so
    // the debit stands or falls with the save. The afterCommit callback only counts how often a
    // debit is announced.
    AnswerCardPayments([&told](CARD_PAYMENT &payment, IDbRecordset *rs) {
        payment.afterCommit = [&told] { ++told; };
        const QString sql = QStringLiteral("INSERT INTO card_debit VALUES('%1', %2)")
                                .arg(QString::fromUtf8(payment.receiptId))
                                .arg(payment.amount);
        return rs->Execute(sql.toUtf8().constData());
    });
    Paid("R", "fact_card=50, fact_cash=50");
    // Both dialogs are loaded before either saves, so the second works with a card part of 50 that
    // is out of date by the time it saves.
    CDlgChargeLess first(Module(), "R");
    CDlgChargeLess second(Module(), "R");
    ASSERT_TRUE(first.Initialise());
    ASSERT_TRUE(second.Initialise());
    first.SetText(3004, "80");
    second.SetText(3004, "80");
    first.OnSave();
    ASSERT_EQ(first.result(), QDialog::Accepted);
    capture.TakeBoxTexts();
    second.OnSave();
    EXPECT_EQ(capture.TakeBoxTexts().last(), "本收费单已被修改，无法收费！");
    EXPECT_NE(second.result(), QDialog::Accepted);
    // A single debit of 30 remains. Had the second save kept one as well, the sum would be 60.
    EXPECT_EQ(db.Value("SELECT ROUND(SUM(amount), 2) FROM card_debit"), "30.00");
    EXPECT_EQ(told, 1);   // the card module tells of the committed debit only
    EXPECT_EQ(Stored("R", "ROUND(fact_card, 2)"), "80.00");
    EXPECT_EQ(Stored("R", "ROUND(fact_cash, 2)"), "20.00");
}

// Whatever another desk wrote after the dialog opened, the adjustment
// keeps: the split, points, the print count, a refund's type, the staff, or
// a refund request filed meanwhile.
TEST_F(ChargeAdjustTest, ChangesMadeElsewhereAreKept)
{
    // Each change hits a different part of the receipt. The last one leaves the receipt alone and
    // adds a waiting refund, so its check looks at the card part, which must still be 50, and the
    // refusal is a different one.
    const struct {
        const char *change;    // run on the other desk's connection
        const char *column;
        const char *kept;
        const char *refusal;
    } cases[] = {
        {"UPDATE receipt SET other1=10, fact_cash=40 WHERE id='%1'", "ROUND(other1, 2)", "10.00",
         "本收费单已被修改，无法收费！"},
        {"UPDATE receipt SET score=7 WHERE id='%1'", "score", "7", "本收费单已被修改，无法收费！"},
        {"UPDATE receipt SET printnumber=2 WHERE id='%1'", "printnumber", "2", "本收费单已被修改，无法收费！"},
        {"UPDATE receipt SET type=3 WHERE id='%1'", "type", "3", "本收费单已被修改，无法收费！"},
        {"UPDATE receipt SET Receiver='C2' WHERE id='%1'", "Receiver", "C2", "本收费单已被修改，无法收费！"},
        {"INSERT INTO receipt SET id='%1X', original='%1', type=3, ispayed=0, iscancel=0, fee_fact=-100, "
         "fact_cash=-100, Client='P', section=''",
         "ROUND(fact_card, 2)", "50.00", "该收费已有退费申请，无法修改! 请先审核退费申请！"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("E%1").arg(++n);
        Paid(id, "fact_card=50, fact_cash=50, score=0, printnumber=0, note='旧'");
        CDlgChargeLess dialog(Module(), id);
        ASSERT_TRUE(dialog.Initialise()) << n;
        // Both an amount and the note are edited, so even a save that wrote just some of its
        // fields would show in the note checked at the end.
        dialog.SetText(3004, "60");
        dialog.SetText(3046, "新");
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.change).arg(id))) << n;
        capture.TakeBoxTexts();
        cardPaid = 0;
        dialog.OnSave();
        EXPECT_EQ(capture.TakeBoxTexts().last(), c.refusal) << n;
        // The sum was set to zero just before the save, so zero here means that the refusal came
        // before the card was asked for money.
        EXPECT_DOUBLE_EQ(cardPaid, 0) << n;
        EXPECT_EQ(Stored(id, c.column), c.kept) << n;
        EXPECT_EQ(Stored(id, "note"), "旧") << n;
    }
}

// A receipt whose refund waits for review opens in the charge dialog only to
// be looked at (the save's own check under the lock is the adjusting
// dialog's case above).
TEST_F(ChargeAdjustTest, PendingRefundOpensReadOnly)
{
    Paid("O", "fact_cash=100");
    Receipt("OR", "original='O', type=3, ispayed=0, iscancel=0, fee_fact=-100");
    CDlg_Charge dialog(Module(), QStringLiteral("O"));
    ASSERT_TRUE(dialog.Initialise());
    // Other boxes may appear while opening, so the message is looked for among them. The dialog
    // does open, but the save button 1181 is off.
    EXPECT_TRUE(capture.TakeBoxTexts().contains("该收费已有退费申请，无法修改! 请先审核退费申请！"));
    EXPECT_FALSE(Enabled(dialog, 1181));
}

TEST_F(ChargeAdjustTest, SaveChecksStaffAndMethodsBeforeWriting)
{
    struct Case {
        int type;
        std::function<void(CDlgChargeLess &)> change;
        const char *refusal;
    };
    auto combo = [](CDlgChargeLess &dialog, int id) { return static_cast<QComboBox *>(dialog.Control(id)); };
    // Type 0 needs a doctor and type 2 a nurse. For the nurse, entry 0 already counts as none
    // chosen, while doctor and cashier are cleared with -1. The last case gives both payment rows
    // the same entry.
    const Case cases[] = {
        {0, [&](CDlgChargeLess &d) { combo(d, 3043)->setCurrentIndex(-1); }, "请选择就诊医生！"},
        {2, [&](CDlgChargeLess &d) { combo(d, 3045)->setCurrentIndex(0); }, "请选择护士！"},
        {0, [&](CDlgChargeLess &d) { combo(d, 3060)->setCurrentIndex(-1); }, "请选择收款员！"},
        {0, [&](CDlgChargeLess &d) {
             combo(d, 3062)->setCurrentIndex(0);
             combo(d, 3063)->setCurrentIndex(0);
         }, "有重复的支付方式，请重新选择！"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString id = QStringLiteral("S%1").arg(++n);
        Paid(id, "fact_cash=100, Business='N1', note='旧'");
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE receipt SET type=%1 WHERE id='%2'").arg(c.type).arg(id)));
        CDlgChargeLess dialog(Module(), id);
        ASSERT_TRUE(dialog.Initialise());
        c.change(dialog);
        dialog.SetText(3046, "新");
        dialog.OnSave();
        // The list must hold the refusal alone. The confirmation seen in the test of a change made
        // meanwhile does not appear, so these checks run before the user is asked.
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList(c.refusal)) << n;
        EXPECT_EQ(Stored(id, "note"), "旧") << n;
    }

    // A quick charge saves without a doctor; the log lists the methods.
    Paid("Q", "fact_cash=100, Business='N1'");
    ASSERT_TRUE(db.Exec("UPDATE receipt SET type=2 WHERE id='Q'"));
    QStringList notes;
    // The handler stores the note of each log record, and the size checked below shows that one
    // save writes exactly one.
    bus.AddHandler(PM_LOG_WRITE, [&notes](intptr_t a, intptr_t) {
        notes << QString::fromUtf8(reinterpret_cast<const LOG_RECORD *>(a)->note);
    });
    CDlgChargeLess dialog(Module(), "Q");
    ASSERT_TRUE(dialog.Initialise());
    // The doctor is cleared as in the first refused case, but on a receipt of type 2, where the
    // save accepts it and stores an empty Server.
    static_cast<QComboBox *>(dialog.Control(3043))->setCurrentIndex(-1);
    dialog.OnSave();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Q", "Server"), "");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith("患者:张三,票据号：Q,收款员：收款员甲")) << notes[0].toStdString();
    // The closing part names payment methods even when nothing was paid by them, hence the 0.00
    // for a receipt paid wholly in cash.
    EXPECT_TRUE(notes[0].endsWith("银行卡：0.00,医保卡：0.00,其他2：0.00")) << notes[0].toStdString();
}

} // namespace
