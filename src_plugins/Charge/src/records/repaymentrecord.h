// A later payment of an item that was left in debt.
// Row class of table repayment: one typed getter and setter per column.
// Summarised by triggers in the writer's own transaction (day_repaid and
// day_staff_repaid): any writer of this table (a new save, the transfer
// station, a repair) writes it with plain INSERT, UPDATE or DELETE, never with
// the triggers off or TRUNCATE, and a column the summaries add up or group by
// changes only together with dayrepaid.cpp.
#pragma once

#include "tablerecord.h"

class CRepaymentRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("repayment"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CRepaymentRecord(m_pRecordset); }

    // The alias when asked for and not empty, else the name.
    QString GetShowName(bool useAlias);

    QString GetId() { return GetText("id"); }
    QString GetReceipt() { return GetText("receipt"); }
    QString GetDetail() { return GetText("detail"); }
    QString GetName() { return GetText("name"); }
    QString GetCategory() { return GetText("category"); }
    QString GetFinance() { return GetText("finance"); }
    QString GetFinance2() { return GetText("finance2"); }
    QString GetAlias() { return GetText("alias"); }
    double GetFactPay() { return GetDouble("fact_pay"); }
    QString GetRepay() { return GetText("repay"); }
    QString GetInputdate() { return GetText("inputdate"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetReceipt(const QString &value) { SetText("receipt", value); }
    void SetDetail(const QString &value) { SetText("detail", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetCategory(const QString &value) { SetText("category", value); }
    void SetFinance(const QString &value) { SetText("finance", value); }
    void SetFinance2(const QString &value) { SetText("finance2", value); }
    void SetAlias(const QString &value) { SetText("alias", value); }
    void SetFactPay(double value) { SetDouble("fact_pay", value); }
    void SetRepay(const QString &value) { SetText("repay", value); }
    void SetInputdate(const QString &value) { SetText("inputdate", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
