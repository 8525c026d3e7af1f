// Statements of the staff editor on the users module's tables.
#include "workerlogins.h"

#include "recordsetlease.h"

namespace WorkerLogins {

// Both lists are appended to, not cleared first. A query that fails or finds nothing adds no pairs
// and the result is still true, as only the missing connection is reported. A user with several
// roles gets one pair for each.
bool Read(PFN_BUS_SEND busSend, QList<QPair<QString, QString>> *logins, QList<QPair<QString, QString>> *roles)
{
    CRecordsetLease lease(busSend);
    if (!lease)
        return false;
    auto read = [&lease](const char *sql, const char *key, const char *value, QList<QPair<QString, QString>> *out) {
        if (lease.Query(QString::fromLatin1(sql)) <= 0)
            return;
        for (; !lease->IsEOF(); lease->MoveNext())
            out->append({lease.Field(key), lease.Field(value)});
    };
    read("select UserID, LOGNAME from _safe_password", "UserID", "LOGNAME", logins);
    read("select id_user,a.name from _safe_subjectto AS b,_safe_role AS a WHERE a.id = b.id_role", "id_user", "name", roles);
    return true;
}

} // namespace WorkerLogins
