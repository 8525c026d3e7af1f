// The field dictionary of table tessimorbase.
#include "tessimorbaserecord.h"

#include "cardfield.h"

// Describes the card row's columns in one static list, built on the first call and shared
// afterwards. Money, bonus, total consumption, state, section and password carry FIELD_SKIP,
// unlike the holder, plan and date columns.
TABLE_FIELD_LIST &CTessimorbaseRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        CardField("id", "ID", FIELD_KEY),        CardField("patientid", "患者ID"),      CardField("name", "姓名"),
        CardField("phone", "联系电话"),          CardField("membercat", "会员类型"),    CardField("startdate", "开卡时间"),
        CardField("code", "会员卡号"),           CardField("lastdate", "最后一次操作时间"), CardField("npoints", "积分"),
        CardField("enddate", "截止时间"),        CardField("section", "域", FIELD_SKIP), CardField("curcurrency", "当前金额", FIELD_SKIP),
        CardField("consumeall", "消费总额", FIELD_SKIP), CardField("state", "卡状态", FIELD_SKIP),
        CardField("bonus", "当前赠金", FIELD_SKIP), CardField("password", "刷卡密码", FIELD_SKIP),
    };
    return fields;
}
