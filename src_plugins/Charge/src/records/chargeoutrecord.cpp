// The field dictionary of the class: columns in table order with captions and flags.
#include "chargeoutrecord.h"

TABLE_FIELD_LIST &CChargeOutRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("predate"), QStringLiteral("上次出款时间"), 0},
        {QStringLiteral("date"), QStringLiteral("出款时间"), 0},
        {QStringLiteral("fee_remain1"), QStringLiteral("上次剩余"), 0},
        {QStringLiteral("fee_total"), QStringLiteral("本阶段现金收入"), 0},
        {QStringLiteral("fee_card"), QStringLiteral("会员卡消费金额"), 0},
        {QStringLiteral("fee_ybcard"), QStringLiteral("医保卡消费金额"), 0},
        {QStringLiteral("fee_out"), QStringLiteral("本次出款金额"), 0},
        {QStringLiteral("fee_remain2"), QStringLiteral("本次剩余"), 0},
        {QStringLiteral("oper"), QStringLiteral("出款操作人"), 0},
        {QStringLiteral("client"), QStringLiteral("收款员"), 0},
        {QStringLiteral("fee_bank"), QStringLiteral("银行卡"), 0},
        {QStringLiteral("fee_gift"), QStringLiteral("赠券"), 0},
        {QStringLiteral("fee_other1"), QStringLiteral("其他1"), 0},
        {QStringLiteral("fee_other2"), QStringLiteral("其他2"), 0},
        {QStringLiteral("fee_other3"), QStringLiteral("其他3"), 0},
        {QStringLiteral("fee_other4"), QStringLiteral("其他4"), 0},
        {QStringLiteral("fee_other5"), QStringLiteral("其他5"), 0},
    };
    return fields;
}
