// The upgrade steps of the users module's four tables, run when the table
// registry asks (PM_TABLE_UPGRADE). Each step is numbered by the version it
// starts from; a step that fails leaves the version, so the next start tries
// it again.
#pragma once

#include "bus.h"
#include "upgradesteps.h"

#include <QString>

#include <vector>

class CRightRegistry;

class CSafeSchema {
public:
    // The registry must hold every announced right by the time the steps run.
    CSafeSchema(PFN_BUS_SEND busSend, const CRightRegistry &registry);
    ~CSafeSchema();
    CSafeSchema(const CSafeSchema &) = delete;
    CSafeSchema &operator=(const CSafeSchema &) = delete;

    // One of our tables (letter case ignored): runs its steps from version
    // on and returns the version reached. Another table, or no recordset:
    // the version as given.
    int Upgrade(const QString &table, int version);
    static bool IsOwnTable(const QString &table);

private:
    std::vector<CUpgradeSteps::Table> Tables();
    static std::vector<CUpgradeSteps::Step> PairSteps(const char *rename, const char *create, const char *addKey,
                                                      const char *name, const char *second, const char *widen);

    bool CopyOldLogins(IDbRecordset *rs);
    static bool HashPlainPasswords(IDbRecordset *rs);
    static bool DropDuplicatePairs(IDbRecordset *rs, const char *table, const char *second);
    QString NewId();

    PFN_BUS_SEND m_busSend;
    const CRightRegistry &m_registry;
    const CUpgradeSteps m_steps;   // its steps use the two members above
};
