// Printing through the module: the dialog, which data files are printed and
// deleted, what reaches the PDF page and where, and the refusals that
// print nothing.
#include "printfixture.h"

#include "gridctrl.h"
#include "printservice.h"
#include "xmldomopt.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>

namespace {

using Printing = PrintFixture;

// Sends print jobs over the bus and judges them by the PDF they leave, the data files still on
// disk, the done flag and the message boxes. Most tests call Start, set the dialog's answer with
// Answer or Cancel, write data files and then send a job or a batch. Pages are rasterised at 72
// dots per inch, so this factor of about 2.83 turns millimetres into the pixels that the checks
// measure.
constexpr double kPxPerMm = 72 / 25.4;

// Each number is rounded by itself: 60, 25, 60, 8 mm become 170, 71, 170, 23 pixels. A far edge
// can therefore be a pixel off, which is why the probes keep some distance from lines.
QRect Millimetres(double left, double top, double width, double height)
{
    return QRect(qRound(left * kPxPerMm), qRound(top * kPxPerMm), qRound(width * kPxPerMm),
                 qRound(height * kPxPerMm));
}

// TableRows(2) gives rows with alias 0 and 1 and the texts 项目0 and 项目1, wrapped in one Report to
// be placed inside Project.
QByteArray TableRows(int count)
{
    QByteArray rows;
    for (int i = 0; i < count; ++i)
        rows += QStringLiteral("<Rs alias=\"%1\"><F1>项目%1</F1><F2>1.00</F2></Rs>").arg(i).toUtf8();
    return "<Report id=\"明细\"><Record>" + rows + "</Record></Report>";
}

// The job lives on the stack and is passed by address, so this relies on Send returning only after
// the job has been handled.
void PrintJob(CTestBus &bus, const QString &file, intptr_t engine, const QString &kind = "示例单")
{
    PRINT_JOB job{file, kind};
    bus.Send(PM_PRINT_DOCUMENT, reinterpret_cast<intptr_t>(&job), engine);
}

// Deleting does not depend on the dialog's answer. The count of 2 is one dialog for the single
// file and one for the whole batch of two.
TEST_F(Printing, CancelledDialogStillDeletesTheFiles)
{
    Start();
    Cancel();
    const QString one = NewDataFile();
    PrintJob(bus, one, 0);
    EXPECT_FALSE(QFile::exists(one));
    const QString two = NewDataFile();
    const QString three = NewDataFile();
    PRINT_BATCH batch{two + ";" + three + ";", "示例单", false};
    bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&batch), 0);
    EXPECT_FALSE(batch.done);
    EXPECT_FALSE(QFile::exists(two));
    EXPECT_FALSE(QFile::exists(three));
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(QFile::exists(printers->pdfPath));
}

// Engine 2 matches neither branch after the dialog is accepted, so nothing is printed, yet the
// file is deleted as for any other job.
TEST_F(Printing, UnknownEngineShowsTheDialogAndPrintsNothing)
{
    Start();
    Answer();
    const QString file = NewDataFile("<Name>李四</Name>");
    PrintJob(bus, file, 2);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(printers->pdfPath));
}

TEST_F(Printing, BatchTextIsCutAtEachSemicolon)
{
    Start();
    Answer();
    struct Case {
        const char *pattern;   // %1 and %2: the two data files
        int pages;
        bool firstGone;
        bool secondGone;
    };
    // "%1;%2" loses its last piece, so b is neither printed nor deleted. The empty text yields no
    // paths: the dialog still appears, but PrintWithGrid refuses the empty list and done stays
    // false.
    const Case cases[] = {{"%1;%2", 1, true, false}, {"%1;%2;", 2, true, true}, {"", 0, false, false}};
    for (const Case &c : cases) {
        // Without this, the case with no pages would count those of the previous case's PDF.
        QFile::remove(printers->pdfPath);
        const QString a = NewDataFile("<Name>甲</Name>");
        const QString b = NewDataFile("<Name>乙</Name>");
        PRINT_BATCH batch{QString::fromUtf8(c.pattern).arg(a, b), "示例单", false};
        dialogs = 0;
        bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&batch), 0);
        EXPECT_EQ(dialogs, 1) << c.pattern;
        EXPECT_EQ(PdfPages(printers->pdfPath), c.pages) << c.pattern;
        EXPECT_EQ(batch.done, c.pages > 0) << c.pattern;
        EXPECT_EQ(!QFile::exists(a), c.firstGone) << c.pattern;
        EXPECT_EQ(!QFile::exists(b), c.secondGone) << c.pattern;
        // Files the batch did not own are still there and must not pile up in the data folder;
        // removing one that has already gone does no harm.
        QFile::remove(a);
        QFile::remove(b);
    }
}

