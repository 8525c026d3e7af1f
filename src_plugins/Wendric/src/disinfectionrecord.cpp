// The field dictionary and the date-range query of table disinfection.
#include "disinfectionrecord.h"

#include "sqlquote.h"

// One list, built on the first call, serves every record of this class. Its names are the ones the
// header's accessors use, so a renamed column has to change in both places; id alone is marked as
// key.
TABLE_FIELD_LIST &CDisinfectionRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("sort"), QStringLiteral("消毒类别"), 0},
        {QStringLiteral("method"), QStringLiteral("消毒方法"), 0},
        {QStringLiteral("title"), QStringLiteral("主题"), 0},
        {QStringLiteral("description"), QStringLiteral("详细描述"), 0},
        {QStringLiteral("date"), QStringLiteral("消毒日期"), 0},
        {QStringLiteral("principal"), QStringLiteral("消毒人"), 0},
        {QStringLiteral("date_regist"), QStringLiteral("录入日期"), 0},
        {QStringLiteral("register"), QStringLiteral("录入人"), 0},
    };
    return fields;
}

QString CDisinfectionRecord::SelectByDate(const QDate &from, const QDate &to)
{
    // The two-argument arg fills both places in a single pass, so the first value is not searched
    // for place markers when the second goes in.
    return QStringLiteral("select * from disinfection where date >= %1 and date <= %2")
        .arg(SqlQuote(from.toString(Qt::ISODate)), SqlQuote(to.toString(Qt::ISODate)));
}
