// The cash journal against the fixture server: what a query shows, the
// balance formulas, and saves that must store each row once or not at all.
#include "accountfixture.h"

#include "caccountcashform.h"

#include "gridcelldatetime.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "gridtyping.h"
#include "systemtexts.h"

#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// January 2023 is the range every case queries.
class CashJournalTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Start(true);
    }

    std::unique_ptr<CAccountCashForm> Open()
    {
        auto form = std::make_unique<CAccountCashForm>(Bus(), nullptr);
        form->From()->setDate(QDate(2023, 1, 1));
        form->To()->setDate(QDate(2023, 1, 31));
        form->OnQuery();
        return form;
    }

    static void Edited(CAccountCashForm &form, int row, int col)
    {
        NM_GRIDVIEW nm;
        nm.idFrom = CAccountCashForm::kGridId;
        nm.code = GVN_ENDLABELEDIT;
        nm.iRow = row;
        nm.iColumn = col;
        emit form.Grid()->notify(nm);
    }

    // As the user empties a row: every text, then the end of the edit.
    static void ClearRow(CAccountCashForm &form, int row)
    {
        for (int col = 1; col <= 4; ++col)
            form.Grid()->SetItemText(row, col, QString());
        Edited(form, row, 1);
    }

    // As the user types a row: the date through the cell's editor, then the texts.
    static void Enter(CAccountCashForm &form, int row, const QDate &date, const char *remark, const char *input,
                      const char *output = "")
    {
        CGridCtrl *grid = form.Grid();
        ASSERT_TRUE(grid->GetCellAs<CGridCellDateTime>(row, 1)) << "row " << row << " has no date cell";
        grid->GetCellAs<CGridCellDateTime>(row, 1)->SetTime(date.startOfDay());
        grid->SetItemText(row, 1, date.toString(Qt::ISODate));
        grid->SetItemText(row, 2, QString::fromUtf8(remark));
        grid->SetItemText(row, 3, QString::fromUtf8(input));
        grid->SetItemText(row, 4, QString::fromUtf8(output));
        Edited(form, row, 3);
    }

    QStringList Row(CAccountCashForm &form, int row) { return form.Grid()->RowTexts(row).mid(1, 5); }
};

} // namespace

TEST_F(CashJournalTest, EmptyRangeShowsZeroesBlankRowsAndTotals)
{
    auto form = Open();
    CGridCtrl *grid = form->Grid();
    ASSERT_EQ(grid->GetRowCount(), 18);
    EXPECT_EQ(Row(*form, 2), (QStringList{"", "以往结转", "0.00", "0.00", "0.00"}));
    for (int row = 3; row <= 16; ++row) {
        EXPECT_EQ(Row(*form, row).join(QString()), QString()) << row;
        EXPECT_TRUE(grid->GetCellAs<CGridCellDateTime>(row, 1)) << row;
    }
    EXPECT_EQ(grid->GetItemText(17, 2), QStringLiteral("本期合计"));
    EXPECT_EQ(grid->GetGridMgr()->GetCellFormula(17, 3), QStringLiteral("SUM(C3:C16)"));
    EXPECT_EQ(grid->GetGridMgr()->GetCellFormula(17, 4), QStringLiteral("SUM(D3:D16)"));
    EXPECT_FALSE(form->SaveButton()->isEnabled());
}

TEST_F(CashJournalTest, EntriesFollowWhatWasBroughtForward)
{
    ASSERT_TRUE(db.Exec("insert into account_cash(id,Date,Input,Output,Remark) values"
                        "('e1','20221231',500,0,'旧收入'),('e2','20221130',0,120,'旧支出'),"
                        "('e3','20230105',1000,0.5,'门诊'),('e4','2023011',7,0,'坏日期')"));
    auto form = Open();
    CGridCtrl *grid = form->Grid();
    EXPECT_EQ(Row(*form, 2), (QStringList{"", "以往结转", "500.00", "120.00", "380.00"}));
    EXPECT_EQ(Row(*form, 3), (QStringList{"2023年01月05日", "门诊", "1000.00", "0.50", "1379.50"}));
    EXPECT_EQ(grid->GetGridMgr()->GetCellFormula(3, 5), QStringLiteral("E2+C3-D3"));
    EXPECT_EQ(Row(*form, 4).join(QString()), QString());   // the seven-character date takes no row
    EXPECT_EQ(grid->GetRowCount(), 19);
    form->resize(900, 560);
    ASSERT_TRUE(form->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("cash-journal.png")));

    grid->SetItemText(9, 3, QStringLiteral("20"));
    Edited(*form, 9, 3);
    EXPECT_EQ(grid->GetGridMgr()->GetCellFormula(9, 5), QStringLiteral("E8+C9-D9"));
    EXPECT_TRUE(form->SaveButton()->isEnabled());
}

