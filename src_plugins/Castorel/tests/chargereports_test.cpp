// "收费统计表" over receipts each test writes: valid receipts only, the
// enabled payment methods as columns, and totals summed without losing cents;
// "收费大类统计表" over the charge module's day summary of their lines.
#include "chargequeries.h"
#include "reportcategory.h"
#include "reportcharge.h"
#include "reportfixture.h"

#include "gridctrl.h"

namespace {

// Plays the charge and setting services and offers helpers that write receipts, their lines and
// repayments. The handlers read the members methods and chargeCompact when they are asked, so a
// test can change the setting between two views.
class ChargeReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        bus.AddHandler(PM_CHARGE_LIST_PAYMENT_METHODS, [this](intptr_t, intptr_t b) {
            // The list receives pointers to the elements of methods, so those must stay in place
            // as long as a view may use them.
            for (PAY_METHOD &method : methods)
                BusArgB<PM_CHARGE_LIST_PAYMENT_METHODS>(b)->push_back(&method);
        });
        bus.AddHandler(PM_CHARGE_LIST_CATEGORIES, [](intptr_t, intptr_t b) {
            BusArgB<PM_CHARGE_LIST_CATEGORIES>(b)->push_back({QStringLiteral("c1"), QStringLiteral("检查")});
            BusArgB<PM_CHARGE_LIST_CATEGORIES>(b)->push_back({QStringLiteral("c2"), QStringLiteral("治疗")});
        });
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            if (QByteArray(BusArgA<PM_SETTING_GET>(a)) == "ChargeCompact")
                *BusArgB<PM_SETTING_GET>(b) = chargeCompact;
        });
    }
    // amounts is a ready list of eight numbers in the order of the columns from fee_need to
    // other1, put into the statement as it stands. day has eight digits, as the table stores it.
    // original names the receipt a refund belongs to and is empty for an ordinary one. A failed
    // ASSERT leaves just this helper; the test goes on but counts as failed.
    void AddReceipt(const QString &id, const QString &server, const QString &day, const QString &amounts,
                    int cancelled = 0, const QString &original = QString())
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Server,date,iscancel,original,fee_need,payBefore,"
                                           "fee_fact,fact_cash,fact_creditcard,fact_card,fact_ybcard,other1) "
                                           "VALUES('%1','%2','%3',%4,'%5',%6)")
                                .arg(id, server, day)
                                .arg(cancelled)
                                .arg(original, amounts)));
    }
    // A line carries two amounts, after discount and actually paid; which one the category report
    // sums depends on the ChargeCompact setting. The running number is shared with AddRepayment,
    // so neither helper repeats an id within a test.
    void AddItem(const QString &receipt, const QString &category, double discounted, double paid)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO detail(id,receipt,category,discount_fee,fact_pay) VALUES('i%1','%2','%3',%4,%5)")
                                .arg(++items)
                                .arg(receipt, category)
                                .arg(discounted)
                                .arg(paid)));
    }
    // A debt repaid on the receipt, counted as paid.
    void AddRepayment(const QString &receipt, const QString &category, double paid)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO repayment(id,receipt,category,fact_pay) VALUES('p%1','%2','%3',%4)")
                                .arg(++items)
                                .arg(receipt, category)
                                .arg(paid)));
    }
    // Looks a column up by its header text. -1 for an unknown header makes value() of a row return
    // an empty text, so the comparison fails without reading outside the row.
    static int Column(const CBaseView &view, const QString &header)
    {
        for (int col = 0; col < view.Grid()->GetColumnCount(); ++col)
            if (view.Grid()->GetItemText(0, col) == header)
                return col;
        return -1;
    }

    // The last field says whether the method is enabled: 赠送 has false and gets no column.
    QList<PAY_METHOD> methods = {
        {1, QStringLiteral("医保卡"), QStringLiteral("fact_ybcard"), 0, QString(), true},
        {2, QStringLiteral("赠送"), QStringLiteral("fact_gift"), 0, QString(), false},
        {4, QStringLiteral("其他1"), QStringLiteral("other1"), 0, QString(), true},
    };
    QString chargeCompact;
    int items = 0;
};

} // namespace