// Printing and deleting are decided separately, so the page appears and the file remains. Three
// steps up from print/custom/data_files lead back to the root, so the second path names the same
// mine.xml although it starts in the data folder.
TEST_F(Printing, FileOutsideTheDataFolderPrintsButStays)
{
    Start();
    Answer();
    const QString outside = Root() + "mine.xml";
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<root><Project><Name>李四</Name></Project></root>");
    file.close();
    PrintJob(bus, outside, 0);
    EXPECT_EQ(PdfPages(printers->pdfPath), 1);
    EXPECT_TRUE(QFile::exists(outside));
    // A path that leads out of the data folder through ".." counts as outside.
    PrintJob(bus, Custom("data_files/../../../mine.xml"), 0);
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(Printing, GridFormatPrintsFieldsInTheirCellsFromTheMargins)
{
    Start();
    Answer();
    // The name, bill number and total fill single cells, and the two table rows leave the table's
    // third row empty for the check below.
    const QString data = NewDataFile("<Name>李四</Name><BillNo>2026</BillNo><Total>150.00</Total>" + TableRows(2));
    PRINT_BATCH batch{data + ";", "示例单", false};
    bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&batch), 0);
    ASSERT_TRUE(batch.done);
    EXPECT_FALSE(QFile::exists(data));
    ASSERT_EQ(PdfPages(printers->pdfPath), 1);
    // The resolution must be the 72 that kPxPerMm is built on, or every probe rectangle would miss
    // its place.
    const QImage page = Rasterise(printers->pdfPath, 1, 72);
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral(Q8_BUILD_DIR) + "/print-page.png");
    // Margins 20 and 15 mm; columns 40, 60, 40 mm; rows 10, then 8 mm each.
    const QRect name = Ink(page, Millimetres(60, 25, 60, 8));
    EXPECT_FALSE(name.isEmpty()) << "Name in row 1, column 1";
    // Column 1 starts at the 20 mm margin plus the 40 mm of column 0, and row 1 at 15 plus 10 mm;
    // that is where 60 and 25 come from.
    EXPECT_GE(name.left(), qRound(60 * kPxPerMm));
    EXPECT_TRUE(Ink(page, Millimetres(20, 25, 39, 7.5)).isValid()) << "the caption 姓名";
    // The strip ends half a millimetre before the margin, so the thickness of a line drawn on the
    // margin does not count as ink. Its height of 297 mm covers the whole page.
    EXPECT_TRUE(Ink(page, Millimetres(0, 0, 19.5, 297)).isEmpty()) << "nothing left of the margin";
    // Borders of the table's rows, no grid lines elsewhere: the empty third row
    // holds only its frame.
    const QRect third = Ink(page, Millimetres(21, 58, 37, 5));
    // The table begins at 41 mm (15 + 10 + 8 + 8), so its third row covers 57 to 65 mm. The probe
    // spans 58 to 63 mm down and 21 to 58 mm across, which keeps it clear of the row's frame.
    EXPECT_TRUE(third.isEmpty());
    // The probe is 1 mm wide around the margin at 20 mm, and its 24 mm are the height of three
    // rows.
    EXPECT_TRUE(Ink(page, Millimetres(19.5, 41, 1, 24)).isValid()) << "left border of the table";
    EXPECT_TRUE(PdfText(printers->pdfPath).contains("李四"));
}

// At 8 mm a row, 40 rows need 320 mm, more than the 297 mm of the page, so the table has to break.
TEST_F(Printing, TallTableContinuesOnASecondPage)
{
    Start();
    Answer();
    PrintJob(bus, NewDataFile(TableRows(40)), 0);
    EXPECT_EQ(PdfPages(printers->pdfPath), 2);
}

