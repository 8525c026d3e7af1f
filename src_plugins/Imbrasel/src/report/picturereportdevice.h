// Where the picture report is printed: the default printer after the print
// dialog, or, for tests, a PDF file with no dialog. The one seam of printing.
#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace PictureReportDevice {

// Tests point printing at a PDF file (hasPrinter: whether a default printer
// is said to exist); an empty path goes back to the installed printers.
void PrintToPdfForTests(const QString &pdfPath, bool hasPrinter = true);

bool HasDefaultPrinter();
// The printer ready for the page; false when the user cancelled the dialog.
bool Prepare(QPrinter &printer, QWidget *parent);

} // namespace PictureReportDevice
