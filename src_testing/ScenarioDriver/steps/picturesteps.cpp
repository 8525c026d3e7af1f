// The picture archive: a picture dropped into the watched folder of
// Config.xml while 王小明 is current leaves the folder and is stored as his;
// "患者影像" then shows it, and is closed again so that later patient
// switches find no view to reload.
#include "driver.h"
#include "stepparts.h"

#include "qznimagebox.h"

#include "configxml.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiSubWindow>
#include <QTimer>

#include <memory>

namespace {

// Follows a generated picture from the watched folder into the database and on to the patient's
// view. The first step writes the file and waits for the program to take it; the second expects
// exactly one picture in the view. It therefore needs the first step to have run and the patient
// to have no other pictures.
const QString kPictureOwner = QStringLiteral("王小明");
const QString kPictureView = QStringLiteral("患者影像");

const StepRegistrar dropPicture("drop a picture of 王小明 into the watched folder and see it stored", [](Step &s) {
    // The path is known only once the folder has been read, but a later condition needs it. The
    // shared pointer lets both lambdas use one string and keeps it alive as long as either exists.
    auto dropped = std::make_shared<QString>();
    s.act([dropped](CDriver &d) {
        QString folder;
        if (!ReadConfigValue(QStringLiteral("Picture"), QStringLiteral("AutoPath"), folder) || !QFileInfo(folder).isDir())
            throw StepFailed(QStringLiteral("no watched folder in Config.xml"));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor(200, 180, 160));
        *dropped = folder + QStringLiteral("/intraoral.JPG");
        // The format is named, so the encoding does not hang on the upper-case suffix.
        if (!picture.save(*dropped, "JPEG"))
            throw StepFailed(QStringLiteral("cannot write ") + *dropped);
        d.note(*dropped);
    });
    // A vanished file alone does not prove that it was stored, so the database row is awaited as
    // well.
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
        // The list can be filled while thumbnails are still being made, so both are checked.
        return box && box->GetPicList().size() == 1 && box->WaitingThumbnails() == 0;
    });
    s.act([](CDriver &d) {
        QWidget *frame = d.findView(kPictureView);
        // Climbs from the view to the MDI subwindow around it, or to the topmost parent if there
        // is none, so that the whole frame is closed and not just its content.
        while (frame && !qobject_cast<QMdiSubWindow *>(frame) && frame->parentWidget())
            frame = frame->parentWidget();
        // The close runs from the event loop, after this function has returned. With frame as the
        // context object, the call is dropped if the frame is destroyed first.
        if (frame)
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    s.waitFor(QStringLiteral("the view to close"), [](CDriver &d) { return !d.findView(kPictureView); });
});

} // namespace
