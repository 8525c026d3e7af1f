// One requisition header.
// Row class of table requisition.
#pragma once

#include "tablerecord.h"

// Gives typed access to one requisition header: claimant and checker are text IDs, state and type
// are integers, and the dates are text. The class checks no value and no change of state; that is
// left to the code that calls the setters.
class CRequisitionRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("requisition"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The result is a separate object on this object's recordset, created with new.
    CTableRecord *CreateNew() override { return new CRequisitionRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetNumber() { return GetText("number"); }
    QString GetClaimant() { return GetText("claimant"); }
    QString GetChecker() { return GetText("checker"); }
    QString GetDate() { return GetText("date"); }
    int GetState() { return GetInt("state"); }
    QString GetNote() { return GetText("note"); }
    // By its caption this is when the requisition was checked; there is no checktime column as in
    // purchase orders.
    QString GetLastdate() { return GetText("lastdate"); }
    int GetType() { return GetInt("type"); }
    QString GetSection() { return GetText("section"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetNumber(const QString &value) { SetText("number", value); }
    void SetClaimant(const QString &value) { SetText("claimant", value); }
    void SetChecker(const QString &value) { SetText("checker", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetState(int value) { SetInt("state", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetLastdate(const QString &value) { SetText("lastdate", value); }
    void SetType(int value) { SetInt("type", value); }
    void SetSection(const QString &value) { SetText("section", value); }
};
