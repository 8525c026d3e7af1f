// The print module on a bus of fakes, in a program folder of its own with
// the sample format "示例单"; printers that print to PDF files; and the PDF
// tools that read the pages back.
#pragma once

#include "bus.h"
#include "myprintdialog.h"
#include "printersource.h"
#include "testbus.h"
#include "testcapture.h"
#include "testfakes.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// "P Q" and "R"; each prints to the PDF file pdfPath with no page margins.
class FakePrinters : public IPrinterSource {
public:
    QStringList Names() const override { return {"P Q", "R"}; }
    PrinterDetails Details(const QString &name) const override;
    PrinterChoice Select(QPrinter &printer, const QString &name, QWidget *parent) const override;

    QString pdfPath;
    bool refuse = false;
    bool cancel = false;   // the user cancels the choice (a file dialog)
    mutable QString selected;
};

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the module and runs its start-up.
    void Start();
    void Restart();
    QString Root() const { return dir.path() + "/"; }
    QString Custom(const QString &relative) const { return Root() + "print/custom/" + relative; }
    // A data file through 706, written with this Project content.
    QString NewDataFile(const QByteArray &project = QByteArray());
    // The dialog answers with this format (empty: as preselected) and OK.
    void Answer(const QString &format = QString(), const QString &printer = QString());
    void Cancel();
    // Copies a control file of the test data, with its text replaced.
    void PutControlFile(const QString &name, const QByteArray &content);

    static int PdfPages(const QString &pdf);
    static QImage Rasterise(const QString &pdf, int page, int dpi);
    static QString PdfText(const QString &pdf);
    // Bounding box of the dark pixels inside area (pixels).
    static QRect Ink(const QImage &image, const QRect &area);

    QTemporaryDir dir;
    CTestBus &bus = CTestBus::Instance();
    MODULE_HANDLE module = nullptr;
    std::shared_ptr<FakePrinters> printers = std::make_shared<FakePrinters>();
    CTestCapture capture;
    QList<int> rightsRegistered;
    CTestFakes fakes;
    QSet<int> &held = fakes.heldRights;
    QStringList navTexts;
    int dialogs = 0;
};
