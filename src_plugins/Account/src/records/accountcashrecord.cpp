// The field dictionary of table account_cash.
#include "accountcashrecord.h"

TABLE_FIELD_LIST &CAccountCashRecord::GetFieldList()
{
    // One list serves every record of this table and is handed out by reference, so changing it
    // through one record changes it for all.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("Date"), QStringLiteral("日期"), 0},
        {QStringLiteral("Input"), QStringLiteral("收入"), 0},
        {QStringLiteral("Output"), QStringLiteral("支出"), 0},
        {QStringLiteral("Remark"), QStringLiteral("备注"), 0},
    };
    return fields;
}
