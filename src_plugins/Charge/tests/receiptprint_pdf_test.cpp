// Receipts printed end to end: the real print service with the delivered
// "收费收据" format, a printer that writes a PDF, and the PDF read back.
#include "chargefixture.h"

#include "myprintdialog.h"
#include "printersource.h"
#include "receiptprint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class PdfPrinter : public IPrinterSource {
public:
    QStringList Names() const override { return {"PDF"}; }
    PrinterDetails Details(const QString &name) const override { return {"就绪 " + name, "PDF", "前台", "测试"}; }
    bool Select(QPrinter &printer, const QString &, QWidget *) const override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return true;
    }
    QString pdf;
};

class ReceiptPdfTest : public ChargeDatabaseTest {
protected:
    void LoadMoreModules() override
    {
        qputenv("Q8_PRINT_ROOT", root.path().toUtf8());
        const QString from = QStringLiteral(Q8_BIN_DIR "/print/default/");
        for (const char *sub : {"control_files", "style_files"}) {
            const QString to = root.filePath(QStringLiteral("print/default/") + sub) + u'/';
            QDir().mkpath(to);
            const QDir source(from + sub);
            for (const QString &name : source.entryList(QDir::Files))
                QFile::copy(source.filePath(name), to + name);
        }
        printer->pdf = root.filePath("receipt.pdf");
        IPrinterSource::Replace(printer);
        CMyPrintDialog::SetAnswerer([](CMyPrintDialog &) { return true; });
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [](intptr_t a, intptr_t) { delete reinterpret_cast<const NAV_ITEM *>(a)->bitmap; });
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Ombrelle"))) << bus.LastError().toStdString();
    }
    void TearDown() override
    {
        ChargeDatabaseTest::TearDown();
        CMyPrintDialog::SetAnswerer({});
        IPrinterSource::Replace(nullptr);
        qunsetenv("Q8_PRINT_ROOT");
    }

    QTemporaryDir root;
    std::shared_ptr<PdfPrinter> printer = std::make_shared<PdfPrinter>();
};

QString PdfText(const QString &pdf)
{
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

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
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,fid,Client,oper_time,fee_total,fee_need,fee_fact,fact_cash,"
                                       "fact_card,ispayed) VALUES('R1','000101','%1','2026-12-14 09:00:00',100,100,100,100,0,1),"
                                       "('R2','000102','%1','2026-12-14 09:30:00',50,50,50,0,50,1)").arg(patient)));
    ASSERT_TRUE(db.Exec("INSERT INTO detail(id,receipt,category,name,unit,price,quantity,fee,discount_fee,fact_pay) VALUES"
                        "('D1','R1','c1','口腔检查','次',100,1,100,100,100),('D2','R2','c1','洁治','次',50,1,50,50,50)"));

    ASSERT_TRUE(ReceiptPrint::PrintReceipt(&CTestBus::BusSend, Module().Cache(), {"R1", "R2"}, QStringLiteral("收费收据")));
    const QString text = PdfText(printer->pdf);
    EXPECT_TRUE(text.contains("王晓梅")) << text.toStdString();
    EXPECT_TRUE(text.contains("壹佰伍拾元整")) << text.toStdString();
    EXPECT_TRUE(text.contains("口腔检查")) << text.toStdString();
    EXPECT_TRUE(text.contains("000102")) << text.toStdString();
    EXPECT_EQ(db.Value("SELECT sum(printnumber) FROM receipt"), "2");
    const QString png = QStringLiteral(Q8_BUILD_DIR "/receipt-page1");
    QProcess::execute("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-png", "-singlefile", printer->pdf, png});
    EXPECT_TRUE(QFile::exists(png + ".png"));
}

}
