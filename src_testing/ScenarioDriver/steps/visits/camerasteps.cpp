// The camera: "摄像头" on the patient form starts Glenwick beside Q8, which
// the day's environment makes take one picture from SANE's test device and
// end; the picture arrives in "患者影像" of the current patient.
#include "driver.h"
#include "stepparts.h"

#include "qznimagebox.h"
#include "sqlquote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Named, so that the unity build keeps these names apart from other steps'.
namespace CameraSteps {
namespace {

// Has to be the current patient when the step starts: the form is expected to show him, and no
// action here selects him.
const QString kCameraOwner = QStringLiteral("王小明");
const QString kPatientForm = QStringLiteral("患者信息");
const QString kPictureView = QStringLiteral("患者影像");

// A Glenwick started from this program's folder is running.
bool CameraProgramRunning()
{
    // The canonical path is needed because /proc gives the running program's resolved path. It is
    // empty when the file does not exist, and going on with it would match every entry below whose
    // link cannot be read.
    const QString program = QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Glenwick"))).canonicalFilePath();
    if (program.isEmpty())
        throw StepFailed(QStringLiteral("no Glenwick beside Q8"));
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Entries of /proc that are no processes have no exe link and yield an empty target, which
        // differs from the path checked above.
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            return true;
    }
    return false;
}

// The count comes back as text, which is why callers compare it with "0" and "1".
QString StoredPictures(CDriver &d)
{
    return d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM picture p JOIN patient t ON t.id = p.owner WHERE t.name = %1")
                          .arg(SqlQuote(kCameraOwner)),
                      "n");
}

const StepRegistrar takePicture("take a picture of 王小明 through 摄像头 in 患者信息 and see it in 患者影像", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kPatientForm);
    s.waitFor(QStringLiteral("the form ") + kPatientForm + QStringLiteral(" showing ") + kCameraOwner, [](CDriver &d) {
        return d.findView(kPatientForm) && d.shows(d.findView(kPatientForm), kCameraOwner);
    });
    s.act([](CDriver &d) {
        // Starting from none makes the later count of one mean exactly the picture taken here.
        if (StoredPictures(d) != QStringLiteral("0"))
            throw StepFailed(kCameraOwner + QStringLiteral(" has pictures before the camera"));
        d.clickLater(d.button(d.findView(kPatientForm), QStringLiteral("摄像头")));
    });
    s.within(30).waitFor(QStringLiteral("the camera's picture stored for ") + kCameraOwner, [](CDriver &d) {
        // A message box ends the wait at once with the program's own words.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the camera said: ") + CDriver::boxText(box));
        return StoredPictures(d) == QStringLiteral("1");
    });
    s.waitFor(QStringLiteral("Glenwick to end and leave Camera/ empty"), [](CDriver &) {
        const QDir folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Camera")));
        // A missing folder lists no files and so passes as empty too.
        return !CameraProgramRunning() && folder.entryList(QDir::Files).isEmpty();
    });
    CloseView(s, kPatientForm);
    OpenFromMenu(s, QStringLiteral("常用功能"), kPictureView);
    s.waitFor(QStringLiteral("the camera's picture in ") + kPictureView, [](CDriver &d) {
        QWidget *view = d.findView(kPictureView);
        auto *box = view ? view->findChild<CQZNImageBox *>(QStringLiteral("imageBox")) : nullptr;
        d.note(box ? QStringLiteral("%1 thumbnails").arg(box->count()) : QString());
        // The thumbnail has to be loaded as well as counted, so that the screenshot shows the
        // picture itself.
        return box && box->count() == 1 && box->WaitingThumbnails() == 0;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("camera-picture"), d.findView(kPictureView)); });
    CloseView(s, kPictureView);
});

} // namespace
} // namespace CameraSteps
