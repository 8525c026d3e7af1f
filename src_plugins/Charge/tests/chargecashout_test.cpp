// The cash-out dialog against the fixture server: a cashier's period, the
// row it writes, the operator without the right, and the printed voucher.
#include "chargefixture.h"

#include "cdlg_charge_out.h"
#include "flowtext.h"
#include "messagebox.h"
#include "testcapture.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class ChargeCashOutTest : public ChargeDatabaseTest {
protected:
    void SetUp() override
    {
        ChargeDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        UpgradeAll();
        now = QDateTime(QDate(2026, 3, 10), QTime(18, 0));
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            if (a & WORKER_SORT_CASHIER) {
                auto *list = reinterpret_cast<WORKER_LIST *>(b);
                list->push_back({"A", "收款员甲"});
                list->push_back({"B", "收款员乙"});
            }
        });
        fakes.staffNames["OP"] = "主管";
        fakes.Install(bus, CTestFakes::StaffNames);
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Yes;
        });
        // Cashier A handed over at 08:00 and kept 30.00.
        ASSERT_TRUE(db.Exec("INSERT INTO charge_out SET id='O1', client='A', date='2026-03-10 08:00:00', fee_remain2=30"));
        const char *receipts[] = {
            "'R1','A','2026-03-10 09:00:00',50,10,0,1", "'R2','A','2026-03-10 17:59:59',30,0,0,1",
            "'R3','A','2026-03-10 18:00:00',99,0,0,1",  // the cash-out's own second: the next period's
            "'R4','A','2026-03-10 10:00:00',99,0,1,1",  // voided
            "'R5','A','2026-03-10 10:00:00',99,0,0,0",  // unpaid
            "'R6','A','2026-03-10 07:00:00',99,0,0,1",  // before the previous cash-out
            "'R7','B','2026-03-10 11:00:00',7,0,0,1"};
        for (const char *values : receipts)
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Receiver,oper_time,fact_cash,fact_creditcard,"
                                               "iscancel,ispayed) VALUES(%1)")
                                    .arg(values)));
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer({});
        ChargeDatabaseTest::TearDown();
    }

    std::unique_ptr<CDlg_Charge_Out> Open(bool canCashOut, const QString &cashier)
    {
        auto dialog = std::make_unique<CDlg_Charge_Out>(Module());
        dialog->m_bCanCashOut = canCashOut;
        dialog->m_strCashier = cashier;
        dialog->m_strOperator = "OP";
        dialog->Initialise();
        return dialog;
    }

    QStringList boxes;
};

// Two desks hand over cashier A's 110.00 at once: the second finds the
// first's cash-out and records nothing until the cashier is chosen again.
TEST_F(ChargeCashOutTest, SecondDeskCashingOutTheSameCashierIsRefused)
{
    auto first = Open(true, "A");
    auto second = Open(true, "A");
    ASSERT_EQ(first->Text(2010), "110.00");
    ASSERT_EQ(second->Text(2010), "110.00");
    first->OnCashOut();
    boxes.clear();
    second->OnCashOut();
    EXPECT_EQ(boxes, QStringList({"本次出款 110.00,剩余 0.00,确定吗？", "该收款员已有新的出款记录，请重新选择收款员！"}));
    EXPECT_EQ(db.Rows("SELECT ROUND(fee_total, 2), ROUND(fee_out, 2) FROM charge_out WHERE client='A' AND id<>'O1'"),
              (QList<QStringList> {{"80.00", "110.00"}}));
    second->OnCashierChanged();
    EXPECT_EQ(second->Text(1003), "2026-03-10 18:00:00");
    EXPECT_EQ(second->Text(2010), "0.00");
}

// Takings stored after the dialog summed them are counted in the row, and
// the remainder keeps what was not paid out.
TEST_F(ChargeCashOutTest, TakingsAreSummedAgainWhenStored)
{
    auto dialog = Open(true, "A");
    dialog->SetText(2010, "100");
    ASSERT_EQ(dialog->Text(2013), "10.00");
    ASSERT_TRUE(db.Exec("UPDATE receipt SET fact_cash=60 WHERE id='R1'"));
    dialog->OnCashOut();
    EXPECT_EQ(db.Rows("SELECT ROUND(fee_total, 2), ROUND(fee_out, 2), ROUND(fee_remain2, 2) FROM charge_out "
                      "WHERE client='A' AND id<>'O1'"),
              (QList<QStringList> {{"90.00", "100.00", "20.00"}}));
}

