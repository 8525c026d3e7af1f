// One item of a treatment plan.
// Row class of table tp_detail: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

// Works like CStandardRecord: accessors pass column names to CTableRecord, and the overrides
// supply the table and its columns. The columns hold plain values with no links kept between them,
// so related ones such as quantity, price and sum must be set together by the caller.
class CTpDetailRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("tp_detail"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // Ownership passes to the caller; the new record shares this one's recordset pointer.
    CTableRecord *CreateNew() override { return new CTpDetailRecord(m_pRecordset); }

    // The alias when asked for and not empty, else the standard.
    QString GetShowName(bool useAlias);

    QString GetId() { return GetText("id"); }
    QString GetStandard() { return GetText("standard"); }
    // Three classification ids sit side by side: finance is the charge category, cateid the
    // top-level category it belongs to, and finance2 the finance category.
    QString GetCateid() { return GetText("cateid"); }
    QString GetFinance() { return GetText("finance"); }
    QString GetFinance2() { return GetText("finance2"); }
    QString GetTooth() { return GetText("tooth"); }
    QString GetUnit() { return GetText("unit"); }
    int GetQuantity() { return GetInt("quantity"); }
    double GetPrice() { return GetDouble("price"); }
    // Reads the stored amount; it is not worked out from quantity and price.
    double GetSum() { return GetDouble("sum"); }
    QString GetState() { return GetText("state"); }
    QString GetReceipt() { return GetText("receipt"); }
    QString GetTplan() { return GetText("tplan"); }
    int GetCode() { return GetInt("code"); }
    QString GetAlias() { return GetText("alias"); }
    QString GetStdid() { return GetText("stdid"); }
    QString GetSection() { return GetText("section"); }
    QString GetDate() { return GetText("date"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetStandard(const QString &value) { SetText("standard", value); }
    void SetCateid(const QString &value) { SetText("cateid", value); }
    void SetFinance(const QString &value) { SetText("finance", value); }
    void SetFinance2(const QString &value) { SetText("finance2", value); }
    void SetTooth(const QString &value) { SetText("tooth", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    // Leaves sum alone: going from 2 to 3 at a price of 50 keeps a stored 100 until SetSum is
    // given 150.
    void SetQuantity(int value) { SetInt("quantity", value); }
    void SetPrice(double value) { SetDouble("price", value); }
    void SetSum(double value) { SetDouble("sum", value); }
    // Progress is text here, whereas the state of CTreatPlanRecord is an integer.
    void SetState(const QString &value) { SetText("state", value); }
    void SetReceipt(const QString &value) { SetText("receipt", value); }
    void SetTplan(const QString &value) { SetText("tplan", value); }
    void SetCode(int value) { SetInt("code", value); }
    void SetAlias(const QString &value) { SetText("alias", value); }
    void SetStdid(const QString &value) { SetText("stdid", value); }
    void SetSection(const QString &value) { SetText("section", value); }
    void SetDate(const QString &value) { SetText("date", value); }
};
