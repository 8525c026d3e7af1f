// The step tables of the two registers (rules of a step: upgradesteps.h). The
// disinfection categories and methods come into the term table with the
// disinfection table; they may be there already, so that insert is not checked.
#include "registerschema.h"

#include "devicemaintenancerecord.h"
#include "disinfectionrecord.h"

#include "tabledescs.h"
#include "upgradesteps.h"

namespace RegisterSchema {

namespace {

using namespace UpgradeStep;

// Built on the first call and shared by the functions below, so the version a table is registered
// with and the steps leading there come from one list.
const CUpgradeSteps &Steps()
{
    // The number after a table's name is the version its steps end at. A device_maintenance at 0
    // is created, widened and given a double cost, ending at 3; one at 1 skips the creation and
    // gets the other two.
    static const CUpgradeSteps steps({
        {"device_maintenance", 3, {
            Create(1, 1, {"CREATE TABLE device_maintenance(id char(20) NOT NULL PRIMARY KEY, title char(40) default '',level int(11) default '-1',principal char(20) default '',date_send char(10) default '',date_regist char(10) default '',date_finish char(10) default '',approver char(20) default '',register char(20) default '',result char(100) default '',state int(11) default '-1',cost float default '0',description text)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE device_maintenance MODIFY id char(32) NOT NULL default '',MODIFY register char(32) NOT NULL default ''"}),
            ToDouble(2, "device_maintenance", {"cost"}),
        }},
        {"disinfection", 2, {
            Create(1, 1, {"CREATE TABLE disinfection(id char(20) NOT NULL PRIMARY KEY, sort char(20) default '',method char(20) default '',title char(40) default '',principal char(20) default '',date char(10) default '',date_regist char(10) default '',register char(20) default '',description text)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
                          "INSERT INTO term(id,code,name,spell,class) VALUES('20100916001',1,'小型器械','xxqx',32),('20100916002',2,'大型设备消毒','dxsbxd',32),('20100916003',3,'拔牙器械','byqx',32),('20100916004',4,'棉花敷料','mhfl',32),('20100916005',5,'其它','qt',32),('20100916011',1,'消毒液浸泡','xdyqp',33),('20100916012',2,'高温高压灭菌','gwgymj',33),('20100916013',3,'紫外线照射消毒','zwxzsxd',33),('20100916014',4,'其它','qt',33)"}),
            At(1, {"ALTER TABLE disinfection MODIFY id char(32) NOT NULL default '',MODIFY sort char(32) NOT NULL default '',MODIFY method char(32) NOT NULL default '',MODIFY principal char(32) NOT NULL default '',MODIFY register char(32) NOT NULL default ''"}),
        }},
    });
    return steps;
}

// Passed as a function pointer to the descriptor builder, so kRows needs no version numbers of its
// own that could drift from the steps.
int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

// The names must match those in Steps(), since the version is looked up by name. The order of the
// rows is the order in which the tables are registered.
const TABLE_DESC_ROW kRows[] = {
    {"device_maintenance", &MakeRecord<CDeviceMaintenanceRecord>, "器械维修", TABLE_FLAG_BUSINESS, "date_regist", 2},
    {"disinfection", &MakeRecord<CDisinfectionRecord>, "消毒登记", TABLE_FLAG_BUSINESS, "date_regist", 2},
};

} // namespace

// Letter case does not matter: DEVICE_MAINTENANCE is taken for device_maintenance.
bool IsRegisterTable(const char *table)
{
    return Steps().Owns(table);
}

// A failed step does not advance the version: a disinfection table that already exists while the
// version is 0 makes the creation fail, and 0 comes back.
int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    // The leading :: names the shared function outside this namespace, which takes the rows and
    // the version lookup.
    return ::NewTableDescs(kRows, &RegisteredVersion);
}

} // namespace RegisterSchema
