// The picture report from "打印图像" into a PDF file: what is asked and
// told first, which blocks the page has, where the pictures sit, and that
// a long diagnosis wraps under its own first character.
#include "imbraselfixture.h"

#include "cdlgfillprintinfo.h"
#include "ckvpictureform.h"
#include "modalanswer.h"
#include "picturereport.h"
#include "picturereportdevice.h"
#include "picturesettings.h"
#include "qznimagebox.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The index is the picture's number, so five is the most pictures a test here can mark. Two of
// these colours differ by 255 in at least one channel, far above the tolerance of 40 the page
// search allows, so one picture cannot be taken for another.
const QColor kReportColours[] = {Qt::red, Qt::green, Qt::blue, Qt::magenta, Qt::yellow};

// Each test sets the settings, opens a view, marks pictures and calls PrintImages. The report then
// goes to the file named by pdf, and the checks read that file back with pdftotext and pdftoppm,
// so both tools must be on the search path.
class PictureReportTest : public ImbraselFixture {
protected:
    void SetUp() override
    {
        ImbraselFixture::SetUp();
        Start({{QStringLiteral("AutoJPG"), QStringLiteral("false")}});
        SetCurrentPatient(QString::fromLatin1(kPatient));
        pdf = dir.filePath(QStringLiteral("report.pdf"));
        // The target is set on the device class and not on an object of this fixture, so it would
        // outlast the test. TearDown clears it with an empty path before the base class is torn
        // down.
        PictureReportDevice::PrintToPdfForTests(pdf);
        fakes.heldRights = {509};
    }
    void TearDown() override
    {
        PictureReportDevice::PrintToPdfForTests(QString());
        ImbraselFixture::TearDown();
    }
    void Settings(bool addInfo, const QString &title)
    {
        // A fresh object means that a call also puts every field not named here back to its
        // default; nothing carries over from an earlier call.
        PictureSettings settings;
        settings.addInfo = addInfo;
        settings.printTitle = title;
        PictureSettings::SetCurrent(settings);
    }
    // Pictures of one colour each, all marked, in box order.
    void MarkPictures(CKvPictureForm &view, int count)
    {
        for (int i = 0; i < count; ++i) {
            QImage image(200, 200, QImage::Format_RGB32);
            image.fill(kReportColours[i]);
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            ASSERT_TRUE(image.save(path, "PNG"));
            // The note carries the picture's number, which is how the box's items are matched with
            // their colours below.
            Import(path, QString::fromLatin1(kPatient), QStringLiteral("n%1").arg(i));
        }
        // The view is built before the files are imported and shows them only after a refresh.
        view.RefreshImages();
        boxColours.clear();
        // The colours are collected in the box's own order, which need not be the order of import.
        // Note "n3" gives 3 and so magenta. The mark is or-ed in, so other state bits stay.
        for (const QZNIMAGE *item : view.imageBox()->GetPicList()) {
            view.imageBox()->SetState(item->path, item->state | 0x1);
            boxColours << kReportColours[item->note.mid(1).toInt()];
        }
    }
    // The options go before the file names, and "-" sends the text to standard output. If the tool
    // is missing or runs past 20 seconds, what comes back may be empty, and the checks for
    // expected words then fail.
    QString PdfText(const QStringList &options = {}) const
    {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
        tool.waitForFinished(20000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    // The page at 0.1 mm per pixel's tenth: 1 pixel = 1 mm.
    QImage PdfPage(const QString &keep = QString()) const
    {
        // No extension here: with -singlefile pdftoppm adds ".png" to the stem itself.
        const QString stem = dir.filePath(QStringLiteral("page"));
        // 25.4 dots per inch is one dot per millimetre, so an A4 page comes out 210 pixels wide
        // and pixel positions can be compared with millimetres directly.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("25.4"), QStringLiteral("-png"),
                                                       QStringLiteral("-singlefile"), pdf, stem});
        // A larger rendering for looking at by eye; no check reads it.
        if (!keep.isEmpty()) {
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                                           QStringLiteral("-singlefile"), pdf, keep});
        }
        // If nothing was rendered the image is null with width 0, which the width check in the
        // caller catches.
        return QImage(stem + QStringLiteral(".png"));
    }

    QString pdf;
    QList<QColor> boxColours;
};

