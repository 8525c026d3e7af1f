// One line of the stock movement ledger.
// Row class of table resInfo.
#pragma once

#include "tablerecord.h"

// Represents one stock movement and reads or writes its columns through the helpers of
// CTableRecord. A line points to its item through res, to its sheet through sheet and to its batch
// through batch, while type tells which kind of movement it is. Apart from plain column access the
// class works out one value, the amount, afresh at each call from price and quantity. Nothing here
// adjusts the totals of the item or the batch when a line changes.
class CResInfoRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("resInfo"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // Gives the caller a new ledger line object on the same recordset, typed as the base class;
    // the values of this line stay behind.
    CTableRecord *CreateNew() override { return new CResInfoRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetRes() { return GetText("res"); }
    QString GetName() { return GetText("name"); }
    QString GetUnit() { return GetText("unit"); }
    QString GetSize() { return GetText("size"); }
    QString GetDate() { return GetText("date"); }
    QString GetOperator() { return GetText("operator"); }
    QString GetReceiver() { return GetText("receiver"); }
    QString GetNote() { return GetText("note"); }
    int GetType() { return GetInt("type"); }
    // The amount below is based on this price, not on price_out, whatever the type of the line.
    double GetPrice() { return GetDouble("price"); }
    double GetQuantity() { return GetDouble("quantity"); }
    // Kept apart from quantity and left out of the amount: price 2.5, quantity 10 and gift 2 give
    // 25, not 30.
    double GetGift() { return GetDouble("gift"); }
    QString GetSheet() { return GetText("sheet"); }
    QString GetBatch() { return GetText("batch"); }
    QString GetValiddate() { return GetText("validdate"); }
    QString GetProvider() { return GetText("provider"); }
    QString GetSrcBatch() { return GetText("srcBatch"); }
    QString GetProducer() { return GetText("producer"); }
    QString GetRegist() { return GetText("regist"); }
    QString GetLicence() { return GetText("licence"); }
    // Read on its own; code that wants the value of a line at the stock-out price has to multiply
    // it itself.
    double GetPrice_out() { return GetDouble("price_out"); }
    QString GetBrand() { return GetText("brand"); }
    QString GetSection() { return GetText("section"); }
    // The line's value: price times quantity, in single precision.
    float GetAmount() { return static_cast<float>(GetPrice() * GetQuantity()); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetRes(const QString &value) { SetText("res", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    void SetSize(const QString &value) { SetText("size", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetOperator(const QString &value) { SetText("operator", value); }
    void SetReceiver(const QString &value) { SetText("receiver", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    // Writes the type alone; the sign of the quantity and the choice of price are not adjusted to
    // it.
    void SetType(int value) { SetInt("type", value); }
    void SetPrice(double value) { SetDouble("price", value); }
    // Changes the result of the next GetAmount call, as no amount is stored. That result is a
    // float with about seven significant digits: price 1234567.89 and quantity 1 give 1234567.875.
    void SetQuantity(double value) { SetDouble("quantity", value); }
    void SetGift(double value) { SetDouble("gift", value); }
    void SetSheet(const QString &value) { SetText("sheet", value); }
    void SetBatch(const QString &value) { SetText("batch", value); }
    void SetValiddate(const QString &value) { SetText("validdate", value); }
    void SetProvider(const QString &value) { SetText("provider", value); }
    void SetSrcBatch(const QString &value) { SetText("srcBatch", value); }
    void SetProducer(const QString &value) { SetText("producer", value); }
    void SetRegist(const QString &value) { SetText("regist", value); }
    void SetLicence(const QString &value) { SetText("licence", value); }
    void SetPrice_out(double value) { SetDouble("price_out", value); }
    void SetBrand(const QString &value) { SetText("brand", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
