/*
 * Describes the columns of overall_check to the base record and takes apart the texts of the group
 * columns. The column list is built on first use and then serves all records of this class, while
 * SplitGroup works on a text alone and needs neither a record nor a connection.
 */
#include "overallcheckrecord.h"

namespace {

// The first text of an entry is the column name, which the getters and setters in the header
// repeat as a literal. A name that differs between the two still compiles, so change both
// together. Only id is marked as key, and no column is marked to be skipped.
TABLE_FIELD_LIST OverallCheckBuildFieldList()
{
    return {
        {"id", "ID", FIELD_KEY},
        {"patient", "患者"},
        {"date", "日期"},
        {"cavity1", "龋齿1度牙位"},
        {"cavity2", "龋齿2度牙位"},
        {"cavity3", "龋齿3度牙位"},
        {"cavity4", "龋齿4度牙位"},
        {"cavity5", "龋齿5度牙位"},
        {"fillTxt1", "龋齿填充文字1"},
        {"fillTxt2", "龋齿填充文字2"},
        {"fillTxt3", "龋齿填充文字3"},
        {"fillPos1", "龋齿填充牙位1"},
        {"fillPos2", "龋齿填充牙位2"},
        {"fillPos3", "龋齿填充牙位3"},
        {"defectPos1", "牙缺损牙位1"},
        {"defectPos2", "牙缺损牙位2"},
        {"defectPos3", "牙缺损牙位3"},
        {"defectTxt3", "牙缺损3描述"},
        {"repairPos1", "牙缺损修复牙位1"},
        {"repairPos2", "牙缺损修复牙位2"},
        {"repairTxt2", "牙缺损修复描述2"},
        {"repairPos3", "牙缺损修复牙位3"},
        {"repairPos4", "牙缺损修复牙位4"},
        {"repairTxt4", "牙缺损修复描述4"},
        {"losePos", "牙缺失牙位"},
        {"repair2Pos1", "牙缺失修复牙位1"},
        {"repair2Txt1", "牙缺失修复描述1"},
        {"repair2Pos2", "牙缺失修复牙位2"},
        {"repair2Txt2", "牙缺失修复描述2"},
        {"repair2Pos3", "牙缺失修复牙位3"},
        {"repair2Txt3", "牙缺失修复描述3"},
        {"deformPos1", "牙列排列情况牙位1"},
        {"deformPos2", "牙列排列情况牙位2"},
        {"deformPos3", "牙列排列情况牙位3"},
        {"deformTxt3", "牙列排列情况描述3"},
        {"deformPos4", "牙列排列情况牙位4"},
        {"deformTxt4", "牙列排列情况描述4"},
        {"concretionPos1", "牙结石牙位1"},
        {"concretionPos2", "牙结石牙位2"},
        {"concretionPos3", "牙结石牙位3"},
        {"gumPos1", "牙龈1"},
        {"gumPos2", "牙龈2"},
        {"gumPos3", "牙龈3"},
        {"pocketPos4", "牙周袋4"},
        {"pocketPos5", "牙周袋5"},
        {"pocketPos6", "牙周袋6"},
        {"loosePos1", "牙松动情况1"},
        {"loosePos2", "牙松动情况2"},
        {"loosePos3", "牙松动情况3"},
        {"other", "其他"},
        {"advice", "建议"},
        {"complaint", "主诉"},
        {"complaintPos", "主诉牙位"},
        {"urgency", "症状缓急程度"},
        {"spanYears", "持续时间（年）"},
        {"spanMonths", "持续时间（月）"},
        {"spanDays", "持续时间（天）"},
        {"spanHours", "持续时间（小时）"},
        {"present1", "现病史1"},
        {"present1txt", "现病史1（时间）"},
        {"present2", "现病史2"},
        {"present3", "现病史3"},
        {"present4", "现病史4"},
        {"present5", "现病史5"},
        {"present6", "现病史6"},
        {"previous1", "既往史1"},
        {"previous1txt", "既往史1文本"},
        {"previous2", "既往史2"},
        {"previous2txt", "既往史2文本"},
        {"previous3", "既往史3"},
        {"previous3txt", " 既往史3文本"},
        {"previous4", "既往史4"},
        {"previous4txt", "既往史4文本"},
        {"previous5", "既往史5"},
        {"previous5txt1", "既往史5文本1"},
        {"previous5txt2", "既往史5文本2"},
        {"medicine1", "用药情况1"},
        {"medicine1txt", "用药情况1文本"},
        {"medicine2", "用药情况2"},
        {"medicine2txt", "用药情况2文本"},
        {"medicine3", "用药情况3"},
        {"medicine3txt", "用药情况3文本"},
        {"medicine4", "用药情况4 "},
        {"medicine5txt", "用药情况5文本"},
    };
}

} // namespace

// The reference is not const and leads to the one static list, so a change made through it is seen
// by every other record of this class.
TABLE_FIELD_LIST &COverallCheckRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = OverallCheckBuildFieldList();
    return fields;
}

QStringList COverallCheckRecord::SplitGroup(const QString &text)
{
    // Empty pieces are kept, so split returns at least one piece even for an empty text and
    // removeLast has something to remove. "a;b;" gives "a", "b" and an empty piece, leaving "a"
    // and "b"; "a" without a semicolon leaves an empty list.
    QStringList pieces = text.split(QLatin1Char(';'));
    pieces.removeLast();   // after the last ";", or the whole text without one
    return pieces;
}
