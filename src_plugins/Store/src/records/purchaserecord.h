// One purchase order header.
// Row class of table purchase.
#pragma once

#include "tablerecord.h"

// Holds one purchase order header, with people as text IDs, dates as text, the state as an integer
// and the sum as a decimal. The setters write one column each, so a change of state does not fill
// in the checker or a date by itself.
class CPurchaseRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("purchase"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CPurchaseRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetNumber() { return GetText("number"); }
    QString GetClaimant() { return GetText("claimant"); }
    QString GetChecker() { return GetText("checker"); }
    QString GetChecktime() { return GetText("checktime"); }
    QString GetDate() { return GetText("date"); }
    int GetState() { return GetInt("state"); }
    // By its caption this is the time of the last operation on the order, apart from the purchase
    // date and the check time.
    QString GetLastdate() { return GetText("lastdate"); }
    QString GetNote() { return GetText("note"); }
    double GetSum() { return GetDouble("sum"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetNumber(const QString &value) { SetText("number", value); }
    void SetClaimant(const QString &value) { SetText("claimant", value); }
    void SetChecker(const QString &value) { SetText("checker", value); }
    void SetChecktime(const QString &value) { SetText("checktime", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetState(int value) { SetInt("state", value); }
    void SetLastdate(const QString &value) { SetText("lastdate", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    // Stores the total as given: for lines of 2 at 5.00 and 1 at 3.50 the caller has to pass
    // 13.50.
    void SetSum(double value) { SetDouble("sum", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
