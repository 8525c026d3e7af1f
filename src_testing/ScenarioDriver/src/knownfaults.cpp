// Steps that fail for now because of a known fault of the system, with the
// fault. The scenario goes on past them; once the fault is fixed the step
// passes and the scenario fails until its line here is removed.
#include "scenariostep.h"

#include <QHash>

namespace {
const QString kQuickSearchEmpty = QStringLiteral(
    "quick search finds no patient: on a first start the quick-lookup cache loads before the patient table "
    "exists, new patients reach it only on the refresh pass, and the administrator sees only his own patients");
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
