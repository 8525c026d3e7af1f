// One use of stock from a doctor's small store.
// Row class of table resUse.
#pragma once

#include "tablerecord.h"

// Gives typed access to one resUse row: the getters and setters pass a column name to the text,
// int or double accessors of the base class, and the class holds no values of its own. The names
// used here have to match the dictionary behind GetFieldList and the columns that the steps in
// storeschema.cpp create. The origin column stands in the dictionary but has no accessor here.
class CResUseRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("resUse"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // Only the recordset pointer is handed on, not the values of this row, so both records work
    // through the same recordset. The result is a bare pointer from new that nothing in this class
    // keeps or deletes.
    CTableRecord *CreateNew() override { return new CResUseRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetRes() { return GetText("res"); }
    QString GetName() { return GetText("name"); }
    QString GetUnit() { return GetText("unit"); }
    QString GetSize() { return GetText("size"); }
    QString GetDate() { return GetText("date"); }
    QString GetOperator() { return GetText("operator"); }
    QString GetReceiver() { return GetText("receiver"); }
    QString GetPatient() { return GetText("patient"); }
    int GetType() { return GetInt("type"); }
    double GetQuantity() { return GetDouble("quantity"); }
    QString GetBatch() { return GetText("batch"); }
    QString GetValiddate() { return GetText("validdate"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetRes(const QString &value) { SetText("res", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    void SetSize(const QString &value) { SetText("size", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetOperator(const QString &value) { SetText("operator", value); }
    void SetReceiver(const QString &value) { SetText("receiver", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetQuantity(double value) { SetDouble("quantity", value); }
    void SetBatch(const QString &value) { SetText("batch", value); }
    void SetValiddate(const QString &value) { SetText("validdate", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
