// One entry of the lab catalogue (table task_term): class 0 an order type,
// class 1 a product under the order type named by parent; domain is the lab
// (directory id), empty for the public catalogue.
#pragma once

#include "tablerecord.h"

class CTaskTermRecord : public CTableRecord {
public:
    static constexpr int kOrderType = 0;
    static constexpr int kProduct = 1;

    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("task_term"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CTaskTermRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    int GetCode() { return GetInt("code"); }
    QString GetName() { return GetText("name"); }
    int GetClass() { return GetInt("class"); }
    QString GetParent() { return GetText("parent"); }
    QString GetPeriod() { return GetText("period"); }
    QString GetDomain() { return GetText("domain"); }
    int GetShow() { return GetInt("bShow"); }
    double GetPrice() { return GetDouble("price"); }
    double GetPricePiece() { return GetDouble("price_piece"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetClass(int value) { SetInt("class", value); }
    void SetParent(const QString &value) { SetText("parent", value); }
    void SetPeriod(const QString &value) { SetText("period", value); }
    void SetDomain(const QString &value) { SetText("domain", value); }
    void SetShow(int value) { SetInt("bShow", value); }
    void SetPrice(double value) { SetDouble("price", value); }
    void SetPricePiece(double value) { SetDouble("price_piece", value); }
};
