// A save's log line on the save's own connection, inside its open transaction:
// it commits or rolls back with the rows it describes, which the branch queue
// and the numbering read from the log rely on.
//
//   CTransactionGuard transaction(rs);
//   if (!record.Insert() || !WriteLogLine(busSend, rs, "新增", "患者", id, note, NET_PATIENT_ADDED))
//       return false;                      // rolled back, no line left behind
//   return transaction.Commit();
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

// False when the line was not written (the save must not commit). domain:
// the branch whose copy the line concerns, or null.
bool WriteLogLine(PFN_BUS_SEND busSend, IDbRecordset *connection, const char *oper, const char *object,
                  const QString &objectId, const QString &note, uint16_t token, const char *domain = nullptr);

// The statements of a change and its log line on a borrowed connection, all
// or none (CTransactionGuard::RunAll with the line before the commit).
bool RunAllWithLogLine(PFN_BUS_SEND busSend, const QStringList &statements, const char *oper, const char *object,
                       const QString &objectId, const QString &note, uint16_t token, const char *domain = nullptr);