// Covers what counts as valid: r4 is cancelled and r6 is dated a day after the range, so neither
// shows, while the refund r5 counts with its negative amounts.
TEST_F(ChargeReportTest, ValidReceiptsByDoctorWithTheEnabledMethods)
{
    // fee_need, payBefore, fee_fact, cash, bank, member card, medical card, other1
    AddReceipt(QStringLiteral("r1"), QStringLiteral("a1"), QStringLiteral("20150502"), QStringLiteral("100,0,100,40,0,0,50,10"));
    AddReceipt(QStringLiteral("r2"), QStringLiteral("a1"), QStringLiteral("20150503"), QStringLiteral("80,20,90,90,0,0,0,0"));
    AddReceipt(QStringLiteral("r3"), QStringLiteral("c3"), QStringLiteral("20150514"), QStringLiteral("30.5,0,30.5,0,30.5,0,0,0"));
    AddReceipt(QStringLiteral("r4"), QStringLiteral("a1"), QStringLiteral("20150504"), QStringLiteral("999,0,999,999,0,0,0,0"), 1);
    AddReceipt(QStringLiteral("r5"), QStringLiteral("c3"), QStringLiteral("20150504"), QStringLiteral("-10,0,-10,-10,0,0,0,0"), 0,
               QStringLiteral("r3"));
    AddReceipt(QStringLiteral("r6"), QStringLiteral("a1"), QStringLiteral("20150515"), QStringLiteral("7,0,7,7,0,0,0,0"));
    auto view = Open<CReportCharge>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 14), ReportFilter::kByDoctor));
    ASSERT_EQ(view->Grid()->GetColumnCount(), 9);   // the kind, six fixed and two methods
    // Skips the kind and the six fixed columns; the enabled methods follow in the order the
    // service lists them.
    EXPECT_EQ(view->Grid()->RowTexts(0).mid(7), (QStringList{QStringLiteral("医保卡"), QStringLiteral("其他1")}));
    // r1 and r2 together: 100 + 80 due, 0 + 20 paid before, 100 + 90 received, 40 + 90 in cash. In
    // the next row the refund of 10 in cash against 30.50 by bank leaves the cash at -10.00, since
    // each payment column is summed by itself.
    const QStringList zhang{QStringLiteral("张医生"), "180.00", "20.00", "190.00", "130.00", "0.00", "0.00", "50.00", "10.00"};
    const QStringList wang{QStringLiteral("王医生"), "20.50", "0.00", "20.50", "-10.00", "30.50", "0.00", "0.00", "0.00"};
    const QStringList total{QStringLiteral("合计"), "200.50", "20.00", "210.50", "120.00", "30.50", "0.00", "50.00", "10.00"};
    EXPECT_EQ(DataRows(*view), (QList<QStringList>{zhang, wang, total}));
    // The chart and the axis leave the total out.
    EXPECT_EQ(view->GetMaxValue(), 190);
    EXPECT_EQ(view->Graph()->GetGroupCount(), 2);
    // One legend per amount column, six fixed and two methods, with the doctors as groups.
    EXPECT_EQ(view->Graph()->GetLegendCount(), 8);
}

// Checks the precision of the sums with 1000 × 999.99 = 999990.00. A single-precision float holds
// about seven significant digits and could not carry the cents that far.
TEST_F(ChargeReportTest, AThousandDaysOf999_99AddUpToTheCent)
{
    // seq_0_to_999 is a virtual table of MariaDB's sequence engine with the numbers 0 to 999, so
    // one statement writes a receipt per day from 2013-01-01 to 2015-09-27.
    ASSERT_TRUE(db.Exec(QStringLiteral(
        "INSERT INTO receipt(id,Server,date,fee_need,fee_fact,fact_cash) SELECT concat('r',seq),'a1',"
        "date_format(date_add('2013-01-01', interval seq day),'%Y%m%d'),999.99,999.99,999.99 FROM seq_0_to_999")));
    auto view = Open<CReportCharge>(Filter(QDate(2013, 1, 1), QDate(2015, 12, 31), ReportFilter::kByDay));
    const QList<QStringList> rows = DataRows(*view);
    // One row per day and the total. The stored date "20130101" appears as "2013-01-01" in the
    // first.
    ASSERT_EQ(rows.size(), 1001);
    EXPECT_EQ(rows.first().value(0), QStringLiteral("2013-01-01"));
    EXPECT_EQ(rows.last().value(Column(*view, QStringLiteral("实收金额"))), QStringLiteral("999990.00"));
}

