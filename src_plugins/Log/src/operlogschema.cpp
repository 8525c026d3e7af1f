// Tables are created InnoDB/utf8mb4 like every table of the system. Step 6
// adds the domain column that PM_LOG_WRITE fills when the sender names a
// branch; the earlier steps never created it. Step 7 keys the entries the
// transfer station has not yet turned into tasks, read every carry.
#include "operlogschema.h"

#include "upgradesteps.h"

namespace OperlogSchema {

namespace {

const CUpgradeSteps &Steps()
{
    using namespace UpgradeStep;
    static const CUpgradeSteps steps({
        {"operlog", kLastStep, {
            Create(1, 1, {"CREATE TABLE operlog (id int(11) NOT NULL auto_increment,date varchar(20) NOT NULL default '',"
                          "client varchar(20) NOT NULL default '',oper varchar(10) default NULL,obj varchar(20) default NULL,"
                          "obj_id varchar(40) default NULL,note text NOT NULL,PRIMARY KEY  (`id`)) "
                          "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;"}),
            At(1, {"ALTER TABLE operlog MODIFY client char(32) NOT NULL default '',MODIFY obj_id char(32) NOT NULL default ''"}),
            At(2, {"ALTER TABLE operlog ADD token int(11) NOT NULL default 0"}),
            At(3, {}),
            At(4, {"ALTER TABLE operlog ADD SynChecked tinyint(1) NOT NULL default 0"}),
            At(5, {"ALTER TABLE operlog ADD isDeleted tinyint(1) NOT NULL default 0"}),
            At(6, {"ALTER TABLE operlog ADD domain char(40) NOT NULL default ''"}),
            At(7, {"ALTER TABLE operlog ADD KEY synChecked (SynChecked,id)"}),
            // The changes of one kind since a time, which the booking windows and the
            // patient cache poll and the lab orders count for their numbers.
            At(8, {"ALTER TABLE operlog ADD KEY IF NOT EXISTS token_date (token,date)"}),
            // The log window's days and one record's history, read among a year's
            // million entries.
            At(9, {"ALTER TABLE operlog ADD KEY IF NOT EXISTS log_day (date), ADD KEY IF NOT EXISTS object_date (obj_id,date)"}),
        }},
    });
    return steps;
}

} // namespace

int Upgrade(IDbRecordset *recordset, int version)
{
    return Steps().Upgrade(recordset, "operlog", version);
}

} // namespace OperlogSchema
