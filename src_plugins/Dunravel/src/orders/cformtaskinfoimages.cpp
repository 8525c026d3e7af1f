// The pictures of the shown order in the image box and the order's warranty
// card: pictures chosen from the patient's archive, imported from a file or
// acquired from a camera, annotated, shown full size, detached or deleted.
#include "cformtaskinfo.h"

#include "orderimagestore.h"
#include "warrantycard.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "savewait.h"
#include "qznimagebox.h"
#include "systemtexts.h"

#include <QLineEdit>

namespace {

constexpr int kImageNoticeDoubleClick = 2;
constexpr int kImageNoticeNoteEdited = 4;

const char kImageRemoveQuestion[] =
    "对于选中的图像，的确要彻底删除吗？按“是”将彻底删除，按“否”只是删除当前加工单里的图像。";

} // namespace

void CFormTaskInfo::ShowPane(int index)
{
    // Index 1 shows the pictures and their buttons; any other index shows the restorations with
    // theirs.
    const bool images = index == 1;
    m_restorations->setVisible(!images);
    for (int id : {2071, 2072})
        Control(id)->setVisible(!images);
    m_images->setVisible(images);
    for (int id : {2018, 1184, 1189, 1190, 1007})
        Control(id)->setVisible(images);
}

void CFormTaskInfo::LoadImages(const QHash<QString, PICTURE_FILES> &asked)
{
    for (const QString &id : OrderImageStore::SplitIds(m_order.GetImages())) {
        const auto files = asked.constFind(id);
        // An entry in asked is used even when it holds no file path, so a picture the archive
        // could not supply is skipped without a second request. Only ids absent from the hash are
        // asked for here.
        if (files == asked.cend())
            ShowPicture(id);
        else
            ShowPictureFiles(id, *files);
    }
}

// False when the archive has no image file for the picture.
bool CFormTaskInfo::ShowPicture(const QString &pictureId)
{
    PICTURE_FILES files;
    // The UTF-8 copy needs a name of its own: the bus gets a bare pointer into it, which must stay
    // valid for the whole call.
    const QByteArray id = pictureId.toUtf8();
    BusSend<PM_IMAGE_GET_FILES>(m_busSend, id.constData(), &files);
    return ShowPictureFiles(pictureId, files);
}

bool CFormTaskInfo::ShowPictureFiles(const QString &pictureId, const PICTURE_FILES &files)
{
    // An empty path stops before the image box is called. The result is therefore true only if
    // there was a file and the box took it.
    return !files.imagePath.isEmpty() && m_images->AddImage(files.imagePath, files.note, pictureId, files.graphPath);
}

bool CFormTaskInfo::StillArchived(const QString &pictureId)
{
    // RemoveImages does not look at a result of the delete message; it asks the archive again
    // here, and a remaining image path means the picture is still there.
    PICTURE_FILES files;
    const QByteArray id = pictureId.toUtf8();
    BusSend<PM_IMAGE_GET_FILES>(m_busSend, id.constData(), &files);
    return !files.imagePath.isEmpty();
}

void CFormTaskInfo::AppendImage(const QString &pictureId)
{
    QString images;
    // The id is copied before the wait, so the picture goes to the order shown when it was added.
    // m_order takes the new list only after the store succeeded.
    const QString orderId = m_order.GetId();
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([&] { return OrderImageStore::AttachImage(m_busSend, orderId, pictureId, images); })) {
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
    m_order.SetStoredValue(QStringLiteral("images"), images);
}

void CFormTaskInfo::AddAcquiredImage(const char *pictureId)
{
    // An order not yet saved has no id and so nothing to attach a picture to; such calls, like a
    // null or empty picture id, are ignored.
    if (!pictureId || !*pictureId || m_order.GetId().isEmpty())
        return;
    const QString id = QString::fromUtf8(pictureId);
    ShowPicture(id);
    AppendImage(id);
}

void CFormTaskInfo::AddPatientImage()
{
    if (m_order.GetId().isEmpty())
        return;
    QString id;
    PICTURE_FILES files;
    BusSend<PM_IMAGE_SELECT>(m_busSend, &id, &files);
    if (id.isEmpty())
        return;
    // A picture without a file cannot be shown, but it is still attached to the order below.
    if (!files.imagePath.isEmpty())
        m_images->AddImage(files.imagePath, files.note, id, files.graphPath);
    AppendImage(id);
}

