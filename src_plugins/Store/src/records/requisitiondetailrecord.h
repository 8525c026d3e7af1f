// One line of a requisition.
// Row class of table requisition_detail.
#pragma once

#include "tablerecord.h"

// Wraps one requisition line, which belongs to a requisition through the requisition column and to
// an item through codeid. It resembles a purchase order line but has no price and no note.
class CRequisitionDetailRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("requisition_detail"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // Creates an empty-handed line object: it gets the recordset and nothing from this line's
    // columns.
    CTableRecord *CreateNew() override { return new CRequisitionDetailRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetRequisition() { return GetText("requisition"); }
    QString GetCodeid() { return GetText("codeid"); }
    QString GetName() { return GetText("name"); }
    QString GetSize() { return GetText("size"); }
    QString GetUnit() { return GetText("unit"); }
    // Read as a decimal, so a fraction such as 0.5 is not cut to a whole number.
    double GetQuantity() { return GetDouble("quantity"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetRequisition(const QString &value) { SetText("requisition", value); }
    void SetCodeid(const QString &value) { SetText("codeid", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetSize(const QString &value) { SetText("size", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    void SetQuantity(double value) { SetDouble("quantity", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
