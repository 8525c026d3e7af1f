// Refunds and the charge history's commands against the fixture server:
// the request's refusals and rows, the payment dialog, approval and
// rejection, the review tab, and void, print, points, revisit and check.
#include "reversalfixture.h"

#include "cdlgrefundpayment.h"
#include "cformrefund.h"
#include "chargehistorycommands.h"
#include "chargerefunds.h"
#include "deadlockingdesk.h"
#include "chargereports.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "systemtexts.h"
#include "receiptqueries.h"
#include "recordsetlease.h"
#include "receiptrecord.h"
#include "receiptvoid.h"
#include "testcapture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// Adds to the reversal fixture what the refund and history commands ask of other modules. Bus
// handlers answer from the members below, message boxes are recorded instead of shown, and the
// reason prompt is replaced, so a test runs without a user. Tests change the members to change the
// answers.
class ChargeRefundTest : public ChargeReversalTest {
protected:
    // The base comes first because it provides the database, bus and parameters used here. After a
    // fatal failure there, nothing more is set up.
    void SetUp() override
    {
        ChargeReversalTest::SetUp();
        if (HasFatalFailure())
            return;
        params["ChargeRefund"] = "1";
        params["ChargePayment"] = "127";
        // RequestRefund needs right 213: the refusal test removes it and the request fails. Tests
        // insert further rights when they need them.
        held = {213, 208};
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [](intptr_t, intptr_t b) {
            *reinterpret_cast<PATIENT_ID_NAME *>(b) = PATIENT_ID_NAME{"P1", "x"};
        });
        // This handler and the next read the member at the time of the call, so a test can change
        // headOffice or mayDelete between two commands.
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = headOffice; });
        bus.AddHandler(PM_STAFF_CAN_DELETE, [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = mayDelete; });
        // The card module confirms with the user and leaves the crediting
        // to the caller's transaction.
        bus.AddHandler(PM_CARD_ADD_POINTS, [this](intptr_t a, intptr_t b) {
            // Counts how often the card module was asked, so a test can prove that a refusal came
            // before the question.
            ++pointsAsked;
            auto *payment = reinterpret_cast<CARD_PAYMENT *>(b);
            EXPECT_TRUE(payment->chooseOnly);
            // The points become 12 only when the caller runs this function on its own connection,
            // not while the message is handled. It keeps the payment pointer, so the payment must
            // live until then.
            payment->store = [payment](IDbRecordset *connection) {
                payment->points = 12;
                return connection != nullptr;
            };
            *reinterpret_cast<int32_t *>(a) = 1;
        });
        bus.AddHandler(PM_REVIEW_NEW, [this](intptr_t a, intptr_t) {
            const auto *r = reinterpret_cast<const REVIEW_REQUEST *>(a);
            reviews << QStringList{r->patient, r->doctor, r->source, QString::number(r->sourceKind), r->date};
        });
        // Lets the code under test find the open review window. Without one the pointer written is
        // null.
        bus.AddHandler(PM_VIEW_FIND, [this](intptr_t a, intptr_t b) {
            if (reinterpret_cast<const QMetaObject *>(a) == &CFormRefund::staticMetaObject)
                *reinterpret_cast<QWidget **>(b) = form.get();
        });
        // This workstation's own announcements come back to its windows.
        bus.AddHandler(PM_NET_SEND, [this](intptr_t a, intptr_t) {
            // The record goes straight into the window, so a grid shows a decision as soon as the
            // command returns. Tests that open no window have no form, hence the check.
            if (form)
                form->OnNetRecord(reinterpret_cast<const NET_RECORD *>(a), 1);
        });
        // The text is recorded before the answer is chosen, so questions and plain messages appear
        // in boxes in the order they came. A box with a Yes button is answered from the yes
        // member, others with Ok.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            if (box.buttons & QMessageBox::Yes)
                return yes ? QMessageBox::Yes : QMessageBox::No;
            return QMessageBox::Ok;
        });
        // Creates the module after the parameters and handlers are in place, so that it starts
        // with them.
        Module();
        commands = std::make_unique<CChargeHistoryCommands>(Module(), nullptr);
        // Stands in for the reason prompt. The text returns in the refund's note, which
        // RequestWritesTheNegatedRefund checks.
        commands->askReason = [](QString &reason) {
            reason = QStringLiteral("牙疼未治");
            return true;
        };
    }
    // The window and the commands go before the base takes down what they work with. The box
    // answerer captures this object, so it must be cleared before the object is gone.
    void TearDown() override
    {
        form.reset();
        commands.reset();
        SetMessageBoxAnswerer({});
        ChargeReversalTest::TearDown();
    }

    // Empties the list as it returns it, so the next check sees only the boxes that came
    // afterwards.
    QStringList TakeBoxes()
    {
        QStringList taken = boxes;
        boxes.clear();
        return taken;
    }
    // Finds the reversal that points to the given receipt through original. A rejected refund has
    // iscancel 1 and is passed over, so after a rejection this gives the newer request, or an
    // empty text when there is none.
    QString RefundOf(const char *id)
    {
        return db.Value(QStringLiteral("SELECT id FROM receipt WHERE original='%1' AND iscancel=0").arg(id));
    }
    // The refund's payment dialog: the test sets it up and confirms.
    void PayWith(std::function<void(CDlgRefundPayment &)> fill)
    {
        // The review window must be open, since the function is set on its refunds object. It
        // captures fill by value because it runs long after PayWith has returned, once for each
        // approval. The 0 returned when the dialog cannot initialise equals QDialog::Rejected.
        form->Refunds().runPayment = [this, fill](const CChargeRefunds::RefundRow &row) {
            CDlgRefundPayment dialog(Module(), row);
            if (!dialog.Initialise())
                return 0;
            fill(dialog);
            dialog.OnConfirm();
            return dialog.result();
        };
    }
    // The payment dialog confirmed as it opens.
    std::function<int(const CChargeRefunds::RefundRow &)> ConfirmedAsFilled()
    {
        // For tests that use a CChargeRefunds object without a window. The dialog keeps the
        // amounts it loaded, so the refund is paid out the way the request wrote it.
        return [this](const CChargeRefunds::RefundRow &row) {
            CDlgRefundPayment dialog(Module(), row);
            if (!dialog.Initialise())
                return 0;
            dialog.OnConfirm();
            return dialog.result();
        };
    }
    // Can be called again in one test: the new window replaces the former one and reads rights and
    // branches afresh. OnInitialUpdate already fills the grid, so no Query is needed after it.
    CFormRefund &OpenReview()
    {
        form = std::make_unique<CFormRefund>();
        form->resize(1100, 500);
        form->OnInitialUpdate();
        return *form;
    }
    void Focus(int row) { form->Grid()->SetFocusCell(row, 0); }
    QStringList Column(int col)
    {
        // Starts at row 1 because row 0 is the heading. The totals row is included, as the last
        // text.
        QStringList texts;
        for (int row = 1; row < form->Grid()->GetRowCount(); ++row)
            texts << form->Grid()->GetItemText(row, col);
        return texts;
    }

    CTestCapture capture;
    std::unique_ptr<CChargeHistoryCommands> commands;
    std::unique_ptr<CFormRefund> form;
    QStringList boxes;
    // One entry per revisit asked for: patient, doctor, source receipt, kind of source and date.
    QList<QStringList> reviews;
    bool yes = true;
    // Of type int32_t because the bus handlers write the answer through a pointer of that width.
    int32_t headOffice = 0;
    int32_t mayDelete = 1;
    int pointsAsked = 0;
};

