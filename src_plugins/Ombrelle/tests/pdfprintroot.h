// For tests of other modules that print through the real print service: the
// delivered formats in a print folder of the test's own, the print dialog
// answered with OK, and a printer that writes a PDF read back as text.
#pragma once

#include "printersource.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CTestBus;

class CPdfPrintRoot {
public:
    CPdfPrintRoot();
    ~CPdfPrintRoot();
    CPdfPrintRoot(const CPdfPrintRoot &) = delete;
    CPdfPrintRoot &operator=(const CPdfPrintRoot &) = delete;

    // Loads the real print service into the test's bus (the menu pictures it
    // hands over are freed); false with the bus's error when it cannot.
    bool LoadPrintService(CTestBus &bus);

    // Where the next print goes.
    QString SetPdf(const QString &fileName);
    const QString &Pdf() const;
    // The text of the PDF last printed.
    QString PdfText() const;
    // The captions of the print dialogs answered.
    const QStringList &Dialogs() const { return m_dialogs; }

private:
    class PdfPrinter;
    QTemporaryDir m_root;
    std::shared_ptr<PdfPrinter> m_printer;
    QStringList m_dialogs;
};
