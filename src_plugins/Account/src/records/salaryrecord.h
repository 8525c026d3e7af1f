// The amount of one salary item paid to a worker for a month (date YYYYMM).
#pragma once

#include "tablerecord.h"

class CSalaryRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("salary"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CSalaryRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetWorker() { return GetText("worker"); }
    QString GetSalary() { return GetText("salary"); }
    double GetAmount() { return GetDouble("value"); }
    QString GetDate() { return GetText("date"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetWorker(const QString &value) { SetText("worker", value); }
    void SetSalary(const QString &value) { SetText("salary", value); }
    void SetAmount(double value) { SetDouble("value", value); }
    void SetDate(const QString &value) { SetText("date", value); }
};