// Several receipts break two rules at once, and the message expected is that of the rule checked
// first. Changing the order of the checks in RequestRefund therefore fails here even if each rule
// still works.
TEST_F(ChargeRefundTest, RequestRefusalsComeInOrder)
{
    // The two amounts are the fee due and the fee paid. The last two arguments name further
    // columns and give their values as SQL text.
    AddReceipt("BR", "P1", 10, 10, "section, iscancel", "'B2', 1");   // branch before voided
    AddReceipt("VO", "P1", 10, 10, "iscancel, ispayed", "1, 0");       // voided before unpaid
    AddReceipt("UP", "P1", 10, 10, "type", "0");
    // Unpaid and of type 3 together: the expected message is the unpaid one, so that check
    // precedes the one for refunded receipts.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=0, type=3 WHERE id='UP'"));   // unpaid before refund
    // Also dated before today, yet the message expected is that it was refunded, so the day is
    // checked later.
    AddReceipt("RF", "P1", 10, 10, "type, oper_time", "3, '2026-03-01 09:00:00'");   // refunded: marked so by the approval
    // Type 3 is shared by a refunded receipt and the refund itself. A filled original marks the
    // refund, which is why RF and RR get different messages.
    AddReceipt("RR", "P1", -10, -10, "type, original, oper_time", "3, 'RF', '2026-03-01 09:00:00'");   // the approved refund
    // One second before the fixture's day, 2026-03-10, begins, which is the latest time that no
    // longer counts as today.
    AddReceipt("OLD", "P1", 10, 10, "oper_time", "'2026-03-09 23:59:59'");
    AddReceipt("PEND", "P1", 10, 10);
    AddReceipt("PR", "P1", -10, -10, "type, original", "3, 'PEND'");
    // Unpaid and not voided makes PR a request still waiting for a decision, and that alone blocks
    // a second one for PEND.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=0 WHERE id='PR'"));
    AddReceipt("REP", "P1", 10, 10);
    // The debt column acts as the amount later repaid on a line, not as what is still owed. A
    // value of 5 therefore marks REP as repaid.
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, debt, section) VALUES ('RL', 'REP', 5, '')"));

    const struct {
        const char *id;
        const char *message;
    } cases[] = {
        {"BR", "无法将其他门店的收费票据退费！"},
        {"VO", "该收费已作废，不能退费!"},
        {"UP", "该收费还未收费，不能退费!"},
        {"RF", "该收费单已经退费，不能再次退费!"},
        {"RR", "该收费是退费记录，不能退费!"},
        {"OLD", "该收费非今日收费，您无权限退费!"},
        {"PEND", "该收费单已有退费申请或者退费记录，不能再次被退费！"},
        {"REP", "该收费单已被还款，不能退费，请先对还款记录进行退费/作废操作！"},
    };
    const QString receipts = db.Value("SELECT COUNT(*) FROM receipt");
    // Refused before anything is asked.
    for (const auto &c : cases) {
        // Exactly one box per receipt shows that the first failing rule ends the request, without
        // a question or further messages.
        EXPECT_FALSE(commands->RequestRefund(c.id)) << c.id;
        EXPECT_EQ(TakeBoxes(), QStringList({QString::fromUtf8(c.message)})) << c.id;
    }
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt"), receipts);

    // The head office may refund a branch's receipt as far as the branch goes;
    // right 260 lifts the day.
    headOffice = 1;
    // BR is voided as well, so passing the branch rule brings it to the next refusal instead of a
    // refund.
    commands->RequestRefund("BR");
    EXPECT_EQ(TakeBoxes().last(), "该收费已作废，不能退费!");
    held.insert(260);
    EXPECT_TRUE(commands->RequestRefund("OLD"));
    // OLD was refused above for its date alone, so lifting that rule is enough for the request to
    // be written.
    EXPECT_FALSE(RefundOf("OLD").isEmpty());

    // Without the right nothing is asked.
    held.remove(213);
    EXPECT_FALSE(commands->RequestRefund("PEND"));
}

TEST_F(ChargeRefundTest, RequestWritesTheNegatedRefund)
{
    // Takes the day's first number, so the refund below becomes 000002. Tests that leave this line
    // out see 000001.
    LogReceipt("2026-03-10 08:00:00");
    AddReceipt("OLD", "P1", 100, 20);
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, discount_fee, fact_pay, debt, section) VALUES "
                        "('OLDL', 'OLD', 100, 20, 80, '')"));
    // Of the 150 paid, 100 are for this receipt and 50 settle an older debt. The refund mirrors
    // both: -150 in total and -50 in payBefore, with the score of 9 turned into -9.
    AddReceipt("R", "P1", 100, 150, "payBefore, score", "50, 9");
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, quantity, fee, discount_fee, fact_pay, ratio, section) "
                        "VALUES ('RL', 'R', '洗牙', 2, 100, 100, 100, 0.8, '')"));
    // Ties the 50 paid with R to line OLDL of the earlier receipt. Through this row the request
    // knows which debt to lower.
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail, repay, fact_pay, section) VALUES "
                        "('RP', 'R', 'OLDL', 'OLD', 50, '')"));
    // The user who makes the request becomes the refund's Receiver.
    userId = "CASHIER";

    ASSERT_TRUE(commands->RequestRefund("R"));

    const QString refund = RefundOf("R");
    // ROUND gives amounts a fixed text with two decimals, so rows can be compared as strings.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT fid, ROUND(fee_fact, 2), ROUND(fact_cash, 2), ROUND(payBefore, 2), score, "
                                     "type, ispayed, iscancel, note, Receiver, date FROM receipt WHERE id='%1'")
                          .arg(refund)),
              (QList<QStringList> {{"000002", "-150.00", "-150.00", "-50.00", "-9", "3", "0", "0",
                                    "退费原票据号：FR，退费原因：牙疼未治", "CASHIER", "20260310"}}));
    // Quantity and amounts change sign but the ratio stays 0.80, since a negated ratio would turn
    // the product positive again.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT ROUND(quantity, 2), ROUND(fee, 2), ROUND(fact_pay, 2), ROUND(ratio, 2) "
                                     "FROM detail WHERE receipt='%1'")
                          .arg(refund)),
              (QList<QStringList> {{"-2.00", "-100.00", "-100.00", "0.80"}}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT ROUND(fact_pay, 2) FROM repayment WHERE receipt='%1'").arg(refund)), "-50.00");
    // The line had 80 repaid. Taking back the 50 that came with R leaves 30, and this happens at
    // the request, before any approval.
    EXPECT_EQ(db.Value("SELECT ROUND(debt, 2) FROM detail WHERE id='OLDL'"), "30.00");
    // The refunded receipt waits unchanged.
    EXPECT_EQ(db.Value("SELECT type FROM receipt WHERE id='R'"), "0");
    EXPECT_EQ(logged.first(), QStringLiteral("新增 退费单 %1 新增退费申请，患者：患者P1,退费原票据号：FR。 20593").arg(refund));
    EXPECT_EQ(Announced().first(), QStringLiteral("%1 %2").arg(NET_CHARGE_RECEIPT_ADDED).arg(refund));
    EXPECT_EQ(Lengths().first(), 104);
    // The next receipt's number follows the refund's.
    EXPECT_EQ(Module().Numbering().MakeReceiptNo(1).value_or(""), "000003");

    // A pending refund blocks a second; a rejected one does not.
    EXPECT_FALSE(commands->RequestRefund("R"));
    // Sets by hand what a rejection sets on the refund, so the receipt is free for another
    // request.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE receipt SET iscancel=1 WHERE id='%1'").arg(refund)));
    boxes.clear();
    EXPECT_TRUE(commands->RequestRefund("R"));
    EXPECT_NE(RefundOf("R"), refund);
}

// A receipt of a patient another desk is deleting, or has deleted, gets no
// refund request: the user is told why and nothing is written.
TEST_F(ChargeRefundTest, PatientGoingGetsNoRefundRequest)
{
    AddReceipt("R", "P1", 100, 150);
    userId = "CASHIER";
    const QString receipts = db.Value("SELECT COUNT(*) FROM receipt");
    // The first change only flags the patient, the second removes the row. Both must end in the
    // same refusal, so a missing patient counts as deleted.
    for (const char *change : {"UPDATE patient SET deleting=1", "DELETE FROM patient"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(db.Exec(change));
        boxes.clear();
        EXPECT_FALSE(commands->RequestRefund("R"));
        EXPECT_TRUE(TakeBoxes().contains(QStringLiteral("该患者已被删除，无法进行保存操作！")));
        // Compares with the count before the loop, so a refund row written in either round would
        // show.
        EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt"), receipts);
        EXPECT_TRUE(Announced().isEmpty());
    }
}

TEST_F(ChargeRefundTest, FailedLogOrInsertWritesNothing)
{
    AddReceipt("R", "P1", 100, 100);
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, fee, section) VALUES ('RL', 'R', 100, '')"));
    // A null objId tells the caller that no log record was made. The request must then fail as a
    // whole, since a refund without its log line may not be stored.
    bus.AddHandler(PM_LOG_WRITE, [](intptr_t a, intptr_t) { reinterpret_cast<LOG_RECORD *>(a)->objId = nullptr; });
    EXPECT_FALSE(commands->RequestRefund("R"));
    EXPECT_EQ(TakeBoxes().last(), "新退费日志生成失败，新退费失败，请重新退费！");
    // One receipt and one line are the rows this test inserted, so neither the refund nor its
    // negated line remains.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt"), "1");
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM detail"), "1");
    EXPECT_TRUE(Announced().isEmpty());
}

