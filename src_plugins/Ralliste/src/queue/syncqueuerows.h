// The transfer queue as the view "数据同步" reads and trims it: the rows not
// yet transferred, one row deleted by id, every row of one event code.
#pragma once

#include "bus.h"

#include <QString>

#include <optional>
#include <vector>

namespace SyncQueueRows {

struct Row {
    QString id;
    QString appId;
    int token = 0;
    QString bOK;
    QString time;
    QString count;
    int bDirect = 0;
    QString error;   // the server's words for the last carry that failed
};

// Nothing without a connection or when the statement fails.
std::optional<std::vector<Row>> Waiting(PFN_BUS_SEND busSend);
bool DeleteRow(PFN_BUS_SEND busSend, qint64 id);
bool DeleteToken(PFN_BUS_SEND busSend, int token);

} // namespace SyncQueueRows