// The dialog answers with the second format, but the form printer is given no format id and uses
// the first one. The two positions, 20/15 and 100/100 mm, lie far enough apart to tell which was
// used.
TEST_F(Printing, FormPrinterPlacesTheFirstFormatsFieldsInMillimetres)
{
    Start();
    PutControlFile("示例单.xml",
                   "<F name=\"示例单\"><Format id=\"示例格式\"><Project><Name Left=\"20\" Top=\"15\"/></Project></Format>"
                   "<Format id=\"第二\"><Project><Name Left=\"100\" Top=\"100\"/></Project></Format></F>");
    Answer("第二");
    PrintJob(bus, NewDataFile("<Name>李四</Name>"), 1);
    ASSERT_EQ(PdfPages(printers->pdfPath), 1);
    const QImage page = Rasterise(printers->pdfPath, 1, 72);
    const QRect ink = Ink(page, page.rect());
    ASSERT_TRUE(ink.isValid());
    // The tolerances are in pixels: 3 is about 1 mm and 4 about 1.4 mm, which leaves room for the
    // blank space around a glyph.
    EXPECT_NEAR(ink.left(), 20 * kPxPerMm, 3);
    EXPECT_NEAR(ink.top(), 15 * kPxPerMm, 4) << "the text's top, not its baseline";
    EXPECT_LT(ink.bottom(), 30 * kPxPerMm) << "the second Format is not used";
}

// Three refusals follow the order of the checks in PrintWithGrid: style file, data files, printer.
// Each step repairs or passes the earlier condition so that the next check is the one that fails.
TEST_F(Printing, MissingFilesOrPrinterPrintNothingAndTellTheUser)
{
    Start();
    Answer();
    // Removed only after Start, because start-up puts a missing copy back.
    QFile::remove(Custom("style_files/示例格式-Style"));
    const QString a = NewDataFile("<Name>甲</Name>");
    PRINT_BATCH batch{a + ";", "示例单", false};
    bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&batch), 0);
    EXPECT_FALSE(batch.done);
    EXPECT_FALSE(QFile::exists(a));
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_TRUE(capture.TakeBoxTexts().front().startsWith("不能打开xml样式文件"));

    // Starting again restores the style file, so the next batch gets as far as the data file
    // check.
    Restart();
    const QString broken = NewDataFile();
    QFile file(broken);
    file.open(QIODevice::WriteOnly);
    // The elements are left open so that the file exists but does not parse. It stands second in
    // the batch, which shows that the good first file is not printed either.
    file.write("<root><Project>");
    file.close();
    PRINT_BATCH second{NewDataFile("<Name>乙</Name>") + ";" + broken + ";", "示例单", false};
    bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&second), 0);
    EXPECT_FALSE(second.done);
    EXPECT_TRUE(capture.TakeBoxTexts().front().startsWith("不能打开xml数据文件"));

    printers->refuse = true;
    PRINT_BATCH third{NewDataFile() + ";", "示例单", false};
    bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&third), 0);
    EXPECT_FALSE(third.done);
    // front() is the newest message only because the earlier texts were taken out of the capture
    // after each step.
    EXPECT_TRUE(capture.TakeBoxTexts().front().startsWith("打印机不能开始打印"));
    // One check at the end covers all three batches, since any of them would have left the PDF
    // behind.
    EXPECT_FALSE(QFile::exists(printers->pdfPath));
}

// A choice the user cancels (the PDF file dialog of the system's printers)
// prints nothing and tells nothing; the data files still go.
TEST_F(Printing, CancelledPrinterChoiceEndsQuietly)
{
    Start();
    Answer();
    printers->cancel = true;
    // Both engines get their printer through Prepare, so a cancelled choice must end the same way
    // in each.
    for (const intptr_t engine : {0, 1}) {
        const QString file = NewDataFile("<Name>甲</Name>");
        PrintJob(bus, file, engine);
        EXPECT_FALSE(QFile::exists(file)) << engine;
    }
    PRINT_BATCH batch{NewDataFile() + ";", "示例单", false};
    bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&batch), 0);
    EXPECT_FALSE(batch.done);
    EXPECT_TRUE(capture.Boxes().isEmpty());
    EXPECT_FALSE(QFile::exists(printers->pdfPath));
}

