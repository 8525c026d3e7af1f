// The picture archive: a picture dropped into the watched folder of
// Config.xml while 王小明 is current leaves the folder and is stored as his;
// "患者影像" then shows it. There a pasted picture gets a stage and a note and
// is deleted again, two marked pictures are printed, and a picture is drawn
// on full size. The view is closed after each step, so that later patient
// switches find no view to reload.
#include "driver.h"
#include "picturehands.h"
#include "stepparts.h"

#include "graphtoolbar.h"
#include "graphwnd.h"
#include "qznimagebox.h"

#include "configxml.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiSubWindow>
#include <QTimer>

#include <memory>

// Named, so that the unity build keeps these names apart from other steps'.
namespace PictureSteps {
namespace {

using namespace PictureHands;

// Inserted into the SQL text below between single quotes, so the name must not contain a quote
// itself. The queries join patient and picture to find the rows by owner.
const QString kPictureOwner = QStringLiteral("王小明");

const StepRegistrar dropPicture("drop a picture of 王小明 into the watched folder and see it stored", [](Step &s) {
    // The path is known only when the first action runs, yet the wait after it needs it too, and
    // both run after this builder may have returned. The shared pointer keeps the string alive for
    // both lambdas.
    auto dropped = std::make_shared<QString>();
    s.act([dropped](CDriver &d) {
        QString folder;
        // Both a configured path and an existing directory are required, so a wrong setup fails
        // here and not as a timeout in the wait below.
        if (!ReadConfigValue(QStringLiteral("Picture"), QStringLiteral("AutoPath"), folder) || !QFileInfo(folder).isDir())
            throw StepFailed(QStringLiteral("no watched folder in Config.xml"));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor(200, 180, 160));
        // 254 dpi, 0.1 mm a pixel: what 测量 reads the lengths in.
        picture.setDotsPerMeterX(10000);
        picture.setDotsPerMeterY(10000);
        *dropped = folder + QStringLiteral("/intraoral.JPG");
        if (!picture.save(*dropped, "JPEG"))
            throw StepFailed(QStringLiteral("cannot write ") + *dropped);
        d.note(*dropped);
    });
    // The file leaving the folder and the row appearing are two separate events, so each has its
    // own wait; a failure then tells whether the pickup or the storing did not happen.
    s.waitFor(QStringLiteral("the picture to leave the watched folder"), [dropped](CDriver &) { return !QFile::exists(*dropped); });
    s.waitFor(QStringLiteral("the picture's row of ") + kPictureOwner, [](CDriver &d) {
        return !d.sqlValue(QStringLiteral("select p.id from picture p join patient t on t.id=p.owner where t.name='%1'").arg(kPictureOwner),
                           "id")
                    .isEmpty();
    });
});

const StepRegistrar openPictures("open 患者影像 for 王小明 and see the watched-folder picture", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kPictureView);
    s.waitFor(QStringLiteral("the view ") + kPictureView, [](CDriver &d) { return d.findView(kPictureView); });
    s.waitFor(QStringLiteral("the picture's thumbnail"), [](CDriver &d) {
        auto *box = d.findView(kPictureView)->findChild<CQZNImageBox *>(QStringLiteral("imageBox"));
        // Exactly one picture is expected, so this step has to run before any other picture is
        // pasted for the patient. The thumbnails have to be finished too, since the list can be
        // filled before they are loaded.
        return box && box->GetPicList().size() == 1 && box->WaitingThumbnails() == 0;
    });
    s.act([](CDriver &d) {
        QWidget *frame = d.findView(kPictureView);
        // Climbs from the view to the MDI sub-window around it, so that the frame is closed
        // together with its content. If there is none, the climb ends at the topmost widget.
        while (frame && !qobject_cast<QMdiSubWindow *>(frame) && frame->parentWidget())
            frame = frame->parentWidget();
        // Closed from the event loop, after this action has returned, so that the widgets are not
        // torn down while the action is still using them.
        if (frame)
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    s.waitFor(QStringLiteral("the view to close"), [](CDriver &d) { return !d.findView(kPictureView); });
});

// The centre is in viewport coordinates, so clicks at this point have to go to the viewport and
// not to the box itself.
QPoint PictureAt(CQZNImageBox *box, int row)
{
    return box->visualItemRect(box->item(row)).center();
}

// The row of the picture with that id, or of the first other one.
int PictureRow(CQZNImageBox *box, const QString &id, bool other)
{
    const QList<QZNIMAGE *> items = box->GetPicList();
    for (int row = 0; row < items.size(); ++row) {
        // One comparison serves both searches. With ids A and B and A asked for, row 0 is returned
        // when other is false and row 1 when it is true. The position in the list is also used as
        // the item's row in the box, so both must be in the same order.
        if ((items[row]->id == id) != other)
            return row;
    }
    throw StepFailed(QStringLiteral("no such picture"));
}

// The pasted picture is recognised as the one that is not the watched one. That id has to be
// remembered beforehand, and with several other pictures the first of them is returned.
int PastedRow(CDriver &d, CQZNImageBox *box)
{
    return PictureRow(box, d.recall(QStringLiteral("watched picture")), true);
}

// Marks pictures as a user does: "选择图像" on, a click on each, "选择图像" off.
void MarkPictures(CDriver &d, std::initializer_list<int> rows)
{
    QWidget *view = d.findView(kPictureView);
    CQZNImageBox *box = PictureBox(d);
    QAbstractButton *markOnClick = d.button(view, QStringLiteral("选择图像"));
    // The button is a toggle, so it has to be off on entry. The second click restores that state;
    // left on, later clicks would mark pictures where a step means to select them.
    d.click(markOnClick);
    for (int row : rows)
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, PictureAt(box, row));
    d.click(markOnClick);
}

