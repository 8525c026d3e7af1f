// A patient's treatment plan.
// Row class of table treat_plan: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

#include <QStringList>

class CTreatPlanRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("treat_plan"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CTreatPlanRecord(m_pRecordset); }
    // The columns naming a worker: a worker's replacement moves them, a save
    // writing one holds that worker's row.
    static const QStringList &WorkerColumns();

    QString GetId() { return GetText("id"); }
    QString GetName() { return GetText("name"); }
    QString GetDoctor() { return GetText("doctor"); }
    QString GetCounselor() { return GetText("counselor"); }
    QString GetDate() { return GetText("date"); }
    QString GetPatient() { return GetText("patient"); }
    int GetState() { return GetInt("state"); }
    QString GetRemark() { return GetText("remark"); }
    QString GetType() { return GetText("type"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetCounselor(const QString &value) { SetText("counselor", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetState(int value) { SetInt("state", value); }
    void SetRemark(const QString &value) { SetText("remark", value); }
    void SetType(const QString &value) { SetText("type", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
