// One row of table first_exam: a first examination of a patient.
#pragma once

#include "tablerecord.h"

class CFirstExamRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("first_exam"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CFirstExamRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetDate() { return GetText("date"); }
    QString GetDoctor() { return GetText("doctor"); }
    QString GetNurse() { return GetText("nurse"); }
    QString GetNote() { return GetText("note"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetDoctor(const QString &value) { SetText("doctor", value); }
    void SetNurse(const QString &value) { SetText("nurse", value); }
    void SetNote(const QString &value) { SetText("note", value); }

    // The stored row into the value map; false when there is none.
    bool Load(const QString &id);
    bool Remove(const QString &id);
};
