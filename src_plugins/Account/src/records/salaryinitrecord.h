// A worker's standard amount of one salary item (salary is salarystan.id).
#pragma once

#include "tablerecord.h"

class CSalaryInitRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("salaryinit"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CSalaryInitRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetWorker() { return GetText("worker"); }
    QString GetSalary() { return GetText("salary"); }
    double GetAmount() { return GetDouble("value"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetWorker(const QString &value) { SetText("worker", value); }
    void SetSalary(const QString &value) { SetText("salary", value); }
    void SetAmount(double value) { SetDouble("value", value); }
};
