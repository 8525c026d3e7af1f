/*
 * Turns bus messages into picture work: each handler checks its arguments, copies what must
 * outlast the message and hands the work to PictureArchive, the open picture view or the folder
 * watcher. Imports, single deletions and notes pass through RunWaiting, which decides by thread
 * whether to show a waiting notice. OnHostInit must come first, as it opens PictureUiThread, loads
 * the settings and starts the watcher; OnHostExit undoes the thread and watcher part. A null
 * m_watcher means that no folder is watched.
 */
#include "imbraselmodule.h"

#include "cconfigpage.h"
#include "cdlg_fullimage.h"
#include "ckvpictureform.h"
#include "cselectimagedlg.h"
#include "picturearchive.h"
#include "pictureschema.h"
#include "picturesettings.h"
#include "pictureuithread.h"
#include "picturewatcher.h"

#include "checkright.h"
#include "hostnow.h"
#include "messagebox.h"
#include "navbutton.h"
#include "patientlock.h"
#include "patientrowsdelete.h"
#include "qznimagebox.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "selectedpatient.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

const char kPictureRightGroupName[] = "影像";
constexpr int kPictureRightGroup = 5;

const char kPictureFileFilter[] = "Picture Files (*.jpg *.gif *.bmp *.tif *.tiff *.png);;BMP(*.bmp);;JPG(*.jpg *.jpeg);;"
                                  "GIF(*.gif);;TIF(*.tiff *.tif);;PNG(*.png)";

CKvPictureForm *OpenPictureView(PFN_BUS_SEND busSend)
{
    // Starts as null, so the result is null when no view is found; every caller has to test for
    // that.
    QWidget *view = nullptr;
    ::BusSend<PM_VIEW_FIND>(busSend, &CKvPictureForm::staticMetaObject, &view);
    return qobject_cast<CKvPictureForm *>(view);
}

// A framed picture for the menu button.
QPixmap PictureViewButton()
{
    QPixmap pixmap(33, 33);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(29, 83, 129), 2));
    p.setBrush(QColor(225, 238, 250));
    p.drawRect(4, 6, 25, 21);
    p.setBrush(QColor(90, 150, 90));
    p.drawPolygon(QPolygon({QPoint(6, 25), QPoint(14, 14), QPoint(20, 21), QPoint(24, 17), QPoint(28, 25)}));
    return pixmap;
}

QStringList ChoosePictureFiles(bool multiple)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf8(kPictureFileFilter));
    // A cancelled dialog gives an empty list, which OnImportFiles takes as nothing to do.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

} // namespace

CImbraselModule::CImbraselModule(PFN_BUS_SEND busSend, MODULE_HANDLE self) : m_busSend(busSend), m_self(self)
{
    // Views are opened through their meta object with no bus passed along, so the class itself is
    // given it before the first one can open.
    CKvPictureForm::SetModuleBus(busSend, self);
}

CImbraselModule::~CImbraselModule()
{
    // Covers a module destroyed without the host's exit message; if that message did come, the
    // watcher is already null and its reset does nothing.
    OnHostExit();
    // After the application is gone a widget can no longer be deleted.
    if (!QCoreApplication::instance())
        (void)m_configPage.release();
}

void CImbraselModule::OnHostInit(uint8_t *)
{
    PictureUiThread::Open();
    // Stays 0 when nothing answers, and the settings are then read as for a place that is not the
    // head office.
    int32_t headOffice = 0;
    ::BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    PictureSettings::SetCurrent(PictureSettings::Read(headOffice != 0));
    // Widgets need a QApplication; under a plain QCoreApplication the module runs without a
    // settings page.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_configPage = std::make_unique<CConfigPage>();
        ::BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_configPage.get(), 0);
    }
    RegisterRights();
    // The registry keeps and finally deletes the descriptor.
    for (TABLE_DESC *desc : PictureSchema::NewTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
    m_watcher = std::make_unique<CPictureWatcher>(m_busSend);
    // A watcher that fails to start is dropped, so the other handlers need only test the pointer.
    // One that starts is told at once of the patient already selected, as it would otherwise hear
    // of him only at the next switch.
    if (!m_watcher->Start(CPictureWatcher::Timing{}))
        m_watcher.reset();
    else
        OnPatientChanged();
}

