// One row of table friends: a relative or companion linking two patients.
#pragma once

#include "tablerecord.h"

class CFriendsRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;
    QString GetTableName() override { return QStringLiteral("friends"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CFriendsRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    QString GetIda() { return GetText("ida"); }
    QString GetIdb() { return GetText("idb"); }
    QString GetNote() { return GetText("note"); }

    void SetId(const QString &value) { SetText("id", value); }
    void SetIda(const QString &value) { SetText("ida", value); }
    void SetIdb(const QString &value) { SetText("idb", value); }
    void SetNote(const QString &value) { SetText("note", value); }

    // The links of a patient, on either side; the first row current.
    int QueryLinksOf(const QString &patient);
};