// Three months and the total make four rows. February has no receipt but keeps its row; its amount
// cell stays empty instead of showing "0.00". Column 3 is 实收金额: March adds 5 + 6 = 11.00, and the
// total adds January's 10 to reach 21.00. The receipt of 3 March shows that the last day belongs
// to the range.
TEST_F(ChargeReportTest, ByMonthEveryMonthHasARowAndAnEmptyOneCountsZero)
{
    AddReceipt(QStringLiteral("r1"), QStringLiteral("a1"), QStringLiteral("20150120"), QStringLiteral("10,0,10,10,0,0,0,0"));
    AddReceipt(QStringLiteral("r2"), QStringLiteral("a1"), QStringLiteral("20150302"), QStringLiteral("5,0,5,5,0,0,0,0"));
    AddReceipt(QStringLiteral("r3"), QStringLiteral("c3"), QStringLiteral("20150303"), QStringLiteral("6,0,6,6,0,0,0,0"));
    auto view = Open<CReportCharge>(Filter(QDate(2015, 1, 15), QDate(2015, 3, 3), ReportFilter::kByMonth));
    const QList<QStringList> rows = DataRows(*view);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].value(0), QStringLiteral("2015年02月"));
    EXPECT_EQ(rows[1].value(3), QString());
    EXPECT_EQ(rows[2].value(3), QStringLiteral("11.00"));
    EXPECT_EQ(rows[3].value(3), QStringLiteral("21.00"));
}

// The receipts' own amounts are zero because this report sums lines and repayments. The cancelled
// r3 keeps its 1000 out of 治疗. Lines of category "0" belong to the column 药品.
TEST_F(ChargeReportTest, CategoriesOfOrdinaryValidReceiptsWithTheRepayments)
{
    AddReceipt(QStringLiteral("r1"), QStringLiteral("a1"), QStringLiteral("20150502"), QStringLiteral("0,0,0,0,0,0,0,0"));
    AddItem(QStringLiteral("r1"), QStringLiteral("c1"), 80, 70);
    AddItem(QStringLiteral("r1"), QStringLiteral("0"), 20, 20);
    AddRepayment(QStringLiteral("r1"), QStringLiteral("c1"), 30);
    AddReceipt(QStringLiteral("r3"), QStringLiteral("a1"), QStringLiteral("20150503"), QStringLiteral("0,0,0,0,0,0,0,0"), 1);
    AddItem(QStringLiteral("r3"), QStringLiteral("c2"), 1000, 1000);
    AddReceipt(QStringLiteral("r4"), QStringLiteral("c3"), QStringLiteral("20150504"), QStringLiteral("0,0,0,0,0,0,0,0"));
    AddItem(QStringLiteral("r4"), QStringLiteral("c1-sub"), 9, 9);   // a sub-category: its row only

    // The setting chooses the amount of a line: "0" takes the discounted one, 80 + 30 repaid =
    // 110.00, and "1" the paid one, 70 + 30 = 100.00. The repayment counts the same in both.
    const struct {
        const char *compact;
        QStringList zhang;
    } cases[] = {
        {"0", {QStringLiteral("张医生"), "110.00", "", "20.00", ""}},
        {"1", {QStringLiteral("张医生"), "100.00", "", "20.00", ""}},
    };
    for (const auto &c : cases) {
        chargeCompact = QString::fromLatin1(c.compact);
        auto view = Open<CReportCategory>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 14), ReportFilter::kByDoctor));
        EXPECT_EQ(view->Grid()->RowTexts(0), (QStringList{QStringLiteral("医生"), QStringLiteral("检查"), QStringLiteral("治疗"),
                                                          QStringLiteral("药品"), QStringLiteral("其它")}));
        const QList<QStringList> rows = DataRows(*view);
        ASSERT_EQ(rows.size(), 3) << c.compact;
        EXPECT_EQ(rows[0], c.zhang) << c.compact;
        // The sub-category has no column, so its 9 appears neither here nor in the total below;
        // the record still makes the doctor's row.
        EXPECT_EQ(rows[1], (QStringList{QStringLiteral("王医生"), "", "", "", ""}));
        EXPECT_EQ(rows[2].value(0), QStringLiteral("合计"));
        EXPECT_EQ(rows[2].value(1), c.zhang.value(1));
        // A column nobody used is empty in the data rows but "0.00" in the total row.
        EXPECT_EQ(rows[2].value(2), QStringLiteral("0.00"));
    }
}

