/*
 * Puts settings into the parameter table straight through SQL, so that they are there before the
 * program under test starts. SetParameters does the work, making the table when it is absent; the
 * other functions each hand it a fixed list and pass on its result.
 */
#include "refundsetting.h"

#include "sqlquote.h"
#include "testdatabase.h"

// The table as the data manager makes it on an empty database; the values
// are the tests' own words.
bool SetParameters(CTestDatabase &db, const QList<QPair<QString, QString>> &values)
{
    if (!db.Exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS parameter (id char(32) NOT NULL default '', name char(40) NOT NULL default '', "
            "nameC varchar(100) NOT NULL default '', intValue int NOT NULL default 0, "
            "strValue char(60) NOT NULL default '', fValue double NOT NULL default 0, "
            "type int NOT NULL default 0, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")))
        return false;
    for (const auto &value : values) {
        // The name doubles as the primary key, so it must fit id's 32 characters, and a name
        // already stored makes the insert fail: SwitchChainModeOn after MakeHeadOffice on one
        // database returns false at IsChainMode and never writes LocalDomainID.
        if (!db.Exec(QStringLiteral("INSERT INTO parameter (id, name, strValue, type) VALUES (%1, %1, %2, 1)")
                         .arg(SqlQuote(value.first), SqlQuote(value.second))))
            return false;
    }
    return true;
}

bool SwitchRefundsOn(CTestDatabase &db)
{
    return SetParameters(db, {{QStringLiteral("ChargeRefund"), QStringLiteral("1")}});
}

bool SwitchChainModeOn(CTestDatabase &db)
{
    return SetParameters(db, {{QStringLiteral("IsChainMode"), QStringLiteral("1")},
                              {QStringLiteral("LocalDomainID"), QStringLiteral("chain-branch-1")}});
}

bool MakeHeadOffice(CTestDatabase &db)
{
    return SetParameters(db, {{QStringLiteral("DBClass"), QStringLiteral("head")},
                              {QStringLiteral("IsChainMode"), QStringLiteral("1")},
                              {QStringLiteral("ChargeStdRight"), QStringLiteral("1")}});
}
