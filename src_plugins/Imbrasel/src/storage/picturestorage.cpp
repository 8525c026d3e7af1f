/*
 * Pictures reach the store along one road: a file path or a bitmap is turned into bytes,
 * EncodeAndStoreBytes lets PictureEncoding settle the format, and StoreEncoded sends the result
 * through StoreFile and reports a failure. An edited image joins at StoreEncoded after an encoding
 * of its own. Fetching and deleting are single bus messages, except that DeleteUnusedFile asks the
 * picture table first. The one shared state is the flag behind StoreBoxShown, which holds back
 * repeated failure boxes from other threads.
 */
#include "picturestorage.h"

#include "pictureencoding.h"
#include "pictureuithread.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <atomic>

namespace PictureStorage {

namespace {

const char kStoreFailed[] = "图像没有操作成功,请确定您正确安装了文件服务器并且已经配置正确!";

// Atomic because stores may fail on several threads at once: exchange lets just one of them see
// false and show the box.
std::atomic<bool> &StoreBoxShown()
{
    static std::atomic<bool> shown{false};
    return shown;
}

void TellStoreFailed()
{
    // This branch neither reads nor sets the flag, so on the interface thread each failed store
    // shows its box.
    if (PictureUiThread::IsCurrent()) {
        ShowMessageBox(QString::fromUtf8(kStoreFailed), QStringLiteral("提示"));
        return;
    }
    // Once until a store succeeds again: the watcher retries while it fails.
    if (StoreBoxShown().exchange(true))
        return;
    PictureUiThread::Run([] { ShowMessageBox(QString::fromUtf8(kStoreFailed), QStringLiteral("提示")); });
}

// The encoded bytes stored; a store that answers no key is told.
bool StoreEncoded(PFN_BUS_SEND busSend, const PictureEncoding::Encoded &encoded, QString &key, QString &ext)
{
    key = StoreFile(busSend, encoded.bytes, encoded.ext);
    if (key.isEmpty()) {
        TellStoreFailed();
        return false;
    }
    StoreBoxShown() = false;
    ext = encoded.ext;
    return true;
}

} // namespace

bool EncodeAndStoreBytes(PFN_BUS_SEND busSend, const QByteArray &file, const QString &fileExt, bool autoJpg, QString &key,
                         QString &ext)
{
    // Cleared first, so a caller that passes a used string does not find an old key in it when the
    // encoding fails.
    key.clear();
    PictureEncoding::Encoded encoded;
    return PictureEncoding::ForStore(file, fileExt, autoJpg, encoded) && StoreEncoded(busSend, encoded, key, ext);
}

QString StoreFile(PFN_BUS_SEND busSend, const QByteArray &bytes, const QString &ext)
{
    QString key;
    const QByteArray extension = ext.toUtf8();
    // The blob only points into bytes and extension, so both must live until the send returns; the
    // named variable keeps the converted text alive.
    const FILE_BLOB blob{bytes.constData(), static_cast<uint32_t>(bytes.size()), extension.constData()};
    ::BusSend<PM_FILE_STORE>(busSend, &blob, &key);
    return key;
}

bool StoreEditedImage(PFN_BUS_SEND busSend, const QImage &image, const QString &ext, QString &key, QString &storedExt)
{
    key.clear();
    PictureEncoding::Encoded encoded;
    return PictureEncoding::FromImage(image, ext, encoded) && StoreEncoded(busSend, encoded, key, storedExt);
}

bool EncodeAndStoreImage(PFN_BUS_SEND busSend, const QString &path, bool autoJpg, QString &key, QString &ext)
{
    key.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return EncodeAndStoreBytes(busSend, file.readAll(), PictureEncoding::ExtensionOf(path), autoJpg, key, ext);
}

bool EncodeAndStoreBitmap(PFN_BUS_SEND busSend, const QImage &image, bool autoJpg, QString &key, QString &ext)
{
    key.clear();
    if (image.isNull())
        return false;
    // Written out in memory so that a bitmap takes the same road as a file's bytes, the autoJpg
    // choice included.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return false;
    return EncodeAndStoreBytes(busSend, bytes, QStringLiteral("bmp"), autoJpg, key, ext);
}

QString FetchLocal(PFN_BUS_SEND busSend, const QString &key)
{
    QString path;
    const QByteArray bytes = key.toUtf8();
    ::BusSend<PM_FILE_FETCH>(busSend, bytes.constData(), &path);
    return path;
}

void DeleteUnusedFile(PFN_BUS_SEND busSend, const QString &key)
{
    if (key.isEmpty())
        return;
    {
        // The inner block ends the lease's life before the delete is sent.
        CRecordsetLease rs(busSend);
        if (!rs)
            return;
        const QString quoted = SqlQuote(key);
        // One row with n = 0 is the only answer that leads to a delete. A failed query, or n = 1
        // because some row's Path or graph holds the key, keeps the file.
        if (rs.Query(QStringLiteral("select count(*) as n from picture where Path=%1 or graph=%1").arg(quoted)) != 1
            || rs.Field("n").toInt() != 0)
            return;
    }
    DeleteFreshFile(busSend, key);
}

void DeleteFreshFile(PFN_BUS_SEND busSend, const QString &key)
{
    if (key.isEmpty())
        return;
    const QByteArray bytes = key.toUtf8();
    ::BusSend<PM_FILE_DELETE>(busSend, bytes.constData(), 0);
}

} // namespace PictureStorage
