// The mark of a price-list item in one fee-statistics option set.
// Row class of table account_stand: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

class CAccountStandRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("account_stand"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CAccountStandRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetName() { return GetText("name"); }
    int GetType() { return GetInt("type"); }
    int GetChecked() { return GetInt("checked"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetChecked(int value) { SetInt("checked", value); }
};