TEST_F(ChargeRefundTest, PaymentDialogSplitsTheRefund)
{
    // Four other methods with 1, 2, 3 and 4, while the dialog has three rows for them. The
    // distinct amounts show which three were taken and in what order.
    AddReceipt("R", "P1", 100, 100, "fact_gift, other1, other2, other3, giftnote",
               "1, 2, 3, 4, '券'");
    ASSERT_TRUE(commands->RequestRefund("R"));
    const QString refund = RefundOf("R");
    // Only the refund's id is given. The dialog reads the amounts from the database when it
    // initialises.
    CDlgRefundPayment dialog(Module(), {refund, {}, {}, {}, {}});
    ASSERT_TRUE(dialog.Initialise());
    EXPECT_EQ(dialog.Text(3028), "-100.00");
    // Four methods paid: the first three are shown.
    EXPECT_EQ(QStringList({dialog.Text(3062), dialog.Text(3063), dialog.Text(3064)}),
              QStringList({"赠  券", "其他1", "其他2"}));
    EXPECT_EQ(QStringList({dialog.Text(3068), dialog.Text(3069), dialog.Text(3070)}),
              QStringList({"-1.00", "-2.00", "-3.00"}));
    EXPECT_EQ(dialog.Text(3065), "券");
    // Each method combo has its amount field at its own id plus 6, so 3062 belongs to 3068.
    // Choosing the entry for none disables the amount.
    for (int id : {3062, 3063, 3064}) {
        auto *combo = static_cast<QComboBox *>(dialog.Control(id));
        combo->setCurrentIndex(combo->findText("无"));
        EXPECT_FALSE(dialog.Control(id + 6)->isEnabled());
    }
    // Cash in 3005 is always what the other parts leave: -100 less -40 gives -60.00. The three
    // methods are set to none by now and take no share.
    dialog.SetText(3007, "-40");
    EXPECT_EQ(dialog.Text(3005), "-60.00");
    dialog.SetText(3005, "5");   // typed cash is replaced
    EXPECT_EQ(dialog.Text(3005), "-60.00");

    // Two rows on "无" are duplicates.
    dialog.OnConfirm();
    EXPECT_EQ(TakeBoxes().last(), "有重复的支付方式，请重新选择！");
    // A refused confirmation leaves the result at 0 and the refund undecided, so the user can
    // correct the rows.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(db.Value(QStringLiteral("SELECT ispayed FROM receipt WHERE id='%1'").arg(refund)), "0");
}

// A refund of 100.00 pays out: a bank part that is no signed amount, is
// positive, or pays out more than the refund is refused before anything is
// stored; "-40" pays 40 to the bank card and 60 in cash.
TEST_F(ChargeRefundTest, RefundPartsAreNegativeAmountsWithinTheRefund)
{
    AddReceipt("R", "P1", 100, 100);
    ASSERT_TRUE(commands->RequestRefund("R"));
    const QString refund = RefundOf("R");
    // The cases share one refund, so the accepted one has to stand last: once it is stored, the
    // refund is decided and later rows would be refused for that reason.
    const struct {
        const char *bank;
        const char *told;   // null: stored
    } cases[] = {
        {"-40元", "请输入正确的金额！"},
        {"-1,000", "请输入正确的金额！"},
        {"abc", "请输入正确的金额！"},
        {"40", "退费金额应填负数（如 -40.00），请重新填写！"},
        {"-140", "各退费方式合计超过本次退费金额 -100.00，请重新填写！"},
        {"-40", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bank);
        // A new dialog for each case, so no text typed in an earlier case carries over.
        CDlgRefundPayment dialog(Module(), {refund, {}, {}, {}, {}});
        ASSERT_TRUE(dialog.Initialise());
        dialog.SetText(3007, QString::fromUtf8(c.bank));
        boxes.clear();
        dialog.OnConfirm();
        const QString stored = QStringLiteral("SELECT ispayed, ROUND(fact_cash, 2), ROUND(fact_creditcard, 2) "
                                              "FROM receipt WHERE id='%1'").arg(refund);
        if (c.told) {
            // The one box is the refusal, without the question whether the payment is right, so
            // the amounts are checked before the user is asked.
            EXPECT_EQ(TakeBoxes(), QStringList(QString::fromUtf8(c.told)));
            EXPECT_EQ(db.Rows(stored).value(0).value(0), "0");
        } else {
            EXPECT_EQ(TakeBoxes().first(), "请确认退费方式填写是否正确？");
            // The cash part was not typed. It is the remainder, -100 less -40, and is stored with
            // the card part.
            EXPECT_EQ(db.Rows(stored), (QList<QStringList>{{"1", "-60.00", "-40.00"}}));
        }
    }
}

TEST_F(ChargeRefundTest, ApprovalStoresPaymentAndMarksReceipt)
{
    AddReceipt("R", "P1", 100, 100);
    // Gives the patient something besides R, so the totals at the end differ from zero.
    AddReceipt("K", "P1", 30, 20);
    ASSERT_TRUE(commands->RequestRefund("R"));
    const QString refund = RefundOf("R");
    // The receiver is the person named in the approval's log line, checked below as 员工C1.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET Receiver='C1' WHERE type=3"));
    CFormRefund &review = OpenReview();
    // Three rows: the heading, the one refund and the totals.
    ASSERT_EQ(review.Grid()->GetRowCount(), 3);
    EXPECT_EQ(review.Grid()->GetItemText(1, 11), "退费申请");
    EXPECT_EQ(review.Grid()->GetItemBkColour(1, 0), QColor(172, 214, 255));
    EXPECT_EQ(review.Grid()->GetItemText(1, 2), "2026-03-10");

    // A failing store: the module's message, nothing approved.
    ASSERT_TRUE(db.Exec("ALTER TABLE charge_total RENAME TO charge_total_gone"));
    // Stays set for the second approval below, which therefore fills in the same -40 and the same
    // bank again.
    PayWith([](CDlgRefundPayment &dialog) {
        dialog.SetText(3007, "-40");
        static_cast<QComboBox *>(dialog.Control(3061))->addItem("工行");
        static_cast<QComboBox *>(dialog.Control(3061))->setCurrentIndex(1);
    });
    Focus(1);
    boxes.clear();
    review.OnApprove();
    EXPECT_EQ(TakeBoxes(), QStringList({QStringLiteral("确定要审核通过该退费记录：000001 吗?"),
                                        "请确认退费方式填写是否正确？",
                                        "此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！"}));
    // Neither the refund's payment nor type 3 on the receipt remains, so the refund can still be
    // approved.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.ispayed, o.type FROM receipt r, receipt o WHERE r.id='%1' AND o.id='R'").arg(refund)),
              (QList<QStringList> {{"0", "0"}}));
    // A failed approval must not have asked the card module to give anything back.
    EXPECT_TRUE(cardVoids.isEmpty());

    ASSERT_TRUE(db.Exec("ALTER TABLE charge_total_gone RENAME TO charge_total"));
    fakes.sent.clear();
    // The focus set before the first attempt still stands, so this approves the same refund again.
    review.OnApprove();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT ispayed, ROUND(fact_cash, 2), ROUND(fact_creditcard, 2), banknote "
                                     "FROM receipt WHERE id='%1'")
                          .arg(refund)),
              (QList<QStringList> {{"1", "-60.00", "-40.00", "工行"}}));
    EXPECT_EQ(db.Value("SELECT type FROM receipt WHERE id='R'"), "3");
    // R and its refund cancel out and K remains. The sum is 100 + 20 - 100 = 20, the fees due are
    // 100 + 30 - 100 = 30, and the balance is 20 - 30 = -10.
    EXPECT_EQ(db.Rows("SELECT ROUND(sum, 2), ROUND(balance, 2) FROM charge_total WHERE client='P1'"),
              (QList<QStringList> {{"20.00", "-10.00"}}));
    EXPECT_EQ(cardVoids, QStringList({"R>" + refund}));
    EXPECT_TRUE(logged.contains(QStringLiteral("退费成功 退费单 %1 退费成功，患者：患者P1, 退费单:000001, 员工C1 20594").arg(refund)));
    // The announcement turns the row at once.
    EXPECT_EQ(review.Grid()->GetItemText(1, 11), "已退费");
    EXPECT_EQ(review.Grid()->GetItemBkColour(1, 0), QColor(Qt::white));

    // Decided: neither approved again nor rejected.
    boxes.clear();
    review.OnApprove();
    review.OnReject();
    // The state is checked after the question but before the payment dialog, so no payment
    // question appears among the boxes.
    EXPECT_EQ(TakeBoxes(), QStringList({QStringLiteral("确定要审核通过该退费记录：000001 吗?"), "该退费已审核，不能再次通过！",
                                        QStringLiteral("确定要【驳回】该退费记录：000001 吗?"), "该退费已审核，不能再次驳回！"}));
}