// The watcher ends before the module's code can go.
void CImbraselModule::OnHostExit()
{
    // The reverse of the order in OnHostInit: the watcher goes while PictureUiThread is still
    // open.
    m_watcher.reset();
    PictureUiThread::Close();
}

void CImbraselModule::RegisterRights()
{
    const std::pair<int, const char *> rights[] = {
        {kRightBrowse, "影像浏览"},   {kRightInsert, "插入图片"}, {kRightSaveInfo, "保存图像信息"},
        {kRightDelete, "删除图像"}, {kRightExport, "导出图像"}, {kRightPrint, "打印图像"},
    };
    for (const auto &[id, name] : rights) {
        // Lives for one pass of the loop, so the pointer sent is good only during the send; the
        // texts in it are literals and last.
        const RIGHT_ITEM right{id, name, kPictureRightGroup, kPictureRightGroupName};
        ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
}

void CImbraselModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !PictureSchema::IsPictureTable(table))
        return;
    // Without a recordset the version is left as it came, so the pending steps are not marked as
    // done.
    CRecordsetLease rs(m_busSend);
    if (rs)
        *version = PictureSchema::Upgrade(rs.Get(), table, *version);
}

// Sent once his own row is gone: the rows, and with each its files.
void CImbraselModule::OnPatientDeleting(const char *patientId, const char8_t *patientName)
{
    if (!patientId || !*patientId)
        return;
    const QString id = QString::fromUtf8(patientId), name = patientName ? QString::fromUtf8(patientName) : QString();
    std::vector<PictureArchive::DeletedPicture> deleted;
    // The lambda collects the removed pictures in deleted, and they are finished only when
    // DeletePatientRows reports success.
    if (DeletePatientRows(m_busSend, name, "影像",
                          [&] { return PictureArchive::DeletePatientPictureRows(m_busSend, id, name, deleted); }))
        PictureArchive::FinishDeletedPictures(m_busSend, deleted);
}

