/*
 * Asks the log line's own connection whether a transaction is open; a null record or connection
 * counts as not open.
 */
#include "logintransaction.h"

#include <QByteArray>

bool LogLineInTransaction(LOG_RECORD *log)
{
    IDbRecordset *connection = log ? log->connection : nullptr;
    const bool open = connection && connection->Query("select @@in_transaction as open_transaction") > 0
                      && QByteArray(connection->GetField("open_transaction")) == "1";
    if (!open && log)
        log->objId = nullptr;
    return open;
}
