#include "workerupgrade.h"

namespace {

struct UpgradeStep {
    int from;
    int to;
    const char *before;          // run first, its result ignored; may be null
    const char *statement;       // decides whether the version advances
    const char *followUps[3];    // only after the statement succeeded; results ignored
};

// Step 13 clears every branch list: only once its ALTER went through, so
// that a retried step does not wipe the lists entered meanwhile.
const UpgradeStep kSteps[] = {
    {0, 3, nullptr,
     "CREATE TABLE worker(id char(20) NOT NULL default '', number int(11) NOT NULL auto_increment PRIMARY KEY,"
     "name char(20) default '',sex char(2) default '',birthday char(8) default '',origin char(30) default '',"
     "type char(10) default '',branch char(20) default '',position char(20) default '',PID char(20) default '',"
     "education char(20) default '',college char(20) default '',address char(40) default '',zip char(6) default '',"
     "phone char(40) default '',email char(30) default '',note text,KEY `id` (`id`))"
     "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
     {}},
    {3, 4, nullptr, "ALTER TABLE worker ADD bActive bool default '1',ADD date_come char(20) default ''", {}},
    {4, 5, nullptr, "ALTER TABLE worker ADD sort int default 1", {}},
    {5, 6, nullptr, "ALTER TABLE worker ADD mobile char(20) default ''", {}},
    {6, 7, nullptr, "ALTER TABLE worker ADD section char(20) default ''", {}},
    {7, 8, nullptr, "ALTER TABLE worker ADD hospital char(20) default ''", {}},
    {8, 9, "update worker set sort=512 where sort=3", "update worker set sort=16 where sort=5", {}},
    {9, 10, nullptr, "ALTER TABLE worker ADD time_mark char(19) default '',ADD state int(11) default '0'", {}},
    {10, 11, nullptr, "ALTER TABLE worker MODIFY type int(11) NOT NULL default '0'", {}},
    {11, 12, nullptr, "ALTER TABLE worker ADD sequence int(11) NOT NULL default 0", {"UPDATE worker SET sequence=number"}},
    {12, 13, nullptr,
     "ALTER TABLE worker MODIFY id char(32) NOT NULL PRIMARY KEY default '',MODIFY section char(32) NOT NULL default '',"
     "DROP COLUMN number,DROP COLUMN hospital",
     {}},
    {13, 14, nullptr, "ALTER TABLE worker MODIFY section text NOT NULL default ''",
     {"update worker set section=''", "insert term(id,name,code,class) VALUES('xfk','修复科',1,45)",
      "insert term(id,name,code,class) VALUES('zjk','正畸科',1,45)"}},
    {14, 15, nullptr, "ALTER TABLE worker ADD no char(20) NOT NULL default ''", {}},
};

} // namespace

int UpgradeWorkerTable(IDbRecordset *recordset, int version)
{
    for (const UpgradeStep &step : kSteps) {
        if (version != step.from)
            continue;
        if (step.before)
            recordset->Execute(step.before);
        if (!recordset->Execute(step.statement))
            break;
        for (const char *followUp : step.followUps) {
            if (followUp)
                recordset->Execute(followUp);
        }
        version = step.to;
    }
    return version;
}
