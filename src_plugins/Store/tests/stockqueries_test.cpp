// The item history, supplier statistic, expiry query, sheet list and
// patient drug list offscreen, against the fixture server with the
// directory, staff and patient modules faked on the bus.
#include "storefixture.h"

#include "cdlghistory.h"
#include "cdlgstatistic.h"
#include "cdlgvaliddatequery.h"
#include "cformsheet.h"
#include "cformsheetpatient.h"
#include "gridctrl.h"
#include "readwait.h"
#include "stockqueries.h"
#include "storecache.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>

namespace {

// The windows under test are created without being shown, given their input through their controls
// and read back as grid texts. Line and Sheet write the ledger and sheet rows they query, and the
// handlers set in SetUp answer the requests for names and the current patient that the windows
// send over the bus. Input must be in place before a window runs its query: some read as they are
// built, others on OnQuery, OnStatistic or ShowPatient. In the grids row 0 is the heading, so data
// starts at row 1.
class StockQueryTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateAll();
        // The id comes as a C string in the first argument and the name goes back through the
        // second. An empty id stands for the house itself; s9 gives 供应商s9, so the expected texts
        // show which id was asked for.
        bus.AddHandler(PM_ORG_GET_NAME, [](intptr_t a, intptr_t b) {
            const QByteArray id(reinterpret_cast<const char *>(a));
            *reinterpret_cast<QString *>(b) = id.isEmpty() ? QStringLiteral("本院") : QStringLiteral("供应商") + QString::fromUtf8(id);
        });
        // Copies the member at the time of the call, so a test changes the current patient by
        // assigning to it and asking the view to refresh.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) { *reinterpret_cast<PATIENT_ID_NAME *>(b) = patient; });
        bus.AddHandler(PM_PATIENT_GET_CURRENT_NUMBER, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("B-77"); });
        fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("王医生");
        // One decimal for quantities, hence 10.0 in the grids; prices keep two.
        parameters[QStringLiteral("StorePrecision")] = QStringLiteral("1");
        AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 9, 2);
    }

    // A ledger line with the columns the queries read.
    void Line(const QString &id, int type, double quantity, const QString &date, const QString &extra = QString())
    {
        // Every line is item i1 bought at 2 and sold at 3, so a price in a grid tells which of the
        // two columns it came from.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,res,name,unit,size,type,quantity,price,price_out,date,sheet) "
                                           "values('%1','i1','纱布','包','大',%2,%3,2,3,'%4','')")
                                .arg(id)
                                .arg(type)
                                .arg(quantity)
                                .arg(date)));
        if (!extra.isEmpty()) {
            // The extra text is a set clause with its own quotes, such as gift=2, provider='s9';
            // it overrides the fixed columns above.
            ASSERT_TRUE(db.Exec(QStringLiteral("update resInfo set %1 where id='%2'").arg(extra, id)));
        }
    }
    void Sheet(const QString &id, int type, int number, const QString &date, const QString &patientId = QString())
    {
        // The number fills %2 and the type %3, the reverse of the parameter order. No serial is
        // written, so the lists have only the number to show.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,number,type,date,receiver,total,patient,note) "
                                           "values('%1',%2,%3,'%4','d1',12.5,'%5','备注')")
                                .arg(id)
                                .arg(number)
                                .arg(type)
                                .arg(date, patientId)));
    }
    // Starts at 1 to leave out the heading; a total row at the end is included.
    static QStringList Column(CGridCtrl *grid, int col)
    {
        QStringList texts;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            texts << grid->GetItemText(row, col);
        return texts;
    }

    // Built with the fixture object, so before SetUp adds i1; the item must come from a read made
    // later.
    CStoreCache cache{&CTestBus::BusSend};
    PATIENT_ID_NAME patient;
};

