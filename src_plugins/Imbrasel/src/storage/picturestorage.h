// Puts a picture into the file store: the bytes PictureEncoding decides on,
// stored through PM_FILE_STORE. A store that answers no key is told to the
// user on the user-interface thread; from another thread one box until a
// store succeeds again, so a watcher retrying meanwhile does not repeat it.
#pragma once

#include "bus.h"

#include <QString>

class QByteArray;
class QImage;

namespace PictureStorage {

// The stored file's key and extension; false when the file does not decode
// (nothing shown) or the store failed (message shown).
bool EncodeAndStoreImage(PFN_BUS_SEND busSend, const QString &path, bool autoJpg, QString &key, QString &ext);
// The same for a file's bytes, ext the extension it came with.
bool EncodeAndStoreBytes(PFN_BUS_SEND busSend, const QByteArray &file, const QString &fileExt, bool autoJpg, QString &key,
                         QString &ext);
// A picture from the clipboard or a device: a bitmap with extension "bmp".
bool EncodeAndStoreBitmap(PFN_BUS_SEND busSend, const QImage &image, bool autoJpg, QString &key, QString &ext);

// A picture changed here (rotated, drawn on) in the format of ext; false
// when it does not encode or the store failed (message shown).
bool StoreEditedImage(PFN_BUS_SEND busSend, const QImage &image, const QString &ext, QString &key, QString &storedExt);
// Bytes stored as they are; "" when the store failed (nothing shown).
QString StoreFile(PFN_BUS_SEND busSend, const QByteArray &bytes, const QString &ext);

// The local path of a stored file, "" when the store has none.
QString FetchLocal(PFN_BUS_SEND busSend, const QString &key);

// Deletes a stored file unless a picture row still names it: copies share
// keys when a row was copied at another branch.
void DeleteUnusedFile(PFN_BUS_SEND busSend, const QString &key);

// Deletes a copy stored a moment ago that no row took up.
void DeleteFreshFile(PFN_BUS_SEND busSend, const QString &key);

} // namespace PictureStorage
