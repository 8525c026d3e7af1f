// The delivered voucher and prescription formats printed end to end: the real
// print service, a printer that writes a PDF, and the PDF read back.
#include "cardfixture.h"

#include "cardvoucher.h"
#include "pdfprintroot.h"
#include "plancache.h"
#include "xmldomopt.h"

namespace {

// Sends two print jobs over the bus, one raised by the card module for a stored operation and one
// built by hand as an XML data file, and looks for the expected text in the PDF each job writes.
// Both go through PrintedText, which names the output, runs the job and then reads the text back.
// The print root is created while modules load and outlives the base fixture's teardown.
class CardPrintPdfTest : public CardTest {
protected:
    void LoadMoreModules() override
    {
        printRoot = std::make_unique<CPdfPrintRoot>();
        ASSERT_TRUE(printRoot->LoadPrintService(bus)) << bus.LastError().toStdString();
    }
    void TearDown() override
    {
        // The base goes first, while the print service still exists, so that nothing it shuts down
        // meets a service already destroyed.
        CardTest::TearDown();
        printRoot.reset();
    }

    QString PrintedText(const QString &pdfName, const std::function<void()> &print)
    {
        printRoot->SetPdf(pdfName);
        print();
        return printRoot->PdfText();
    }

    std::unique_ptr<CPdfPrintRoot> printRoot;
};

TEST_F(CardPrintPdfTest, VoucherAndPrescriptionPrintInTheirDeliveredFormats)
{
    AddPlan("gold", "金卡", 10, 90);
    AddCard("c1", "M0001", "p1", "gold", 1234.5, 30, 120);
    // Inserted straight into the table, so the card's money stays as added: the voucher must show
    // 1234.50 for the card and 500.00 for the operation.
    ASSERT_TRUE(db.Exec("insert into tessimoroper(id,cardid,code,operdate,opertype,operfee,operbonus,points,consumefee,"
                        "patientid) values('o1','c1','M0001','2024-03-01 09:05:33',2,500,30,0,0,'')"));
    CPlanCache cache(&CTestBus::BusSend);
    const QString voucher =
        PrintedText("voucher.pdf", [&] { CardVoucher::PrintCardOperation(&CTestBus::BusSend, cache, "o1"); });
    for (const char *part : {"M0001", "1234.50", "500.00", "充值", "金卡"})
        EXPECT_TRUE(voucher.contains(QString::fromUtf8(part))) << part << "\n" << voucher.toStdString();

    // The stock module registers its kind and writes the data file; here the test does both.
    BusSend<PM_PRINT_REGISTER_KIND>(&CTestBus::BusSend, "处方打印", 0);
    const QString prescription = PrintedText("rx.pdf", [&] {
        CXmlDomOpt doc;
        QString path;
        BusSend<PM_PRINT_NEW_DATA_FILE>(&CTestBus::BusSend, &doc, &path);
        const XmlNode project = doc.FindChild(doc.GetRoot(), QStringLiteral("Project"));
        // A failed ASSERT leaves just this lambda; PrintedText still reads the PDF and the
        // expectations below still run.
        ASSERT_FALSE(project.isNull());
        for (const auto &[name, value] : {std::pair{"Name", "王晓梅"}, {"BillNo", "000007"}, {"Date", "2026-01-05"}})
            doc.SetText(doc.AddChild(project, QString::fromUtf8(name)), QString::fromUtf8(value));
        const XmlNode report = doc.AddChild(project, QStringLiteral("Report"));
        doc.SetNodeAttributes(report, QStringLiteral("id=处方明细"));
        const XmlNode record = doc.AddChild(report, QStringLiteral("Record"));
        const char *lines[] = {"阿莫西林 0.25g X 2盒 口服", "甲硝唑 0.2g X 1盒 口服", "漱口液 250ml X 1瓶 含漱"};
        for (int i = 0; i < 3; ++i) {
            const XmlNode rs = doc.AddChild(record, QStringLiteral("Rs"));
            // Rows count from 1, so the first gets alias=1, and copy-alias repeats the id given to
            // the Report node.
            doc.SetNodeAttributes(rs, QStringLiteral("alias=%1|copy-alias=处方明细").arg(i + 1));
            doc.SetTextKeepBlanks(doc.AddChild(rs, QStringLiteral("F1")), QString::fromUtf8(lines[i]));
        }
        doc.SetText(doc.AddChild(project, QStringLiteral("Fee")), QStringLiteral("88.50"));
        // The job carries a path and no document, so the file must be written before it is sent.
        ASSERT_TRUE(doc.SaveFile());
        PRINT_JOB job{path, QStringLiteral("处方打印")};
        BusSend<PM_PRINT_DOCUMENT>(&CTestBus::BusSend, &job, 0);
    });
    for (const char *part : {"王晓梅", "000007", "阿莫西林 0.25g X 2盒 口服", "甲硝唑", "漱口液 250ml X 1瓶 含漱", "88.50"})
        EXPECT_TRUE(prescription.contains(QString::fromUtf8(part))) << part << "\n" << prescription.toStdString();
    // One dialog for each of the two jobs.
    EXPECT_EQ(printRoot->Dialogs().size(), 2);
}

} // namespace