// The card part is given back on the approval's connection: with it, or,
// when the card module cannot, not at all and asked again by the repair pass.
TEST_F(ChargeRefundTest, CardPartGoesBackWithTheApprovalOrIsRetried)
{
    // Receives a row on the connection the approval passes in, which shows whether the card's
    // writes share the fate of its answer.
    ASSERT_TRUE(db.Exec("CREATE TABLE card_back (receipt char(32))"));
    int told = 0;
    bus.AddHandler(PM_CARD_VOID_RECEIPT, [this, &told](intptr_t a, intptr_t b) {
        // After the fixture's card module, which notes the call.
        const auto *cardVoid = reinterpret_cast<const CARD_VOID *>(a);
        if (cardVoid->connection) {
            // Written before the answer: a refusal must take it back.
            cardVoid->connection->Execute(
                QStringLiteral("INSERT INTO card_back VALUES('%1')").arg(QString::fromUtf8(cardVoid->voidId)).toUtf8().constData());
            // Runs only once the approval is committed, so the counter must stay 0 when the card
            // module refuses.
            if (cardVoid->afterCommit)
                *cardVoid->afterCommit = [&told] { ++told; };
        }
        *reinterpret_cast<int32_t *>(b) = cardAnswer;
    });
    // Does what the review window does without its dialogs: requests the refund, loads it, marks
    // it paid and stores it. The lease ends before StorePayment, so the loading connection is not
    // held during the store.
    const auto approve = [this](const char *refunded) {
        EXPECT_TRUE(commands->RequestRefund(refunded));
        CReceiptRecord refund;
        {
            CRecordsetLease lease(&CTestBus::BusSend);
            EXPECT_TRUE(ReceiptQueries::LoadReceipt(lease.Get(), RefundOf(refunded), refund));
        }
        refund.SetIspayed(1);
        return CChargeRefunds(Module()).StorePayment(refund, QStringLiteral("员工C1"));
    };
    // The whole amount was paid by card, so the approval depends on the card module for giving it
    // back.
    AddReceipt("R", "P1", 100, 100, "fact_card, fact_cash", "100, 0");
    AddReceipt("S", "P1", 100, 100, "fact_card, fact_cash", "100, 0");

    cardAnswer = 0;
    // The approval itself stands although the card part failed. The caller learns of it through
    // CardPending instead of Failed.
    EXPECT_EQ(approve("R"), CChargeRefunds::Stored::CardPending);
    const QString pending = RefundOf("R");
    // Paid with bCheck 0 is the mark by which the repair pass finds the refund again.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT ispayed, bCheck FROM receipt WHERE id='%1'").arg(pending)),
              (QList<QStringList> {{"1", "0"}}));
    // The row was inserted before the module answered 0, so an empty table means that the write
    // was undone while the approval was kept.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM card_back"), "0");
    EXPECT_EQ(told, 0);

    cardAnswer = 1;
    EXPECT_EQ(approve("S"), CChargeRefunds::Stored::Done);
    EXPECT_EQ(db.Rows("SELECT receipt FROM card_back"), (QList<QStringList> {{RefundOf("S")}}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT bCheck FROM receipt WHERE id='%1'").arg(RefundOf("S"))), "1");
    EXPECT_EQ(told, 1);

    // The repair pass asks once more for the pending one only.
    cardVoids.clear();
    bus.Send(PM_TABLE_MAINTAIN, 0, 0);
    // S already has bCheck 1 and is left alone. Asking for it again would credit the card twice.
    EXPECT_EQ(cardVoids, QStringList({"R>" + pending}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT bCheck FROM receipt WHERE id='%1'").arg(pending)), "1");
}

// A decision's log lines are written on its connection before the commit:
// a decision whose connection dies at the commit leaves neither the
// decision nor a line, and the retry stores both once.
TEST_F(ChargeRefundTest, DecisionLostAtCommitLeavesNoLogLine)
{
    // The lines column is the number of log lines a full decision writes: two for an approval, one
    // for a rejection. The expected state differs as well, since one sets ispayed and the other
    // iscancel.
    const struct {
        const char *receipt;
        bool approve;
        int lines;
        QStringList decided;   // ispayed, iscancel of the refund
    } cases[] = {{"A", true, 2, {"1", "0"}}, {"J", false, 1, {"0", "1"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.receipt);
        AddReceipt(c.receipt, "P1", 100, 100);
        ASSERT_TRUE(commands->RequestRefund(c.receipt));
        const QString refund = RefundOf(c.receipt);
        CChargeRefunds refunds(Module());
        refunds.runPayment = ConfirmedAsFilled();
        const CChargeRefunds::RefundRow row{refund, "P1", c.receipt, "000001", "x"};
        const auto decide = [&] { return c.approve ? refunds.ApproveRefund(row) : refunds.RejectRefund(row); };
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM operlog WHERE token=%1").arg(NET_CHARGE_RECEIPT_CHANGED);
        const QString state = QStringLiteral("SELECT ispayed, iscancel FROM receipt WHERE id='%1'").arg(refund);

        // Counts down with each log line, and the connection is ended when it reaches 0. Set to
        // the full number, it lets the decision write its lines and then lose the commit.
        logLinesBeforeKill = c.lines;
        EXPECT_FALSE(decide());
        // Proves that the lines were written and the connection was ended, so the failure did not
        // come from an earlier refusal.
        EXPECT_EQ(logLinesBeforeKill, 0);
        EXPECT_EQ(db.Value(lines), "0");
        EXPECT_EQ(db.Rows(state), (QList<QStringList>{{"0", "0"}}));

        // The counter is used up, so this try runs through. Exactly the expected number of lines
        // shows that nothing remained of the first attempt.
        EXPECT_TRUE(decide());
        EXPECT_EQ(db.Value(lines), QString::number(c.lines));
        EXPECT_EQ(db.Rows(state), QList<QStringList>{c.decided});
        // The second case counts the same kind of line, so it has to start from none.
        ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM operlog WHERE token=%1").arg(NET_CHARGE_RECEIPT_CHANGED)));
    }
}

// Each money path of the refunds and another desk's transaction hold a row
// the other wants; the other has written more, so the server ends the
// path's transaction for the deadlock. The path runs once more from what it
// was given: its rows and log lines written once, the void's number the one
// the first run took.
TEST_F(ChargeRefundTest, AReversalEndedByADeadlockRunsOnceMore)
{
    // One receipt for each path: V is voided, R gets a request, A an approval and J a rejection.
    // No case changes what another one needs.
    for (const char *id : {"V", "R", "A", "J"})
        AddReceipt(id, "P1", 100, 100);
    // These two requests take 000001 and 000002. The void below therefore gets 000003 and the
    // request for R gets 000004, unless a repeated run uses up a number.
    ASSERT_TRUE(commands->RequestRefund("A"));
    ASSERT_TRUE(commands->RequestRefund("J"));
    CChargeRefunds refunds(Module());
    refunds.runPayment = ConfirmedAsFilled();
    const auto row = [this](const char *refunded) {
        return CChargeRefunds::RefundRow{RefundOf(refunded), "P1", refunded, "000001", "x"};
    };
    const struct {
        const char *path;
        std::function<bool()> run;
        // GROUP_CONCAT joins the values of the rows found, so a path stored twice would show a
        // list instead of one value. For the void, 0000031 is number 000003 followed by iscancel
        // 1.
        const char *stored;   // what the path wrote, read back
        const char *written;
        int lines;
    } cases[] = {
        {"void",
         [] {
             bool stored = false;
             CancelReceipt(&CTestBus::BusSend, "V", false, nullptr, nullptr, &stored);
             return stored;
         },
         "SELECT CONCAT(GROUP_CONCAT(c.fid), v.iscancel) FROM receipt c, receipt v WHERE c.original='V' AND v.id='V'",
         "0000031", 2},
        {"request", [this] { return commands->RequestRefund("R"); },
         "SELECT GROUP_CONCAT(fid) FROM receipt WHERE original='R'", "000004", 1},
        {"approval", [&] { return refunds.ApproveRefund(row("A")); },
         "SELECT CONCAT(r.ispayed, a.type) FROM receipt r, receipt a WHERE r.original='A' AND a.id='A'", "13", 2},
        {"rejection", [&] { return refunds.RejectRefund(row("J")); },
         "SELECT GROUP_CONCAT(iscancel) FROM receipt WHERE original='J'", "1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The helper desk is built anew for each path, so the tables of the one before have to go
        // first.
        ASSERT_TRUE(db.Exec("DROP TABLE IF EXISTS deadlock_pair, deadlock_bulk"));
        CDeadlockingDesk otherDesk(db);
        ASSERT_TRUE(otherDesk.IsReady());
        int crossed = 0;
        // Only the first log line sets up the deadlock. Later ones, including those of the second
        // run, just count and pass, otherwise the repeated run would meet a deadlock too.
        beforeLogLine = [&](IDbRecordset *rs) { return crossed++ > 0 || otherDesk.Cross(rs); };
        const QString lines = db.Value("SELECT COUNT(*) FROM operlog");
        EXPECT_TRUE(c.run());
        // The function refers to locals of this round, so it must be cleared before they go out of
        // scope.
        beforeLogLine = nullptr;
        // The other desk must have won, which shows that the server ended the path's transaction
        // and not the other one.
        EXPECT_TRUE(otherDesk.Committed()) << otherDesk.Error().toStdString();
        EXPECT_GT(crossed, 1);
        EXPECT_EQ(db.Value(QString::fromUtf8(c.stored)), c.written);
        // Measured as a difference because earlier cases leave their lines in the table. Lines of
        // the ended run would make it too large.
        EXPECT_EQ(db.Value("SELECT COUNT(*) FROM operlog").toInt() - lines.toInt(), c.lines);
    }
}

// An approval whose log line is refused stores nothing and leaves the
// refund as the desk gave it, so the next try writes its payment rather
// than finding nothing changed and saying it stored.
TEST_F(ChargeRefundTest, ARefusedApprovalIsWrittenByTheNextTry)
{
    AddReceipt("R", "P1", 100, 100);
    ASSERT_TRUE(commands->RequestRefund("R"));
    const QString id = RefundOf("R");
    CReceiptRecord refund;
    {
        CRecordsetLease lease(&CTestBus::BusSend);
        ASSERT_TRUE(lease && ReceiptQueries::LoadReceipt(lease.Get(), id, refund));
    }
    // The decision and the new split exist only in this record so far. The database still has the
    // request's values, with all 100 in cash.
    refund.SetIspayed(1);
    refund.SetFactCash(-60);
    refund.SetFactCreditcard(-40);
    const QString state = QStringLiteral("SELECT ispayed, ROUND(fact_cash, 2), ROUND(fact_creditcard, 2) FROM receipt "
                                         "WHERE id='%1'")
                              .arg(id);
    CChargeRefunds refunds(Module());
    // Refuses the log line while the approval's transaction is open, which must undo the payment
    // already written.
    beforeLogLine = [](IDbRecordset *) { return false; };
    EXPECT_EQ(refunds.StorePayment(refund, "x"), CChargeRefunds::Stored::Failed);
    beforeLogLine = nullptr;
    EXPECT_EQ(db.Rows(state), (QList<QStringList>{{"0", "-100.00", "0.00"}}));

    // Passes the same record object again on purpose. If the failed try had marked its fields as
    // stored, this one would find no change and leave ispayed at 0.
    EXPECT_NE(refunds.StorePayment(refund, "x"), CChargeRefunds::Stored::Failed);
    EXPECT_EQ(db.Rows(state), (QList<QStringList>{{"1", "-60.00", "-40.00"}}));
    // The mark on the refunded receipt belongs to the same store, so it must follow on the second
    // try too.
    EXPECT_EQ(db.Value("SELECT type FROM receipt WHERE id='R'"), "3");
}

TEST_F(ChargeRefundTest, DecisionsElsewhereAreRefused)
{
    AddReceipt("R", "P1", 100, 100);
    ASSERT_TRUE(commands->RequestRefund("R"));
    const QString refund = RefundOf("R");
    CDlgRefundPayment dialog(Module(), {refund, {}, {}, {}, {}});
    ASSERT_TRUE(dialog.Initialise());
    // Another reviewer approves while this dialog is open.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE receipt SET ispayed=1 WHERE id='%1'").arg(refund)));
    // The dialog loaded the refund while it was still open. Confirming has to look at the stored
    // row again and not rely on what was read then.
    boxes.clear();
    dialog.OnConfirm();
    EXPECT_EQ(TakeBoxes().last(), "该退费已审核，不能再次通过！");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The approval elsewhere was imitated by ispayed alone, so type 0 shows that this dialog wrote
    // nothing of its own.
    EXPECT_EQ(db.Value("SELECT type FROM receipt WHERE id='R'"), "0");

    // Rejection of an undecided refund.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE receipt SET ispayed=0 WHERE id='%1'").arg(refund)));
    CChargeRefunds refunds(Module());
    EXPECT_TRUE(refunds.RejectRefund({refund, "P1", "R", "000001", "x"}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT iscancel FROM receipt WHERE id='%1'").arg(refund)), "1");
    EXPECT_EQ(logged.last(), QStringLiteral("退费失败 退费单 %1 退费失败，患者：患者P1, 退费单:000001, x 20594").arg(refund));
}

// A rejected refund moved no money: the debts the request lowered are
// given back, and no sum counts the rejected refund, repairs included.
TEST_F(ChargeRefundTest, RejectionGivesBackWhatTheRequestTook)
{
    params["ChargeCompact"] = "1";
    AddReceipt("OLD", "P1", 100, 20);
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, discount_fee, fact_pay, debt, section) VALUES "
                        "('OLDL', 'OLD', '补牙', 100, 20, 50, '')"));
    AddReceipt("R", "P1", 100, 60, "payBefore", "50");
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail, repay, fact_pay, section) VALUES "
                        "('RP', 'R', 'OLDL', 'OLD', 50, '')"));
    // Matches the two receipts: 20 + 60 paid is 80, and less the 200 due that leaves -120.
    ASSERT_TRUE(db.Exec("INSERT INTO charge_total (id, client, sum, balance) VALUES ('T1', 'P1', 80, -120)"));
    // Collects the figures a refund could disturb: the patient's totals, the repaid amount of the
    // old line and the year's income for March. Months count from 0, so March is rows[2], and the
    // size is checked before that index is used.
    const auto state = [this] {
        CChargeReports reports(&CTestBus::BusSend, reinterpret_cast<MODULE_HANDLE>(0x51));
        const STAT_QUERY query {1, reinterpret_cast<MODULE_HANDLE>(0x51), {2026, 0, 0}, 1};
        STAT_MONTH_ROWS rows;
        reports.SumYearIncome(&query, &rows);
        return QStringList {db.Value("SELECT CONCAT(ROUND(sum, 2), '/', ROUND(balance, 2)) FROM charge_total"),
                            db.Value("SELECT ROUND(debt, 2) FROM detail WHERE id='OLDL'"),
                            rows.size() == 12 ? QString::number(rows[2].value[0]) : QString()};
    };
    // March income is 80, the same 20 + 60 that were paid, and has to stay so after the rejection.
    const QStringList before {"80.00/-120.00", "50.00", "80"};
    ASSERT_EQ(state(), before);

    ASSERT_TRUE(commands->RequestRefund("R"));
    const QString refund = RefundOf("R");
    // The request alone already took the 50 off the old line, so this is what the rejection has to
    // put back.
    EXPECT_EQ(db.Value("SELECT ROUND(debt, 2) FROM detail WHERE id='OLDL'"), "0.00");
    fakes.sent.clear();
    CChargeRefunds refunds(Module());
    ASSERT_TRUE(refunds.RejectRefund({refund, "P1", "R", "000001", "x"}));
    EXPECT_EQ(state(), before);
    // Other windows showing the old line need to hear of its change too, not just of the refund's.
    EXPECT_TRUE(Announced().contains(QStringLiteral("%1 OLDL").arg(NET_CHARGE_DETAIL_CHANGED)));

    // The repair passes agree, and a second rejection changes nothing.
    bus.Send(PM_TABLE_MAINTAIN, 0, 0);
    EXPECT_TRUE(commands->CheckPatientCharges("P1"));
    EXPECT_EQ(state(), before);
    boxes.clear();
    // Without the refusal a second rejection would give the 50 back again and raise the line to
    // 100.
    EXPECT_FALSE(refunds.RejectRefund({refund, "P1", "R", "000001", "x"}));
    EXPECT_EQ(state(), before);
}

TEST_F(ChargeRefundTest, ReviewListsRefundsOfTheRange)
{
    // Each row gives id, number, patient, fee due, fee paid, paid, voided, date, original and
    // section. A and B belong in the first list, and each of the others misses it for one reason.
    const char *rows[] = {
        "'A','F1','P1',-10,-10,0,0,'20260310','X1',''",
        "'B','F2','P2',-20,-20,0,1,'20260310','X2',''",   // rejected: counted in the totals
        "'C','F3','P1',-30,-30,1,0,'20260301','X3',''",   // an earlier day
        "'D','F4','P1',-40,-40,0,0,'20260310','X4','B2'", // another branch
        "'E','F5','P1',-50,-50,1,0,'20260310','',''",     // a refunded receipt, not a refund
    };
    for (const char *values : rows)
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt (id, fid, Client, fee_need, fee_fact, ispayed, iscancel, "
                                           "date, original, section) VALUES (%1)")
                                .arg(values)));
    // Gives E type 3 too, so only its empty original can keep it out of the list.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET type=3"));
    CFormRefund &review = OpenReview();
    EXPECT_EQ(Column(0), QStringList({"F1", "F2", "合计"}));
    // -10 and -20 make -30.00: the rejected refund still counts in this total.
    EXPECT_EQ(Column(3).last(), "-30.00");
    EXPECT_EQ(Column(11).mid(0, 2), QStringList({"退费申请", "退费失败"}));
    EXPECT_EQ(review.Grid()->GetItemBkColour(2, 0), QColor(250, 207, 130));

    // Control 2072 is the start of the range. Moved to 1 March, it brings in F3 and leaves the
    // others listed.
    static_cast<QDateEdit *>(review.Control(2072))->setDate(QDate(2026, 3, 1));
    review.Query();
    EXPECT_EQ(Column(0), QStringList({"F1", "F2", "F3", "合计"}));
    // The third entry lists approved refunds, and F3 is the one paid row left by the range and the
    // branch.
    static_cast<QComboBox *>(review.Control(1062))->setCurrentIndex(2);
    review.Query();
    EXPECT_EQ(Column(0), QStringList({"F3", "合计"}));
    // Right 1880: today only, whatever the pickers say.
    held.insert(1880);
    // With the state filter back on its first entry, the missing F3 can only be due to the right,
    // since the start date still says 1 March.
    static_cast<QComboBox *>(review.Control(1062))->setCurrentIndex(0);
    review.Query();
    EXPECT_EQ(Column(0), QStringList({"F1", "F2", "合计"}));
}

