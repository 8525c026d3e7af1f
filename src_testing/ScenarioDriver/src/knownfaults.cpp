// Steps that fail for now because of a known fault of the system, with the
// fault. The scenario goes on past them; once the fault is fixed the step
// passes and the scenario fails until its line here is removed.
#include "scenariostep.h"

#include <QHash>

QString KnownFault(const QString &stepName)
{
    // step name -> the fault, while one is open
    static const QHash<QString, QString> faults = {
    };
    return faults.value(stepName);
}