TEST_F(StockQueryTest, HistoryRunsTheStockWithStockInGifts)
{
    // One stock-in with a gift, one stock-out, and a third line in another section that must not
    // appear.
    Line(QStringLiteral("l1"), 1, 10, QStringLiteral("20140601"), QStringLiteral("gift=2, provider='s9'"));
    Line(QStringLiteral("l2"), 2, 3, QStringLiteral("20140602"), QStringLiteral("receiver='d1'"));
    Line(QStringLiteral("l3"), 1, 50, QStringLiteral("20140603"), QStringLiteral("section='x'"));
    CDlgHistory history(&CTestBus::BusSend, cache, QStringLiteral("i1"));
    CGridCtrl *grid = history.Grid();
    // Heading, two lines and the total; the 50 of section x is missing.
    ASSERT_EQ(grid->GetRowCount(), 4);
    // The line shows the 10 received, but the running stock beside it is 10+2=12.
    EXPECT_EQ(grid->RowTexts(1), (QStringList{QStringLiteral("20140601"), QStringLiteral("入库"), QStringLiteral("10.0"),
                                              QStringLiteral("12.0"), QStringLiteral("2.00"), QStringLiteral("供应商s9"),
                                              QString(), QString()}));
    // 12-3=9. A stock-out shows the selling price 3.00 where the stock-in showed the purchase
    // price 2.00. The last column is left unchecked.
    EXPECT_EQ(grid->RowTexts(2).mid(0, 7), (QStringList{QStringLiteral("20140602"), QStringLiteral("出库"), QStringLiteral("3.0"),
                                                        QStringLiteral("9.0"), QStringLiteral("3.00"), QStringLiteral("本院"),
                                                        QStringLiteral("王医生")}));
    EXPECT_EQ(grid->GetItemText(3, 0), QStringLiteral("合计"));
    // The total row repeats the final stock and does not add up the column.
    EXPECT_EQ(grid->GetItemText(3, 3), QStringLiteral("9.0"));
}

TEST_F(StockQueryTest, BatchHistoryKeepsToItsBatchAndCountsStockTakingBySign)
{
    // Must be set before the dialog is built, since its constructor already fills the grid.
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    Line(QStringLiteral("l1"), 1, 4, QStringLiteral("20140601"), QStringLiteral("batch='B1'"));
    Line(QStringLiteral("l2"), 1, 7, QStringLiteral("20140602"), QStringLiteral("batch='B2'"));
    // Stock-taking keeps its own sign: -1 lowers the stock of B1 from 4 to 3, where a stock-out of
    // 1 would be stored as a positive figure.
    Line(QStringLiteral("l3"), 5, -1, QStringLiteral("20140603"), QStringLiteral("batch='B1'"));
    CDlgHistory history(&CTestBus::BusSend, cache, QStringLiteral("i1"), QStringLiteral("B1"), QString(), QString(), QString());
    CGridCtrl *grid = history.Grid();
    EXPECT_EQ(Column(grid, 1), (QStringList{QStringLiteral("入库"), QStringLiteral("盘库"), QString()}));
    // The 7 of batch B2 is absent; the last value belongs to the total row.
    EXPECT_EQ(Column(grid, 3), (QStringList{QStringLiteral("4.0"), QStringLiteral("3.0"), QStringLiteral("3.0")}));
    // A stock-taking line has no price to show.
    EXPECT_EQ(grid->GetItemText(2, 4), QString());
}

TEST_F(StockQueryTest, SupplierStatisticCountsStockInOfEveryBranchWithoutGifts)
{
    // l1 and l2 give supplier s1 4+6=10: the gift of 5 is left out and section x counted. l4 is a
    // stock-out and l5 lies a day past the period.
    Line(QStringLiteral("l1"), 1, 4, QStringLiteral("20140601"), QStringLiteral("provider='s1', gift=5"));
    Line(QStringLiteral("l2"), 1, 6, QStringLiteral("20140610"), QStringLiteral("provider='s1', section='x'"));
    Line(QStringLiteral("l3"), 1, 1, QStringLiteral("20140611"), QStringLiteral("provider='s2'"));
    Line(QStringLiteral("l4"), 2, 9, QStringLiteral("20140612"), QStringLiteral("provider='s1'"));
    Line(QStringLiteral("l5"), 1, 8, QStringLiteral("20140701"), QStringLiteral("provider='s1'"));
    CDlgStatistic statistic(&CTestBus::BusSend);
    statistic.FromDate()->setDate(QDate(2014, 6, 1));
    statistic.ToDate()->setDate(QDate(2014, 6, 30));
    statistic.OnStatistic();
    EXPECT_EQ(statistic.Title()->text(), QStringLiteral("2014-06-01到2014-06-30入库情况合并统计"));
    CGridCtrl *grid = statistic.Grid();
    EXPECT_EQ(grid->GetColumnCount(), 5);
    QStringList rows;
    // The first three columns are joined and the rows sorted, so the order of suppliers does not
    // matter.
    for (int row = 1; row < grid->GetRowCount(); ++row)
        rows << grid->RowTexts(row).mid(0, 3).join(QLatin1Char('/'));
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("供应商s1/纱布/10.0"), QStringLiteral("供应商s2/纱布/1.0")}));

    // The second kind lists single lines instead of sums: l1, l2 and l3 under the heading make 4
    // rows. The grid pointer stays valid while its columns are rebuilt.
    statistic.Kind()->setCurrentIndex(1);
    statistic.OnStatistic();
    EXPECT_EQ(grid->GetColumnCount(), 9);
    EXPECT_EQ(grid->GetRowCount(), 4);
}

