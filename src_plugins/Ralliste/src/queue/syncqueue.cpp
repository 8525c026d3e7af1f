/*
 * Adds one row to table Ralliste, or sets an existing one waiting again, and reports the outcome
 * in a message box or the debug trace. Queue checks its input, leases a recordset, lets Pend run
 * the statement and hands the result to Tell. Pend works on the caller's recordset, so SyncTasks
 * can run it inside its own transaction.
 */
#include "syncqueue.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "trace.h"

namespace SyncQueue {

namespace {

const char *const kSyncQueueCaption = "数据同步";
constexpr int kQueuedByHand = 2;   // bDirect of a row queued through PM_SYNC_QUEUE

void Tell(int result, bool silent, const char *failure)
{
    if (silent) {
        if (result == kFailed)
            Trace("Error:创建重传记录不成功！原因：%s", failure);
        return;
    }
    const QString text = result == kQueued ? QStringLiteral("已经放入传输任务列表！")
                                           : QStringLiteral("操作不成功！原因：%1").arg(QString::fromUtf8(failure));
    ShowMessageBox(text, QString::fromUtf8(kSyncQueueCaption));
}

} // namespace

// On a duplicate key the row keeps its old bDirect; mode counts only for a new row.
bool Pend(IDbRecordset *recordset, const QString &recordId, int code, int mode)
{
    return Recordset::Execute(recordset, QStringLiteral("insert into Ralliste(appId,token,bDirect) VALUES(%1,%2,%3) "
                                                        "on duplicate key update bOK=0,changes=changes+1,missing=0")
                                             .arg(SqlQuote(recordId)).arg(code).arg(mode));
}

int Queue(PFN_BUS_SEND busSend, const char *recordId, int code, bool silent)
{
    // Bad input fails without telling the user, even when silent is false.
    if (code == 0 || !recordId)
        return kFailed;
    CRecordsetLease rs(busSend);
    if (!rs) {
        Tell(kFailed, silent, "无法获得数据库连接。");
        return kFailed;
    }
    const int result = Pend(rs.Get(), QString::fromUtf8(recordId), code, kQueuedByHand) ? kQueued : kFailed;
    Tell(result, silent, "插入数据库失败。");
    return result;
}

} // namespace SyncQueue
