// The field dictionary of table itemtimes.
#include "itemtimesrecord.h"

#include "cardfield.h"

// Fills a static column list once, on the first call, with id as the key; later calls return the
// same object, shared by all records of this class.
TABLE_FIELD_LIST &CItemTimesRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        CardField("id", "ID", FIELD_KEY),  CardField("item", "折扣条目id"),  CardField("span", "折扣时间间隔"),
        CardField("times", "已使用折扣次数"), CardField("card", "会员卡id"), CardField("cardcode", "会员卡卡号"),
        CardField("receipt", "收费票据id"), CardField("plan", "折扣方案id"), CardField("operdate", "操作时间"),
    };
    return fields;
}
