#include "firstvisits.h"

namespace FirstVisits {

namespace {

// Made once as a set: asked row by row (IN, or the patient key walked for
// DISTINCT) the server reads a visit row per receipt, ten times slower over a year.
QString Firsts(const QString &visitCondition)
{
    return QStringLiteral("(select distinct patlog.patient from patlog IGNORE INDEX (patient_start) where "
                          "patlog.bOrigin=1 and %1) as firsts")
        .arg(visitCondition);
}

} // namespace

QString Join(const QString &visitCondition)
{
    return QStringLiteral("left join %1 on firsts.patient=receipt.Client").arg(Firsts(visitCondition));
}

QString Receipts(const QString &visitCondition)
{
    return QStringLiteral("%1 join receipt on receipt.Client=firsts.patient").arg(Firsts(visitCondition));
}

QString Received()
{
    return QStringLiteral("if(firsts.patient is null,0,receipt.fee_fact)");
}

} // namespace FirstVisits