TEST_F(CashJournalTest, SavedRowsAreStoredOnceAndAClearedRowIsDeleted)
{
    auto form = Open();
    Enter(*form, 3, QDate(2023, 1, 9), "今日收入", "12345.67");
    form->OnSave();
    const QList<QStringList> stored = db.Rows("select id, Date, Input, Output, Remark from account_cash");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(stored[0][0]).hasMatch()) << stored[0][0].toStdString();
    EXPECT_EQ(stored[0].mid(1), (QStringList{"20230109", "12345.67", "0", "今日收入"}));
    EXPECT_FALSE(form->SaveButton()->isEnabled());

    form->OnSave();   // nothing edited: nothing written
    EXPECT_EQ(db.Value("select count(*) from account_cash"), QStringLiteral("1"));

    form->OnQuery();
    EXPECT_EQ(form->Grid()->GetItemText(3, 3), QStringLiteral("12345.67"));
    ClearRow(*form, 3);
    form->OnSave();
    EXPECT_EQ(db.Value("select count(*) from account_cash"), QStringLiteral("0"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(CashJournalTest, FailedSaveStoresNothingAndTheRetryStoresEachRowOnce)
{
    ASSERT_TRUE(db.Exec("CREATE TRIGGER cash_refuse BEFORE INSERT ON account_cash FOR EACH ROW "
                        "IF NEW.Remark='第二笔' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF"));
    auto form = Open();
    Enter(*form, 3, QDate(2023, 1, 3), "第一笔", "100");
    Enter(*form, 4, QDate(2023, 1, 4), "第二笔", "", "30");
    form->OnSave();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kOperationFailed)});
    EXPECT_EQ(db.Value("select count(*) from account_cash"), QStringLiteral("0"));
    EXPECT_TRUE(form->SaveButton()->isEnabled());
    EXPECT_TRUE(form->Grid()->GetGridChanged());

    ASSERT_TRUE(db.Exec("DROP TRIGGER cash_refuse"));
    form->OnSave();
    form->OnSave();
    EXPECT_EQ(db.Rows("select Remark, Input, Output from account_cash order by Date"),
              (QList<QStringList>{{"第一笔", "100", "0"}, {"第二笔", "0", "30"}}));
}

// An income or expense that is no amount of its own is told, and no row of
// the journal is written until it is mended.
TEST_F(CashJournalTest, AmountThatIsNoAmountStoresNoRow)
{
    const struct {
        const char *input;
        const char *output;
    } cases[] = {{"50元", ""}, {"12,345.67", ""}, {"", "3千"}, {"-5", ""}, {"nan", ""}};
    for (const auto &c : cases) {
        auto form = Open();
        Enter(*form, 3, QDate(2023, 1, 3), "第一笔", "100");
        Enter(*form, 4, QDate(2023, 1, 4), "第二笔", c.input, c.output);
        boxes.clear();
        form->OnSave();
        EXPECT_EQ(boxes, QStringList{"请输入正确的金额！"}) << c.input << c.output;
        EXPECT_EQ(db.Value("select count(*) from account_cash"), QStringLiteral("0"));
        EXPECT_TRUE(form->SaveButton()->isEnabled());
    }
    auto form = Open();
    Enter(*form, 3, QDate(2023, 1, 3), "第一笔", "1032.5", "");
    form->OnSave();
    EXPECT_EQ(db.Rows("select Input, Output from account_cash"), (QList<QStringList>{{"1032.5", "0"}}));
}

