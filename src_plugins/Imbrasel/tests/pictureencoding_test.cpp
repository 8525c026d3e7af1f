// What a picture file is stored as: its own bytes whenever the target format
// is its own, a JPEG with AutoJPG on otherwise, and nothing when it does not
// decode, whatever its name says.
#include "pictureencoding.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A picture of one colour, encoded in memory. The result is empty if Qt has no writer for the
// format.
QByteArray Encode(const char *format, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Tells only whether Qt can decode the bytes, not which format they are in: any non-empty result
// means yes.
QByteArray FormatOf(const QByteArray &bytes)
{
    QImage image;
    return image.loadFromData(bytes) ? QByteArray("decodes") : QByteArray();
}

// Each row gives a file, its extension and AutoJPG, then what must come out. With AutoJPG on, a
// PNG becomes a JPEG with extension "jpg"; a JPEG keeps its bytes and only "JPEG" turns into
// "jpg". With it off, bytes and extension stay as given, even "PNG" in capitals or a BMP called
// jpg.
TEST(PictureEncoding, TargetFormatAndBytesKept)
{
    // A 1 x 1 GIF: Qt reads GIFs but writes none.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    const QByteArray png = Encode("PNG");
    const QByteArray bmp = Encode("BMP");
    const QByteArray jpeg = Encode("JPEG");
    const struct {
        const char *name;
        QByteArray file;
        QString ext;
        bool autoJpg;
        bool stored;
        bool bytesKept;
        QString storedExt;
    } cases[] = {
        {"PNG, AutoJPG on", png, "png", true, true, false, "jpg"},
        {"PNG, AutoJPG off, extension as written", png, "PNG", false, true, true, "PNG"},
        {"BMP named .jpg, off", bmp, "jpg", false, true, true, "jpg"},
        {"GIF, off", gif, "gif", false, true, true, "gif"},
        {"GIF, on", gif, "gif", true, true, false, "jpg"},
        {"JPEG, on: not encoded again", jpeg, "JPEG", true, true, true, "jpg"},
        {"undecodable", QByteArray("not a picture"), "jpg", true, false, false, ""},
        {"empty", QByteArray(), "jpg", false, false, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PictureEncoding::Encoded out;
        ASSERT_EQ(PictureEncoding::ForStore(c.file, c.ext, c.autoJpg, out), c.stored);
        // For a refused file only the return value counts; out isn't looked at.
        if (!c.stored)
            continue;
        EXPECT_EQ(out.ext, c.storedExt);
        EXPECT_EQ(out.bytes == c.file, c.bytesKept);
        if (!c.bytesKept) {
            // The two bytes every JPEG begins with.
            EXPECT_TRUE(out.bytes.startsWith("\xff\xd8")) << "a JPEG";
        }
        EXPECT_FALSE(FormatOf(out.bytes).isEmpty());
    }
}

TEST(PictureEncoding, ExtensionIsAfterTheLastDot)
{
    // Case is kept, and "X." belongs to the name. In the second path the only dot is in the
    // folder's name, which must not yield "b/photo".
    EXPECT_EQ(PictureEncoding::ExtensionOf(QStringLiteral("/in/a.b/Photo.X.JPG")), QStringLiteral("JPG"));
    EXPECT_EQ(PictureEncoding::ExtensionOf(QStringLiteral("/in/a.b/photo")), QString());
}

} // namespace
