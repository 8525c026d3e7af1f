// See sendingstation.h.
#include "sendingstation.h"

#include "smsoutbox.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace SendingStation {

// One shared row tells whether anybody sends: Mark inserts or overwrites it, so the latest station
// wins, and Seen compares its time with the clock given.
bool Mark(IDbRecordset *recordset, const QString &station, const QString &now)
{
    return Recordset::Execute(recordset, QStringLiteral("insert into sms_template(id,name,lasttime) values(%1,%2,%3) "
                                                        "on duplicate key update name=values(name),lasttime=values(lasttime)")
                                             .arg(SqlQuote(QString::fromLatin1(kMarkId)), SqlQuote(station.left(60)),
                                                  SqlQuote(now)));
}

bool Seen(PFN_BUS_SEND busSend, const QDateTime &now)
{
    CRecordsetLease rs(busSend);
    // No lease, a failed query and a missing row all count as no station.
    if (!rs || rs.Query(QStringLiteral("select lasttime from sms_template where id=%1")
                            .arg(SqlQuote(QString::fromLatin1(kMarkId))))
                   <= 0)
        return false;
    const QString format = QString::fromLatin1(SmsOutbox::kDateFormat);
    const QString since = now.addSecs(-kSilentSeconds).toString(format);
    // Compared as text, which works because year to minute sort like time. At 10:05:30 the limit
    // is "10:02", so a mark of that minute still counts.
    return rs.Field("lasttime") >= since;
}

QString NoneText()
{
    return QStringLiteral("没有工作站在发送短信，短信会留在发件箱中：请在能上网的一台电脑上打开“短信管理”→“设置”，"
                          "勾选“将本机设为短信主机”，保存后重新启动本软件。");
}

} // namespace SendingStation
