// The system's printers through QPrinterInfo.
#include "printersource.h"
#include "savefiledialog.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Holds the replaceable printer source and implements the one that asks Qt for the system's
// printers. Current picks the replacement if one is installed and the system's source otherwise.
// The same name travels from Names through Details to Select, with the PDF entry as the one name
// that stands for no installed printer.
std::shared_ptr<IPrinterSource> &Installed()
{
    static std::shared_ptr<IPrinterSource> source;
    return source;
}

QString StateText(QPrinter::PrinterState state)
{
    switch (state) {
    case QPrinter::Idle:
        return QStringLiteral("就绪");
    case QPrinter::Active:
        return QStringLiteral("正在打印");
    case QPrinter::Aborted:
        return QStringLiteral("已中止");
    default:
        return QStringLiteral("错误");
    }
}

} // namespace

IPrinterSource &IPrinterSource::Current()
{
    static SystemPrinterSource system;
    // Looked up anew on each call. Replace may destroy the previous source, so the returned
    // reference should not be kept across it.
    return Installed() ? *Installed() : system;
}

void IPrinterSource::Replace(std::shared_ptr<IPrinterSource> source)
{
    Installed() = std::move(source);
}

const char *SystemPrinterSource::PdfEntry()
{
    return "PDF 文件";
}

QStringList SystemPrinterSource::Names() const
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    // The PDF entry appears only when the list would be empty, never beside real printers.
    if (names.isEmpty())
        names << QString::fromUtf8(PdfEntry());
    return names;
}

PrinterDetails SystemPrinterSource::Details(const QString &name) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // Any name Qt does not know gets these details, the PDF entry among them.
    if (info.isNull())
        return {StateText(QPrinter::Idle), QStringLiteral("PDF"), QString(), QString()};
    return {StateText(info.state()), info.makeAndModel(), info.location(), info.description()};
}

PrinterChoice SystemPrinterSource::Select(QPrinter &printer, const QString &name, QWidget *parent) const
{
    if (name == QString::fromUtf8(PdfEntry())) {
        const QString file = SaveFileDialog::Ask(parent, QString(), QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
        // An empty name means the file dialog was left without a choice, and the printer is still
        // untouched at this point.
        if (file.isEmpty())
            return PrinterChoice::Cancelled;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return PrinterChoice::Ready;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // Catches a printer removed since the list was filled.
    if (info.isNull())
        return PrinterChoice::Unusable;
    printer.setPrinterName(name);
    return printer.isValid() ? PrinterChoice::Ready : PrinterChoice::Unusable;
}
