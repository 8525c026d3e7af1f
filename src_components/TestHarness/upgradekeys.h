// For tests of the upgrade steps that add keys: each key is there once a
// table is made from nothing, and the step that adds it puts it back on a
// table left at the version before.
//
//   const UpgradeKey keys[] = {{"tessimoroper", 14, "receipt", "receipt"}};
//   EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }),
//             QStringList());
#pragma once

#include <QStringList>

#include <functional>
#include <span>

class CTestDatabase;

struct UpgradeKey {
    const char *table;
    int stepFrom;          // the version the step that adds the key starts from
    const char *key;
    const char *columns;   // as CTestDatabase::KeyColumns gives them
};

using TableUpgrade = std::function<int(const char *table, int version)>;

// What was wrong, one line per key and case; empty when every key came.
QStringList MissingKeys(CTestDatabase &db, std::span<const UpgradeKey> keys, const TableUpgrade &upgrade);
