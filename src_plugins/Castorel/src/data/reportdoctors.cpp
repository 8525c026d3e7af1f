#include "reportdoctors.h"

#include "recordsetlease.h"

namespace ReportDoctors {

QStringList Seen(PFN_BUS_SEND busSend)
{
    QStringList ids;
    CRecordsetLease rs(busSend);
    if (!rs)
        return ids;
    const int found = rs.Query(QStringLiteral("SELECT DISTINCT doctor AS id FROM patlog WHERE doctor<>'' "
                                              "UNION SELECT DISTINCT Server AS id FROM receipt WHERE Server<>''"));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        ids.append(rs.Field("id"));
    return ids;
}

} // namespace ReportDoctors
