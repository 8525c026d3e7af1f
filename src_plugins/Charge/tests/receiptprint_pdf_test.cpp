// Receipts printed end to end: the real print service with the delivered
// "收费收据" format, a printer that writes a PDF, and the PDF read back.
#include "chargefixture.h"

#include "lockwaitender.h"
#include "pdfprintroot.h"
#include "receiptprint.h"
#include "systemtexts.h"
#include "testcapture.h"

#include <QFile>
#include <QProcess>

namespace {

// Prints two seeded receipts through the loaded print service and checks the text of the PDF that
// comes out. The fixture puts the service on the bus while the modules load; the test then writes
// its rows, calls PrintReceipt and reads the page back through printRoot. The same pair is printed
// three times, and each count builds on the one before: 2, still 2 while a row is locked, then 4.
class ReceiptPdfTest : public ChargeDatabaseTest {
protected:
    void LoadMoreModules() override
    {
        printRoot = std::make_unique<CPdfPrintRoot>();
        printRoot->SetPdf(QStringLiteral("receipt.pdf"));
        ASSERT_TRUE(printRoot->LoadPrintService(bus)) << bus.LastError().toStdString();
    }
    void TearDown() override
    {
        // The print service was loaded from printRoot, so the root is released only after the base
        // has finished its own teardown.
        ChargeDatabaseTest::TearDown();
        printRoot.reset();
    }

    std::unique_ptr<CPdfPrintRoot> printRoot;
};

TEST_F(ReceiptPdfTest, TwoReceiptsPrintInTheDeliveredFormat)
{
    UpgradeAll();
    const QString patient = QStringLiteral("p0000000000000000001");
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [&](intptr_t, intptr_t b) {
        auto *out = reinterpret_cast<PATIENT_ID_NAME *>(b);
        out->id = patient;
        out->name = QStringLiteral("王晓梅");
    });
    ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code) VALUES('c1','检查',1)"));
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO charge_total(id,client,sum,balance) VALUES('t1','%1',150,0)").arg(patient)));
    // R1 is paid with 100 in cash and R2 with 50 by card, together the 150 entered in
    // charge_total.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,fid,Client,oper_time,fee_total,fee_need,fee_fact,fact_cash,"
                                       "fact_card,ispayed) VALUES('R1','000101','%1','2026-12-14 09:00:00',100,100,100,100,0,1),"
                                       "('R2','000102','%1','2026-12-14 09:30:00',50,50,50,0,50,1)").arg(patient)));
    ASSERT_TRUE(db.Exec("INSERT INTO detail(id,receipt,category,name,unit,price,quantity,fee,discount_fee,fact_pay) VALUES"
                        "('D1','R1','c1','口腔检查','次',100,1,100,100,100),('D2','R2','c1','洁治','次',50,1,50,50,50)"));

    ASSERT_TRUE(ReceiptPrint::PrintReceipt(&CTestBus::BusSend, Module().Cache(), {"R1", "R2"}, QStringLiteral("收费收据")));
    const QString text = printRoot->PdfText();
    EXPECT_TRUE(text.contains("王晓梅")) << text.toStdString();
    // 100 + 50 = 150 in capitals: the two receipts share one total.
    EXPECT_TRUE(text.contains("壹佰伍拾元整")) << text.toStdString();
    EXPECT_TRUE(text.contains("口腔检查")) << text.toStdString();
    EXPECT_TRUE(text.contains("000102")) << text.toStdString();
    EXPECT_EQ(db.Value("SELECT sum(printnumber) FROM receipt"), "2");

    // Another client holds a receipt: the count waits off the interface
    // thread and is told as not kept; the print itself went out. The next
    // print counts.
    CTestCapture capture;
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // FOR UPDATE keeps R2 locked until the ROLLBACK below; R1 stays free.
    ASSERT_TRUE(db.Exec("SELECT id FROM receipt WHERE id='R2' FOR UPDATE"));
    bool noticeSeen = false;
    {
        // The answer is copied to noticeSeen because ender ends with this block, before the lock
        // is released.
        CLockWaitEnder ender(db);
        EXPECT_TRUE(ReceiptPrint::PrintReceipt(&CTestBus::BusSend, Module().Cache(), {"R1", "R2"}, QStringLiteral("收费收据")));
        noticeSeen = ender.NoticeSeen();
    }
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(capture.TakeBoxTexts(),
              QStringList{QStringLiteral("收据已打印，打印次数没有保存：") + QString::fromUtf8(SystemText::kDatabaseBusy)});
    // R1 was not locked, yet its count is missing too: the two counts are kept together or not at
    // all.
    EXPECT_EQ(db.Value("SELECT sum(printnumber) FROM receipt"), "2");
    ASSERT_TRUE(ReceiptPrint::PrintReceipt(&CTestBus::BusSend, Module().Cache(), {"R1", "R2"}, QStringLiteral("收费收据")));
    EXPECT_EQ(db.Value("SELECT sum(printnumber) FROM receipt"), "4");
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());

    const QString png = QStringLiteral(Q8_BUILD_DIR "/receipt-page1");
    // With -singlefile no page number is added to the name, so the picture lands at exactly png +
    // ".png", which the next line looks for.
    QProcess::execute("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-png", "-singlefile", printRoot->Pdf(), png});
    EXPECT_TRUE(QFile::exists(png + ".png"));
}

}
