// The field dictionary of the class: columns with captions and flags.
#include "prescriptiondetailrecord.h"

// Builds the column list of a prescription line and hands the same list to each caller; an entry
// joins a column name, its caption and a flag. The names are the strings that the getters and
// setters of the class pass on, so a renamed column has to change in both places.
TABLE_FIELD_LIST &CPrescriptionDetailRecord::GetFieldList()
{
    // Static because a reference to the list leaves the function; it is filled on the first call
    // and shared by all objects of the class.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("prescription"), QStringLiteral("处方ID"), 0},
        {QStringLiteral("resid"), QStringLiteral("对应物ID"), 0},
        {QStringLiteral("name"), QStringLiteral("明细名称"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("size"), QStringLiteral("规格"), 0},
        {QStringLiteral("package"), QStringLiteral("品牌"), 0},
        {QStringLiteral("HowUse"), QStringLiteral("用法用量"), 0},
        {QStringLiteral("price"), QStringLiteral("单价"), 0},
        {QStringLiteral("batch"), QStringLiteral("批次"), 0},
        {QStringLiteral("validdate"), QStringLiteral("有效期至"), 0},
        {QStringLiteral("srcBatch"), QStringLiteral("厂商批号"), 0},
        {QStringLiteral("producer"), QStringLiteral("生产厂商"), 0},
        {QStringLiteral("regist"), QStringLiteral("产品注册证"), 0},
        {QStringLiteral("licence"), QStringLiteral("生产许可证"), 0},
        {QStringLiteral("type"), QStringLiteral("处方明细类型"), 0},
        {QStringLiteral("useid"), QStringLiteral("使用记录ID"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