// One view goes through three calls of PrintImages: with nothing marked, with five pictures but no
// printer, and with five pictures and a printer.
TEST_F(PictureReportTest, NothingMarkedNoPrinterAndTooMany)
{
    Settings(false, QStringLiteral("影像报告"));
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    boxes.clear();
    view.PrintImages();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择要打印的图像!")});
    MarkPictures(view, 5);
    PictureReportDevice::PrintToPdfForTests(pdf, false);
    boxes.clear();
    view.PrintImages();
    // Only the last message is compared, so another may come before it. With a printer, below, the
    // list must hold exactly the one message.
    EXPECT_EQ(boxes.last(), QStringLiteral("您需要安装打印机才能打印!"));
    EXPECT_FALSE(QFile::exists(pdf));

    PictureReportDevice::PrintToPdfForTests(pdf, true);
    boxes.clear();
    view.PrintImages();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("一次最多打印4张图像，您选择的图像数已超出，本次打印将只打印前4张！")});
    const QString text = PdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("影像报告"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("患者姓名：王小明")));
    EXPECT_TRUE(text.contains(QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));

    // Two pictures a row, the first four in box order; the fifth not printed.
    const QImage page = PdfPage(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath(QStringLiteral("picture-report")));
    ASSERT_EQ(page.width(), 210);
    // Scans row by row from the top, so the first hit on a square picture is its top left corner.
    // A channel may be off by up to 39, which leaves room for rendering differences. A colour that
    // is not on the page gives (-1, -1).
    auto firstRowOf = [&page](const QColor &colour) {
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qAbs(page.pixelColor(x, y).red() - colour.red()) < 40 && qAbs(page.pixelColor(x, y).green() - colour.green()) < 40
                    && qAbs(page.pixelColor(x, y).blue() - colour.blue()) < 40)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    ASSERT_EQ(boxColours.size(), 5);
    const QPoint cells[] = {firstRowOf(boxColours[0]), firstRowOf(boxColours[1]), firstRowOf(boxColours[2]), firstRowOf(boxColours[3])};
    EXPECT_EQ(firstRowOf(boxColours[4]), QPoint(-1, -1));
    // Cells of half the printable width less 26 mm, 3 mm apart, from 6 mm
    // in from the 15 mm margin of the printable area.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Reckoned in tenths of a millimetre and then divided by 10. A printable width of 180 mm gives
    // 1800 / 2 - 210 - 50 = 640, a cell of 64 mm.
    const double cell = (printer.widthMM() * 10 / 2 - 210 - 50) / 10.0;
    // The page image starts at the edge of the sheet, so the left edge of the printable area has
    // to be added to positions inside it: 15 + 6 = 21 mm.
    const double left = printer.pageLayout().paintRect(QPageLayout::Millimeter).left();
    // Must hold before the comparisons below: two pictures that were both missing would share the
    // position (-1, -1) and pass as aligned.
    for (const QPoint &cellAt : cells)
        ASSERT_GE(cellAt.x(), 0);
    EXPECT_NEAR(cells[0].x(), left + 21, 2);
    EXPECT_NEAR(cells[1].x() - cells[0].x(), cell + 3, 2);
    EXPECT_NEAR(cells[2].x(), cells[0].x(), 1);
    EXPECT_NEAR(cells[3].x(), cells[1].x(), 1);
    EXPECT_NEAR(cells[1].y(), cells[0].y(), 1);
    // The cells are as high as they are wide, so the step between rows equals the step between
    // columns; with a 64 mm cell both are 67.
    EXPECT_NEAR(cells[2].y() - cells[0].y(), cell + 3, 2);
    EXPECT_NEAR(cells[3].y(), cells[2].y(), 1);
}