void CFormTaskInfo::AddImageFile()
{
    if (m_order.GetId().isEmpty())
        return;
    IMAGE_IMPORT import;
    BusSend<PM_IMAGE_IMPORT_FILES>(m_busSend, 0, &import);
    // The id of the imported picture comes back in owner; if it is empty there is nothing to show
    // or attach.
    const QString id = import.owner;
    if (id.isEmpty())
        return;
    m_images->AddImage(import.path, import.note, id);
    AppendImage(id);
}

// The picture comes back through the module (PM_IMAGE_ACQUIRED).
void CFormTaskInfo::AcquireImage()
{
    BusSend<PM_XRAY_ACQUIRE>(m_busSend, m_module, 0);
}

void CFormTaskInfo::OnImageNotify(const QZNIMAGE_NOTIFY &nm)
{
    if (nm.code == kImageNoticeDoubleClick) {
        const QByteArray key = nm.key.toUtf8();
        BusSend<PM_IMAGE_SHOW_FULL>(m_busSend, key.constData(), m_images);
        return;
    }
    if (nm.code != kImageNoticeNoteEdited)
        return;
    // The notice names the picture by its key in the box, while the archive wants the picture's
    // id, so the entry is looked up first. Its note is then updated too, to keep the box in step
    // with the text sent to the archive.
    QZNIMAGE *image = m_images->GetImageInfo(nm.key);
    if (!image)
        return;
    const QByteArray id = image->id.toUtf8(), note = nm.text.toUtf8();
    BusSend<PM_IMAGE_SET_NOTE>(m_busSend, id.constData(), note.constData());
    image->note = nm.text;
}

void CFormTaskInfo::RemoveImages()
{
    const int answer = ShowMessageBox(QString::fromUtf8(kImageRemoveQuestion), QStringLiteral("提示"),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
    if (answer == QMessageBox::Cancel)
        return;
    QString current;
    m_images->GetSelectedStr(current);
    // Copies: the archive's deletion waits for the server, and the box may
    // change meanwhile.
    QList<QZNIMAGE> chosen;
    for (const QZNIMAGE *image : m_images->GetPicList()) {
        // Takes the marked pictures and also the selected one, so a single picture can be removed
        // without marking it.
        if ((image->state & QZNIMAGE_MARKED) || image->path == current)
            chosen << *image;
    }
    QStringList ids;
    for (const QZNIMAGE &image : std::as_const(chosen)) {
        if (answer == QMessageBox::Yes) {
            BusSend<PM_IMAGE_DELETE>(m_busSend, &image, 0);
            // Not deleted (the archive told why): it stays on the order, to try again.
            if (StillArchived(image.id))
                continue;
        }
        // Only pictures actually to be detached are collected. If three are chosen for deletion
        // and the archive keeps one, two ids go on and the third stays on the order and in the
        // box.
        ids << image.id;
    }
    if (ids.isEmpty())
        return;
    QString images;
    // For an order without an id there is no stored list to change, so the pictures only leave the
    // box.
    if (const QString orderId = m_order.GetId(); !orderId.isEmpty()) {
        CSaveWait wait(this, m_busSend);
        if (!wait.Run([&] { return OrderImageStore::DetachImages(m_busSend, orderId, ids, images); })) {
            ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
            return;
        }
        m_order.SetStoredValue(QStringLiteral("images"), images);
    }
    // The box is changed last: if detaching fails, the return above leaves the pictures visible.
    for (const QString &id : ids)
        m_images->DeleteImage(id);
}

void CFormTaskInfo::PrintWarrantyCard()
{
    if (m_order.GetId().isEmpty()) {
        ShowMessageBox(QStringLiteral("请至少选中一个加工单，进行打印！"), QStringLiteral("提示"));
        return;
    }
    // The period is taken from the edit box as it stands, the other details from m_order.
    const QString period = static_cast<QLineEdit *>(Control(2198))->text();
    WarrantyCard::Print(m_busSend, WarrantyCard::Fields(m_busSend, m_order, period));
}
