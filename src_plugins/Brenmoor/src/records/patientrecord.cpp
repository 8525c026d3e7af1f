/*
 * Tells the generic record code which columns of table patient it may write and under which
 * labels, and works out the age shown from the stored birth year. The list is built once and
 * shared by the patient records.
 */
#include "patientrecord.h"

namespace {

// Columns written by statements of their own (forms, follow-ups) are skipped
// by the generic INSERT and UPDATE.
TABLE_FIELD_LIST PatientBuildFieldList()
{
    // A setter on a column flagged FIELD_SKIP changes the record in memory only, since the generic
    // UPDATE passes it over. Columns of the table such as number and deleting are not listed here
    // at all.
    return {
        {"id", "ID", FIELD_KEY},
        {"name", "姓名"},
        {"spell", "拼音快捷码"},
        {"birthday", "出生年份"},
        {"sex", "性别"},
        {"address", "家庭住址"},
        {"zip", "邮政编码"},
        {"work_unit", "工作单位"},
        {"phone", "联系电话"},
        {"mobile", "手机"},
        {"email", "电子邮箱"},
        {"note", "备注"},
        {"GMS", "过敏史", FIELD_SKIP},
        {"JWS", "既往史", FIELD_SKIP},
        {"str1", "病历号"},
        {"cureKey", "医疗证号"},
        {"occupation", "职业"},
        {"country", "国籍"},
        {"nation", "民族"},
        {"keeper", "监护人"},
        {"bAnyTimeCall", "可否随时联系"},
        {"OKTimeCall", "方便的联系时间"},
        {"bAnyTimeCure", "可否随时就诊"},
        {"OKTimeCure", "方便的就诊时间"},
        {"style", "就诊方式"},
        {"howKnow", "知晓方式"},
        {"favorit", "最希望就诊医生"},
        {"cardid", "身份证号"},
        {"birthdaydate", "生日"},
        {"state", "当前状态"},
        {"sort", "患者分类"},
        {"bRefuse", "拒绝接受短信"},
        {"wechat", "微信号"},
        {"remind", "重要提醒"},
        {"card", "磁卡", FIELD_SKIP},
        {"first_date", "初诊日期", FIELD_SKIP},
        {"last_date", "复诊日期", FIELD_SKIP},
        {"first_doctor", "初诊医生", FIELD_SKIP},
        {"last_doctor", "复诊医生", FIELD_SKIP},
        {"assist_doctor", "介绍人", FIELD_SKIP},
        {"start_patient", "建档日期", FIELD_SKIP},
        {"photo", "照片图像ID", FIELD_SKIP},
        {"feeType", "收费类型", FIELD_SKIP},
        {"section", "域", FIELD_SKIP},
        {"bStop", "是否封存用户", FIELD_SKIP},
    };
}

} // namespace

QString CPatientRecord::GetAge(int thisYear)
{
    const int birthYear = GetInt("birthday");
    const int age = thisYear - birthYear + 1;
    // In 2024 a birth year of 2024 gives 1 and 1926 gives 99, while 1925 would give 100 and 2025
    // gives 0, so both come back empty.
    if (birthYear == 0 || age < 1 || age > 99)
        return QString();
    return QString::number(age);
}

TABLE_FIELD_LIST &CPatientRecord::GetFieldList()
{
    // Built on the first call and handed out by reference, so a change made through the reference
    // reaches every patient record.
    static TABLE_FIELD_LIST fields = PatientBuildFieldList();
    return fields;
}
