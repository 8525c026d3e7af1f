// The field dictionary of the class: columns in table order with captions and flags.
#include "receiptrecord.h"

// The names here are the ones the getters and setters in the header pass as text, so a column is
// renamed in both places or the accessor no longer finds its field. The id is the key, and
// printnumber and section start with the skip flag. The reference leads to the one shared list and
// not to a copy, so a caller that changes an entry changes it for the other receipts too.
TABLE_FIELD_LIST &CReceiptRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("fid"), QStringLiteral("票据号"), 0},
        {QStringLiteral("Client"), QStringLiteral("患者ID"), 0},
        {QStringLiteral("Server"), QStringLiteral("医生ID"), 0},
        {QStringLiteral("assist_server"), QStringLiteral("助理医生"), 0},
        {QStringLiteral("Business"), QStringLiteral("护士ID"), 0},
        {QStringLiteral("date"), QStringLiteral("收费日期"), 0},
        {QStringLiteral("fee_total"), QStringLiteral("总额"), 0},
        {QStringLiteral("fee_need"), QStringLiteral("应付"), 0},
        {QStringLiteral("fee_fact"), QStringLiteral("实收"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("dividend"), QStringLiteral("提成"), 0},
        {QStringLiteral("Receiver"), QStringLiteral("收款员ID"), 0},
        {QStringLiteral("ispayed"), QStringLiteral("是否实际收费"), 0},
        {QStringLiteral("iscancel"), QStringLiteral("是否被作废"), 0},
        {QStringLiteral("payBefore"), QStringLiteral("补交欠费"), 0},
        {QStringLiteral("fact_cash"), QStringLiteral("实收现金"), 0},
        {QStringLiteral("fact_card"), QStringLiteral("会员卡总消费"), 0},
        {QStringLiteral("fact_bonus"), QStringLiteral("会员卡赠金消费"), 0},
        {QStringLiteral("fact_ybcard"), QStringLiteral("医保卡"), 0},
        {QStringLiteral("fact_creditcard"), QStringLiteral("信用卡"), 0},
        {QStringLiteral("other1"), QStringLiteral("其他支付方式1"), 0},
        {QStringLiteral("other2"), QStringLiteral("其他支付方式2"), 0},
        {QStringLiteral("other3"), QStringLiteral("其他支付方式3"), 0},
        {QStringLiteral("other4"), QStringLiteral("其他支付方式4"), 0},
        {QStringLiteral("other5"), QStringLiteral("其他支付方式5"), 0},
        {QStringLiteral("oper_time"), QStringLiteral("操作时间"), 0},
        {QStringLiteral("fact_gift"), QStringLiteral("赠券"), 0},
        {QStringLiteral("score"), QStringLiteral("消费积分"), 0},
        {QStringLiteral("diff_balance"), QStringLiteral("会员优惠"), 0},
        {QStringLiteral("plan"), QStringLiteral("折扣方案名称"), 0},
        {QStringLiteral("type"), QStringLiteral("收费类型"), 0},
        {QStringLiteral("original"), QStringLiteral("作废票据的原始票据号"), 0},
        {QStringLiteral("bCheck"), QStringLiteral("票据完整性检查是否完成"), 0},
        {QStringLiteral("banknote"), QStringLiteral("银行卡支付方式补充说明"), 0},
        {QStringLiteral("ybcardnote"), QStringLiteral("医保卡支付方式补充说明"), 0},
        {QStringLiteral("giftnote"), QStringLiteral("赠券支付方式补充说明"), 0},
        {QStringLiteral("other1note"), QStringLiteral("其他支付方式1补充说明"), 0},
        {QStringLiteral("other2note"), QStringLiteral("其他支付方式2补充说明"), 0},
        {QStringLiteral("other3note"), QStringLiteral("其他支付方式3补充说明"), 0},
        {QStringLiteral("other4note"), QStringLiteral("其他支付方式4补充说明"), 0},
        {QStringLiteral("other5note"), QStringLiteral("其他支付方式5补充说明"), 0},
        {QStringLiteral("printnumber"), QStringLiteral("打印次数"), FIELD_SKIP},
        {QStringLiteral("original2"), QStringLiteral("收费升级的原始票据号"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}

// Gives the doctor, assistant, cashier and nurse columns, in that order. Client is left out
// because it names the patient. A column added here does not reach the line summaries by itself:
// their keys and their test for a changed receipt spell out the staff columns in linesummary.cpp.
const QStringList &CReceiptRecord::WorkerColumns()
{
    // Spelled exactly as in the field dictionary, capitals included, since callers get plain
    // column names and nothing here checks them against it.
    static const QStringList columns{QStringLiteral("Server"), QStringLiteral("assist_server"), QStringLiteral("Receiver"), QStringLiteral("Business")};
    // The list is const and lives until the program ends, so a caller may keep the reference.
    return columns;
}
