// The field dictionary of table tessimoroper.
#include "tessimoroperrecord.h"

#include "cardfield.h"

// Lists the columns of a card movement in a static object, filled on the first call and shared by
// later ones. The nine columns from cash to other5 split a recharge by means of payment; they are
// the names the header's SetPayment can be given. Only section carries FIELD_SKIP.
TABLE_FIELD_LIST &CTessimoroperRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        CardField("id", "ID", FIELD_KEY),    CardField("cardid", "会员卡id"),          CardField("code", "会员卡号"),
        CardField("operdate", "操作时间"),   CardField("patientid", "患者ID"),         CardField("opertype", "操作类型"),
        CardField("operfee", "操作金额"),    CardField("points", "积分"),              CardField("consumefee", "原始消费金额"),
        CardField("note", "备注"),           CardField("operbonus", "操作赠金金额"),   CardField("receipt", "操作的收费单id"),
        CardField("cash", "充值：现金金额"), CardField("bank", "充值：银行卡金额"),    CardField("fact_ybcard", "充值：医保卡"),
        CardField("fact_gift", "充值：赠 券"), CardField("other1", "充值：其他1"),     CardField("other2", "充值：其他2"),
        CardField("other3", "充值：其他3"),  CardField("other4", "充值：其他4"),       CardField("other5", "充值：其他5"),
        CardField("saleman", "业务员Id"),    CardField("receiver", "收款员Id"),        CardField("section", "域", FIELD_SKIP),
    };
    return fields;
}