TEST_F(ChargeRefundTest, HeadOfficeFiltersByBranch)
{
    // One refund for the office's own empty section and one for each of two branches.
    for (const char *values : {"'L','FL',''", "'S','FS','d1'", "'B','FB','d2'"})
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt (id, fid, section, type, date, original) VALUES "
                                           "(%1, 3, '20260310', 'X')")
                                .arg(values)));
    // Set before the window opens, because the branch list is filled while it initialises.
    headOffice = 1;
    hasDirectory = true;
    // d3 differs in its kind, 5 instead of 4 in the upper half, and d4 in the flag after it. Both
    // must be missing from the branch list.
    domains = {new DOMAIN_ITEM{"d1", "", "上海", 4 << 16, 0, ""}, new DOMAIN_ITEM{"d2", "", "北京", 4 << 16, 0, ""},
               new DOMAIN_ITEM{"d3", "", "技工所", 5 << 16, 0, ""}, new DOMAIN_ITEM{"d4", "", "停用", 4 << 16, 1, ""}};
    QSet<QString> allowed;
    // Answers from the set at the time of the call, so changing allowed is enough before the
    // window is opened again.
    bus.AddHandler(PM_STAFF_SECTION_ALLOWED, [&allowed](intptr_t a, intptr_t b) {
        *reinterpret_cast<int32_t *>(b) = allowed.contains(QString::fromUtf8(reinterpret_cast<const char *>(a))) ? 1 : 0;
    });
    auto branches = [this] {
        QStringList names;
        auto *combo = static_cast<QComboBox *>(form->Control(2041));
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        return names;
    };
    CFormRefund &review = OpenReview();
    EXPECT_EQ(branches(), QStringList({"全部", "上海", "北京"}));
    QStringList all = Column(0);
    // The refunds share a date, so their order is not fixed and they are sorted before comparing.
    // The totals row is left out of the sort to stay last.
    std::sort(all.begin(), all.end() - 1);
    EXPECT_EQ(all, QStringList({"FB", "FL", "FS", "合计"}));
    // Index 0 stands for all branches, so 2 is 北京, which is d2.
    static_cast<QComboBox *>(review.Control(2041))->setCurrentIndex(2);
    review.Query();
    EXPECT_EQ(Column(0), QStringList({"FB", "合计"}));

    // Right 1882: the branches this user may see, and with none nothing.
    held.insert(1882);
    allowed = {"d1"};
    OpenReview();
    EXPECT_EQ(branches(), QStringList({"全部", "上海"}));
    EXPECT_EQ(Column(0), QStringList({"FS", "合计"}));
    allowed.clear();
    OpenReview();
    EXPECT_EQ(Column(0), QStringList({"合计"}));
}