// A refund is stored as a receipt naming the one it refunds, with every line
// and repayment negated: the two count together, and the categories add up to
// what "收费统计表" takes in over the same receipts.
TEST_F(ChargeReportTest, ARefundCountsBesideTheReceiptItRefunds)
{
    // fee_need, payBefore, fee_fact, cash, bank, member card, medical card, other1
    AddReceipt(QStringLiteral("r1"), QStringLiteral("a1"), QStringLiteral("20150502"), QStringLiteral("180,0,180,180,0,0,0,0"));
    // The receipt's 180 is made of this line of 150 and the repayment of 30, so lines alone would
    // not add up to what was taken in.
    AddItem(QStringLiteral("r1"), QStringLiteral("c2"), 150, 150);
    AddRepayment(QStringLiteral("r1"), QStringLiteral("c1"), 30);
    AddReceipt(QStringLiteral("r2"), QStringLiteral("a1"), QStringLiteral("20150503"), QStringLiteral("100,0,100,100,0,0,0,0"));
    AddItem(QStringLiteral("r2"), QStringLiteral("c1"), 100, 100);
    AddReceipt(QStringLiteral("r3"), QStringLiteral("a1"), QStringLiteral("20150504"), QStringLiteral("-180,0,-180,-180,0,0,0,0"),
               0, QStringLiteral("r1"));
    AddItem(QStringLiteral("r3"), QStringLiteral("c2"), -150, -150);
    AddRepayment(QStringLiteral("r3"), QStringLiteral("c1"), -30);
    // A refund refused at the desk is cancelled: neither it nor anything of it counts.
    AddReceipt(QStringLiteral("r4"), QStringLiteral("a1"), QStringLiteral("20150505"), QStringLiteral("-100,0,-100,-100,0,0,0,0"),
               1, QStringLiteral("r2"));
    AddItem(QStringLiteral("r4"), QStringLiteral("c1"), -100, -100);

    // The charge report gives the figure to compare with: 180 + 100 - 180 = 100.00, with the
    // cancelled r4 left out.
    const QList<QStringList> taken = DataRows(*Open<CReportCharge>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 14), ReportFilter::kByDoctor)));
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[1].value(3), QStringLiteral("100.00"));   // 实收金额 of 合计
    // Lines here have equal discounted and paid amounts, so both settings must give the same rows.
    for (const char *compact : {"0", "1"}) {
        SCOPED_TRACE(compact);
        chargeCompact = QString::fromLatin1(compact);
        auto view = Open<CReportCategory>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 14), ReportFilter::kByDoctor));
        const QList<QStringList> rows = DataRows(*view);
        ASSERT_EQ(rows.size(), 2);
        // 检查 is 30 + 100 - 30 = 100.00. 治疗 is 150 - 150 and shows "0.00", not an empty cell,
        // because amounts were added to it.
        EXPECT_EQ(rows[0], (QStringList{QStringLiteral("张医生"), "100.00", "0.00", "", ""}));
        double total = 0;
        // Adds the total row across the categories; empty cells convert to 0. Writing the sum with
        // two decimals makes it comparable with the cell text of the other report.
        for (int col = 1; col < rows[1].size(); ++col)
            total += rows[1][col].toDouble();
        EXPECT_EQ(QString::number(total, 'f', 2), taken[1].value(3));
    }
}

