// See deviceimport.h.
#include "deviceimport.h"

namespace DeviceImport {

namespace {

// Sends an image from a file or the clipboard to the picture archive over the bus, then announces
// the resulting id to the requester.
QString AnnounceImported(PFN_BUS_SEND busSend, MODULE_HANDLE requester, const QString &pictureId)
{
    if (!pictureId.isEmpty()) {
        // Kept in a local so the raw pointer stays valid during the send.
        const QByteArray id = pictureId.toUtf8();
        BusSend<PM_IMAGE_ACQUIRED>(busSend, requester, id.constData());
    }
    return pictureId;
}

} // namespace

QString ImportFile(PFN_BUS_SEND busSend, MODULE_HANDLE requester, IMAGE_IMPORT &import)
{
    QString pictureId;
    // The id comes back through the pointer.
    BusSend<PM_IMAGE_IMPORT_FILE>(busSend, &pictureId, &import);
    return AnnounceImported(busSend, requester, pictureId);
}

QString ImportClipboard(PFN_BUS_SEND busSend, MODULE_HANDLE requester, IMAGE_IMPORT &import)
{
    QString pictureId;
    BusSend<PM_IMAGE_IMPORT_CLIPBOARD>(busSend, &pictureId, &import);
    return AnnounceImported(busSend, requester, pictureId);
}

} // namespace DeviceImport
