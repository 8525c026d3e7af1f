// One patient's running charge totals and balance.
// Row class of table charge_total: one typed getter and setter per column.
#pragma once

#include "tablerecord.h"

// Gives typed access to one patient's charge_total row. The accessors keep no state of their own:
// each passes a column name to the base class, so the names must match those in GetFieldList.
class CChargeTotalRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("charge_total"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record works on the same recordset as this one.
    CTableRecord *CreateNew() override { return new CChargeTotalRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetClient() { return GetText("client"); }
    double GetBalance() { return GetDouble("balance"); }
    double GetSum() { return GetDouble("sum"); }
    // The chain columns hold the remote balance and total, apart from the local balance and sum.
    double GetChainbalance() { return GetDouble("chainbalance"); }
    double GetChainsum() { return GetDouble("chainsum"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetClient(const QString &value) { SetText("client", value); }
    void SetBalance(double value) { SetDouble("balance", value); }
    void SetSum(double value) { SetDouble("sum", value); }
    void SetChainbalance(double value) { SetDouble("chainbalance", value); }
    void SetChainsum(double value) { SetDouble("chainsum", value); }
};