TEST_F(StockQueryTest, ExpiryQueryComparesTheStoredDateCutToTheTypedLength)
{
    // B1 and B2 differ only in date. The others each have one reason to be left out: no stock, no
    // date, another section.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,quantity,validdate,section) values"
                                       "('m1','i1','B1',3,'20140608',''),('m2','i1','B2',3,'20140701',''),"
                                       "('m3','i1','B3',0,'20140101',''),('m4','i1','B4',3,'',''),('m5','i1','B5',3,'20140101','x')")));
    CDlgValidDateQuery query(&CTestBus::BusSend, cache);
    // With 201406 the stored dates are cut to six digits: 201406 is not later and B1 is listed,
    // 201407 is later and B2 is not. One day before its date B1 is missing, and an empty text
    // finds nothing rather than everything.
    const struct {
        const char *until;
        QStringList batches;
    } cases[] = {
        {"201406", {QStringLiteral("B1")}},
        {"20140608", {QStringLiteral("B1")}},
        {"20140607", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        query.Until()->setText(QString::fromUtf8(c.until));
        query.OnQuery();
        EXPECT_EQ(Column(query.Grid(), 1), c.batches) << c.until;
    }
    query.Until()->setText(QStringLiteral("201406"));
    query.OnQuery();
    EXPECT_EQ(query.Grid()->GetItemText(1, 0), QStringLiteral("纱布"));
}

// The reminder's list: every branch, whole dates, latest first, and a
// single-precision 0.001 left out.
TEST_F(StockQueryTest, ExpiryReminderListsBatchesDueByTheDayLatestFirst)
{
    // B2 and B6 stand on either side of the smallest quantity that counts. As a float 0.001 is
    // stored slightly above 0.001, so a plain comparison could let B2 in.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,quantity,validdate,section) values"
                                       "('m1','i1','B1',3,'20140608',''),('m2','i1','B2',0.001,'20140609',''),"
                                       "('m3','i1','B3',3,'20140611',''),('m4','i1','B4',3,'',''),('m5','i1','B5',2.5,'20140601','x'),"
                                       "('m6','i1','B6',0.002,'20140610','')")));
    // The day itself is included: B6 is due on the 10th and listed, B3 on the 11th is not. B5 of
    // section x appears here, unlike in the expiry query. The last text would list everything if
    // it could end the quoted string.
    const struct {
        const char *day;
        QStringList batches;
    } cases[] = {
        {"20140610", {"B6", "B1", "B5"}},
        {"20140601", {"B5"}},
        {"20140531", {}},
        {"0' or '1'='1", {}},
    };
    for (const auto &c : cases) {
        QList<StockQueries::ExpiringBatch> batches;
        ASSERT_TRUE(StockQueries::ExpiringByDay(&CTestBus::BusSend, QString::fromUtf8(c.day), &batches));
        QStringList numbers;
        for (const StockQueries::ExpiringBatch &batch : batches)
            numbers << batch.no;
        // Not sorted first, because latest first is part of what is checked.
        EXPECT_EQ(numbers, c.batches) << c.day;
    }
}

