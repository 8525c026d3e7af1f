// One line of a purchase order.
// Row class of table purchase_detail.
#pragma once

#include "tablerecord.h"

// Maps one purchase order line to typed getters and setters over the inherited column helpers. A
// line names its order through purchase and its item through codeid, and also holds the item's
// name, size and unit in columns of its own.
class CPurchaseDetailRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("purchase_detail"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new line object shares the recordset but is given no order ID; the caller has to set
    // purchase itself.
    CTableRecord *CreateNew() override { return new CPurchaseDetailRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetPurchase() { return GetText("purchase"); }
    QString GetCodeid() { return GetText("codeid"); }
    QString GetName() { return GetText("name"); }
    QString GetSize() { return GetText("size"); }
    QString GetUnit() { return GetText("unit"); }
    double GetQuantity() { return GetDouble("quantity"); }
    double GetPrice() { return GetDouble("price"); }
    QString GetNote() { return GetText("note"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetPurchase(const QString &value) { SetText("purchase", value); }
    void SetCodeid(const QString &value) { SetText("codeid", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetSize(const QString &value) { SetText("size", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    void SetQuantity(double value) { SetDouble("quantity", value); }
    // Writes the price column alone; the sum of the order header is a separate column that is not
    // recalculated here.
    void SetPrice(double value) { SetDouble("price", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
