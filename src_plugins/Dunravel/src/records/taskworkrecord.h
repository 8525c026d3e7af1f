// One process step of a lab order (table task_work).
#pragma once

#include "tablerecord.h"

// Puts named getters and setters for a process step over the text-keyed field access of
// CTableRecord, with GetFieldList naming the columns.
class CTaskWorkRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("task_work"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The caller gets a heap object that shares this record's recordset pointer.
    CTableRecord *CreateNew() override { return new CTaskWorkRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetTask() { return GetText("task"); }
    // Stage and Worker are capitalised as in the field list.
    QString GetStage() { return GetText("Stage"); }
    QString GetWorker() { return GetText("Worker"); }
    double GetQuantity() { return GetDouble("quantity"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetTask(const QString &value) { SetText("task", value); }
    void SetStage(const QString &value) { SetText("Stage", value); }
    void SetWorker(const QString &value) { SetText("Worker", value); }
};
