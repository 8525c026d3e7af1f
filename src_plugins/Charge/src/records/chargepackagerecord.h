// A named group of price-list items with quantities ("id,quantity;" entries).
// Row class of table charge_package: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

class CChargePackageRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("charge_package"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CChargePackageRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetName() { return GetText("name"); }
    QString GetDetail() { return GetText("detail"); }
    int GetCode() { return GetInt("code"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetDetail(const QString &value) { SetText("detail", value); }
    void SetCode(int value) { SetInt("code", value); }
};
