// The bytes a picture file is stored as. When the target format is the
// file's own (always with AutoJPG off, and for a JPEG with it on), its bytes
// are stored unchanged: no JPEG is encoded again, a GIF imports although it
// cannot be written, and a large picture costs a copy. The format comes from
// the content, never from the file name.
#pragma once

#include <QByteArray>
#include <QString>

class QImage;

namespace PictureEncoding {

struct Encoded {
    QByteArray bytes;
    QString ext;   // without the dot
};

// False when the bytes do not decode. ext is the file's own extension; with
// autoJpg the result is JPEG with "jpg" unless encoding fails, in which case
// the original bytes and ext stay.
bool ForStore(const QByteArray &file, const QString &ext, bool autoJpg, Encoded &out);

// A picture changed here (rotated, drawn on) in the format of ext; a
// format that cannot be written (GIF) becomes PNG. False when nothing encodes.
bool FromImage(const QImage &image, const QString &ext, Encoded &out);

// The bytes decode as a picture (checked at a small size).
bool Decodes(const QByteArray &file);

// The text after the last '.' of a path, "" when it has none.
QString ExtensionOf(const QString &path);

} // namespace PictureEncoding
