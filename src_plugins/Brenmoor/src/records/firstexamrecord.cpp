/*
 * Gives the first_exam record its column list and its own load and delete, both of which pick the
 * row by a quoted id and run on the record's recordset.
 */
#include "firstexamrecord.h"

#include "sqlquote.h"

namespace {

TABLE_FIELD_LIST FirstExamBuildFieldList()
{
    return {
        {"id", "ID", FIELD_KEY},
        {"patient", "患者id"},
        {"date", "检查时间"},
        {"doctor", "检查医生id"},
        {"nurse", "护士id"},
        {"note", "备注"},
        {"section", "域", FIELD_SKIP},
    };
}

} // namespace

TABLE_FIELD_LIST &CFirstExamRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = FirstExamBuildFieldList();
    return fields;
}

bool CFirstExamRecord::Load(const QString &id)
{
    const QString sql = QStringLiteral("select * from first_exam where id=%1").arg(SqlQuote(id));
    // No row and a failed query both end here, before CopyRow, so the record keeps the values it
    // had.
    if (m_pRecordset->Query(sql.toUtf8().constData()) <= 0)
        return false;
    CopyRow();
    return true;
}

bool CFirstExamRecord::Remove(const QString &id)
{
    const QString sql = QStringLiteral("delete from first_exam where id=%1").arg(SqlQuote(id));
    return m_pRecordset->Execute(sql.toUtf8().constData());
}
