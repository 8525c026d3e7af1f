// The step table of worker (rules of a step: upgradesteps.h).
#include "workerupgrade.h"

#include "upgradesteps.h"

namespace {

using namespace UpgradeStep;

// From version 0 straight to 3: versions 1 and 2 never existed.
CUpgradeSteps::Step CreateWorker()
{
    return CUpgradeSteps::Step{0, 3, false, false,
        {"CREATE TABLE worker(id char(20) NOT NULL default '', number int(11) NOT NULL auto_increment PRIMARY KEY,"
         "name char(20) default '',sex char(2) default '',birthday char(8) default '',origin char(30) default '',"
         "type char(10) default '',branch char(20) default '',position char(20) default '',PID char(20) default '',"
         "education char(20) default '',college char(20) default '',address char(40) default '',zip char(6) default '',"
         "phone char(40) default '',email char(30) default '',note text,KEY `id` (`id`))"
         "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}};
}

// Step 13 clears every branch list: only once its ALTER went through, so
// that a retried step does not wipe the lists entered meanwhile. Step 8's two
// updates touch disjoint rows (sort 5 and sort 3), so their order is free.
const CUpgradeSteps &Steps()
{
    static const CUpgradeSteps steps({
        {"worker", 15, {
            CreateWorker(),
            At(3, {"ALTER TABLE worker ADD bActive bool default '1',ADD date_come char(20) default ''"}),
            At(4, {"ALTER TABLE worker ADD sort int default 1"}),
            At(5, {"ALTER TABLE worker ADD mobile char(20) default ''"}),
            At(6, {"ALTER TABLE worker ADD section char(20) default ''"}),
            At(7, {"ALTER TABLE worker ADD hospital char(20) default ''"}),
            At(8, {"update worker set sort=16 where sort=5", "update worker set sort=512 where sort=3"}),
            At(9, {"ALTER TABLE worker ADD time_mark char(19) default '',ADD state int(11) default '0'"}),
            At(10, {"ALTER TABLE worker MODIFY type int(11) NOT NULL default '0'"}),
            At(11, {"ALTER TABLE worker ADD sequence int(11) NOT NULL default 0", "UPDATE worker SET sequence=number"}),
            At(12, {"ALTER TABLE worker MODIFY id char(32) NOT NULL PRIMARY KEY default '',MODIFY section char(32) NOT NULL default '',"
                    "DROP COLUMN number,DROP COLUMN hospital"}),
            At(13, {"ALTER TABLE worker MODIFY section text NOT NULL default ''", "update worker set section=''",
                    "insert term(id,name,code,class) VALUES('xfk','修复科',1,45)",
                    "insert term(id,name,code,class) VALUES('zjk','正畸科',1,45)"}),
            At(14, {"ALTER TABLE worker ADD no char(20) NOT NULL default ''"}),
            // A replacement's first commit names the worker his rows move to; saves naming him refuse
            // while it stands, and a later login finishes the modules that did not follow.
            At(15, {"ALTER TABLE worker ADD COLUMN IF NOT EXISTS replacing varchar(32) NOT NULL default ''"}),
        }},
    });
    return steps;
}

} // namespace

int UpgradeWorkerTable(IDbRecordset *recordset, int version)
{
    return Steps().Upgrade(recordset, "worker", version);
}
