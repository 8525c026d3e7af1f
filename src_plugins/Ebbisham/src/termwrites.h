// The term editor's writes to table term: saving a term (and reading back
// what the table made of it), deleting one and swapping two terms' places.
#pragma once

#include "bus.h"

#include <QString>

namespace TermWrites {

struct TermRow {
    QString id;
    int classId = 0, code = 0;   // stored only with a new term
    QString name, spell;
    QString loadedName, loadedSpell;   // an existing term as read: only changes are written
};

// ChangedElsewhere: the term was changed or deleted at another workstation.
enum class SaveResult { NoConnection, Failed, ChangedElsewhere, Saved };
// Inserts (isNew) or updates the row; once stored, its name and spell
// become what the table holds.
SaveResult Save(PFN_BUS_SEND busSend, bool isNew, TermRow *row);

bool Delete(PFN_BUS_SEND busSend, const QString &id);

// Term a takes codeB and term b codeA, both or neither, in one transaction.
bool SwapCodes(PFN_BUS_SEND busSend, const QString &idA, int codeA, const QString &idB, int codeB);

} // namespace TermWrites
