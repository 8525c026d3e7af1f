/*
 * Supplies the column list of patlog to the record base class and loads one registration by its id
 * into the record's recordset.
 */
#include "patlogrecord.h"

#include "sqlquote.h"

namespace {

TABLE_FIELD_LIST PatlogBuildFieldList()
{
    return {
        {"id", "ID", FIELD_KEY},
        {"patient", "患者ID"},
        {"doctor", "医生ID"},
        {"aim", "就诊目的"},
        {"favorit", "最希望的医生"},
        {"bOrigin", "是否初诊"},
        {"start_patient", "挂号开始时间"},
        {"end_patient", "分诊时间"},
        {"start_doctor", "接诊开始时间(开始治疗时间)"},
        {"end_doctor", "接诊完成时间"},
        {"time_wait", "等待分诊时间"},
        {"time_waitcure", "等待候诊时间"},
        {"time_cure", "治疗耗时"},
        {"feeType", "收费类型"},
        {"state", "挂号状态"},
        {"out_doctor", "转出医生"},
        {"out_time", "转出时间"},
        {"type", "挂号记录类型"},
        {"section", "域", FIELD_SKIP},
    };
}

} // namespace

TABLE_FIELD_LIST &CPatlogRecord::GetFieldList()
{
    // Built on the first call and then shared by all records of this class, so a change through
    // the returned reference affects every one.
    static TABLE_FIELD_LIST fields = PatlogBuildFieldList();
    return fields;
}

bool CPatlogRecord::QueryById(const QString &id)
{
    const QString sql = QStringLiteral("select * from patlog where id=%1").arg(SqlQuote(id));
    // No row (0) and a failed query (-1) both give false.
    return m_pRecordset->Query(sql.toUtf8().constData()) > 0;
}
