// Steps that fail for now because of a known fault of the system, with the
// fault. The scenario goes on past them; once the fault is fixed the step
// passes and the scenario fails until its line here is removed.
#include "scenariostep.h"

#include <QHash>

QString KnownFault(const QString &stepName)
{
    // step name -> the fault, while one is open
    static const QHash<QString, QString> faults = {
        {QStringLiteral("register an urgent repair costing 12345.67 in 器械维修 and read it back"),
         QStringLiteral("device_maintenance.cost is FLOAT: the server answers six significant digits, "
                        "so 12345.67 reads back as 12345.70")},
    };
    return faults.value(stepName);
}