// The categories and the repayments come from the charge module's day
// summaries, kept by its triggers: after each kind of change they are what the
// lines joined to their receipts give, by doctor and by date, as paid and as
// discounted.
TEST_F(ChargeReportTest, CategoriesEqualTheLinesAfterEveryKindOfChange)
{
    // The rows each case starts from. Receipts come before their lines and repayments, and the
    // amounts are set by a later UPDATE, so the summaries have to follow inserts and updates
    // alike. The condition on original leaves the refund and the counter-receipt without these
    // amounts.
    const QStringList base = {
        // Paid the day it is dated; a refund of it; paid a day after its date; unpaid; a void with its counter-receipt.
        "INSERT INTO receipt(id,Server,date,oper_time,ispayed,iscancel,original) VALUES"
        "('r1','a1','20150502','2015-05-02 10:00:00',1,0,''),('r2','a1','20150506','2015-05-06 10:00:00',1,0,'r1'),"
        "('r3','c3','20150503','2015-05-04 09:00:00',1,0,''),('r4','a1','20150503','',0,0,''),"
        "('r5','c3','20150505','2015-05-05 10:00:00',1,1,''),('v5','c3','20150505','2015-05-05 11:00:00',1,1,'r5')",
        "INSERT INTO detail(id,receipt,name,category,discount_fee,fact_pay) VALUES('d1','r1','补牙','c1',80,70),"
        "('d2','r1','药','0',20.25,20.25),('d3','r2','补牙','c1',-80,-70),('d4','r3','补牙','c1',40.1,40.1),"
        "('d5','r3','拔牙','c2',15,15),('d6','r4','拔牙','c2',50,0),('d7','r5','冠','c2',300,300),"
        "('d8','v5','冠','c2',-300,-300)",
        "INSERT INTO repayment(id,receipt,category,fact_pay) VALUES('p1','r4','c2',30)",
        "UPDATE receipt SET fee_need=100.125, fact_cash=80.5, fact_ybcard=19.625 WHERE original=''"};
    // Each case names one kind of change and the statements that make it, run on fresh base rows;
    // unlike a growing series, a failing case points at its own change. Several touch the receipt
    // and not its lines, since a new date, doctor or cancelled flag has to carry everything on
    // that receipt along.
    const struct {
        const char *change;
        QStringList statements;
    } cases[] = {
        {"none", {}},
        {"a receipt voided", {"UPDATE receipt SET iscancel=1 WHERE id='r3'"}},
        {"an unpaid receipt paid, a paid one unpaid",
         {"UPDATE receipt SET ispayed=1, oper_time='2015-05-07 09:00:00' WHERE id='r4'",
          "UPDATE receipt SET ispayed=0 WHERE id='r1'"}},
        {"a receipt's date moved", {"UPDATE receipt SET date='20150509' WHERE id='r3'"}},
        {"a receipt's doctor changed", {"UPDATE receipt SET Server='a1' WHERE id='r3'"}},
        {"repayments added, changed, moved and deleted",
         {"INSERT INTO repayment(id,receipt,category,fact_pay) VALUES('p2','r3','c1',12.5),('p3','r1','c2',4),"
          "('p4','r5','c2',9)",
          "UPDATE repayment SET fact_pay=31.25 WHERE id='p1'", "UPDATE repayment SET receipt='r2' WHERE id='p3'",
          "DELETE FROM repayment WHERE id='p2'"}},
        {"a repayment's receipt voided after it was repaid",
         {"INSERT INTO repayment(id,receipt,category,fact_pay) VALUES('p2','r3','c1',12.5)",
          "UPDATE receipt SET iscancel=1 WHERE id='r4'"}},
        {"lines added, changed and deleted",
         {"INSERT INTO detail(id,receipt,category,discount_fee,fact_pay) VALUES('d9','r4','c1',5,5)",
          "UPDATE detail SET category='c2', fact_pay=1 WHERE id='d1'", "DELETE FROM detail WHERE id='d5'"}},
    };
    // The expected repayments, joined directly to their receipts. Dates are compared as text: "}"
    // sorts after the digits, so the upper bound '20150531}' still takes in the 31st. The filter
    // is on iscancel and not on ispayed, hence the repayment on the unpaid r4 counts.
    const QString repaid = QStringLiteral(
        "select straight_join %1, sum(fact_pay) as sum, category from receipt, repayment where receipt.id = "
        "repayment.receipt and iscancel=0 and date>='20150501' and date<'20150531}' and 1=1 group by %1, category");
    // The statement over the lines the report read before the summary kept them.
    const QString lines = QStringLiteral(
        "select straight_join %1, sum(%2) as sum, category from receipt, detail where receipt.id = detail.receipt and "
        "iscancel=0 and date>='20150501' and date<'20150531}' and 1=1 group by %1, category order by %1");
    // The marker is the key column, Server or date, and is filled at each of its places by one arg
    // call. Ordering by it matters, because amounts compares the rows in the order they come.
    const QString receipts = QStringLiteral(
        "select %1, sum(fee_need), sum(fact_cash), sum(fact_ybcard) from receipt where iscancel=0 and "
        "date>='20150501' and date<'20150531}' and 1=1 group by %1 order by %1");
    // Turns each row into its key and its sums with two decimals, so that a different number of
    // stored decimals does not make equal sums differ as text.
    const auto amounts = [this](const QString &sql) {
        QStringList texts;
        for (const QStringList &row : db.Rows(sql)) {
            QString text = row.value(0);
            for (qsizetype i = 1; i < row.size(); ++i)
                text += QLatin1Char(' ') + QString::number(row.value(i).toDouble(), 'f', 2);
            texts << text;
        }
        return texts;
    };
    // Like amounts, but for rows of key, sum and category, written as key, category, sum. Sorting
    // the texts makes the order of the groups irrelevant.
    const auto figures = [this](const QString &sql) {
        QStringList texts;
        for (const QStringList &row : db.Rows(sql))
            texts << QStringLiteral("%1 %2 %3").arg(row.value(0), row.value(2), QString::number(row.value(1).toDouble(), 'f', 2));
        texts.sort();
        return texts;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        // Empties the tables with the plain deletes the application's own triggers see too, so the
        // summaries must come down with them before the base rows return.
        for (const char *table : {"repayment", "detail", "receipt"})
            ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        // The base rows go in first, then the change of this case; the failing statement and the
        // database's message are printed if one is refused.
        for (const QString &sql : base + c.statements)
            ASSERT_TRUE(db.Exec(sql)) << sql.toStdString() << " " << db.LastError().toStdString();
        for (int kind : {ReportFilter::kByDoctor, ReportFilter::kByDay}) {
            // false sums the discounted amounts and true the paid ones, for which the expected
            // statement takes discount_fee or fact_pay. They differ on d1, 80 against 70, so a
            // mix-up would show.
            for (bool paid : {false, true}) {
                const QString summary = ChargeQueries::CategoryTotals(kind, paid, QStringLiteral("date>='20150501' and date<'20150531}'"),
                                                                      QStringLiteral("1=1"));
                const QStringList expected = figures(lines.arg(kind == ReportFilter::kByDoctor ? QStringLiteral("Server")
                                                                                                : QStringLiteral("date"),
                                                               paid ? QStringLiteral("fact_pay") : QStringLiteral("discount_fee")));
                // Two empty results would compare equal, so the expected side must hold something.
                EXPECT_FALSE(expected.isEmpty());
                EXPECT_EQ(figures(summary), expected) << kind << paid;
            }
            const QString key = kind == ReportFilter::kByDoctor ? QStringLiteral("Server") : QStringLiteral("date");
            // The receipts' amounts, from the receipts' summary by stored date.
            const QStringList totals = ChargeQueries::ReceiptTotals(
                kind, {QStringLiteral("fee_need"), QStringLiteral("cash"), QStringLiteral("fact_ybcard")},
                QStringLiteral("date>='20150501' and date<'20150531}'"), QStringLiteral("1=1"));
            // These three columns must fit one statement, as just the first is compared. The name
            // "cash" is checked against the receipts' fact_cash.
            ASSERT_EQ(totals.size(), 1);
            EXPECT_EQ(amounts(totals.front()), amounts(receipts.arg(key))) << kind;
            EXPECT_EQ(figures(ChargeQueries::RepaymentTotals(kind, QStringLiteral("date>='20150501' and date<'20150531}'"),
                                                             QStringLiteral("1=1"))),
                      figures(repaid.arg(key)))
                << kind;
        }
    }
    // The view shows them (the last case's rows), the repayment beside its receipt's lines.
    chargeCompact = QStringLiteral("1");
    // The last case in figures: 张医生 has -70 from the refund's line and 5 from the new one in 检查,
    // together -65.00. The changed line of 1 and the repayment of 30 make 31.00 in 治疗. 王医生 keeps
    // 40.10, and her 拔牙 line is deleted, so 治疗 is empty there.
    auto view = Open<CReportCategory>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 31), ReportFilter::kByDoctor));
    EXPECT_EQ(DataRows(*view), (QList<QStringList>{{QStringLiteral("张医生"), "-65.00", "31.00", "20.25", ""},
                                                   {QStringLiteral("王医生"), "40.10", "", "", ""},
                                                   {QStringLiteral("合计"), "-24.90", "31.00", "20.25", "0.00"}}));
}

