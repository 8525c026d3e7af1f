// The delivered lab formats printed end to end: the real print service, a
// printer that writes a PDF, and the PDF read back.
#include "orderviewfixture.h"

#include "cformstatcost.h"
#include "labviewbus.h"
#include "pdfprintroot.h"

namespace {

// Prints real lab documents through the loaded print service and looks for the expected words in
// the text of the resulting PDF. The print root is made while Start is loading modules, each test
// names the PDF file before it prints, and the text is read back afterwards.
class LabPrintPdfTest : public OrderViewTest {
protected:
    // Start calls this before the host start-up, so the print service takes part in it like the
    // other modules.
    void LoadMoreModules() override
    {
        printRoot = std::make_unique<CPdfPrintRoot>();
        ASSERT_TRUE(printRoot->LoadPrintService(bus)) << bus.LastError().toStdString();
    }
    void TearDown() override
    {
        // The base fixture shuts the bus down first, so the print root still exists while the
        // print service is being stopped.
        OrderViewTest::TearDown();
        printRoot.reset();
    }

    std::unique_ptr<CPdfPrintRoot> printRoot;
};

TEST_F(LabPrintPdfTest, TheWarrantyCardPrintsInItsDeliveredFormat)
{
    // The lab module registers the kind at start-up; here the test does.
    BusSend<PM_PRINT_REGISTER_KIND>(&CTestBus::BusSend, "加工质保卡", 0);
    AddOrder("o1", "pat1", "p1", 2, 0);
    ASSERT_TRUE(db.Exec("update task set pos='*11*12',jgsid='J-7' where id='o1'"));
    OpenView();
    printRoot->SetPdf(QStringLiteral("card.pdf"));
    view->PrintWarrantyCard();
    const QString text = printRoot->PdfText();
    for (const char *part : {"欧`阳娜", "J-7", "全瓷冠", "本医院"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(printRoot->Dialogs().size(), 1);
}

TEST_F(LabPrintPdfTest, TheSettlementSheetPrintsEachOrderRow)
{
    AddOrder("o1", "pat1", "p1", 2, 0);
    AddOrder("o2", "pat1", "p2", 1, 0);
    // Without a where clause this reaches both orders, giving J-o1 and J-o2. The test sets no
    // period on the list, so both are sent today by the database server's clock.
    ASSERT_TRUE(db.Exec("update task set pos='*11*12',jgsid=concat('J-',id),date_send=date_format(now(),'%Y%m%d')"));
    fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("李医生");
    SetLabViewBus(&CTestBus::BusSend);
    CFormStatCost list;
    list.show();
    list.Query();
    // Two orders make three rows here, so one of the rows is not an order.
    ASSERT_EQ(list.TotalRow(), 3);
    printRoot->SetPdf(QStringLiteral("sheet.pdf"));
    list.PrintSheet();
    const QString text = printRoot->PdfText();
    // 600.00 is twice the 300 at which AddCatalogue prices 全瓷冠, and 100.00 is one 贴面.
    for (const char *part : {"加工费结算单", "J-o1", "J-o2", "李医生", "*11*12", "全瓷冠", "贴面", "600.00", "100.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

} // namespace
