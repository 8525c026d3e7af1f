/*
 * Supplies the base record class with the columns of consult and turns a stored outcome number
 * into the text shown.
 */
#include "consultrecord.h"

TABLE_FIELD_LIST &CConsultRecord::GetFieldList()
{
    // One list for the whole program, handed out as a changeable reference: a change made through
    // it shows in every later use.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("date"), QStringLiteral("时间"), 0},
        {QStringLiteral("patient"), QStringLiteral("患者"), 0},
        {QStringLiteral("doctor"), QStringLiteral("主诊医师"), 0},
        {QStringLiteral("consult_question"), QStringLiteral("咨询问题"), 0},
        {QStringLiteral("consult_answer"), QStringLiteral("咨询回答"), 0},
        {QStringLiteral("result"), QStringLiteral("咨询结果"), 0},
        {QStringLiteral("reson"), QStringLiteral("原因"), 0},
        {QStringLiteral("consulter"), QStringLiteral("咨询师"), 0},
        {QStringLiteral("aim"), QStringLiteral("就诊目的"), 0},
        {QStringLiteral("nextDate"), QStringLiteral("预定拜访日期"), 0},
        // Set only by the synchronisation: never written here.
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}

QString CConsultRecord::ResultText(int result)
{
    // An empty or unreadable result column never reaches the default: GetResult turns it into 0,
    // so it reads as treated.
    switch (result) {
    case kTreated: return QStringLiteral("已治疗");
    case kLost: return QStringLiteral("流失");
    case kNeedsAttention: return QStringLiteral("需要关注");
    default: return QString();
    }
}