void PasteAPicture(Step &s, int picturesAfter)
{
    s.act([](CDriver &d) {
        // No resolution is set here, unlike for the dropped picture. The size and colour differ
        // from that one as well, which keeps the two apart in screenshots.
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(120, 160, 200));
        QApplication::clipboard()->setImage(picture);
        d.clickLater(d.button(d.findView(kPictureView), QStringLiteral("粘贴图像")));
    });
    // The number is the total after pasting and not the number pasted: with the watched picture
    // already there, one paste makes 2.
    s.waitFor(QStringLiteral("the pasted picture's thumbnail"), [picturesAfter](CDriver &d) { return PicturesShown(d, picturesAfter); });
}

const StepRegistrar editPasted("paste a picture in 患者影像, give it the stage 治疗前 and a note, then delete it", [](Step &s) {
    s.act([](CDriver &d) {
        // Has to be taken before anything is pasted, while the patient has a single picture and
        // the query can mean only that one. PastedRow, drawFullSize and the measuring steps recall
        // this id, so they depend on this step.
        d.remember(QStringLiteral("watched picture"),
                   d.sqlValue(QStringLiteral("select p.id from picture p join patient t on t.id=p.owner where t.name='%1'").arg(kPictureOwner), "id"));
    });
    OpenPictureView(s, 1);
    PasteAPicture(s, 2);
    s.act([](CDriver &d) {
        CQZNImageBox *box = PictureBox(d);
        const int row = PastedRow(d, box);
        // The id outlasts the row: after the deletion there is no list entry left, but the final
        // query still has to ask for exactly this picture.
        d.remember(QStringLiteral("pasted picture"), box->GetPicList().value(row)->id);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, PictureAt(box, row));
        QWidget *view = d.findView(kPictureView);
        d.type(d.child<QComboBox>(view, "stage"), QStringLiteral("治疗前"));
        d.click(d.button(view, QStringLiteral("保存")));
        // Opens the inline editor for the note directly. It appears as a line edit in the
        // viewport, which is where the next wait looks for it.
        box->editItem(box->item(row));
    });
    s.waitFor(QStringLiteral("the note editor"), [](CDriver &d) { return PictureBox(d)->viewport()->findChild<QLineEdit *>(); });
    s.act([](CDriver &d) {
        auto *editor = PictureBox(d)->viewport()->findChild<QLineEdit *>();
        d.type(editor, QStringLiteral("术前照片"));
        d.key(editor, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("the stage and the note stored"), [](CDriver &d) {
        // Stage and note are joined with a bar into one value, so a single comparison proves that
        // both were stored with the same picture.
        const QString row = d.sqlValue(QStringLiteral("select concat(type,'|',note) as v from picture where id='%1'").arg(d.recall(QStringLiteral("pasted picture"))), "v");
        d.note(row);
        return row == QStringLiteral("治疗前|术前照片");
    });
    s.act([](CDriver &d) {
        CQZNImageBox *box = PictureBox(d);
        // The deletion is given its target by the mark, and the row is looked up again because the
        // list may have changed since the stage was saved.
        MarkPictures(d, {PastedRow(d, box)});
        d.screenshot(QStringLiteral("picture-view-marked"));
        d.clickLater(d.button(d.findView(kPictureView), QStringLiteral("删除")));
    });
    AnswerBox(s, QStringLiteral("确定删除该图片吗?"), QMessageBox::Ok);
    // The view and the table are checked separately: a thumbnail can disappear while the row stays
    // behind. The following steps count on one picture being left.
    s.waitFor(QStringLiteral("the pasted picture gone"), [](CDriver &d) {
        return PicturesShown(d, 1)
               && d.sqlValue(QStringLiteral("select count(*) as n from picture where id='%1'").arg(d.recall(QStringLiteral("pasted picture"))), "n")
                      == QStringLiteral("0");
    });
    CloseView(s, kPictureView);
});

// Without a printer the view says so; with one, the print dialog is cancelled.
const StepRegistrar printMarked("mark two pictures and print them from 患者影像", [](Step &s) {
    OpenPictureView(s, 1);
    // This pasted picture is not deleted again, so two pictures remain; drawFullSize and the
    // measuring steps open the view expecting 2.
    PasteAPicture(s, 2);
    s.act([](CDriver &d) {
        CQZNImageBox *box = PictureBox(d);
        MarkPictures(d, {0, 1});
        int marked = 0;
        // The state is a set of flags, so only the marked bit is tested. The count must be 2
        // before printing, which shows that both clicks hit and neither was taken as a plain
        // selection.
        for (const QZNIMAGE *item : box->GetPicList())
            marked += (item->state & QZNIMAGE_MARKED) ? 1 : 0;
        if (marked != 2)
            throw StepFailed(QStringLiteral("%1 pictures marked").arg(marked));
        d.clickLater(d.button(d.findView(kPictureView), QStringLiteral("打印图像")));
    });
    s.waitFor(QStringLiteral("the printer's answer"), [](CDriver &d) {
        // This wait also acts: it answers whichever window appears and returns true at once, so
        // the answer is given only once. A message box with another text is left alone and the
        // wait goes on, so it ends as a failure and not as a wrong pass.
        if (auto *dialog = qobject_cast<QPrintDialog *>(d.modal())) {
            dialog->reject();
            return true;
        }
        QMessageBox *box = d.messageBox();
        if (!box || !CDriver::boxText(box).contains(QStringLiteral("您需要安装打印机才能打印!")))
            return false;
        d.clickLater(box->button(QMessageBox::Ok));
        return true;
    });
    s.waitFor(QStringLiteral("no dialog"), [](CDriver &d) { return !d.modal(); });
    CloseView(s, kPictureView);
});

const StepRegistrar drawFullSize("open a picture of 王小明 full size, draw a line and save the drawing", [](Step &s) {
    OpenPictureView(s, 2);
    s.act([](CDriver &d) {
        CQZNImageBox *box = PictureBox(d);
        // The watched picture is found by its id, because its row next to the pasted one is not
        // fixed.
        const QPoint at = PictureAt(box, PictureRow(box, d.recall(QStringLiteral("watched picture")), false));
        // Deferred because the double click opens a modal window; if that runs its own event loop,
        // a direct call would not return and the next wait could not see the window.
        QTimer::singleShot(0, box, [box, at] { QTest::mouseDClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, at); });
    });
    s.waitFor(QStringLiteral("the full-size window"), [](CDriver &d) { return d.modal() && d.modal()->findChild<CGraphWnd *>(); });
    s.act([](CDriver &d) {
        QWidget *window = d.modal();
        d.click(d.button(d.child<CGraphToolBar>(window, "toolBar"), QStringLiteral("直线")));
        auto *image = d.child<CGraphWnd>(window, "imageWindow");
        QWidget *canvas = image->widget();
        // Press, move and release together form one stroke in the canvas's own coordinates. The
        // tool has to be chosen before, since it decides what the stroke draws.
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseMove(canvas, QPoint(120, 90));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        // Exactly one object means that the stroke made a single line and that the picture held no
        // earlier drawing, so this step needs a picture not yet drawn on.
        if (image->GetObjects().Count() != 1)
            throw StepFailed(QStringLiteral("%1 objects drawn").arg(image->GetObjects().Count()));
        d.screenshot(QStringLiteral("picture-full"), window);
        image->SaveAnnotations();   // its menu's "保存标注"
    });
    s.waitFor(QStringLiteral("the drawing named in the row"), [](CDriver &d) {
        const QString graph = d.sqlValue(QStringLiteral("select graph from picture where id='%1'").arg(d.recall(QStringLiteral("watched picture"))), "graph");
        d.note(graph);
        // The row stores the name of a drawing file, and its ending shows that the save reached
        // the table. The window is left only after that, so closing it has no unsaved drawing to
        // deal with.
        return graph.endsWith(QStringLiteral(".gph"));
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.modal(), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the full-size window to close"), [](CDriver &d) { return !d.modal(); });
    CloseView(s, kPictureView);
});

} // namespace
} // namespace PictureSteps
