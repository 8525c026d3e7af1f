// A salary item: an addition (bAddItem 1) such as base pay, or a deduction.
#pragma once

#include "tablerecord.h"

class CSalaryStanRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("salarystan"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CSalaryStanRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetName() { return GetText("name"); }
    int GetAddItem() { return GetInt("bAddItem"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetAddItem(int value) { SetInt("bAddItem", value); }
};