// What is typed as the cash taken out of cashier A's drawer of 110.00:
// junk, a sign, a unit or more than the drawer is refused before the
// question and nothing is stored; an amount within it is stored as shown.
TEST_F(ChargeCashOutTest, TypedCashOutIsAnAmountWithinTheDrawer)
{
    const struct {
        const char *typed;
        const char *told;   // null: stored
    } cases[] = {
        {"5千", "请输入正确的金额！"},       {"abc", "请输入正确的金额！"},
        {"-100", "请输入正确的金额！"},      {"1,00", "请输入正确的金额！"},
        {"50元", "请输入正确的金额！"},      {"", "请输入正确的金额！"},
        {"200", "本次出款现金不能大于现有现金 110.00！"},
        {"110.01", "本次出款现金不能大于现有现金 110.00！"},
        {"12.5", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        auto dialog = Open(true, "A");
        dialog->SetText(2010, QString::fromUtf8(c.typed));
        dialog->OnCashOut();
        const QString rows = db.Value("SELECT count(*) FROM charge_out WHERE id<>'O1'");
        if (c.told) {
            EXPECT_EQ(boxes, QStringList(QString::fromUtf8(c.told)));
            EXPECT_EQ(rows, "0");
        } else {
            EXPECT_EQ(boxes, QStringList("本次出款 12.50,剩余 97.50,确定吗？"));
            EXPECT_EQ(db.Rows("SELECT ROUND(fee_out, 2), ROUND(fee_remain2, 2) FROM charge_out WHERE id<>'O1'"),
                      (QList<QStringList>{{"12.50", "97.50"}}));
        }
    }
}

// The drawer shrank after the dialog summed it (a receipt voided): the
// amount is checked again under the lock and nothing is stored.
TEST_F(ChargeCashOutTest, CashOutBeyondTheDrawerSummedAgainIsRefused)
{
    auto dialog = Open(true, "A");
    dialog->SetText(2010, "100");
    ASSERT_TRUE(db.Exec("UPDATE receipt SET iscancel=1 WHERE id='R1'"));
    dialog->OnCashOut();
    EXPECT_EQ(boxes.last(), "本次出款现金不能大于现有现金 60.00！");
    EXPECT_EQ(db.Value("SELECT count(*) FROM charge_out WHERE id<>'O1'"), "0");
}

TEST_F(ChargeCashOutTest, PeriodSinceThePreviousCashOutIsHandedOver)
{
    auto dialog = Open(true, "A");
    EXPECT_EQ(dialog->Text(1003), "2026-03-10 08:00:00");
    EXPECT_EQ(dialog->Text(2016), "30.00");
    EXPECT_EQ(dialog->Text(2015), "80.00");
    EXPECT_EQ(dialog->Text(1005), "10.00");
    EXPECT_EQ(dialog->Text(2010), "110.00");
    EXPECT_EQ(dialog->Text(2013), "0.00");
    EXPECT_EQ(dialog->Text(2012), "主管");
    EXPECT_FALSE(dialog->Control(1143)->isEnabled());
    dialog->SetText(2010, "100.00");
    EXPECT_EQ(dialog->Text(2013), "10.00");

    dialog->OnCashOut();
    EXPECT_EQ(boxes, QStringList("本次出款 100.00,剩余 10.00,确定吗？"));
    EXPECT_EQ(db.Rows("select predate, date, fee_remain1, fee_total, fee_out, fee_remain2, client, oper, fee_bank "
                      "from charge_out where id<>'O1'"),
              QList<QStringList>({{"2026-03-10 08:00:00", "2026-03-10 18:00:00", "30", "80", "100", "10", "A", "OP",
                                   "10"}}));
    EXPECT_FALSE(dialog->Control(1187)->isEnabled());
    EXPECT_TRUE(dialog->Control(1143)->isEnabled());
}

TEST_F(ChargeCashOutTest, NextCashierStartsFromNothing)
{
    auto dialog = Open(true, "A");
    static_cast<QComboBox *>(dialog->Control(2011))->setCurrentIndex(1);
    EXPECT_EQ(dialog->Text(1003), "");
    EXPECT_EQ(dialog->Text(2016), "0.00");
    EXPECT_EQ(dialog->Text(2015), "7.00");
    EXPECT_EQ(dialog->Text(1005), "0.00");
    EXPECT_EQ(dialog->Text(2010), "7.00");
}

TEST_F(ChargeCashOutTest, OperatorWithoutTheRightCannotCashOut)
{
    auto dialog = Open(false, "A");
    EXPECT_EQ(dialog->Text(1187), "没有出款权限");
    EXPECT_FALSE(dialog->Control(1187)->isEnabled());
    static_cast<QComboBox *>(dialog->Control(2011))->setCurrentIndex(1);
    EXPECT_FALSE(dialog->Control(1187)->isEnabled());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &enter);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(db.Value("select count(*) from charge_out"), "1");
    EXPECT_FALSE(dialog->isHidden() && dialog->result() == QDialog::Accepted);
}

TEST_F(ChargeCashOutTest, VoucherPrintsAndLongTextWraps)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("voucher.pdf"));
    auto dialog = Open(true, "A");
    ASSERT_TRUE(dialog->PrintTo(printer));
    EXPECT_GT(QFileInfo(dir.filePath("voucher.pdf")).size(), 1000);

    QImage image(400, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 12));
    const QRect page(20, 20, 360, 160);
    QRect line(page.left(), page.top(), 0, 30);
    // Continues on the next line at the left margin.
    ASSERT_TRUE(DrawFlowText(painter, QString(60, QChar(u'现')), line, page));
    EXPECT_GT(line.top(), page.top());
    EXPECT_EQ(line.left(), page.left());
    // What would pass the page bottom is not drawn.
    EXPECT_FALSE(DrawFlowText(painter, QString(400, QChar(u'现')), line, page));
    EXPECT_LE(line.bottom(), page.bottom());
}

} // namespace
