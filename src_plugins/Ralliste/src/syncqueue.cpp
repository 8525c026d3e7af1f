// A row that exists already answers from its bOK. Two desks inserting the
// same record at once meet the table's unique key: the loser reads the
// winner's row and answers as if it had been there first.
#include "syncqueue.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "trace.h"

namespace SyncQueue {

namespace {

const char *const kSyncQueueCaption = "数据同步";

// -1: no row yet.
int ExistingState(CRecordsetLease &rs, const QString &where)
{
    if (rs.Query(QStringLiteral("select bOK from Ralliste WHERE %1").arg(where)) <= 0)
        return -1;
    return rs.Field("bOK").toInt() != 0 ? kTransferred : kQueued;
}

void Tell(int result, bool silent, const char *failure)
{
    if (silent) {
        if (result == kFailed)
            Trace("Error:创建重传记录不成功！原因：%s", failure);
        return;
    }
    const QString text = result == kTransferred ? QStringLiteral("已经成功上传！")
                         : result == kQueued    ? QStringLiteral("已经放入传输任务列表！")
                                                : QStringLiteral("操作不成功！原因：%1").arg(QString::fromUtf8(failure));
    ShowMessageBox(text, QString::fromUtf8(kSyncQueueCaption));
}

} // namespace

int Queue(PFN_BUS_SEND busSend, const char *recordId, int code, bool silent)
{
    if (code == 0 || !recordId)
        return kFailed;
    CRecordsetLease rs(busSend);
    if (!rs) {
        Tell(kFailed, silent, "无法获得数据库连接。");
        return kFailed;
    }
    const QString where = QStringLiteral("appId=%1 and token=%2").arg(SqlQuote(QString::fromUtf8(recordId))).arg(code);
    int result = ExistingState(rs, where);
    if (result < 0) {
        if (rs.Execute(QStringLiteral("insert into Ralliste(appId,token,bDirect) VALUES(%1,%2,2)")
                           .arg(SqlQuote(QString::fromUtf8(recordId))).arg(code)))
            result = kQueued;
        else
            result = qMax(ExistingState(rs, where), int(kFailed));
    }
    Tell(result, silent, "插入数据库失败。");
    return result;
}

} // namespace SyncQueue
