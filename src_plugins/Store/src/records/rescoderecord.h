// One stock item of the item master, with its totals kept from the ledger.
// Row class of table resCode.
#pragma once

#include "tablerecord.h"

// Represents one item of the item master, with text, integer and decimal columns reached through
// the inherited helpers. The item holds a current quantity beside its minimum stock, and an
// average price beside its default stock-in and stock-out prices. Setting one of these leaves the
// others as they are, so the caller keeps them in step.
class CResCodeRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("resCode"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new item object has the same recordset as this one and receives no ID here.
    CTableRecord *CreateNew() override { return new CResCodeRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetSNumber() { return GetText("sNumber"); }
    QString GetName() { return GetText("name"); }
    QString GetNote() { return GetText("note"); }
    QString GetSize() { return GetText("size"); }
    QString GetUnit() { return GetText("unit"); }
    double GetMin() { return GetDouble("min"); }
    double GetQuantity() { return GetDouble("quantity"); }
    // The caption calls this the average, or cost, price; price_in and price_out are separate
    // columns.
    double GetPrice() { return GetDouble("price"); }
    QString GetClass() { return GetText("class"); }
    QString GetSpell() { return GetText("spell"); }
    // Not a date despite its name: an integer that says, by its caption, whether the item has an
    // expiry date.
    int GetCheckDate() { return GetInt("CheckDate"); }
    QString GetPlant() { return GetText("plant"); }
    int GetBShow() { return GetInt("bShow"); }
    double GetPrice_in() { return GetDouble("price_in"); }
    double GetPrice_out() { return GetDouble("price_out"); }
    QString GetHowuse() { return GetText("howuse"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetSNumber(const QString &value) { SetText("sNumber", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetSize(const QString &value) { SetText("size", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    void SetMin(double value) { SetDouble("min", value); }
    // Replaces the stored total without looking at the batches or the ledger.
    void SetQuantity(double value) { SetDouble("quantity", value); }
    void SetPrice(double value) { SetDouble("price", value); }
    void SetClass(const QString &value) { SetText("class", value); }
    void SetSpell(const QString &value) { SetText("spell", value); }
    void SetCheckDate(int value) { SetInt("CheckDate", value); }
    void SetPlant(const QString &value) { SetText("plant", value); }
    void SetBShow(int value) { SetInt("bShow", value); }
    void SetPrice_in(double value) { SetDouble("price_in", value); }
    void SetPrice_out(double value) { SetDouble("price_out", value); }
    void SetHowuse(const QString &value) { SetText("howuse", value); }
};
