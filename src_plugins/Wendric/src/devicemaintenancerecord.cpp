// The field dictionary and the date-range query of table device_maintenance.
#include "devicemaintenancerecord.h"

#include "sqlquote.h"

// The list is built on the first call and then shared by every record of this class. It is
// returned by non-const reference, so a change made through it shows up in all of them. The names
// must match those the getters and setters in the header pass, so a new column needs an entry here
// and its accessors there.
TABLE_FIELD_LIST &CDeviceMaintenanceRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("title"), QStringLiteral("标题"), 0},
        {QStringLiteral("description"), QStringLiteral("详细描述"), 0},
        {QStringLiteral("level"), QStringLiteral("重要程度"), 0},
        {QStringLiteral("principal"), QStringLiteral("负责人"), 0},
        {QStringLiteral("date_send"), QStringLiteral("维修日期"), 0},
        {QStringLiteral("date_regist"), QStringLiteral("录入日期"), 0},
        {QStringLiteral("date_finish"), QStringLiteral("完成日期"), 0},
        {QStringLiteral("approver"), QStringLiteral("批准人"), 0},
        {QStringLiteral("register"), QStringLiteral("录入人"), 0},
        {QStringLiteral("result"), QStringLiteral("维修结果说明"), 0},
        {QStringLiteral("state"), QStringLiteral("当前状态"), 0},
        {QStringLiteral("cost"), QStringLiteral("维修费"), 0},
    };
    return fields;
}

QString CDeviceMaintenanceRecord::SelectByDate(const QDate &from, const QDate &to)
{
    // ISO text puts year, month and day in fixed-width order, so comparing texts compares dates. A
    // range whose start lies after its end matches no row.
    return QStringLiteral("select * from device_maintenance where date_send>=%1 and date_send<=%2")
        .arg(SqlQuote(from.toString(Qt::ISODate)), SqlQuote(to.toString(Qt::ISODate)));
}
