// The printers the print dialog offers, behind a small interface so that
// tests offer their own. The system's source lists the installed printers;
// with none installed it offers one entry that prints to a PDF file.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QWidget;

// Ready: the printer points at the choice. Cancelled: the user cancelled a
// step of the choice (the PDF file dialog), nothing to tell. Unusable: the
// printer cannot be used.
enum class PrinterChoice { Ready, Cancelled, Unusable };

struct PrinterDetails {
    QString status;
    QString type;
    QString location;
    QString comment;
};

class IPrinterSource {
public:
    virtual ~IPrinterSource() = default;
    virtual QStringList Names() const = 0;
    virtual PrinterDetails Details(const QString &name) const = 0;
    // Points the printer at the named one.
    virtual PrinterChoice Select(QPrinter &printer, const QString &name, QWidget *parent) const = 0;

    // The source every print dialog uses; the system's unless replaced.
    static IPrinterSource &Current();
    // Null goes back to the system's printers.
    static void Replace(std::shared_ptr<IPrinterSource> source);
};

// Installed printers (QPrinterInfo), or the PDF entry when there are none.
class SystemPrinterSource : public IPrinterSource {
public:
    static const char *PdfEntry();
    QStringList Names() const override;
    PrinterDetails Details(const QString &name) const override;
    PrinterChoice Select(QPrinter &printer, const QString &name, QWidget *parent) const override;
};
