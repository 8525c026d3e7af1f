// One item category of the category tree.
// Row class of table store_term.
#pragma once

#include "tablerecord.h"

// Rows link into a tree by id: GetParent() holds the id of another row, and the cache's upward
// walks treat a row that is its own parent as a root.
class CStoreTermRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("store_term"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CStoreTermRecord(m_pRecordset); }

    // The accessors find columns by name, so a column renamed in GetFieldList() must be renamed in
    // its getter and setter too.
    QString GetId() { return GetText("id"); }
    int GetCode() { return GetInt("code"); }
    QString GetName() { return GetText("name"); }
    QString GetParent() { return GetText("parent"); }
    int GetState() { return GetInt("state"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetCode(int value) { SetInt("code", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetParent(const QString &value) { SetText("parent", value); }
    void SetState(int value) { SetInt("state", value); }
};
