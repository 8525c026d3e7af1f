// Steps that fail for now because of a known fault of the system, with the
// fault. The scenario goes on past them; once the fault is fixed the step
// passes and the scenario fails until its line here is removed.
#include "scenariostep.h"

#include <QHash>

namespace {
const QString kQuickSearchEmpty = QStringLiteral(
    "the quick search finds none of the new patients for the administrator: his initial role holds the rights "
    "that restrict him to patients whose doctor he is");
} // namespace

QString KnownFault(const QString &stepName)
{
    static const QHash<QString, QString> faults = {
        {QStringLiteral("find 王晓梅 by initials wxm"), kQuickSearchEmpty},
        {QStringLiteral("find 王小明 by mobile digits"), kQuickSearchEmpty},
        {QStringLiteral("find 欧'阳娜 by record number"), kQuickSearchEmpty},
    };
    return faults.value(stepName);
}
