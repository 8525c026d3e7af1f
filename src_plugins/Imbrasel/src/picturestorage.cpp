/*
 * Reads a picture file, lets PictureEncoding settle its bytes and extension, and sends them to the
 * file store, which answers through the key.
 */
#include "picturestorage.h"

#include "pictureencoding.h"

#include "messagebox.h"

#include <QFile>

namespace PictureStorage {

namespace {

const char kStoreFailed[] = "图像没有操作成功,请确定您正确安装了文件服务器并且已经配置正确!";

} // namespace

bool EncodeAndStoreImage(PFN_BUS_SEND busSend, const QString &path, bool autoJpg, QString &key, QString &ext)
{
    // An empty key is the only sign of a failed store, so an old one must not remain.
    key.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    PictureEncoding::Encoded encoded;
    if (!PictureEncoding::ForStore(file.readAll(), PictureEncoding::ExtensionOf(path), autoJpg, encoded))
        return false;
    const QByteArray extension = encoded.ext.toUtf8();
    // The blob only points into encoded and extension; both must outlive the send.
    const FILE_BLOB blob{encoded.bytes.constData(), static_cast<uint32_t>(encoded.bytes.size()), extension.constData()};
    ::BusSend<PM_FILE_STORE>(busSend, &blob, &key);
    if (key.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(kStoreFailed), QStringLiteral("提示"));
        return false;
    }
    ext = encoded.ext;
    return true;
}

} // namespace PictureStorage
