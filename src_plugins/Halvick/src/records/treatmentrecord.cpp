// The field dictionary of table treatment.
#include "treatmentrecord.h"

// Describes the columns of table treatment to the record base class: column name, caption and flag
// for each. The list is built on the first call and shared by all CTreatmentRecord objects; since
// it is returned as a modifiable reference, a change made through one record shows in all of them.
// The names have to agree with the accessors of the class and with the columns made in
// TreatmentSchema, so a new column needs an upgrade step, an entry here and its accessors.
TABLE_FIELD_LIST &CTreatmentRecord::GetFieldList()
{
    // Only id carries FIELD_KEY. The section entry carries FIELD_SKIP, in line with the class
    // having a getter but no setter for it. The three image columns share one caption, so a field
    // is told apart by its name, not by its caption.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("patient"), QStringLiteral("患者ID"), 0},
        {QStringLiteral("doctor"), QStringLiteral("就诊医生ID"), 0},
        {QStringLiteral("assist_doctor"), QStringLiteral("辅助医生ID"), 0},
        {QStringLiteral("nurse"), QStringLiteral("护士ID"), 0},
        {QStringLiteral("date"), QStringLiteral("就诊日期"), 0},
        {QStringLiteral("BP_H"), QStringLiteral("收缩压"), 0},
        {QStringLiteral("BP_L"), QStringLiteral("舒张压"), 0},
        {QStringLiteral("XBS"), QStringLiteral("现病史"), 0},
        {QStringLiteral("ZS"), QStringLiteral("主诉"), 0},
        {QStringLiteral("JC"), QStringLiteral("检查"), 0},
        {QStringLiteral("ZD"), QStringLiteral("诊断"), 0},
        {QStringLiteral("ZL"), QStringLiteral("治疗"), 0},
        {QStringLiteral("isMilkTooth"), QStringLiteral("是否乳牙"), 0},
        {QStringLiteral("pos1"), QStringLiteral("牙位1"), 0},
        {QStringLiteral("pos2"), QStringLiteral("牙位2"), 0},
        {QStringLiteral("pos3"), QStringLiteral("牙位3"), 0},
        {QStringLiteral("pos4"), QStringLiteral("牙位4"), 0},
        {QStringLiteral("note"), QStringLiteral("医嘱"), 0},
        {QStringLiteral("docnote"), QStringLiteral("医生备注"), 0},
        {QStringLiteral("milk1"), QStringLiteral("乳牙位1"), 0},
        {QStringLiteral("milk2"), QStringLiteral("乳牙位2"), 0},
        {QStringLiteral("milk3"), QStringLiteral("乳牙位3"), 0},
        {QStringLiteral("milk4"), QStringLiteral("乳牙位4"), 0},
        {QStringLiteral("bOrigin"), QStringLiteral("是否初诊"), 0},
        {QStringLiteral("image"), QStringLiteral("图像ID"), 0},
        {QStringLiteral("image2"), QStringLiteral("图像ID"), 0},
        {QStringLiteral("image3"), QStringLiteral("图像ID"), 0},
        {QStringLiteral("illdate"), QStringLiteral("患病日期"), 0},
        {QStringLiteral("JWS"), QStringLiteral("既往史"), 0},
        {QStringLiteral("FZJC"), QStringLiteral("辅助检查"), 0},
        {QStringLiteral("type"), QStringLiteral("病历分类"), 0},
        {QStringLiteral("custom"), QStringLiteral("病历自定义项"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
