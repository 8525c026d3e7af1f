// One entry of the cash journal: Date is YYYYMMDD, amounts in yuan. The
// registry knows the table as "Account_cash"; the server compares table names
// without regard to case, so the module's own "account_cash" is the same table.
#pragma once

#include "tablerecord.h"

class CAccountCashRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("Account_cash"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CAccountCashRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetDate() { return GetText("Date"); }
    double GetInput() { return GetDouble("Input"); }
    double GetOutput() { return GetDouble("Output"); }
    QString GetRemark() { return GetText("Remark"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetDate(const QString &value) { SetText("Date", value); }
    void SetInput(double value) { SetDouble("Input", value); }
    void SetOutput(double value) { SetDouble("Output", value); }
    void SetRemark(const QString &value) { SetText("Remark", value); }
};
