// A login account (table _SAFE_PASSWORD): the staff member it belongs to,
// the login name, the password hash and the card code, and, for a logged-in
// user, the role chosen at the login.
#pragma once

#include "tablerecord.h"

#include <QStringList>

class CUserRecord : public CTableRecord {
public:
    using CTableRecord::CTableRecord;

    QString GetTableName() override { return QStringLiteral("_SAFE_PASSWORD"); }
    TABLE_FIELD_LIST &GetFieldList() override;
    CTableRecord *CreateNew() override { return new CUserRecord(m_pRecordset); }

    QString GetId() { return GetText("id"); }
    void SetId(const QString &value) { SetText("id", value); }
    QString GetUserID() { return GetText("UserID"); }
    void SetUserID(const QString &value) { SetText("UserID", value); }
    QString GetLOGNAME() { return GetText("LOGNAME"); }
    void SetLOGNAME(const QString &value) { SetText("LOGNAME", value); }
    QString GetPWD() { return GetText("PWD"); }
    void SetPWD(const QString &value) { SetText("PWD", value); }
    int GetbActive() { return GetInt("bActive"); }
    void SetbActive(int value) { SetInt("bActive", value); }
    QString GetCard() { return GetText("card"); }
    void SetCard(const QString &value) { SetText("card", value); }

    // Borrows a recordset for its one statement; without one it answers false.
    bool HasRightInDb(PFN_BUS_SEND busSend, int right);
    // On the save's connection (inside its transaction): the roles added and
    // removed; false at the first refused statement.
    bool WriteRoles(IDbRecordset *recordset, const QStringList &added, const QStringList &removed);
    // On a borrowed recordset: the staff member's account into this record
    // (detached), false when there is none; the roles an account holds.
    bool ReadOfStaff(IDbRecordset *recordset, const QString &staffId);
    static QStringList RoleIds(IDbRecordset *recordset, const QString &staffId);
    // No other account uses the name (a failed query counts as free).
    static bool IsLoginNameFree(PFN_BUS_SEND busSend, const QString &loginName, const QString &userId);

    QString m_roleId;
    QString m_roleName;
};
