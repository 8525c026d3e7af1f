// The field dictionary of table plant.
#include "plantrecord.h"

// Describes the columns of table plant, with id as key, in one list built at the first call and
// shared by its records. The accessors of the class repeat these column names as plain strings, so
// a renamed column must change in both places.
TABLE_FIELD_LIST &CPlantRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("code"), QStringLiteral("代码"), 0},
        {QStringLiteral("bank"), QStringLiteral("开户银行"), 0},
        {QStringLiteral("account"), QStringLiteral("账号"), 0},
        {QStringLiteral("address"), QStringLiteral("地址"), 0},
        {QStringLiteral("zip"), QStringLiteral("邮政编码"), 0},
        {QStringLiteral("phone"), QStringLiteral("电话"), 0},
        {QStringLiteral("mobile"), QStringLiteral("手机"), 0},
        {QStringLiteral("contact"), QStringLiteral("联系人"), 0},
        {QStringLiteral("email"), QStringLiteral("电子邮箱"), 0},
        {QStringLiteral("website"), QStringLiteral("网址"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("class"), QStringLiteral("机构类别"), 0},
    };
    return fields;
}
