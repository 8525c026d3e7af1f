// A role (table _SAFE_ROLE) with the rights it holds, as loaded from
// _SAFE_AUTHORITY.
#pragma once

#include "tablerecord.h"

#include <QList>

// A role as the lists show it.
struct ROLE_ROW {
    QString id, name, note;
    // "name(note)", or the name alone when the role has no note.
    QString Text() const { return note.isEmpty() ? name : QStringLiteral("%1(%2)").arg(name, note); }
};

class CRoleRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("_SAFE_ROLE"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CRoleRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    void SetId(const QString &value) { SetText("id", value); }
    QString GetName() { return GetText("name"); }
    void SetName(const QString &value) { SetText("name", value); }
    QString GetNote() { return GetText("note"); }
    void SetNote(const QString &value) { SetText("note", value); }

    bool HasRight(int right) const { return m_rights.contains(right); }
    // On the save's connection (inside its transaction): the rights added
    // and removed since m_rights was loaded; false at the first refused
    // statement. A right another desk added meanwhile is not added twice.
    bool WriteRights(IDbRecordset *recordset, const QList<int> &added, const QList<int> &removed);
    // What is stored; false (m_rights empty) without a connection or when the query fails.
    bool LoadRights(PFN_BUS_SEND busSend);

    // The stored row with that id, detached; false when none or no connection.
    bool Read(PFN_BUS_SEND busSend, const QString &id);
    // The row, its holders and its rights in one transaction; false when
    // they were not deleted.
    bool DeleteWithLinks(PFN_BUS_SEND busSend);
    // Every role, or those the user holds (userId not empty). False without
    // a connection or when the query fails.
    static bool List(PFN_BUS_SEND busSend, const QString &userId, QList<ROLE_ROW> *roles);

    QList<int> m_rights;   // in load order
};
