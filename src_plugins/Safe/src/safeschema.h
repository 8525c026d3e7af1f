// The upgrade steps of the users module's four tables, run when the table
// registry asks (PM_TABLE_UPGRADE). Each step is numbered by the version it
// starts from; a step that fails leaves the version, so the next start tries
// it again.
#pragma once

#include "bus.h"

#include <QString>

class CRecordsetLease;
class CRightRegistry;

class CSafeSchema {
public:
    // The registry must hold every announced right by the time the steps run.
    CSafeSchema(PFN_BUS_SEND busSend, const CRightRegistry &registry) : m_busSend(busSend), m_registry(registry) {}

    // One of our tables (letter case ignored): runs its steps from version
    // on and returns the version reached. Another table, or no recordset:
    // the version as given.
    int Upgrade(const QString &table, int version);
    static bool IsOwnTable(const QString &table);

private:
    int UpgradePassword(CRecordsetLease &rs, int version);
    int UpgradeRole(CRecordsetLease &rs, int version);
    int UpgradeAuthority(CRecordsetLease &rs, int version);
    int UpgradeSubjectTo(CRecordsetLease &rs, int version);
    struct PairTable {
        const char *rename, *create, *addKey, *name, *second, *widen;
    };
    static int UpgradePairTable(CRecordsetLease &rs, const PairTable &table, int version);

    void CopyOldLogins(CRecordsetLease &rs);
    static void HashPlainPasswords(CRecordsetLease &rs);
    static void DropDuplicatePairs(CRecordsetLease &rs, const char *table, const char *second);
    QString NewId();

    PFN_BUS_SEND m_busSend;
    const CRightRegistry &m_registry;
};
