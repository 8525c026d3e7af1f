/*
 * Describes the columns of the picture table for the record base class: name, caption and flags.
 */
#include "picturerecord.h"

TABLE_FIELD_LIST &CPictureRecord::GetFieldList()
{
    // Built on the first call and shared by all picture records; a change made through the
    // returned reference affects every one.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("owner"), QStringLiteral("图像主人ID"), 0},
        {QStringLiteral("date"), QStringLiteral("拍片日期"), 0},
        {QStringLiteral("ext"), QStringLiteral("扩展名"), 0},
        {QStringLiteral("type"), QStringLiteral("类型"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("Path"), QStringLiteral("图像路径"), 0},
        {QStringLiteral("graph"), QStringLiteral("图形文件路径"), 0},
        {QStringLiteral("section"), QString(), FIELD_SKIP},
    };
    return fields;
}

