// A row of table parameter: system parameters (type 1, a name and a text
// value) and the table versions of the table registry (type 0).
#pragma once

#include "tablerecord.h"

class CParameterRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    // Characters strValue holds (char(60)): the server would cut a longer value.
    static constexpr qsizetype kStrValueWidth = 60;

    QString GetTableName() override { return QStringLiteral("parameter"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CParameterRecord(m_pRecordset); }

    void SetId(const QString &value) { SetText("id", value); }
    QString GetId() { return GetText("id"); }
    void SetName(const QString &value) { SetText("name", value); }
    QString GetName() { return GetText("name"); }
    void SetStrValue(const QString &value) { SetText("strValue", value); }
    QString GetStrValue() { return GetText("strValue"); }
    void SetType(int value) { SetInt("type", value); }
    int GetType() { return GetInt("type"); }
};