// The page is the format's paper, whatever the printer's default (the fake
// printer starts on A4): the style file's own paper, else the paper the
// designer shows the formats on.
TEST_F(Printing, PageSizeIsTheFormatsPaper)
{
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("Config.xml"));
    // Set before Start, and in a separate temporary folder, so that the designer's paper comes
    // from this test's Config.xml.
    qputenv("Q8_CONFIG_XML", config.toUtf8());
    // Sizes in both files are hundredths of a millimetre: 24100 by 9300 is 241 by 93 mm. The cases
    // go down the order of PaperOf: the style's own paper twice, then the configured paper, then
    // A4 when neither file names one.
    const struct {
        const char *styleXml;   // inserted into the style's Print element
        const char *configXml;  // Config.xml
        double widthMm, heightMm;
    } cases[] = {
        {"<Paper ID=\"11\" Width=\"14800\" Height=\"21000\"/>", "<Config/>", 148, 210},
        {"<Paper ID=\"0\" Width=\"24100\" Height=\"9300\"/>", "<Config/>", 241, 93},
        {"", "<Config><Print><PaperID>0</PaperID><PaperSizeX>10000</PaperSizeX><PaperSizeY>15000</PaperSizeY></Print></Config>",
         100, 150},
        {"", "<Config/>", 210, 297},
    };
    Start();
    Answer();
    const QString style = Custom("style_files/示例格式-Style");
    QFile original(style);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Each case starts from this unchanged text; otherwise the Paper elements of earlier cases
    // would add up in the style file.
    const QByteArray styleText = original.readAll();
    original.close();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.widthMm);
        QFile styleFile(style);
        ASSERT_TRUE(styleFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Paper goes in as the first child of Print, the place PaperOf reads it from. A case that
        // adds none makes PaperOf turn to the designer's paper.
        styleFile.write(QByteArray(styleText).replace("<Print>", QByteArray("<Print>") + c.styleXml));
        styleFile.close();
        QFile configFile(config);
        ASSERT_TRUE(configFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        configFile.write(c.configXml);
        configFile.close();
        // A page left from the previous case could otherwise pass for this one's.
        QFile::remove(printers->pdfPath);
        PRINT_BATCH batch{NewDataFile("<Name>甲</Name>") + ";", "示例单", false};
        bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&batch), 0);
        ASSERT_TRUE(batch.done);
        const QImage page = Rasterise(printers->pdfPath, 1, 72);
        // A width of 148 mm is about 419.5 pixels, so a tolerance of 2 allows for rounding but not
        // for another paper.
        EXPECT_NEAR(page.width(), c.widthMm * kPxPerMm, 2);
        EXPECT_NEAR(page.height(), c.heightMm * kPxPerMm, 2);
    }
    qunsetenv("Q8_CONFIG_XML");
}

// The test uses its own service rather than the bus, because it must reach the grid before and
// after the print.
TEST_F(Printing, OnlyTheLeftAndTopMarginsComeFromTheFormat)
{
    Start();
    Answer();
    CPrintService service;
    service.CreateEngine();
    // Seven different numbers make a swapped or overwritten value show. They survive until the
    // print because PrintWithGrid's own CreateEngine call finds the engine already built.
    service.Grid()->SetPrintMarginInfo(11, 12, 13, 14, 15, 16, 17);
    PRINT_JOB job{NewDataFile(), "示例单"};
    service.PrintDocument(job, 0);
    int m[7] = {};
    service.Grid()->GetPrintMarginInfo(m[0], m[1], m[2], m[3], m[4], m[5], m[6]);
    // The order is header, footer, left, right, top, bottom, gap. Only left and top change, to the
    // style's 20 and 15 mm in hundredths.
    EXPECT_EQ(QList<int>(m, m + 7), (QList<int>{11, 12, 2000, 14, 1500, 16, 17}));
}

