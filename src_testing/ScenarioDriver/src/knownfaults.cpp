// Steps that fail for now because of a known fault of the system, with the
// fault. The scenario goes on past them; once the fault is fixed the step
// passes and the scenario fails until its line here is removed.
#include "scenariostep.h"

#include <QHash>

QString KnownFault(const QString &stepName)
{
    // step name -> the fault, while one is open
    static const QHash<QString, QString> faults = {
        {QStringLiteral("take 12345.67 units in at 12345.67 and 1 out, and see 12344.67 in ledger, batch and item"),
         QStringLiteral("the stock tables keep quantities in FLOAT columns until their DOUBLE upgrade steps land: "
                        "batch and item read back 12344.7")},
    };
    return faults.value(stepName);
}
