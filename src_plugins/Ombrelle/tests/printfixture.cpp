// Fixture of the print module tests.
#include "printfixture.h"

#include "xmldomopt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>

PrinterDetails FakePrinters::Details(const QString &name) const
{
    return {"就绪 " + name, "PDF", "前台", "测试"};
}

// The name is recorded before the two refusals, so a test can see which printer was asked for even
// when the choice fails. cancel takes precedence over refuse, and in both cases the printer is
// left untouched.
PrinterChoice FakePrinters::Select(QPrinter &printer, const QString &name, QWidget *) const
{
    selected = name;
    if (cancel)
        return PrinterChoice::Cancelled;
    if (refuse)
        return PrinterChoice::Unusable;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return PrinterChoice::Ready;
}

// Only the delivered folder is filled here, before a test calls Start, so the module finds its
// print root and the sample format when it loads.
void PrintFixture::SetUp()
{
    qputenv("Q8_PRINT_ROOT", dir.path().toUtf8());
    QDir().mkpath(Root() + "print/default/control_files");
    QDir().mkpath(Root() + "print/default/style_files");
    const QString data = QStringLiteral(OMBRELLE_TEST_DATA) + "/";
    QFile::copy(data + "示例单.xml", Root() + "print/default/control_files/示例单.xml");
    QFile::copy(data + "示例格式-Style", Root() + "print/default/style_files/示例格式-Style");
    printers->pdfPath = Root() + "out.pdf";
    IPrinterSource::Replace(printers);
}

// The module leaves the bus first, while the printers and the print root it relies on are still in
// place. The answerers capture the fixture, so they are removed before it is destroyed.
void PrintFixture::TearDown()
{
    if (module) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
    CMyPrintDialog::SetAnswerer({});
    IPrinterSource::Replace(nullptr);
    qunsetenv("Q8_PRINT_ROOT");
}

// The handlers and fakes go in before the module is loaded, so that messages it sends while
// loading are received. The item's text is copied during the call, and its bitmap is freed here
// because the receiver owns it.
void PrintFixture::Start()
{
    bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
        rightsRegistered << reinterpret_cast<const RIGHT_ITEM *>(a)->id;
    });
    fakes.Install(bus);
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t) {
        const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
        navTexts << QString::fromUtf8(item->text);
        delete item->bitmap;
    });
    module = bus.Load(CTestBus::ModulePath("Ombrelle"));
    ASSERT_TRUE(module) << bus.LastError().toStdString();
    bus.RunHostInit();
}

// A failed exit returns early and leaves module set. The lists of rights and menu texts are not
// cleared, so a second start adds to them.
void PrintFixture::Restart()
{
    ASSERT_TRUE(bus.Exit());
    module = nullptr;
    Start();
}

// The service picks the path and the file is then overwritten. The content goes in unescaped, so
// it has to be well-formed UTF-8 XML.
QString PrintFixture::NewDataFile(const QByteArray &project)
{
    CXmlDomOpt doc;
    QString path;
    bus.Send(PM_PRINT_NEW_DATA_FILE, reinterpret_cast<intptr_t>(&doc), reinterpret_cast<intptr_t>(&path));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("<?xml version=\"1.0\"?><root><Project>" + project + "</Project></root>");
    return path;
}

// A text that is not in the list gives index -1, which clears the selection instead of keeping the
// preselected entry.
void PrintFixture::Answer(const QString &format, const QString &printer)
{
    CMyPrintDialog::SetAnswerer([this, format, printer](CMyPrintDialog &dialog) {
        ++dialogs;
        if (!format.isEmpty())
            dialog.FormatList()->setCurrentIndex(dialog.FormatList()->findText(format));
        if (!printer.isEmpty())
            dialog.PrinterList()->setCurrentIndex(dialog.PrinterList()->findText(printer));
        return true;
    });
}

void PrintFixture::Cancel()
{
    CMyPrintDialog::SetAnswerer([this](CMyPrintDialog &) {
        ++dialogs;
        return false;
    });
}

void PrintFixture::PutControlFile(const QString &name, const QByteArray &content)
{
    QFile file(Custom("control_files/") + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// From "Pages:   3" the part after the six characters of the label gives 3. Without such a line,
// as when the tool cannot read the file, the result is 0.
int PrintFixture::PdfPages(const QString &pdf)
{
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished();
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// Pages count from 1. With -singlefile the tool adds no page number, so the picture's name is
// known beforehand; calls for the same PDF reuse it.
QImage PrintFixture::Rasterise(const QString &pdf, int page, int dpi)
{
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess::execute("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                                   QString::number(page), "-png", "-singlefile", pdf, prefix});
    return QImage(prefix + ".png");
}

QString PrintFixture::PdfText(const QString &pdf)
{
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

// A pixel counts as dark below half of the 0 to 255 grey range. The area is clipped to the image
// first, and without a dark pixel the result is a null rectangle.
QRect PrintFixture::Ink(const QImage &image, const QRect &area)
{
    QRect box;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}