// The answerer notes the thread it runs on and cancels, which is enough to prove where the dialog
// was run without printing.
TEST_F(Printing, RequestFromAnotherThreadRunsOnTheUserInterfaceThread)
{
    Start();
    QThread *uiThread = QThread::currentThread();
    QThread *ranOn = nullptr;
    CMyPrintDialog::SetAnswerer([&](CMyPrintDialog &) {
        ranOn = QThread::currentThread();
        return false;
    });
    const QString file = NewDataFile();
    QThread *worker = QThread::create([&] { PrintJob(bus, file, 0); });
    // The interface thread has to process events while the worker waits for its request; a plain
    // wait() here would leave both threads waiting for each other.
    QEventLoop loop;
    // Connected before the worker starts, so its finish cannot be missed; the quit is delivered to
    // this thread once the loop runs.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_FALSE(QFile::exists(file));
}

// The dialog itself, offscreen.
TEST_F(Printing, DialogListsFormatsInPinyinOrderAndRemembersTheChoice)
{
    Start();
    PutControlFile("示例单.xml",
                   "<F name=\"示例单\"><Format id=\"中文\" gmlfile=\"示例格式-Style\"/>"
                   "<Format id=\"北京\" gmlfile=\"示例格式-Style\" default_printer=\"\"/>"
                   "<Format id=\"阿里\" gmlfile=\"示例格式-Style\"/></F>");
    {
        CMyPrintDialog dialog("示例单");
        QStringList shown;
        for (int i = 0; i < dialog.FormatList()->count(); ++i)
            shown << dialog.FormatList()->itemText(i);
        // The control file holds 中文, 北京, 阿里; by pinyin (zhong, bei, a) the list turns that order
        // round.
        EXPECT_EQ(shown, (QStringList{"阿里", "北京", "中文"}));
        EXPECT_EQ(dialog.FormatList()->currentText(), "阿里") << "no memory file: the first";
        // Index 2 is 中文 in the sorted list, not in the file's order.
        dialog.FormatList()->setCurrentIndex(2);
        dialog.PrinterList()->setCurrentIndex(0);
        EXPECT_EQ(dialog.PrinterStatus(), "就绪 P Q");
        ASSERT_TRUE(dialog.TryAccept());
        EXPECT_EQ(dialog.GetFormatId(), "中文");
    }
    CXmlDomOpt control;
    ASSERT_TRUE(control.LoadFile(Custom("control_files/示例单.xml")));
    // The stored value holds the six characters "&nbsp;" as plain text in place of the blank; the
    // dialog itself shows "P Q".
    EXPECT_STREQ(control.GetRoot().node().find_child_by_attribute("id", "中文").attribute("default_printer").as_string(),
                 "P&nbsp;Q");

    // The non-empty default_format_id makes this a memory file of the same kind, so the next
    // dialog should start on 北京 instead of the first entry.
    PutControlFile("口腔管理收费收据-Style.xml", "<M name=\"示例单\" default_format_id=\"北京\"/>");
    CMyPrintDialog dialog("示例单");
    dialog.resize(420, 460);
    EXPECT_EQ(dialog.FormatList()->count(), 3) << "the memory file lists nothing";
    EXPECT_EQ(dialog.FormatList()->currentText(), "北京");
    // Selecting 中文 must bring back the printer that the first dialog stored in that format's
    // entry.
    dialog.FormatList()->setCurrentIndex(2);
    EXPECT_EQ(dialog.PrinterList()->currentText(), "P Q") << "the printer remembered for 中文";
    // Another printer is picked before accepting, so the choice differs from what was remembered.
    dialog.PrinterList()->setCurrentIndex(1);
    dialog.grab().save(QStringLiteral(Q8_BUILD_DIR) + "/print-dialog.png");
    ASSERT_TRUE(dialog.TryAccept());
    CXmlDomOpt memory;
    ASSERT_TRUE(memory.LoadFile(Custom("control_files/口腔管理收费收据-Style.xml")));
    // Accepting replaced 北京 in the memory file's root, as Remember does when the stored format
    // differs.
    EXPECT_STREQ(memory.GetRoot().node().attribute("default_format_id").as_string(), "中文");
}

// No control file names this kind, so the list is empty and OK must be refused with a message, not
// accepted with an empty format id.
TEST_F(Printing, DialogWithoutFormatsRefusesOk)
{
    Start();
    CMyPrintDialog dialog("没有的种类");
    EXPECT_EQ(dialog.FormatList()->count(), 0);
    EXPECT_FALSE(dialog.TryAccept());
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"请选择打印格式！"});
}

} // namespace
