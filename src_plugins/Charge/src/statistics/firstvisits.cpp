#include "firstvisits.h"

namespace FirstVisits {

// Made once as a set: asked row by row (IN, or the patient key walked for
// DISTINCT) the server reads a visit row per receipt, ten times slower over a year.
QString Join(const QString &visitCondition)
{
    return QStringLiteral("left join (select distinct patlog.patient from patlog IGNORE INDEX (patient_start) where "
                          "patlog.bOrigin=1 and %1) as firsts on firsts.patient=receipt.Client")
        .arg(visitCondition);
}

QString Received()
{
    return QStringLiteral("if(firsts.patient is null,0,receipt.fee_fact)");
}

} // namespace FirstVisits