// Picture work the user started waits for the file store and the database
// off the interface thread, with the saving notice, and a wait for the
// server is told; an imaging bridge's own thread does it as it comes.
bool CImbraselModule::RunWaiting(const std::function<bool()> &work)
{
    // Callers' lambdas write to local variables by reference and the results are read right after
    // this returns, so the work must be over by then on either path.
    if (!PictureUiThread::IsCurrent() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return work();
    CSaveWait wait(QApplication::activeWindow(), m_busSend);
    if (wait.Run(work))
        return true;
    // Run also gives false when the work itself failed; only trouble with the server is shown,
    // other failures reach the caller just as false.
    if (wait.ServerTrouble())
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
    return false;
}

QString CImbraselModule::ImportWaiting(const std::function<QString(bool &patientGone)> &import)
{
    QString id;
    bool patientGone = false;
    // RunWaiting passes back only a bool, so the new id travels through the captured variable and
    // an empty id counts as failure.
    RunWaiting([&] {
        id = import(patientGone);
        return !id.isEmpty();
    });
    // Shown after RunWaiting has returned, when its waiting notice is gone. On other threads there
    // is no message, only the empty id.
    if (patientGone && PictureUiThread::IsCurrent() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        ShowMessageBox(QString::fromUtf8(kPatientGoneText), QStringLiteral("提示"));
    return id;
}

// import->owner works both ways: each file goes in with the patient's id there, and at the end it
// holds the id of the last picture imported. If the third of three files fails, that is the second
// one's id; if all fail it is empty. The early returns leave it untouched.
void CImbraselModule::OnImportFiles(intptr_t multiple, IMAGE_IMPORT *import)
{
    PATIENT_ID_NAME patient;
    if (!import || !CheckRight(m_busSend, kRightInsert, true) || !GetSelectedPatient(m_busSend, &patient, true))
        return;
    const QStringList files = ChoosePictureFiles(multiple != 0);
    if (files.isEmpty())
        return;
    import->note = HostNow(m_busSend).toString(QStringLiteral("yyyyMMdd"));
    QString last;
    const bool autoJpg = PictureSettings::Current().autoJpg;
    // The patient was read once before the file dialog, so all files go to him even if the
    // selection changes meanwhile. A file that fails does not stop the rest.
    for (const QString &file : files) {
        import->path = file;
        import->owner = patient.id;
        const QString id = ImportWaiting(
            [&](bool &patientGone) { return PictureArchive::ImportImageFile(m_busSend, import, autoJpg, patientGone); });
        if (!id.isEmpty())
            last = id;
    }
    import->owner = last;
}

void CImbraselModule::OnImportFile(QString *id, IMAGE_IMPORT *import)
{
    const bool autoJpg = PictureSettings::Current().autoJpg;
    const QString newId = ImportWaiting(
        [&](bool &patientGone) { return PictureArchive::ImportImageFile(m_busSend, import, autoJpg, patientGone); });
    // A failed import empties *id; a sender with no use for the id may pass null.
    if (id)
        *id = newId;
}

void CImbraselModule::OnGetFiles(const char *pictureId, PICTURE_FILES *files)
{
    if (pictureId && files)
        PictureArchive::GetFiles(m_busSend, QString::fromUtf8(pictureId), *files);
}

// Another branch's picture too goes through its row, so its files, the
// other workstations and the log all learn of it.
void CImbraselModule::OnDelete(const QZNIMAGE *item)
{
    if (!item || item->id.isEmpty())
        return;
    const QString id = item->id;
    // Read before the deletion, since the row that leads to the owner is gone afterwards.
    const QString ownerName = PictureArchive::OwnerNameOf(m_busSend, id);
    std::vector<PictureArchive::DeletedPicture> deleted;
    // A failure other than a wait for the server is told as before: not at all.
    RunWaiting([&] { return PictureArchive::DeletePictureRows(m_busSend, id, ownerName, deleted); });
    // Runs whatever RunWaiting returned, unlike in OnPatientDeleting; the content of deleted
    // decides what is left to finish.
    PictureArchive::FinishDeletedPictures(m_busSend, deleted);
}

void CImbraselModule::OnSetNote(const char *pictureId, const char *note)
{
    if (!pictureId || !note)
        return;
    // Converted to own strings first, because the work may run on another thread than the one that
    // owns the sender's buffers.
    const QString id = QString::fromUtf8(pictureId), text = QString::fromUtf8(note);
    RunWaiting([&] { return PictureArchive::SetNote(m_busSend, id, text); });
}

// The clipboard belongs to the user-interface thread; an imaging bridge
// sends this from its own.
void CImbraselModule::OnImportClipboard(QString *id, IMAGE_IMPORT *import)
{
    PATIENT_ID_NAME patient;
    // Only a check that a patient is selected: the fields read here are not passed on to the
    // import.
    if (!GetSelectedPatient(m_busSend, &patient, PictureUiThread::IsCurrent()))
        return;
    QImage image;
    // The lambda fills a local by reference, so this has to wait for it; a plain Run could return
    // before the image is there. Without a GUI application the image stays null and the import
    // ends below.
    PictureUiThread::RunAndWait([&image] {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            image = app->clipboard()->image();
    });
    if (image.isNull())
        return;
    const bool autoJpg = PictureSettings::Current().autoJpg;
    const QString newId = ImportWaiting(
        [&](bool &patientGone) { return PictureArchive::ImportBitmap(m_busSend, image, import, autoJpg, patientGone); });
    if (id)
        *id = newId;
}

void CImbraselModule::OnImportBitmap(const QImage *image, IMAGE_IMPORT *import)
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, PictureUiThread::IsCurrent()) || !image || image->isNull())
        return;
    const bool autoJpg = PictureSettings::Current().autoJpg;
    // The new id is dropped, as this message has no place for it. The sender's image is used by
    // reference and must stay alive until the call returns.
    ImportWaiting(
        [&](bool &patientGone) { return PictureArchive::ImportBitmap(m_busSend, *image, import, autoJpg, patientGone); });
}

