// One batch of an item, with its quantity kept from the ledger.
// Row class of table rescode_mx.
#pragma once

#include "tablerecord.h"

// Represents one batch of a stock item, tied to the item by resid. Besides its quantity, a batch
// has its own unit, size, brand and expiry date, so these can differ between batches of the same
// item. The accessors work column by column through the inherited helpers, and nothing here
// compares a batch with its item or with the ledger.
class CRescodeMxRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("rescode_mx"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // Makes another batch object on the same recordset; resid and the other columns are not handed
    // over.
    CTableRecord *CreateNew() override { return new CRescodeMxRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetResid() { return GetText("resid"); }
    // The batch number as text, so leading zeros as in 0012 are not lost by a number conversion
    // here.
    QString GetNo() { return GetText("no"); }
    QString GetDate() { return GetText("date"); }
    QString GetValiddate() { return GetText("validdate"); }
    double GetQuantity() { return GetDouble("quantity"); }
    // By its caption this is the stock-in price; the stock-out price and the average price have
    // columns of their own.
    double GetPrice() { return GetDouble("price"); }
    QString GetCard() { return GetText("card"); }
    QString GetSrcBatch() { return GetText("srcBatch"); }
    QString GetProducer() { return GetText("producer"); }
    QString GetRegist() { return GetText("regist"); }
    QString GetLicence() { return GetText("licence"); }
    QString GetUnit() { return GetText("unit"); }
    QString GetSize() { return GetText("size"); }
    double GetPrice_out() { return GetDouble("price_out"); }
    QString GetBrand() { return GetText("brand"); }
    double GetAverage_price() { return GetDouble("average_price"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetResid(const QString &value) { SetText("resid", value); }
    void SetNo(const QString &value) { SetText("no", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetValiddate(const QString &value) { SetText("validdate", value); }
    // Overwrites the quantity and does not add to it: to take 3 from a batch of 10, the caller
    // passes 7.
    void SetQuantity(double value) { SetDouble("quantity", value); }
    void SetPrice(double value) { SetDouble("price", value); }
    void SetCard(const QString &value) { SetText("card", value); }
    void SetSrcBatch(const QString &value) { SetText("srcBatch", value); }
    void SetProducer(const QString &value) { SetText("producer", value); }
    void SetRegist(const QString &value) { SetText("regist", value); }
    void SetLicence(const QString &value) { SetText("licence", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    void SetSize(const QString &value) { SetText("size", value); }
    void SetPrice_out(double value) { SetDouble("price_out", value); }
    void SetBrand(const QString &value) { SetText("brand", value); }
    void SetAverage_price(double value) { SetDouble("average_price", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
