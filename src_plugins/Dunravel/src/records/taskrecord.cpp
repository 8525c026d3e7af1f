// The field dictionary of table task.
#include "taskrecord.h"

// Describes the columns of an order for generic record code and works out the number shown for an
// order. The field list pairs each column name with its caption and a flag; the names must match
// the columns that the upgrade steps of table task create. The list is one static object returned
// by reference, so a change made through it is seen by later callers. Note that pos3 is captioned
// as the warranty time here, although the first layouts kept teeth in it. ShownNumber falls back
// on AutoNumber when the lab gave no number of its own.
TABLE_FIELD_LIST &CTaskRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("number"), QStringLiteral("机内号"), FIELD_SKIP},
        {QStringLiteral("patient"), QStringLiteral("患者ID"), 0},
        {QStringLiteral("patName"), QStringLiteral("患者姓名"), 0},
        {QStringLiteral("hospital"), QStringLiteral("医院"), 0},
        {QStringLiteral("doctor"), QStringLiteral("就诊医生"), 0},
        {QStringLiteral("plant"), QStringLiteral("加工厂"), 0},
        {QStringLiteral("salesman"), QStringLiteral("业务员"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("images"), QStringLiteral("图像ID"), 0},
        {QStringLiteral("jgsid"), QStringLiteral("加工所单号"), 0},
        {QStringLiteral("date_send"), QStringLiteral("送件日"), 0},
        {QStringLiteral("date_try"), QStringLiteral("试戴日"), 0},
        {QStringLiteral("date_finish"), QStringLiteral("完成日"), 0},
        {QStringLiteral("time_send"), QStringLiteral("送件时间"), 0},
        {QStringLiteral("time_try"), QStringLiteral("试戴时间"), 0},
        {QStringLiteral("time_finish"), QStringLiteral("完成时间"), 0},
        {QStringLiteral("date_receive"), QStringLiteral("到厂日期"), 0},
        {QStringLiteral("time_receive"), QStringLiteral("到厂时间"), 0},
        {QStringLiteral("category"), QStringLiteral("订单类型"), 0},
        {QStringLiteral("type"), QStringLiteral("修复体"), 0},
        {QStringLiteral("color"), QStringLiteral("比色"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("pos"), QStringLiteral("牙位"), 0},
        {QStringLiteral("urgency"), QStringLiteral("紧急程度"), 0},
        {QStringLiteral("attachment"), QStringLiteral("附件"), 0},
        {QStringLiteral("pos3"), QStringLiteral("保修时间"), 0},
        {QStringLiteral("otherItems"), QStringLiteral("其他修复体"), 0},
        {QStringLiteral("cost"), QStringLiteral("加工费"), FIELD_SKIP},
        {QStringLiteral("stage"), QStringLiteral("当前流程"), FIELD_SKIP},
        {QStringLiteral("Worker"), QStringLiteral("负责人"), FIELD_SKIP},
        {QStringLiteral("clearTime"), QStringLiteral("结算时间"), FIELD_SKIP},
        {QStringLiteral("clearState"), QStringLiteral("结算状态"), FIELD_SKIP},
        {QStringLiteral("clearMan"), QStringLiteral("结算人"), FIELD_SKIP},
        {QStringLiteral("clearNote"), QStringLiteral("结算备注"), FIELD_SKIP},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}

// Pads with zeros to at least six digits and cuts nothing off: 42 gives "000042", 1234567 stays as
// it is.
QString CTaskRecord::AutoNumber(int serial)
{
    return QString::asprintf("%06d", serial);
}

QString CTaskRecord::ShownNumber(const QString &jgsid, const QString &serial)
{
    // The lab's own number wins and is shown just as entered, without padding.
    if (!jgsid.isEmpty())
        return jgsid;
    // Text that is empty, not a number or too large for an int converts to 0 and so gives an empty
    // result, as does a negative serial.
    const int number = serial.toInt();
    return number > 0 ? AutoNumber(number) : QString();
}
