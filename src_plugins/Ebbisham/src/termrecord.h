// A row of table term: one phrase of the term dictionary, in its class and
// at its place within the class.
#pragma once

#include "tablerecord.h"

class CTermRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("term"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CTermRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    void SetId(const QString &value) { SetText("id", value); }
    int GetCode() { return GetInt("code"); }
    void SetCode(int value) { SetInt("code", value); }
    QString GetName() { return GetText("name"); }
    void SetName(const QString &value) { SetText("name", value); }
    QString GetSpell() { return GetText("spell"); }
    void SetSpell(const QString &value) { SetText("spell", value); }
    int GetClass() { return GetInt("class"); }
    void SetClass(int value) { SetInt("class", value); }
};
