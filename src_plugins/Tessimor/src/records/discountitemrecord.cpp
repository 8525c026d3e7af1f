// The field dictionary of table discountitem.
#include "discountitemrecord.h"

#include "cardfield.h"

// Builds the column list on the first call and returns that same static list by reference
// afterwards, so a change made through the reference reaches later callers too.
TABLE_FIELD_LIST &CDiscountItemRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        CardField("id", "ID", FIELD_KEY), CardField("type", "折扣类型"),   CardField("item", "折扣内容"),
        CardField("itemid", "折扣内容id"), CardField("times", "折扣次数"), CardField("span", "次数时间间隔"),
        CardField("radio", "折扣数量类型"), CardField("sum", "折扣数量"),   CardField("plan", "所属折扣方案id"),
    };
    return fields;
}