// The seeded category 洁治费 has the id "1", as the fixed column 其它 does:
// its amounts stay in its own column.
TEST_F(ChargeReportTest, ACategoryWithTheIdOfAFixedColumnKeepsItsAmounts)
{
    // Added beside the handler of SetUp, not in its place: both answer the same message, and the
    // header below shows 洁治费 after 检查 and 治疗.
    bus.AddHandler(PM_CHARGE_LIST_CATEGORIES, [](intptr_t, intptr_t b) {
        BusArgB<PM_CHARGE_LIST_CATEGORIES>(b)->push_back({QStringLiteral("1"), QStringLiteral("洁治费")});
    });
    AddReceipt(QStringLiteral("r1"), QStringLiteral("a1"), QStringLiteral("20150502"), QStringLiteral("0,0,0,0,0,0,0,0"));
    AddItem(QStringLiteral("r1"), QStringLiteral("1"), 200, 200);
    auto view = Open<CReportCategory>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 14), ReportFilter::kByDoctor));
    EXPECT_EQ(view->Grid()->RowTexts(0), (QStringList{QStringLiteral("医生"), QStringLiteral("检查"), QStringLiteral("治疗"),
                                                      QStringLiteral("洁治费"), QStringLiteral("药品"), QStringLiteral("其它")}));
    // The 200.00 stands under 洁治费 while 其它 stays empty, so the listed category wins over the fixed
    // column with the same id.
    EXPECT_EQ(DataRows(*view).value(0), (QStringList{QStringLiteral("张医生"), "", "", "200.00", "", ""}));
}

// "收费统计表" by doctor as a table, as a user sees it.
TEST_F(ChargeReportTest, Screenshot)
{
    // The parts of each receipt add up to the amount received, 200 + 80 = 280 and 100 + 50 + 20.5
    // = 170.5, spread over different payment columns so that the picture shows them filled.
    AddReceipt(QStringLiteral("s1"), QStringLiteral("a1"), QStringLiteral("20150502"), QStringLiteral("300,0,280,200,80,0,0,0"));
    AddReceipt(QStringLiteral("s2"), QStringLiteral("c3"), QStringLiteral("20150503"), QStringLiteral("150.5,20,170.5,0,0,100,50,20.5"));
    auto view = Open<CReportCharge>(Filter(QDate(2015, 5, 1), QDate(2015, 5, 14), ReportFilter::kByDoctor));
    view->resize(1000, 400);
    view->show();
    EXPECT_TRUE(view->grab().save(QStringLiteral(Q8_BUILD_DIR "/report-charge.png")));
}
