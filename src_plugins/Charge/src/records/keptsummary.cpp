#include "keptsummary.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace KeptSummary {

bool Install(IDbRecordset *recordset, const Definition &summary, std::initializer_list<const char *> statements)
{
    for (const char *sql : statements)
        if (!recordset->Execute(sql))
            return false;
    return Rebuild(recordset, summary);
}

bool Rearm(IDbRecordset *recordset, const Definition &summary, std::initializer_list<const char *> statements)
{
    const QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE "
                                       "table_schema=DATABASE() AND table_name=%1) AS kept, (SELECT COUNT(*) FROM "
                                       "information_schema.triggers WHERE trigger_schema=DATABASE() AND trigger_name "
                                       "LIKE %2) AS armed")
                            .arg(SqlQuote(QString::fromLatin1(summary.table)),
                                 SqlQuote(QString::fromLatin1(summary.triggerPattern)));
    if (Recordset::Query(recordset, sql) <= 0)
        return false;
    const int kept = Recordset::Field(recordset, "kept").toInt();
    const int armed = Recordset::Field(recordset, "armed").toInt();
    return kept == 0 || armed == summary.triggers || Install(recordset, summary, statements);
}

bool Rebuild(IDbRecordset *recordset, const Definition &summary)
{
    CTransactionGuard transaction(recordset);
    return transaction.IsOpen() && recordset->Execute(QByteArray("DELETE FROM ") + summary.table)
           && recordset->Execute(QByteArray("INSERT INTO ") + summary.table + '(' + summary.columns + ") "
                                 + summary.rebuilt)
           && transaction.Commit();
}

} // namespace KeptSummary
