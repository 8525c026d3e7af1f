// The field dictionary of table template.
#include "templaterecord.h"

// Built at the first call and shared: callers get a reference to the same list, so a change made
// through it shows for all template records. Only id carries FIELD_KEY, by which TakeLoadedValues
// takes the cached row's present value for it and the loaded value for the other columns.
TABLE_FIELD_LIST &CTemplateRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("code"), QStringLiteral("排序代码"), 0},
        {QStringLiteral("spell"), QStringLiteral("拼音快捷码"), 0},
        {QStringLiteral("p1"), QStringLiteral("主诉"), 0},
        {QStringLiteral("p2"), QStringLiteral("检查"), 0},
        {QStringLiteral("p3"), QStringLiteral("诊断"), 0},
        {QStringLiteral("p4"), QStringLiteral("治疗"), 0},
        {QStringLiteral("p5"), QStringLiteral("医嘱"), 0},
        {QStringLiteral("parent"), QStringLiteral("父节点"), 0},
        {QStringLiteral("XBS"), QStringLiteral("现病史"), 0},
        {QStringLiteral("JWS"), QStringLiteral("既往史"), 0},
        {QStringLiteral("FZJC"), QStringLiteral("辅助检查"), 0},
        {QStringLiteral("custom"), QStringLiteral("自定义"), 0},
        {QStringLiteral("docnote"), QStringLiteral("医生备注"), 0},
    };
    return fields;
}
