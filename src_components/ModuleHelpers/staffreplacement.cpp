/*
 * Runs a module's rewrite through the save wait and, if it fails, appends one line with the
 * module's name and the reason to the caller's list.
 */
#include "staffreplacement.h"

#include "savewait.h"

#include <QApplication>

namespace StaffReplacement {

void Follow(PFN_BUS_SEND busSend, const STAFF_REPLACEMENT &replacement, const QString &moduleName,
            const std::function<bool(const QString &oldId, const QString &newId)> &rewrite)
{
    if (!replacement.oldId || !replacement.newId)
        return;
    const QString oldId = QString::fromUtf8(replacement.oldId), newId = QString::fromUtf8(replacement.newId);
    CSaveWait wait(QApplication::activeWindow(), busSend);
    if (wait.Run([&] { return rewrite(oldId, newId); }) || !replacement.notDone)
        return;
    // The condition takes in both sides of the "or": a refused wait or an empty failure text gives
    // the general sentence, anything else the wait's own text.
    const QString why = wait.Refused() || wait.FailureText().isEmpty() ? QStringLiteral("没有替换，请稍后重试！")
                                                                       : wait.FailureText();
    replacement.notDone->append(QStringLiteral("%1：%2").arg(moduleName, why));
}

} // namespace StaffReplacement
