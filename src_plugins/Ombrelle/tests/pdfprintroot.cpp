/*
 * Gives a test of another module a working print environment: files to print with, a print dialog
 * that answers itself, and a printer whose output can be read back. The constructor installs these
 * through process-wide hooks and the destructor withdraws them, so two live objects would displace
 * one another. A test loads the service, names the output with SetPdf, prints, and then calls
 * PdfText. The printer object carries that path from SetPdf to the print job and on to the reader.
 */
#include "pdfprintroot.h"

#include "myprintdialog.h"
#include "testbus.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>

class CPdfPrintRoot::PdfPrinter : public IPrinterSource {
public:
    QStringList Names() const override { return {"PDF"}; }
    PrinterDetails Details(const QString &name) const override { return {"就绪 " + name, "PDF", "前台", "测试"}; }
    PrinterChoice Select(QPrinter &printer, const QString &, QWidget *) const override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return PrinterChoice::Ready;
    }
    QString pdf;
};

bool CPdfPrintRoot::LoadPrintService(CTestBus &bus)
{
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [](intptr_t a, intptr_t) { delete reinterpret_cast<const NAV_ITEM *>(a)->bitmap; });
    return bus.Load(CTestBus::ModulePath("Ombrelle")) != nullptr;
}

CPdfPrintRoot::CPdfPrintRoot()
    : m_printer(std::make_shared<PdfPrinter>())
{
    qputenv("Q8_PRINT_ROOT", m_root.path().toUtf8());
    const QString from = QStringLiteral(Q8_BIN_DIR "/print/default/");
    for (const char *sub : {"control_files", "style_files"}) {
        const QString to = m_root.filePath(QStringLiteral("print/default/") + sub) + u'/';
        // QFile::copy creates no folders, so the target has to exist before the loop below.
        QDir().mkpath(to);
        const QDir source(from + sub);
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), to + name);
    }
    IPrinterSource::Replace(m_printer);
    CMyPrintDialog::SetAnswerer([this](CMyPrintDialog &dialog) {
        m_dialogs << dialog.windowTitle();
        return true;
    });
}

// The answerer captures this and has to be removed while the object still exists. The folder
// itself goes afterwards, when m_root is destroyed.
CPdfPrintRoot::~CPdfPrintRoot()
{
    CMyPrintDialog::SetAnswerer({});
    IPrinterSource::Replace(nullptr);
    qunsetenv("Q8_PRINT_ROOT");
}

QString CPdfPrintRoot::SetPdf(const QString &fileName)
{
    m_printer->pdf = m_root.filePath(fileName);
    return m_printer->pdf;
}

const QString &CPdfPrintRoot::Pdf() const
{
    return m_printer->pdf;
}

QString CPdfPrintRoot::PdfText() const
{
    QProcess text;
    text.start("pdftotext", {"-layout", m_printer->pdf, "-"});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}