// Each receipt but NR fails one of the rules on its own state. NR passes those and is stopped only
// by the missing permission, which therefore stands last.
TEST_F(ChargeRefundTest, VoidRefusalsAndVoid)
{
    AddReceipt("BR", "P1", 10, 10, "section", "'B2'");
    AddReceipt("VO", "P1", 10, 10, "iscancel", "1");
    AddReceipt("PD", "P1", 10, 10);
    AddReceipt("REP", "P1", 10, 10, "ispayed", "0");
    ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=0 WHERE id='REP'"));
    // The amount of 5 in the debt column is what marks REP as repaid, as in the refund refusals.
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, debt, section) VALUES ('RL', 'REP', 5, '')"));
    AddReceipt("NR", "P1", 10, 10);
    ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=0 WHERE id='NR'"));
    const struct {
        const char *id;
        const char *message;
        int mayDelete;
    } cases[] = {
        {"BR", "无法作废其他门店的收费票据！", 1},
        {"VO", "该数据收费记录已经被作废了!", 1},
        {"PD", "该数据收费记录已经收费，不能作废，请选择退费!", 1},
        {"REP", "该收费单已被还款，不能作废！", 1},
        {"NR", "该操作超出您的权限范围!", 0},
    };
    for (const auto &c : cases) {
        mayDelete = c.mayDelete;
        EXPECT_FALSE(commands->Void(c.id)) << c.id;
        EXPECT_EQ(TakeBoxes(), QStringList({QString::fromUtf8(c.message)})) << c.id;   // refused before the question
    }
    // A void writes a second receipt that points back through original, so none of these may exist
    // after the refusals.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE original<>''"), "0");
    mayDelete = 1;
    EXPECT_TRUE(commands->Void("NR"));
    EXPECT_EQ(db.Value("SELECT iscancel FROM receipt WHERE id='NR'"), "1");
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE original='NR'"), "1");
    // Without refunds a paid receipt may be voided.
    params["ChargeRefund"] = "0";
    // The module is dropped and the commands are built on a new one, so that the changed parameter
    // takes effect.
    module.reset();
    commands = std::make_unique<CChargeHistoryCommands>(Module(), nullptr);
    // The same receipt was refused above because it is paid. With refunds switched off there is no
    // other way to reverse it.
    EXPECT_TRUE(commands->Void("PD"));
    EXPECT_EQ(db.Value("SELECT iscancel FROM receipt WHERE id='PD'"), "1");
}

