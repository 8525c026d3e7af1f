// Which picture files this site already holds as copies of another store's
// (table RallisteFile): a branch file carried to the head office's
// attachment service, and a head-office file fetched into this branch's
// store. An unchanged file is then neither stored nor fetched again.
#pragma once

#include "bus.h"

#include <QString>

namespace FileCopies {

enum class Way { Fetched = 0, Carried = 1 };

// The head office's key of a branch file carried there, or of the
// head-office file this branch's file is a copy of; "" when neither.
QString HeadOfficeKey(IDbRecordset *site, const QString &branchKey);
// This branch's file `copy` was fetched from the head office's `source`.
bool IsCopyOf(IDbRecordset *site, const QString &copy, const QString &source);
// Traced when it cannot be written: the file is then only copied again.
void Remember(IDbRecordset *site, Way way, const QString &source, const QString &copy);

} // namespace FileCopies
