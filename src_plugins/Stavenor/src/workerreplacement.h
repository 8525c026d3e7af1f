// A worker's replacement in its steps: the old worker's row names the one
// his rows move to (the first commit; saves naming him refuse from then on),
// every module rewrites its rows (PM_STAFF_REPLACED), and the mark is cleared
// once all followed. A mark left by a desk that stopped, or by a module that
// did not follow, is finished at the next login.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace WorkerReplacement {

enum class Mark { Marked, Gone, Failed };
// Takes the old worker's row for update, so saves naming him finish first.
Mark MarkReplacing(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId);

// The modules' step and the mark cleared when every one followed; the
// modules that did not, as the user is told them.
QStringList Follow(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId);

// What the user is told once the modules ran.
QString OutcomeText(const QString &oldName, const QString &newName, const QStringList &notDone);

struct Pending {
    QString oldId, newId;
};
bool ReadPending(PFN_BUS_SEND busSend, QList<Pending> &pending);

} // namespace WorkerReplacement
