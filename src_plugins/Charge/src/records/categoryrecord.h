// A charge or finance category; charge categories form a tree through parent.
// Row class of table category: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

class CCategoryRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("category"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CCategoryRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetName() { return GetText("name"); }
    int GetCode() { return GetInt("code"); }
    int GetType() { return GetInt("type"); }
    QString GetParent() { return GetText("parent"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetCode(int value) { SetInt("code", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetParent(const QString &value) { SetText("parent", value); }
};