TEST_F(PictureReportTest, InformationBlocksFollowTheSettingsAndTheDialog)
{
    // The two extra blocks need both the setting and a confirmed dialog. The first row opens no
    // dialog, the second cancels it and still gets a report, and the third confirms it. The third
    // also has an empty title, for which no heading may appear.
    const struct {
        bool addInfo;
        bool confirm;
        const char *title;
        bool diagnosis;
    } cases[] = {
        {false, true, "影像报告", false},
        {true, false, "影像报告", false},
        {true, true, "", true},
    };
    for (const auto &c : cases) {
        Settings(c.addInfo, QString::fromUtf8(c.title));
        CKvPictureForm view(CTestBus::BusSend, nullptr);
        // The picture imported in the first round stays in the database, so the views of later
        // rounds list it at once and nothing is imported twice.
        if (view.imageBox()->count() == 0)
            MarkPictures(view, 1);
        // Marks belong to the box of one view, so every new view has to be marked again.
        for (const QZNIMAGE *item : view.imageBox()->GetPicList())
            view.imageBox()->SetState(item->path, item->state | 0x1);
        const bool confirm = c.confirm;
        CModalAnswer modal;
        // An answer is queued only where the dialog is expected.
        if (c.addInfo) {
            modal.Then<CDlgFillPrintInfo>([confirm](CDlgFillPrintInfo *info) {
                // The fields are filled in before a cancel as well, so the missing blocks come
                // from the cancel and not from empty fields.
                info->diagnosisEdit()->setPlainText(QStringLiteral("龋齿"));
                info->planEdit()->setPlainText(QStringLiteral("充填"));
                confirm ? info->accept() : info->reject();
            });
        }
        // Without this a round that printed nothing would be checked against the report of the
        // round before.
        QFile::remove(pdf);
        view.PrintImages();
        const QString text = PdfText();
        EXPECT_EQ(text.contains(QStringLiteral("医生诊断：")), c.diagnosis) << c.addInfo << c.confirm;
        EXPECT_EQ(text.contains(QStringLiteral("治疗方案：")), c.diagnosis) << c.addInfo << c.confirm;
        EXPECT_EQ(text.contains(QStringLiteral("影像报告")), *c.title != '\0');
        EXPECT_TRUE(text.contains(QStringLiteral("患者姓名：王小明")));
    }
}

// The words of the page with their left edges, in millimetres.
TEST_F(PictureReportTest, ALongDiagnosisWrapsUnderItsFirstCharacter)
{
    Settings(true, QStringLiteral("影像报告"));
    CKvPictureForm view(CTestBus::BusSend, nullptr);
    MarkPictures(view, 1);
    CModalAnswer modal;
    modal.Then<CDlgFillPrintInfo>([](CDlgFillPrintInfo *info) {
        // The text has no spaces, so the wrap has to happen between characters.
        info->diagnosisEdit()->setPlainText(QString(120, QChar(0x9F8B)));   // 龋 ×120
        info->accept();
    });
    view.PrintImages();
    // With -bbox pdftotext lists every word with its box, counted in points of 1/72 inch from the
    // top left of the page.
    const QString boxesHtml = PdfText({QStringLiteral("-bbox")});
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    double labelX = -1;
    // Ordered by y, so first() is the top line. If a line is split into several words, the
    // smallest x is kept for it.
    QMap<double, double> diagnosisLines;   // y -> leftmost x
    for (const QRegularExpressionMatch &m : word.globalMatch(boxesHtml)) {
        const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
        if (m.captured(3).startsWith(QStringLiteral("医生诊断")))
            labelX = x;
        else if (m.captured(3).contains(QChar(0x9F8B)))
            diagnosisLines[y] = diagnosisLines.contains(y) ? qMin(diagnosisLines[y], x) : x;
    }
    ASSERT_GE(labelX, 0) << boxesHtml.left(2000).toStdString();
    ASSERT_GE(diagnosisLines.size(), 2) << "wrapped";
    const double first = diagnosisLines.first();
    // 20 points are about 7 mm, enough to tell text set beside the label from text that starts at
    // the label's own edge.
    EXPECT_GT(first, labelX + 20) << "right of the label";
    // One point, about 0.35 mm, is the slack allowed for each further line.
    for (double x : diagnosisLines)
        EXPECT_NEAR(x, first, 1.0);
}

} // namespace
