// One row of table overall_check: the record front page and oral examination of a patient.
#pragma once

#include "tablerecord.h"

class COverallCheckRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("overall_check"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new COverallCheckRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetDate() { return GetText("date"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetDate(const QString &value) { SetText("date", value); }
};
