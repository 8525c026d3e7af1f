/*
 * Picks the target of a print job. One override shared by the whole process steers both
 * HasDefaultPrinter and Prepare; an empty path means there is none, so hasPrinter counts only
 * together with a path.
 */
#include "picturereportdevice.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace PictureReportDevice {

namespace {

struct ReportDeviceOverride {
    QString pdfPath;
    bool hasPrinter = true;
};

ReportDeviceOverride &Override()
{
    static ReportDeviceOverride overrideForTests;
    return overrideForTests;
}

} // namespace

void PrintToPdfForTests(const QString &pdfPath, bool hasPrinter)
{
    Override() = ReportDeviceOverride{pdfPath, hasPrinter};
}

bool HasDefaultPrinter()
{
    if (!Override().pdfPath.isEmpty())
        return Override().hasPrinter;
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool Prepare(QPrinter &printer, QWidget *parent)
{
    // Set before the dialog opens, because the dialog works on this same printer object and the
    // user may still change its settings there.
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!Override().pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Override().pdfPath);
        return true;
    }
    printer.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace PictureReportDevice
