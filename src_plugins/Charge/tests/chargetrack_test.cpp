// The charge tracking view against the fixture server with the real staff
// register: receipts by range, staff and ticked items, the staff scope at
// the head office, and the commands on the list.
#include "chargesearchfixture.h"

#include "cformtrack.h"
#include "gridcellcheck.h"
#include "listpatientcases.h"
#include "nettleby.h"
#include "ticktree.h"

#include <QDateEdit>
#include <QDir>

namespace {

// Each test starts from the same six receipts of March 2026 and a tracking view whose date range
// is already set. Query() runs the view's search and reads the receipt numbers back from the grid,
// so a test changes one tick, picker or right and asks again. Ticks stay between two queries of a
// test and have to be taken back where a later step must not see them.
class ChargeTrackTest : public ChargeSearchFixture {
protected:
    void SetUp() override
    {
        ChargeSearchFixture::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this check
        // the inserts would run on a fixture that never came up.
        if (HasFatalFailure())
            return;
        // 201 is what uncovers the patients' numbers: once a test takes it out, the mobile and
        // phone columns read "******".
        held = {201, 253};
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('K1','治疗',1,0,''),"
                            "('K2','预防',2,0,''),('K3','洁治类',3,0,'K2')"));
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section) VALUES"
                            "('S1','洗牙','K3',1,0,''),('S2','补牙','K1',2,0,''),('S3','拔牙','K1',3,0,'')"));
        // The receipts cover the edges. Number 12 is shown padded as 000012 while the seven digits
        // of R2 stay whole, R4 is cancelled, R5 has no lines, and R6 falls on the last second of
        // the range. R4 and R5 appear in no expected list.
        AddReceipt("R1", "12", "P1", "2026-03-02 09:00:00", "Server='D1';Receiver='C1';fee_fact=80;ispayed=1");
        AddReceipt("R2", "1234567", "P2", "2026-03-03 10:00:00", "Server='D2';Receiver='C2';fee_fact=30");
        AddReceipt("R3", "13", "X9", "2026-03-04 11:00:00", "Server='D1';Receiver='C1';fee_fact=20;section='B1'");
        AddReceipt("R4", "14", "P4", "2026-03-04 12:00:00", "Server='D1';fee_fact=99;iscancel=1");
        AddReceipt("R5", "15", "P5", "2026-03-05 12:00:00", "Server='D1';fee_fact=5");   // no items
        AddReceipt("R6", "16", "P6", "2026-03-31 23:59:59", "Server='D2';fee_fact=7");
        ASSERT_TRUE(db.Exec("INSERT INTO detail(id,receipt,name) VALUES('L1','R1','洗牙'),('L2','R1','补牙'),"
                            "('L3','R2','拔牙'),('L4','R3','洗牙'),('L5','R4','洗牙'),('L6','R6','补牙')"));
        Module();
        view = std::make_unique<CFormTrack>();
        view->resize(1000, 600);
        view->OnInitialUpdate();
        // A fixed range keeps the results independent of the day of the run. The end date has to
        // count as a whole day, or R6 at 23:59:59 would drop out.
        static_cast<QDateEdit *>(view->Control(2072))->setDate(QDate(2026, 3, 1));
        static_cast<QDateEdit *>(view->Control(2073))->setDate(QDate(2026, 3, 31));
    }
    void TearDown() override
    {
        // The view goes first, while what the base fixture set up for it still stands.
        view.reset();
        ChargeSearchFixture::TearDown();
    }
    // The receipt numbers listed.
    QString Query()
    {
        view->OnQuery();
        QStringList numbers;
        for (int row = 1; row < view->Grid()->GetRowCount(); ++row)
            numbers << view->Grid()->GetItemText(row, CFormTrack::kNumber);
        return numbers.join(QLatin1Char(','));
    }
    // A row's item names, sorted: the lines of a receipt come in no set order.
    QString ItemNames(int row)
    {
        // The cell ends in ";", so the split leaves an empty last part to skip. Sorting goes by
        // character code: 洗 (U+6D17) precedes 补 (U+8865), which gives "洗牙;补牙;" whichever line was
        // read first.
        QStringList names = view->Grid()->GetItemText(row, CFormTrack::kItems).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        names.sort();
        return names.join(QLatin1Char(';')) + QLatin1Char(';');
    }
    QTreeWidgetItem *TreeItem(const char *text)
    {
        // value(0) yields null when no item has the text; the callers use the result unchecked, so
        // the name must be one seeded above.
        return view->ItemTree()->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }
    QStandardItem *Staff(Nettleby *box, const char *name)
    {
        for (QStandardItem *item = box->GetNextItem(nullptr); item; item = box->GetNextItem(item))
            if (item->text() == QString::fromUtf8(name))
                return item;
        return nullptr;
    }
    std::unique_ptr<CFormTrack> view;
};

