// The step tables of the four tables (rules of a step: upgradesteps.h).
// A table that already exists counts as created, so a lost version row
// neither drops its rows nor leaves the table stuck at version 0; the five
// default salary items come only with a table created here.
#include "accountschema.h"

#include "accountcashrecord.h"
#include "salaryinitrecord.h"
#include "salaryrecord.h"
#include "salarystanrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tabledescs.h"
#include "upgradesteps.h"

namespace AccountSchema {

namespace {

using namespace UpgradeStep;

bool TablePresent(IDbRecordset *recordset, const char *table)
{
    return Recordset::Query(recordset, QStringLiteral("select 1 from information_schema.tables where "
                                                      "table_schema=database() and lower(table_name)=lower(%1)")
                                           .arg(SqlQuote(QString::fromUtf8(table))))
        > 0;
}

// Creates the table unless it is there; the seed follows a creation only.
CUpgradeSteps::Step CreateKeeping(int below, int to, const char *table, const char *create, const char *seed = nullptr)
{
    return Create(below, to, {}, [table, create, seed](IDbRecordset *recordset) {
        if (TablePresent(recordset, table))
            return true;
        if (!recordset->Execute(create))
            return false;
        if (seed)
            recordset->Execute(seed);
        return true;
    });
}

const CUpgradeSteps &Steps()
{
    static const CUpgradeSteps steps({
        {"account_cash", 8, {
            CreateKeeping(6, 6, "account_cash", "CREATE TABLE account_cash(id char(20) NOT NULL , Date char(8) default '', Input float(8) default  0, Output float(8) default 0, Remark char(200) default '',  PRIMARY KEY  (id) ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
            At(6, {"ALTER TABLE account_cash MODIFY id char(32) NOT NULL default ''"}),
            ToDouble(7, "account_cash", {"Input", "Output"}),
        }},
        {"salary", 9, {
            CreateKeeping(6, 6, "salary", "CREATE TABLE salary(id char(20) NOT NULL PRIMARY KEY, worker char(20) default '',date char(6) default '' , salary char(20) default '' , value float default '0.0')ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
            At(6, {"ALTER TABLE salary MODIFY id char(32) NOT NULL default '',MODIFY worker char(32) NOT NULL default '',MODIFY salary char(32) NOT NULL default ''"}),
            ToDouble(7, "salary", {"value"}),
            // Paying a month locks the chosen workers' rows of that month.
            At(8, {"ALTER TABLE salary ADD KEY IF NOT EXISTS worker_date (worker, date)"}),
        }},
        {"salaryinit", 9, {
            CreateKeeping(6, 6, "salaryinit", "CREATE TABLE salaryinit(id char(20) NOT NULL PRIMARY KEY, worker char(20) default '',salary char(20) default '' , value float default '0.0')ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
            At(6, {"ALTER TABLE salaryinit MODIFY id char(32) NOT NULL default '',MODIFY worker char(32) NOT NULL default '',MODIFY salary char(32) NOT NULL default ''"}),
            ToDouble(7, "salaryinit", {"value"}),
            // Saving a standard locks the worker's item through this key, so
            // two desks cannot both find it missing and store it twice.
            At(8, {"ALTER TABLE salaryinit ADD KEY IF NOT EXISTS worker_salary (worker, salary)"}),
        }},
        {"salarystan", 6, {
            CreateKeeping(5, 5, "salarystan", "CREATE TABLE salarystan(id char(20) NOT NULL PRIMARY KEY, name char(20) default '',bShow bool default 1,bAddItem bool default 1)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
                          "INSERT INTO salarystan(id,name,bAddItem) VALUES('1','基本工资',1),('2','职位津贴',1),('3','全勤奖',1),('4','加班费',1),('5','四金扣除',0)"),
            At(5, {"ALTER TABLE salarystan MODIFY id char(32) NOT NULL default ''"}),
        }},
    });
    return steps;
}

const TABLE_DESC_ROW kAccountTableRows[] = {
    {"Account_cash", &MakeRecord<CAccountCashRecord>, "现金日记帐", TABLE_FLAG_BUSINESS, "Date"},
    {"salaryinit", &MakeRecord<CSalaryInitRecord>, "工资标准", 2, ""},
    {"salary", &MakeRecord<CSalaryRecord>, "工资记录", TABLE_FLAG_BUSINESS, "date"},
    {"salarystan", &MakeRecord<CSalaryStanRecord>, "工资项目设置", 2, ""},
};

} // namespace

bool IsAccountTable(const char *table)
{
    return Steps().Owns(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    return ::NewTableDescs(kAccountTableRows, &RegisteredVersion);
}

} // namespace AccountSchema
