#include "firstvisits.h"

namespace FirstVisits {

namespace {

// Made once as a set: asked row by row (IN, or the patient key walked for
// DISTINCT) the server reads a visit row per receipt, ten times slower over a
// year. Grouped, the set comes in patient order, so its receipts are read
// along the receipts' client key instead of a page anywhere for each.
QString Firsts(const QString &visitCondition)
{
    return QStringLiteral("(select patlog.patient from patlog IGNORE INDEX (patient_start) where "
                          "patlog.bOrigin=1 and %1 group by patlog.patient) as firsts")
        .arg(visitCondition);
}

} // namespace

QString Receipts(const QString &visitCondition)
{
    return QStringLiteral("%1 join receipt on receipt.Client=firsts.patient").arg(Firsts(visitCondition));
}

} // namespace FirstVisits
