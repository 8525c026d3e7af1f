// The business details of an organisation node (same id as the node).
// Row class of table plant; class is the organisation type.
#pragma once

#include "tablerecord.h"

// Gives typed access to one plant row through the column names of its field list. The getters and
// setters hold no state of their own; they pass a name and a value to the text and integer
// functions of the base class. A record can live without a recordset: ReadPlant fills one and
// detaches it, and SaveOrganisation attaches it again for the write.
class CPlantRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("plant"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    // The new record shares the recordset but gets none of this record's values.
    CTableRecord *CreateNew() override { return new CPlantRecord(m_pRecordset); }

    void SetId(const QString &value) { SetText("id", value); }

    QString GetName() { return GetText("name"); }
    QString GetCode() { return GetText("code"); }
    QString GetBank() { return GetText("bank"); }
    QString GetAccount() { return GetText("account"); }
    QString GetAddress() { return GetText("address"); }
    QString GetZip() { return GetText("zip"); }
    QString GetPhone() { return GetText("phone"); }
    QString GetMobile() { return GetText("mobile"); }
    QString GetContact() { return GetText("contact"); }
    QString GetEmail() { return GetText("email"); }
    QString GetWebsite() { return GetText("website"); }
    QString GetNote() { return GetText("note"); }
    // The bare type, not the packed form of the node: a domain class of (4 << 16) | 2 goes with 4
    // here.
    int GetClass() { return GetInt("class"); }

    void SetName(const QString &value) { SetText("name", value); }
    void SetCode(const QString &value) { SetText("code", value); }
    void SetBank(const QString &value) { SetText("bank", value); }
    void SetAccount(const QString &value) { SetText("account", value); }
    void SetAddress(const QString &value) { SetText("address", value); }
    void SetZip(const QString &value) { SetText("zip", value); }
    void SetPhone(const QString &value) { SetText("phone", value); }
    void SetMobile(const QString &value) { SetText("mobile", value); }
    void SetContact(const QString &value) { SetText("contact", value); }
    void SetEmail(const QString &value) { SetText("email", value); }
    void SetWebsite(const QString &value) { SetText("website", value); }
    void SetNote(const QString &value) { SetText("note", value); }
    void SetClass(int value) { SetInt("class", value); }
};
