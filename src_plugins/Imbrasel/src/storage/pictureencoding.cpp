/*
 * Checks that bytes decode as a picture and chooses the bytes and extension to store. ForStore
 * handles imported files: it tests them with DecodesAt and re-encodes through AsJpeg only if JPEG
 * is wanted and the content is something else. FromImage encodes a picture that exists only in
 * memory, falling back to PNG.
 */
#include "pictureencoding.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace PictureEncoding {

namespace {

const QByteArray kJpegFormat("jpeg");

// A check that the picture decodes, at a small size: a 20 MB camera file
// is not decoded in full only to be copied.
bool DecodesAt(const QByteArray &file, QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    format = reader.format();
    const QSize size = reader.size();
    if (format.isEmpty())
        return false;
    // A 4000x3000 picture is read at 64x48. A 10000x50 strip would scale to 64x0, so expandedTo
    // raises it to 64x1. When the reader cannot tell the size beforehand, the picture is decoded
    // in full.
    if (size.isValid())
        reader.setScaledSize(size.scaled(QSize(64, 64), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return !reader.read().isNull();
}

QByteArray AsJpeg(const QByteArray &file)
{
    QImage image;
    if (!image.loadFromData(file))
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, kJpegFormat);
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace

bool FromImage(const QImage &image, const QString &ext, Encoded &out)
{
    if (image.isNull())
        return false;
    const QString lower = ext.toLower();
    // "GIF" becomes "gif", which Qt cannot write, so the second round stores PNG with ext "png".
    // "JPG" is written as jpeg and keeps the caller's spelling "JPG".
    for (const QString &target : {lower, QStringLiteral("png")}) {
        const QByteArray format = target == QLatin1String("jpg") ? kJpegFormat : target.toLatin1();
        if (!QImageWriter::supportedImageFormats().contains(format))
            continue;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (writer.write(image)) {
            out = Encoded{bytes, target == lower ? ext : target};
            return true;
        }
    }
    return false;
}

bool Decodes(const QByteArray &file)
{
    QByteArray format;
    return !file.isEmpty() && DecodesAt(file, format);
}

QString ExtensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool ForStore(const QByteArray &file, const QString &ext, bool autoJpg, Encoded &out)
{
    QByteArray format;
    if (file.isEmpty() || !DecodesAt(file, format))
        return false;
    out = Encoded{file, ext};
    const bool ownFormat = format == kJpegFormat || format == "jpg";
    // A JPEG named scan.png keeps its bytes, but with autoJpg its extension becomes "jpg" to match
    // the content.
    if (!autoJpg || ownFormat) {
        if (autoJpg)
            out.ext = QStringLiteral("jpg");
        return true;
    }
    const QByteArray jpeg = AsJpeg(file);
    // out already holds the original file, so a failed conversion still stores the picture.
    if (!jpeg.isEmpty())
        out = Encoded{jpeg, QStringLiteral("jpg")};
    return true;
}

} // namespace PictureEncoding