// Another desk changes the receipt after the refusals were read and before
// the void locks it: the refusals are asked again on the locked row.
TEST_F(ChargeRefundTest, VoidRefusalsHoldOnTheLockedRow)
{
    // Each statement makes a different refusal true, so each rule has to be among those repeated
    // on the locked row.
    const struct {
        const char *otherDesk;
        const char *message;
    } cases[] = {
        {"UPDATE receipt SET ispayed=1 WHERE id='%1'", "该数据收费记录已经收费，不能作废，请选择退费!"},
        {"INSERT INTO detail (id, receipt, debt, section) VALUES ('%1L', '%1', 5, '')", "该收费单已被还款，不能作废！"},
        {"UPDATE receipt SET section='B2' WHERE id='%1'", "无法作废其他门店的收费票据！"},
        {"UPDATE receipt SET iscancel=1 WHERE id='%1'", "该数据收费记录已经被作废了!"},
    };
    // The permission on the stamp, the last check before the question and
    // the void, is where the other desk comes in.
    QString otherDesk;
    // Runs the other desk's statement once and then clears it, so asking for the permission again
    // does not repeat the change.
    bus.AddHandler(PM_STAFF_CAN_DELETE, [this, &otherDesk](intptr_t, intptr_t) {
        if (!otherDesk.isEmpty()) {
            ASSERT_TRUE(db.Exec(otherDesk));
        }
        otherDesk.clear();
    });
    int n = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("U%1").arg(++n);
        // Unpaid, undamaged by any other rule, and with an id of its own, so the first reading
        // finds nothing to refuse.
        AddReceipt(id, "P1", 10, 0, "ispayed", "0");
        // QString::arg replaces each place marked %1, so the INSERT of the second case gets both
        // its line id U2L and its receipt U2.
        otherDesk = QString::fromUtf8(c.otherDesk).arg(id);
        commands->Void(id);
        // The refusal comes after the question, so it is the last box and not the only one.
        EXPECT_EQ(TakeBoxes().last(), QString::fromUtf8(c.message)) << n;
        EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE original='%1'").arg(id)), "0") << n;
    }
    // U4 was voided by the other desk's own statement, which is why it is left out of the count.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE iscancel=1 AND id<>'U4'"), "0");
}

TEST_F(ChargeRefundTest, PrintPointsRevisitAndBranchCopies)
{
    AddReceipt("A", "P1", 10, 10);
    AddReceipt("G", "P1", 10, 10, "type", "1");
    AddReceipt("Z", "P1", 0, 0);
    AddReceipt("S", "P1", 10, 10, "score", "1");
    AddReceipt("X", "P1", 10, 10, "iscancel", "1");
    AddReceipt("BR", "P1", 10, 10, "section", "'B2'");
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, section) VALUES ('BL', 'BR', 'B2')"));
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, section) VALUES ('BP', 'BR', 'B2')"));

    // The focused receipt is added after the checked ones unless it is among them: A with A prints
    // once, G with A prints both. In these rows the last receipt decides the form, so A,G uses the
    // registration form of type 1 and G,A the ordinary one.
    const struct {
        QStringList checked;
        const char *focused;
        bool second;
        const char *line;
    } prints[] = {
        {{"A", "G"}, "", false, "PrintReceipt 挂号费 A,G"},
        {{"A"}, "A", false, "PrintReceipt 收费收据 A"},
        {{"G"}, "A", false, "PrintReceipt 收费收据 G,A"},
        {{}, "G", true, "PrintReceipt 收费收据2 G"},
    };
    for (const auto &p : prints) {
        capture.Clear();
        commands->Print(p.checked, p.focused, p.second);
        EXPECT_EQ(capture.LinesStartingWith("PrintReceipt"), QStringList({p.line}));
    }
    capture.Clear();
    // With nothing checked and nothing focused the user gets a message and no print starts.
    commands->Print({}, "", false);
    EXPECT_TRUE(capture.LinesStartingWith("PrintReceipt").isEmpty());
    EXPECT_EQ(TakeBoxes().last(), "请至少选中一个收费单，或者通过复选框选中多个收费单，进行打印！");

    // Points: refused before the card module is asked.
    EXPECT_FALSE(commands->Points("Z"));
    EXPECT_FALSE(commands->Points("S"));
    EXPECT_EQ(TakeBoxes(), QStringList({"无实收金额，不能进行积分操作！", "该收费单已经有积分，不能再进行积分操作！"}));
    EXPECT_EQ(pointsAsked, 0);
    EXPECT_TRUE(commands->Points("A"));
    // The 12 points given by the fixture's store function become the receipt's score.
    EXPECT_EQ(db.Value("SELECT score FROM receipt WHERE id='A'"), "12");

    // Revisit.
    commands->Revisit("A");
    EXPECT_EQ(reviews, (QList<QStringList> {{"P1", "D1", "A", "2", "20260310"}}));
    // A voided receipt and one that does not exist get the same message, and neither produces a
    // revisit.
    for (const char *id : {"X", "GONE"}) {
        commands->Revisit(id);
        EXPECT_EQ(TakeBoxes().last(), "收费不存在，或者收费已作废，无法生成回访记录！") << id;
    }
    EXPECT_EQ(reviews.size(), 1);

    // Another branch's copy goes with its lines and repayments; a local one stays.
    EXPECT_FALSE(commands->DeleteRemote("A"));
    EXPECT_EQ(TakeBoxes(), QStringList({"不能删除本地收费记录！"}));
    EXPECT_TRUE(commands->DeleteRemote("BR"));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE id='BR'"), "0");
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM detail WHERE receipt='BR'"), "0");
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM repayment WHERE receipt='BR'"), "0");
    EXPECT_TRUE(Announced().isEmpty());
}