TEST_F(ChargeTrackTest, ReceiptsByRangeStaffAndTickedItems)
{
    EXPECT_EQ(view->ItemTree()->topLevelItemCount(), 2);
    EXPECT_EQ(Query(), QStringLiteral("000012,1234567,000013,000016"));
    EXPECT_EQ(view->Grid()->RowTexts(1).mid(1, 8),
              (QStringList{"患者P1", "139P1", "010P1", "000012", "2026-03-02 09:00:00", "80.00", "李医生", "王收款"}));
    EXPECT_EQ(ItemNames(1), QStringLiteral("洗牙;补牙;"));

    TreeItem("洗牙")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(TreeItem("预防")->checkState(0), Qt::Checked);   // its only item
    // L1, L4 and L5 are the lines named 洗牙; L5 belongs to the cancelled R4, which leaves R1 and
    // R3.
    EXPECT_EQ(Query(), QStringLiteral("000012,000013"));
    view->ItemTree()->expandAll();
    view->show();
    EXPECT_TRUE(view->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("charge-tracking.png")));
    EXPECT_EQ(ItemNames(1), QStringLiteral("洗牙;补牙;"));   // all of the receipt's items
    TreeItem("治疗")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(TreeItem("拔牙")->checkState(0), Qt::Checked);
    // Ticked items add up: 洗牙 brings R1 and R3, 补牙 brings R1 and R6, 拔牙 brings R2.
    EXPECT_EQ(Query(), QStringLiteral("000012,1234567,000013,000016"));
    TreeItem("预防")->setCheckState(0, Qt::Unchecked);
    TreeItem("补牙")->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(TreeItem("治疗")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Query(), QStringLiteral("1234567"));
    // With no item ticked the items limit nothing, so the staff checks below start from all four
    // receipts again.
    TreeItem("拔牙")->setCheckState(0, Qt::Unchecked);

    // One doctor ticked limits the list; "全部" ticked does not.
    Nettleby *doctors = view->Picker(2023);
    doctors->SetCheck(Staff(doctors, "张医生"));
    EXPECT_EQ(Query(), QStringLiteral("1234567,000016"));
    doctors->SetCheck(Staff(doctors, "全部"));
    EXPECT_EQ(Query(), QStringLiteral("000012,1234567,000013,000016"));
    // The two receipts expected below are both D1's, so a limit to 张医生 left over here would empty
    // the list.
    doctors->SetCheck(Staff(doctors, "全部"), false);
    Nettleby *cashiers = view->Picker(1148);
    cashiers->SetCheck(Staff(cashiers, "王收款"));
    EXPECT_EQ(Query(), QStringLiteral("000012,000013"));
}

TEST_F(ChargeTrackTest, HeadOfficeScopeKeepsTheUsersBranch)
{
    headOffice = 1;
    held.insert(1862);
    // R3 is the one receipt whose section is B1; the others have none set.
    EXPECT_EQ(Query(), QStringLiteral("000013"));
    held.remove(1862);
    EXPECT_EQ(Query(), QStringLiteral("000012,1234567,000013,000016"));
}

TEST_F(ChargeTrackTest, RowsOpenRevisitsSelectPatientsAndText)
{
    Query();
    CGridCtrl *list = view->Grid();
    list->SetFocusCell(0, 1);
    view->OnSetRevisit();
    EXPECT_EQ(boxes, QStringList{"请选择一条收费单！"});
    EXPECT_TRUE(revisits.isEmpty());
    // A double click on the header row is ignored without a message, while the command above tells
    // the user to choose a receipt.
    view->OnGridNotify(NM_GRIDVIEW{2121, NM_DBLCLK, 0, 1});
    EXPECT_TRUE(revisits.isEmpty());
    view->OnGridNotify(NM_GRIDVIEW{2121, NM_DBLCLK, 1, 1});
    ASSERT_EQ(revisits.size(), 1);
    const REVIEW_REQUEST &request = revisits.first();
    EXPECT_EQ(QStringList({request.patient, request.doctor, request.source, request.date}),
              (QStringList{"P1", "D1", "R1", "20260302"}));
    EXPECT_EQ(request.sourceKind, 2);
    view->OnGridNotify(NM_GRIDVIEW{2121, NM_CLICK, 2, 1});
    EXPECT_EQ(selected, QStringList{"P2"});

    // Texts to the ticked rows with a mobile, taken from the patient even when masked.
    held.remove(201);
    // The grid holds the texts of the last query, so the right taken away shows after the next
    // one.
    Query();
    EXPECT_EQ(list->GetItemText(1, CFormTrack::kMobile), QStringLiteral("******"));
    EXPECT_EQ(list->GetItemText(1, CFormTrack::kPhone), QStringLiteral("******"));
    for (int row : {1, 3})
        list->GetCellAs<CGridCellCheck>(row, CFormTrack::kCheck)->SetCheck(true);
    view->OnSendSms();
    EXPECT_EQ(texted, QStringList{"患者P1:139P1"});   // X9 has no mobile

}

// Patients of the table, one deleted from it and the temporary "0": a text
// goes to the mobile a question per ticked row gave.
TEST_F(ChargeTrackTest, TextsGoToEachPatientsMobileAsTheModuleAnswers)
{
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    const char *const receipts[] = {"R1", "R2", "R3", "R6"};
    // The four receipts the view lists are handed to the four patient cases, one each, so every
    // case gets a row.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE receipt SET Client='%1' WHERE id='%2'")
                                .arg(ListPatientCases().at(i).id, QString::fromLatin1(receipts[i]))));
    Query();
    CGridCtrl *list = view->Grid();
    ASSERT_EQ(list->GetRowCount(), 5);
    QStringList expected;
    for (int row = 1; row < list->GetRowCount(); ++row) {
        list->GetCellAs<CGridCellCheck>(row, CFormTrack::kCheck)->SetCheck(true);
        // The patient cell's name is the key to the case, so the expectation does not depend on
        // the order of the rows.
        const ListPatientCase &c = ListPatientCaseOf(list->GetCellName(row, CFormTrack::kPatient));
        if (!c.mobile.isEmpty())
            expected << list->GetItemText(row, CFormTrack::kPatient) + QLatin1Char(':') + c.mobile;
    }
    // Counted after the query and the ticks, so that any further ask would come from the sending
    // itself.
    const int asked = ListPatientTableAsks();
    view->OnSendSms();
    texted.sort();
    expected.sort();
    EXPECT_EQ(texted, expected);
    // Without this count, an empty expectation would match a command that sent nothing.
    EXPECT_EQ(expected.size(), 3);
    EXPECT_EQ(ListPatientTableAsks(), asked);
}

} // namespace
