#include "refundsetting.h"

#include "testdatabase.h"

#include <QString>

namespace {

// The table as the data manager makes it on an empty database.
bool PutParameters(CTestDatabase &db, const QString &values)
{
    return db.Exec(QStringLiteral(
               "CREATE TABLE IF NOT EXISTS parameter (id char(32) NOT NULL default '', name char(40) NOT NULL default '', "
               "nameC varchar(100) NOT NULL default '', intValue int NOT NULL default 0, "
               "strValue char(60) NOT NULL default '', fValue double NOT NULL default 0, "
               "type int NOT NULL default 0, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"))
           && db.Exec(QStringLiteral("INSERT INTO parameter (id, name, strValue, type) VALUES ") + values);
}

} // namespace

bool SwitchRefundsOn(CTestDatabase &db)
{
    return PutParameters(db, QStringLiteral("('ChargeRefund', 'ChargeRefund', '1', 1)"));
}

bool SwitchChainModeOn(CTestDatabase &db)
{
    return PutParameters(db, QStringLiteral("('IsChainMode', 'IsChainMode', '1', 1), "
                                            "('LocalDomainID', 'LocalDomainID', 'chain-branch-1', 1)"));
}