// The card credits the points on the command's connection while the
// receipt is locked: a failed score update takes them back, a second click
// finds the score, and other desks hear of the points only once stored.
TEST_F(ChargeRefundTest, PointsAreCreditedOnceWithTheScore)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE card_points (receipt char(32), points int)"));
    int told = 0;
    // After the fixture's card module, which counts the calls.
    bus.AddHandler(PM_CARD_ADD_POINTS, [&told](intptr_t, intptr_t b) {
        auto *payment = reinterpret_cast<CARD_PAYMENT *>(b);
        // Built while the message is handled and captured by value, so the store function does not
        // depend on the receipt id later.
        const QString sql = QStringLiteral("INSERT INTO card_points VALUES('%1', 12)").arg(QString::fromUtf8(payment->receiptId));
        payment->store = [payment, sql, &told](IDbRecordset *connection) {
            payment->points = 12;
            payment->afterCommit = [&told] { ++told; };
            return connection->Execute(sql.toUtf8().constData());
        };
    });
    AddReceipt("A", "P1", 10, 10);
    // Lets any update of a receipt fail, which strikes the score but not the insert into
    // card_points.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON receipt FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    EXPECT_FALSE(commands->Points("A"));
    EXPECT_EQ(TakeBoxes(), QStringList({QString::fromUtf8(SystemText::kOperationFailed)}));
    // The credit uses the command's connection, so it is rolled back with the failed score.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM card_points"), "0");
    EXPECT_EQ(told, 0);

    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse"));
    EXPECT_TRUE(commands->Points("A"));
    EXPECT_EQ(db.Value("SELECT score FROM receipt WHERE id='A'"), "12");
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(commands->Points("A"));
    EXPECT_EQ(TakeBoxes(), QStringList({"该收费单已经有积分，不能再进行积分操作！"}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM card_points"), "1");
    // One call for the failed try and one for the successful try. The third click was refused by
    // the score before the card module was asked.
    EXPECT_EQ(pointsAsked, 2);
}

// Another client holds the receipt, or the patient's totals: the history's
// points and its charge check wait off the interface thread with the saving
// notice, are told busy and store nothing; the next try stores.
TEST_F(ChargeRefundTest, HeldRowsTellPointsAndCheckBusy)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE card_points (receipt char(32), points int)"));
    bus.AddHandler(PM_CARD_ADD_POINTS, [](intptr_t, intptr_t b) {
        auto *payment = reinterpret_cast<CARD_PAYMENT *>(b);
        payment->store = [payment](IDbRecordset *connection) {
            payment->points = 12;
            return connection->Execute("INSERT INTO card_points VALUES('A', 12)");
        };
    });
    AddReceipt("A", "P1", 10, 10);
    // SELECT FOR UPDATE below can lock only a row that exists, so the totals are created first.
    ASSERT_TRUE(commands->CheckPatientCharges("P1"));   // the totals row exists
    TakeBoxes();
    const struct {
        const char *what;
        const char *hold;
        std::function<bool()> run;
        // For the points the text 12/1 means a score of 12 and one credit, so a credit kept from
        // the busy try would show as 2.
        const char *stored;   // a check of what the next try stored
        const char *expected;
    } cases[] = {
        {"points", "SELECT id FROM receipt WHERE id='A' FOR UPDATE", [this] { return commands->Points("A"); },
         "SELECT CONCAT(score, '/', (SELECT COUNT(*) FROM card_points)) FROM receipt WHERE id='A'", "12/1"},
        {"check", "SELECT id FROM charge_total WHERE client='P1' FOR UPDATE",
         [this] { return commands->CheckPatientCharges("P1"); }, "SELECT ROUND(sum, 2) FROM charge_total WHERE client='P1'",
         "10.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A wrong sum gives the check something to repair, from 0 to the 10.00 that were paid.
        ASSERT_TRUE(db.Exec("UPDATE charge_total SET sum=0 WHERE client='P1'"));
        ASSERT_TRUE(db.Exec("START TRANSACTION"));
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.hold)));
        bool noticeSeen = false;
        // Starts as true, so the false expected below can only come from the command.
        bool result = true;
        {
            // Ends the waits on the held row, so the command does not sit out the server's full
            // timeout. It lives only for the busy run, and the asserts on it prove that the
            // command really waited.
            CLockWaitEnder ender(db);
            result = c.run();
            noticeSeen = ender.NoticeSeen();
            EXPECT_GE(ender.Ended(), 1);
        }
        // Releases the held row, which the next try needs.
        ASSERT_TRUE(db.Exec("ROLLBACK"));
        EXPECT_FALSE(result);
        EXPECT_TRUE(noticeSeen);
        EXPECT_EQ(TakeBoxes(), QStringList({QString::fromUtf8(SystemText::kDatabaseBusy)}));
        EXPECT_EQ(db.Value("SELECT COUNT(*) FROM card_points"), "0");
        EXPECT_EQ(db.Value("SELECT score FROM receipt WHERE id='A'"), "0");

        EXPECT_TRUE(c.run());
        EXPECT_EQ(db.Value(QString::fromUtf8(c.stored)), QString::fromUtf8(c.expected));
        TakeBoxes();
        // Clears score and credits again, because the second case also expects to find both at 0
        // after its busy run.
        ASSERT_TRUE(db.Exec("UPDATE receipt SET score=0 WHERE id='A'"));
        ASSERT_TRUE(db.Exec("DELETE FROM card_points"));
    }
}

// The check's void of a receipt another client holds waits off the
// interface thread, is told busy and writes nothing of the void; once the
// row is free the next check voids it once.
TEST_F(ChargeRefundTest, CheckVoidBehindAHeldReceiptIsToldBusy)
{
    AddReceipt("A", "P1", 10, 10);
    // Voided but without a counter receipt, which is the state that makes the check complete the
    // void.
    AddReceipt("V", "P1", 10, 10, "iscancel", "1");
    // Takes the counter receipts, the check mark and the number of log lines together, so a void
    // that was only partly undone would show as a difference.
    const auto written = [this] {
        return QStringList{db.Value("SELECT COUNT(*) FROM receipt WHERE original='V'"),
                           db.Value("SELECT bCheck FROM receipt WHERE id='V'"), db.Value("SELECT COUNT(*) FROM operlog")};
    };
    const QStringList before = written();
    bool noticeSeen = false;
    bool checked = true;
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // Holds only V. Receipt A stays free, so the wait comes from the void that the check has to
    // write.
    ASSERT_TRUE(db.Exec("SELECT id FROM receipt WHERE id='V' FOR UPDATE"));
    {
        CLockWaitEnder ender(db);
        checked = commands->CheckPatientCharges("P1");
        noticeSeen = ender.NoticeSeen();
        EXPECT_GE(ender.Ended(), 1);
    }
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_FALSE(checked);
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(TakeBoxes(), QStringList({QString::fromUtf8(SystemText::kDatabaseBusy)}));
    EXPECT_EQ(written(), before);
    // The card must not hear of a void that was not stored.
    EXPECT_TRUE(cardVoids.isEmpty());

    EXPECT_TRUE(commands->CheckPatientCharges("P1"));
    EXPECT_EQ(TakeBoxes(), QStringList({"已完成！"}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE original='V'"), "1");
    // Exactly one card request, for the counter receipt that now exists.
    EXPECT_EQ(cardVoids, QStringList({"V>" + db.Value("SELECT id FROM receipt WHERE original='V'")}));
}

TEST_F(ChargeRefundTest, CheckRepairsOnePatient)
{
    params["ChargeCompact"] = "1";
    ASSERT_TRUE(db.Exec("CREATE TABLE tessimoroper (id int auto_increment PRIMARY KEY, receipt char(32), opertype int, "
                        "operbonus double)"));
    // The card's record says 5. A difference of 0.0001 is tolerated and NEAR keeps its value,
    // while the 0.0002 of FAR is corrected to 5. NONE has no card record and falls to 0.
    AddReceipt("NEAR", "P1", 10, 10, "fact_card, fact_bonus", "10, 5.0001");
    AddReceipt("FAR", "P1", 10, 10, "fact_card, fact_bonus", "10, 5.0002");
    AddReceipt("NONE", "P1", 10, 10, "fact_card, fact_bonus", "10, 3");
    // A second patient with the same kind of deviation, who must stay untouched because the check
    // covers one patient.
    AddReceipt("OTHER", "P2", 10, 10, "fact_card, fact_bonus", "10, 3");
    // The record of type 1 with 7 must not count: FAR ends at 5, not at 7 or 12.
    ASSERT_TRUE(db.Exec("INSERT INTO tessimoroper (receipt, opertype, operbonus) VALUES ('NEAR', 3, 5), ('FAR', 3, 5), "
                        "('FAR', 1, 7)"));
    AddReceipt("V", "P1", 10, 10, "iscancel", "1");
    // Neither line has a repayment behind its 3. The check resets DL of patient P1 to 0 and leaves
    // DO of P2 alone.
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, discount_fee, fact_pay, debt, section) VALUES "
                        "('DL', 'NEAR', 10, 5, 3, ''), ('DO', 'OTHER', 10, 5, 3, '')"));

    EXPECT_TRUE(commands->CheckPatientCharges("P1"));
    EXPECT_EQ(TakeBoxes(), QStringList({"已完成！"}));
    EXPECT_EQ(db.Rows("SELECT id, ROUND(fact_bonus, 4) FROM receipt WHERE fact_card>0 ORDER BY id"),
              (QList<QStringList> {{"FAR", "5.0000"}, {"NEAR", "5.0001"}, {"NONE", "0.0000"}, {"OTHER", "3.0000"}}));
    EXPECT_EQ(db.Rows("SELECT id, ROUND(debt, 2) FROM detail WHERE id IN ('DL','DO') ORDER BY id"),
              (QList<QStringList> {{"DL", "0.00"}, {"DO", "3.00"}}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE original='V'"), "1");
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM charge_total WHERE client='P1'"), "1");
    // Only a corrected receipt needs announcing, and FAR is one, so windows on other desks can
    // reload it.
    EXPECT_TRUE(Announced().contains(QStringLiteral("%1 FAR").arg(NET_CHARGE_RECEIPT_CHANGED)));

    // A second run changes nothing.
    const QList<QStringList> before = db.Rows("SELECT id, fact_bonus, iscancel FROM receipt ORDER BY id");
    fakes.sent.clear();
    commands->CheckPatientCharges("P1");
    EXPECT_EQ(db.Rows("SELECT id, fact_bonus, iscancel FROM receipt ORDER BY id"), before);
    // No announcement means that the second run found nothing to write, including for NEAR, whose
    // small difference remains.
    EXPECT_TRUE(Announced().isEmpty());
}

} // namespace
