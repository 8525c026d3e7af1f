// A node of the directory tree: a region or an organisation.
// Row class of table domain; class packs the organisation type (high 16 bits)
// with the node kind (low 16 bits).
#pragma once

#include "tablerecord.h"

class CDomainRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("domain"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CDomainRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetParent() { return GetText("parent"); }
    QString GetName() { return GetText("name"); }
    int GetClass() { return GetInt("class"); }
    int GetAttribute() { return GetInt("attribute"); }
    QString GetCode() { return GetText("code"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetParent(const QString &value) { SetText("parent", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetClass(int value) { SetInt("class", value); }
};