TEST_F(StockQueryTest, SheetListFiltersByTypeAndShowsTheLinesOfTheChosenSheet)
{
    Sheet(QStringLiteral("s1"), 1, 12, QStringLiteral("20140603"));
    Sheet(QStringLiteral("s6"), 6, 13, QStringLiteral("20140604"));
    Sheet(QStringLiteral("s5"), 5, 14, QStringLiteral("20140605"));
    Sheet(QStringLiteral("old"), 1, 15, QStringLiteral("20140501"));
    Line(QStringLiteral("l1"), 1, 4, QStringLiteral("20140603"), QStringLiteral("sheet='s1', batch='B1'"));
    CFormSheet view(&CTestBus::BusSend);
    // The first entry stands for all types, as the first query below shows; the sixth picks type
    // 6.
    EXPECT_EQ(view.Types()->count(), 6);
    // The period leaves out the sheet of May.
    view.FromDate()->setDate(QDate(2014, 6, 1));
    view.ToDate()->setDate(QDate(2014, 6, 30));
    view.OnQuery();
    CGridCtrl *sheets = view.Sheets();
    // The number is padded to six digits, 12 becoming 000012.
    EXPECT_EQ(Column(sheets, 1), (QStringList{QStringLiteral("000012"), QStringLiteral("000013"), QStringLiteral("000014")}));
    EXPECT_EQ(sheets->RowTexts(1), (QStringList{QStringLiteral("入库单据"), QStringLiteral("000012"), QStringLiteral("20140603"),
                                                QStringLiteral("王医生"), QStringLiteral("12.50"), QStringLiteral("本院"), QString(),
                                                QStringLiteral("备注")}));
    // Ties the look of the cells to one colour, so a change of colour fails here.
    EXPECT_EQ(sheets->GetItemBkColour(1, 7), QColor(180, 250, 250));
    EXPECT_EQ(sheets->GetItemText(3, 0), QStringLiteral("盘点单据"));

    // Row 0 is the heading and no sheet, so the lines below must be empty and not those of the
    // first sheet.
    view.ShowSheetLines(0);
    EXPECT_EQ(view.Lines()->GetRowCount(), 1);
    view.ShowSheetLines(1);
    ASSERT_EQ(view.Lines()->GetRowCount(), 2);
    // Quantity times purchase price: 4*2.00=8.00.
    EXPECT_EQ(view.Lines()->RowTexts(1), (QStringList{QStringLiteral("纱布"), QStringLiteral("B1"), QString(), QStringLiteral("大"),
                                                      QStringLiteral("包"), QStringLiteral("2.00"), QStringLiteral("4.0"),
                                                      QStringLiteral("8.00")}));

    view.Types()->setCurrentIndex(5);
    view.OnQuery();
    EXPECT_EQ(Column(sheets, 0), QStringList{QStringLiteral("退回厂商单据")});
    // A new query also clears the lines, or they would belong to a sheet no longer listed.
    EXPECT_EQ(view.Lines()->GetRowCount(), 1);

    // Makes the next read fail: the grid must drop the rows of the last query and keep its
    // headings.
    ASSERT_TRUE(db.Exec(QStringLiteral("drop table store_sheet")));
    view.OnQuery();
    EXPECT_EQ(sheets->GetRowCount(), 1);
    EXPECT_EQ(sheets->GetItemText(0, 1), QStringLiteral("编号"));
}

TEST_F(StockQueryTest, PatientDrugListShowsTheCurrentPatientsSheetsAtSellingPrice)
{
    // The sheet of p2 is there to show that the list keeps to the current patient.
    Sheet(QStringLiteral("s1"), 2, 7, QStringLiteral("20140603"), QStringLiteral("p1"));
    Sheet(QStringLiteral("s2"), 2, 8, QStringLiteral("20140604"), QStringLiteral("p2"));
    Line(QStringLiteral("l1"), 2, 2, QStringLiteral("20140603"), QStringLiteral("sheet='s1', batch='B1'"));
    CFormSheetPatient view(&CTestBus::BusSend);
    // This view reads in the background, so each check has to wait for the read, including the one
    // started on construction. No patient is set yet, so the list stays empty.
    ASSERT_TRUE(WaitForRead(view));
    EXPECT_EQ(view.Sheets()->GetRowCount(), 1);
    EXPECT_TRUE(view.PatientName()->text().isEmpty());

    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    // The view does not notice the change by itself; this call makes it ask the bus for the
    // patient again.
    view.ShowPatient();
    ASSERT_TRUE(WaitForRead(view));
    EXPECT_EQ(view.PatientName()->text(), QStringLiteral("张三"));
    EXPECT_EQ(view.PatientNumber()->text(), QStringLiteral("B-77"));
    ASSERT_EQ(view.Sheets()->GetRowCount(), 2);
    EXPECT_EQ(view.Sheets()->RowTexts(1), (QStringList{QStringLiteral("000007"), QStringLiteral("20140603"), QStringLiteral("王医生"),
                                                       QString(), QStringLiteral("备注")}));
    view.ShowSheetLines(1);
    ASSERT_EQ(view.Lines()->GetRowCount(), 2);
    // The selling price 3.00, not the purchase price 2.00 that the sheet list shows.
    EXPECT_EQ(view.Lines()->GetItemText(1, 4), QStringLiteral("3.00"));

    // With no patient the lines of the sheet chosen before must go as well as the sheets and the
    // name, or they would seem to belong to nobody or to the next patient.
    patient = {};
    view.ShowPatient();
    ASSERT_TRUE(WaitForRead(view));
    EXPECT_EQ(view.Sheets()->GetRowCount(), 1);
    EXPECT_EQ(view.Lines()->GetRowCount(), 1);
    EXPECT_TRUE(view.PatientName()->text().isEmpty());
}

} // namespace
