// "测量" in "患者影像": the picture dropped into the watched folder carries a
// resolution of 0.1 mm per pixel, so a line of 500 pixels reads 50.0 mm; the
// measured line is kept with the picture's drawing and shows again when the
// picture is opened anew, where "校准" to a typed 40 mm (a unit typed with
// it is refused) relabels it. The pasted picture, without a resolution,
// measures in pixels.
#include "driver.h"
#include "picturehands.h"
#include "stepparts.h"

#include "graphobject.h"
#include "graphtoolbar.h"
#include "graphwnd.h"
#include "qznimagebox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

// Named, so that the unity build keeps these names apart from other steps'.
namespace PictureMeasureSteps {
namespace {

using namespace PictureHands;

const QString kWatchedKey = QStringLiteral("watched picture");

// The row of the watched-folder picture, or of the other one.
int MeasureRow(CDriver &d, bool watched)
{
    const QString id = d.recall(kWatchedKey);
    const QList<QZNIMAGE *> items = PictureBox(d)->GetPicList();
    for (int row = 0; row < items.size(); ++row) {
        if ((items[row]->id == id) == watched)
            return row;
    }
    throw StepFailed(QStringLiteral("no such picture in ") + kPictureView);
}

QString StoredDrawing(CDriver &d, const QString &pictureId)
{
    return d.sqlValue(QStringLiteral("select graph from picture where id='%1'").arg(pictureId), "graph");
}

CGraphWnd *FullImage(CDriver &d)
{
    QWidget *window = d.modal();
    CGraphWnd *image = window ? window->findChild<CGraphWnd *>(QStringLiteral("imageWindow")) : nullptr;
    if (!image)
        throw StepFailed(QStringLiteral("the full-size window is not open"));
    return image;
}

// The measured lines' labels as the window draws them.
QStringList MeasuredLengths(CGraphWnd *image)
{
    QStringList lengths;
    const CGraphObjectList &objects = image->GetObjects();
    for (int i = 0; i < objects.Count(); ++i) {
        if (objects.At(i)->GetKind() == CGraphObject::Measure)
            lengths << objects.At(i)->LengthText();
    }
    return lengths;
}

// Selects the picture with a click and presses 测量: the full-size window
// opens with the measuring tool chosen.
void MeasurePicture(Step &s, bool watched)
{
    s.act([watched](CDriver &d) {
        CQZNImageBox *box = PictureBox(d);
        const QPoint at = box->visualItemRect(box->item(MeasureRow(d, watched))).center();
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        d.clickLater(d.button(d.findView(kPictureView), QStringLiteral("测量")));
    });
    s.waitFor(QStringLiteral("the full-size window with the measuring tool"), [](CDriver &d) {
        QWidget *window = d.modal();
        auto *tools = window ? window->findChild<CGraphToolBar *>(QStringLiteral("toolBar")) : nullptr;
        return tools && tools->GetTool() == CGraphToolBar::Measure;
    });
}

// A stroke on the picture at its actual size ("还原"), from..to in its pixels.
void DrawMeasure(CDriver &d, const QPoint &from, const QPoint &to)
{
    d.click(d.button(d.modal(), QStringLiteral("还原")));
    QWidget *canvas = FullImage(d)->widget();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
}

void ExpectLengths(CDriver &d, const QStringList &expected)
{
    const QStringList shown = MeasuredLengths(FullImage(d));
    if (shown != expected)
        throw StepFailed(QStringLiteral("the measured lines read \"%1\", not \"%2\"").arg(shown.join(u','), expected.join(u',')));
}

// The window's menu command "保存标注"; the row then names a new drawing.
void SaveDrawing(Step &s)
{
    s.act([](CDriver &d) {
        d.remember(QStringLiteral("drawing before"), StoredDrawing(d, d.recall(kWatchedKey)));
        FullImage(d)->SaveAnnotations();
    });
    s.waitFor(QStringLiteral("the new drawing named in the row"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the drawing was not saved: ") + CDriver::boxText(box));
        const QString graph = StoredDrawing(d, d.recall(kWatchedKey));
        d.note(graph);
        return graph.endsWith(QStringLiteral(".gph")) && graph != d.recall(QStringLiteral("drawing before"));
    });
}

void LeaveFullImage(Step &s)
{
    s.act([](CDriver &d) { d.clickLater(d.button(d.modal(), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the full-size window to close"), [](CDriver &d) { return !d.modal(); });
}

const StepRegistrar measure("measure a line on 王小明's picture with 测量 in 患者影像 and keep it with the drawing", [](Step &s) {
    OpenPictureView(s, 2);
    MeasurePicture(s, true);
    // 300 across and 400 down: 500 pixels of 0.1 mm.
    s.act([](CDriver &d) {
        DrawMeasure(d, QPoint(20, 20), QPoint(320, 420));
        ExpectLengths(d, {QStringLiteral("50.0 mm")});
        d.screenshot(QStringLiteral("picture-measured"), d.modal());
    });
    SaveDrawing(s);
    LeaveFullImage(s);

    // Opened anew the line is there with its length; calibrated to 40 mm.
    s.act([](CDriver &d) {
        CQZNImageBox *box = PictureBox(d);
        const QPoint at = box->visualItemRect(box->item(MeasureRow(d, true))).center();
        QTimer::singleShot(0, box, [box, at] { QTest::mouseDClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, at); });
    });
    s.waitFor(QStringLiteral("the full-size window with the kept line"), [](CDriver &d) {
        if (!d.modal() || !d.modal()->findChild<CGraphWnd *>())
            return false;
        const QStringList shown = MeasuredLengths(FullImage(d));
        d.note(shown.join(u','));
        return shown == QStringList{QStringLiteral("50.0 mm")};
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.modal(), QStringLiteral("校准"))); });
    s.waitFor(QStringLiteral("the dialog 校准"), [](CDriver &) { return qobject_cast<QInputDialog *>(QApplication::activeModalWidget()); });
    s.act([](CDriver &d) {
        auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        auto *length = ask ? ask->findChild<QLineEdit *>() : nullptr;
        if (!length)
            throw StepFailed(QStringLiteral("the dialog 校准 has no length field"));
        d.type(length, QStringLiteral("40毫米"));
        if (length->text() != QStringLiteral("40"))
            throw StepFailed(QStringLiteral("the length field took \"%1\"").arg(length->text()));
        d.keyLater(length, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("the line relabelled 40.0 mm"), [](CDriver &d) {
        if (qobject_cast<QInputDialog *>(QApplication::activeModalWidget()) || !d.modal())
            return false;
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the calibration was refused: ") + CDriver::boxText(box));
        const QStringList shown = MeasuredLengths(FullImage(d));
        d.note(shown.join(u','));
        return shown == QStringList{QStringLiteral("40.0 mm")};
    });
    SaveDrawing(s);
    LeaveFullImage(s);
    CloseView(s, kPictureView);
});

// The pasted picture carries no resolution of its own: pixels. The length
// is judged once the window and the view are closed, so that a wrong one
// leaves nothing open for the steps after it.
const StepRegistrar measurePixels("measure a line on 王小明's pasted picture in pixels with 测量 and leave it unsaved", [](Step &s) {
    OpenPictureView(s, 2);
    MeasurePicture(s, false);
    s.act([](CDriver &d) {
        DrawMeasure(d, QPoint(10, 10), QPoint(70, 90));
        d.remember(QStringLiteral("pixel measure"), MeasuredLengths(FullImage(d)).join(u','));
        d.remember(QStringLiteral("pasted picture"), PictureBox(d)->GetPicList().value(MeasureRow(d, false))->id);
    });
    LeaveFullImage(s);
    CloseView(s, kPictureView);
    s.act([](CDriver &d) {
        if (!StoredDrawing(d, d.recall(QStringLiteral("pasted picture"))).isEmpty())
            throw StepFailed(QStringLiteral("the unsaved measure of the pasted picture was stored"));
        const QString shown = d.recall(QStringLiteral("pixel measure"));
        if (shown != QStringLiteral("100 px"))
            throw StepFailed(QStringLiteral("a line of 100 pixels on a picture without a resolution read \"%1\"").arg(shown));
    });
});

} // namespace
} // namespace PictureMeasureSteps
