// Paying a month in "发工资" against the fixture server: the standards copied
// into the month, the question before rows are updated, the refusals, a
// failing insert that stores nothing, and two desks paying one month.
#include "accountfixture.h"

#include "cpaysalary.h"
#include "salarypayment.h"

#include "systemtexts.h"

#include <QComboBox>
#include <QTreeWidget>

namespace {

class SalaryPaymentTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Start(true);
        fakes.staffNames[QStringLiteral("n1")] = QStringLiteral("王护士");
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back({QStringLiteral("d1"), QStringLiteral("李医生")});
            BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back({QStringLiteral("n1"), QStringLiteral("王护士")});
        });
        ASSERT_TRUE(db.Exec("insert into salaryinit(id,worker,salary,value) values('i1','d1','1',3000),('i5','d1','5',300)"));
    }

    // The dialog for January 2023, OK pressed; whether it ended with OK.
    bool PayJanuary(const char *year = "2023")
    {
        CPaySalary dialog(Bus(), nullptr);
        dialog.YearBox()->setCurrentText(QLatin1String(year));
        dialog.MonthBox()->setCurrentText(QStringLiteral("01"));
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    }

    QList<QStringList> Paid()
    {
        return db.Rows("select worker, date, salary, value from salary order by worker, salary");
    }
};

const QList<QStringList> kJanuaryPaid = {{"d1", "202301", "1", "3000"}, {"d1", "202301", "5", "300"}};

} // namespace

TEST_F(SalaryPaymentTest, StandardsAreCopiedAndAPaidMonthIsUpdatedOnlyWhenAgreed)
{
    EXPECT_TRUE(PayJanuary());
    EXPECT_EQ(Paid(), kJanuaryPaid);   // 王护士 has no standards: no rows, no question
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    ASSERT_TRUE(db.Exec("update salaryinit set value=3500 where id='i1'"));
    ASSERT_TRUE(db.Exec("insert into salaryinit(id,worker,salary,value) values('i4','d1','4',200)"));
    answer = QMessageBox::No;
    EXPECT_TRUE(PayJanuary());   // 李医生 declined; 王护士 is left, with nothing to pay
    EXPECT_EQ(boxes, QStringList{QStringLiteral("是否更新员工“李医生” 2023年01月的工资记录?")});
    EXPECT_EQ(Paid(), kJanuaryPaid);

    answer = QMessageBox::Yes;
    EXPECT_TRUE(PayJanuary());
    EXPECT_EQ(Paid(), (QList<QStringList>{{"d1", "202301", "1", "3500"}, {"d1", "202301", "4", "200"},
                                          {"d1", "202301", "5", "300"}}));
}

TEST_F(SalaryPaymentTest, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    EXPECT_FALSE(PayJanuary("2051"));
    EXPECT_FALSE(PayJanuary("abc"));
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("时间设置非法"), QStringLiteral("时间设置非法")}));
    boxes.clear();

    CPaySalary dialog(Bus(), nullptr);
    QTreeWidgetItem *root = dialog.Tree()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    root->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(root->child(1)->checkState(0), Qt::Unchecked);
    dialog.accept();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择员工！")});
    root->child(1)->setCheckState(0, Qt::Checked);   // the last worker ticked: the root follows
    EXPECT_EQ(root->checkState(0), Qt::Checked);
    EXPECT_TRUE(Paid().isEmpty());

    boxes.clear();
    root->child(0)->setCheckState(0, Qt::Unchecked);   // 王护士 alone has no standard to pay
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("所选员工都没有设置薪资标准，请先在“员工薪资”中设置！")});
    EXPECT_TRUE(Paid().isEmpty());
}

TEST_F(SalaryPaymentTest, FailingInsertStoresNothing)
{
    ASSERT_TRUE(db.Exec("CREATE TRIGGER pay_refuse BEFORE INSERT ON salary FOR EACH ROW "
                        "IF NEW.salary='5' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF"));
    EXPECT_FALSE(PayJanuary());
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kOperationFailed)});
    EXPECT_TRUE(Paid().isEmpty());
}

// Two desks: the other desk pays the month between this desk's questions
// and its payment; this desk then pays nothing, so each item is paid once.
TEST_F(SalaryPaymentTest, MonthPaidAtAnotherDeskMeanwhileIsNotPaidTwice)
{
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values"
                        "('o1','d1','202301','1',3000),('o5','d1','202301','5',300)"));
    QString paidElsewhere;
    EXPECT_EQ(SalaryPayment::Pay(Bus(), {{QStringLiteral("d1"), true}}, QStringLiteral("202301"), &paidElsewhere),
              SalaryPayment::Result::PaidElsewhere);
    EXPECT_EQ(paidElsewhere, QStringLiteral("d1"));
    EXPECT_EQ(Paid(), kJanuaryPaid);
}
