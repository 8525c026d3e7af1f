// A charged item of a receipt.
// Row class of table detail: one typed getter and setter per column.
// Summarised by triggers in the writer's own transaction (day_items and
// day_staff_items): any writer of this table (a new save, the transfer station,
// a repair) writes it with plain INSERT, UPDATE or DELETE, never with the
// triggers off or TRUNCATE, and a column the summaries add up or group by
// changes only together with dayitems.cpp.
#pragma once

#include "tablerecord.h"

class CDetailRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("detail"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CDetailRecord(m_pRecordset); }

    // The alias when asked for and not empty, else the name.
    QString GetShowName(bool useAlias);

    QString GetId() { return GetText("id"); }
    QString GetReceipt() { return GetText("receipt"); }
    QString GetName() { return GetText("name"); }
    QString GetUnit() { return GetText("unit"); }
    QString GetCategory() { return GetText("category"); }
    QString GetFinance() { return GetText("finance"); }
    QString GetFinance2() { return GetText("finance2"); }
    double GetPrice() { return GetDouble("price"); }
    double GetQuantity() { return GetDouble("quantity"); }
    double GetRatio() { return GetDouble("ratio"); }
    double GetFee() { return GetDouble("fee"); }
    QString GetDescription() { return GetText("description"); }
    QString GetNo() { return GetText("No"); }
    double GetDiscountFee() { return GetDouble("discount_fee"); }
    int GetBBlock() { return GetInt("bBlock"); }
    QString GetAlias() { return GetText("alias"); }
    double GetFactPay() { return GetDouble("fact_pay"); }
    double GetDebt() { return GetDouble("debt"); }
    QString GetStdid() { return GetText("stdid"); }
    QString GetInputdate() { return GetText("inputdate"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetReceipt(const QString &value) { SetText("receipt", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetUnit(const QString &value) { SetText("unit", value); }
    void SetCategory(const QString &value) { SetText("category", value); }
    void SetFinance(const QString &value) { SetText("finance", value); }
    void SetFinance2(const QString &value) { SetText("finance2", value); }
    void SetPrice(double value) { SetDouble("price", value); }
    void SetQuantity(double value) { SetDouble("quantity", value); }
    void SetRatio(double value) { SetDouble("ratio", value); }
    void SetFee(double value) { SetDouble("fee", value); }
    void SetDescription(const QString &value) { SetText("description", value); }
    void SetNo(const QString &value) { SetText("No", value); }
    void SetDiscountFee(double value) { SetDouble("discount_fee", value); }
    void SetBBlock(int value) { SetInt("bBlock", value); }
    void SetAlias(const QString &value) { SetText("alias", value); }
    void SetFactPay(double value) { SetDouble("fact_pay", value); }
    void SetDebt(double value) { SetDouble("debt", value); }
    void SetStdid(const QString &value) { SetText("stdid", value); }
    void SetInputdate(const QString &value) { SetText("inputdate", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