void CImbraselModule::OnUserLogin()
{
    if (!OffersNavEntry(m_busSend, kRightBrowse))
        return;
    // The owner and command set here are what OnHostCommand compares when the button is pressed.
    const NAV_ITEM button{.text = "患者影像", .tooltip = "患者影像", .bitmap = nullptr, .owner = m_self, .group = 2,
                          .command = kCommandView};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, PictureViewButton());
}

void CImbraselModule::OnHostCommand(intptr_t command, MODULE_HANDLE owner)
{
    // Command numbers may repeat between modules, so the owner is compared too. The right is asked
    // for last, and so only for this module's own command.
    if (owner == m_self && command == kCommandView && CheckRight(m_busSend, kRightBrowse, true))
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CKvPictureForm::staticMetaObject, "患者影像");
}

// Sent on the thread that switched patients: the watcher takes a copy.
void CImbraselModule::OnPatientChanged()
{
    if (m_watcher) {
        PATIENT_ID_NAME patient;
        // The result is not tested, so the watcher is also told when nobody is selected.
        GetSelectedPatient(m_busSend, &patient, false);
        m_watcher->SetPatient(patient);
    }
    if (CKvPictureForm *view = OpenPictureView(m_busSend))
        view->FollowPatient();
}

// Usually on the messaging thread: the view gets a copy on its own thread.
void CImbraselModule::OnNetReceived(const NET_RECORD *record)
{
    if (!record)
        return;
    const uint16_t code = NetEventCode(record->flags);
    if (code != NET_IMAGE_ADDED && code != NET_IMAGE_DELETED && code != NET_IMAGE_REFRESH)
        return;
    const uint32_t flags = record->flags;
    // A deep copy, since the record belongs to the sender and the lambda may run after this
    // handler has returned. A missing buffer becomes a null array, which is turned back into a
    // null pointer below.
    const QByteArray data = record->data ? QByteArray(static_cast<const char *>(record->data), int(record->len)) : QByteArray();
    // The bus pointer is captured instead of this, so the queued call does not touch the module
    // object. The view is looked up inside the lambda, as it may open or close before that runs.
    PictureUiThread::Run([busSend = m_busSend, flags, data] {
        const NET_RECORD copy{flags, data.isNull() ? nullptr : data.constData(), uint32_t(data.size())};
        if (CKvPictureForm *view = OpenPictureView(busSend))
            view->OnNetRecord(copy);
    });
}

void CImbraselModule::OnSelect(QString *id, PICTURE_FILES *files)
{
    if (!id || !files)
        return;
    // With no view open the dialog gets a null image box.
    CKvPictureForm *view = OpenPictureView(m_busSend);
    CSelectImageDlg dialog(m_busSend, id, files, view ? view->imageBox() : nullptr, QApplication::activeWindow());
    dialog.exec();
}

// Another module's picture full size. A note edited in the strip is saved
// here: no image view stands behind this window to save it.
void CImbraselModule::OnShowFull(const char *key, CQZNImageBox *box)
{
    if (!key || !box || !box->GetImageInfo(QString::fromUtf8(key)))
        return;
    CDlg_FullImage dialog(m_busSend, QString::fromUtf8(key), box, QApplication::activeWindow());
    QObject::connect(&dialog, &CDlg_FullImage::noteEdited, &dialog, [this, box](const QZNIMAGE_NOTIFY &nm) {
        QZNIMAGE *item = box->GetImageInfo(nm.key);
        if (!item)
            return;
        // Copied because item points into the box, whose content can change during the wait; for
        // the same reason the entry is looked up again by key before its note is set.
        const QString id = item->id;
        const bool saved = RunWaiting([&] { return PictureArchive::SetNote(m_busSend, id, nm.text); });
        // The box may have changed while the note waited.
        if (QZNIMAGE *still = saved ? box->GetImageInfo(nm.key) : nullptr)
            still->note = nm.text;
    });
    // Blocks until the window closes, so the box must live that long; the note handler ends with
    // the dialog.
    dialog.exec();
    box->Refresh();
}
