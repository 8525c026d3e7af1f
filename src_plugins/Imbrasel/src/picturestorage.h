// Puts a picture file into the file store: the bytes PictureEncoding decides
// on, stored through PM_FILE_STORE. A store that answers no key is told to
// the user.
#pragma once

#include "bus.h"

#include <QString>

namespace PictureStorage {

// The stored file's key and extension; false when the file does not decode
// (nothing shown) or the store failed (message shown).
bool EncodeAndStoreImage(PFN_BUS_SEND busSend, const QString &path, bool autoJpg, QString &key, QString &ext);

} // namespace PictureStorage
