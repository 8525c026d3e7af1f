// One row of table callin: a call the phone box identified.
#pragma once

#include "tablerecord.h"

// Getters and setters pass a column name on to the base class, so each name here has to match an
// entry of the list that GetFieldList returns. A renamed column must be changed in both places, as
// the compiler does not check these strings.
class CCallinRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("callin"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record works on the same recordset as this one. It is created with new and returned
    // as a raw pointer, and this class keeps no hold on it.
    CTableRecord *CreateNew() override { return new CCallinRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetDate() { return GetText("date"); }
    QString GetCalltime() { return GetText("calltime"); }
    QString GetPatient() { return GetText("patient"); }
    QString GetName() { return GetText("name"); }
    QString GetNumber() { return GetText("number"); }
    QString GetPhone() { return GetText("phone"); }
    // Read-only through this class: state has no setter among those below.
    QString GetState() { return GetText("state"); }
    QString GetChannel() { return GetText("channel"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetDate(const QString &value) { SetText("date", value); }
    void SetCalltime(const QString &value) { SetText("calltime", value); }
    void SetPatient(const QString &value) { SetText("patient", value); }
    void SetName(const QString &value) { SetText("name", value); }
    void SetNumber(const QString &value) { SetText("number", value); }
    void SetPhone(const QString &value) { SetText("phone", value); }
    void SetChannel(const QString &value) { SetText("channel", value); }
};
