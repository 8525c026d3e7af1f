/*
 * Sends a log line over the bus along with the connection it belongs to, either alone or as the
 * last step of a set of statements.
 */
#include "logline.h"

#include "recordsetlease.h"
#include "transactionguard.h"

#include <QByteArray>

bool WriteLogLine(PFN_BUS_SEND busSend, IDbRecordset *connection, const char *oper, const char *object,
                  const QString &objectId, const QString &note, uint16_t token, const char *domain)
{
    const QByteArray id = objectId.toUtf8();
    const QByteArray text = note.toUtf8();
    // The struct holds bare pointers, so id and text must live until the send returns.
    LOG_RECORD log{oper, object, id.constData(), text.constData(), token, connection};
    BusSend<PM_LOG_WRITE>(busSend, &log, domain);
    // objId was set non-null above, so it is null here only if cleared during the send, which
    // counts as failure.
    return connection && log.objId != nullptr;
}

bool RunAllWithLogLine(PFN_BUS_SEND busSend, const QStringList &statements, const char *oper, const char *object,
                       const QString &objectId, const QString &note, uint16_t token, const char *domain)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    IDbRecordset *connection = recordset.Get();
    return CTransactionGuard::RunAll(connection, statements, [&] {
        return WriteLogLine(busSend, connection, oper, object, objectId, note, token, domain);
    });
}