// Income and expense typed key by key into their cells: what the cell refuses
// never reaches it, and what it shows after the edit is what the save stores.
// The summary stops at its column's length as it is typed.
TEST_F(CashJournalTest, TypedAmountsAreRefusedAtTheCellOrStoredAsShown)
{
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {
        {"12.5", "12.5"}, {"-3", "3"}, {"1,234", "1234"}, {"50元", "50"},
        {"abc", ""}, {"", ""}, {"-0", "0"}, {"12.345", "12.34"},
    };
    for (const int col : {3, 4}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(col) + " " + c.typed);
            ASSERT_TRUE(db.Exec("delete from account_cash"));
            auto form = Open();
            Enter(*form, 3, QDate(2023, 1, 6), "", "");
            EXPECT_EQ(TypeIntoGridCell(form->Grid(), 3, col, QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown));
            boxes.clear();
            form->OnSave();
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
            // An empty cell is no amount: the dated row keeps 0.
            const QString shown = QString::fromUtf8(c.shown);
            const QList<QStringList> stored = db.Rows("select Input, Output from account_cash");
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored[0][col - 3].toDouble(), shown.isEmpty() ? 0.0 : shown.toDouble());
            EXPECT_EQ(stored[0][4 - col].toDouble(), 0.0);
        }
    }

    ASSERT_TRUE(db.Exec("delete from account_cash"));
    auto form = Open();
    Enter(*form, 3, QDate(2023, 1, 6), "", "5");
    const QString summary = QString(198, QChar(u'门')) + QStringLiteral("诊收入");
    EXPECT_EQ(TypeIntoGridCell(form->Grid(), 3, 2, summary), summary.left(200));
    form->OnSave();
    EXPECT_EQ(db.Value("select Remark from account_cash"), summary.left(200));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

// Two desks: the other desk's change of a row this desk shows is neither
// overwritten nor reported as saved.
TEST_F(CashJournalTest, RowChangedAtAnotherDeskIsNotOverwritten)
{
    ASSERT_TRUE(db.Exec("insert into account_cash(id,Date,Input,Output,Remark) values('e1','20230105',100,0,'门诊')"));
    auto form = Open();
    ASSERT_TRUE(db.Exec("update account_cash set Input=200 where id='e1'"));   // the other desk
    form->Grid()->SetItemText(3, 3, QStringLiteral("150"));
    Edited(*form, 3, 3);
    form->OnSave();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)});
    EXPECT_EQ(db.Value("select Input from account_cash where id='e1'"), QStringLiteral("200"));
    EXPECT_TRUE(form->SaveButton()->isEnabled());
}

// A row cleared at this desk: deleted only while it still holds what was
// read; the other desk's correction or deletion is told, never dropped.
TEST_F(CashJournalTest, ClearingARowDeletesItOnlyAsItWasRead)
{
    struct Case {
        const char *elsewhere;   // the other desk, "" for nothing
        const char *left;        // rows left: Input
        bool told;
    };
    const Case cases[] = {
        {"", "", false},
        {"update account_cash set Input=120 where id='e1'", "120", true},
        {"update account_cash set Remark='改' where id='e1'", "100", true},
        {"delete from account_cash where id='e1'", "", true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("delete from account_cash"));
        ASSERT_TRUE(db.Exec("insert into account_cash(id,Date,Input,Output,Remark) values('e1','20230105',100,0,'门诊')"));
        auto form = Open();
        if (*c.elsewhere) {
            ASSERT_TRUE(db.Exec(QString::fromUtf8(c.elsewhere)));
        }
        boxes.clear();
        ClearRow(*form, 3);
        form->OnSave();
        EXPECT_EQ(db.Value("select group_concat(Input) from account_cash"), QString::fromUtf8(c.left)) << c.elsewhere;
        EXPECT_EQ(boxes, c.told ? QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)} : QStringList()) << c.elsewhere;
    }
}

// A row saved in this session is kept as the server stores it, so it can be
// changed again, and cleared, before the next query.
TEST_F(CashJournalTest, ARowSavedHereCanBeChangedAgainAtOnce)
{
    auto form = Open();
    Enter(*form, 3, QDate(2023, 1, 9), "收入", "500");
    form->OnSave();
    form->Grid()->SetItemText(3, 3, QStringLiteral("450.5"));
    Edited(*form, 3, 3);
    form->OnSave();
    EXPECT_EQ(db.Rows("select Input, Remark from account_cash"), (QList<QStringList>{{"450.5", "收入"}}));
    ClearRow(*form, 3);
    form->OnSave();
    EXPECT_EQ(db.Value("select count(*) from account_cash"), QStringLiteral("0"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(CashJournalTest, LeavingWithUnsavedEditsAsks)
{
    auto form = Open();
    Enter(*form, 3, QDate(2023, 1, 9), "收入", "10");
    answer = QMessageBox::Cancel;
    form.reset();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("表格内容被改变, 是否要保存?")});
    EXPECT_EQ(db.Value("select count(*) from account_cash"), QStringLiteral("0"));
}
