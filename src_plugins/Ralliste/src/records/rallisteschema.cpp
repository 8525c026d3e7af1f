// The steps of table Ralliste. Step 4 makes a record and its event code
// unique, so that two desks queueing the same change keep one row; step 5
// counts the changes of a row, so a carry marks done only what it carried,
// and keys the waiting rows every carry reads; step 6 counts the carries
// that found no row to read, so a task whose row never appears stops being
// tried; step 7 keeps the server's words for the last carry that failed,
// shown in the view. RallisteStation lists the running transfer stations; RallisteFile
// the picture files copied between this site's store and the head office's.
#include "rallisteschema.h"

#include "rallistefilerecord.h"
#include "rallisterecord.h"
#include "rallistestationrecord.h"

#include "tabledescs.h"
#include "upgradesteps.h"

namespace RallisteSchema {

namespace {

using namespace UpgradeStep;

const CUpgradeSteps &RallisteSteps()
{
    static const CUpgradeSteps steps({
        {"Ralliste", 7, {
            Create(1, 1, {"CREATE TABLE Ralliste(id int(11) NOT NULL auto_increment PRIMARY KEY,appId char(32) NOT NULL default '',token int(11) NOT NULL default 0,bOK bool NOT NULL default 0,time char(19) NOT NULL default '',count int(11) NOT NULL default 0)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE Ralliste ADD bDirect bool NOT NULL default 0"}),
            At(2, {"ALTER TABLE Ralliste ADD domain char(32) NOT NULL default ''"}),
            At(3, {"ALTER IGNORE TABLE Ralliste ENGINE=InnoDB, ADD UNIQUE KEY appToken (appId,token)"}),
            At(4, {"ALTER TABLE Ralliste ADD changes int(11) NOT NULL default 0, ADD KEY waiting (bOK,id)"}),
            At(5, {"ALTER TABLE Ralliste ADD missing int(11) NOT NULL default 0"}),
            At(6, {"ALTER TABLE Ralliste ADD error varchar(255) NOT NULL default ''"}),
        }},
        {"RallisteStation", 1, {
            Create(1, 1, {"CREATE TABLE RallisteStation(id char(32) NOT NULL PRIMARY KEY,host varchar(64) NOT NULL default '',seen datetime NOT NULL)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
        }},
        {"RallisteFile", 1, {
            Create(1, 1, {"CREATE TABLE RallisteFile(way tinyint NOT NULL,source varchar(255) NOT NULL,copy varchar(255) NOT NULL,PRIMARY KEY(way,source),KEY copy(copy))ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
        }},
    });
    return steps;
}

const TABLE_DESC_ROW kRallisteTableRows[] = {
    {"Ralliste", &MakeRecord<CRallisteRecord>, "数据同步记录", TABLE_FLAG_HIDDEN},
    {"RallisteStation", &MakeRecord<CRallisteStationRecord>, "传输站", TABLE_FLAG_HIDDEN},
    {"RallisteFile", &MakeRecord<CRallisteFileRecord>, "传输站文件副本", TABLE_FLAG_HIDDEN},
};

} // namespace

bool IsOwnTable(const char *table)
{
    return RallisteSteps().Owns(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return RallisteSteps().Upgrade(recordset, table, version);
}

int RegisteredVersion(const char *table)
{
    return RallisteSteps().RegisteredVersion(table);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    return ::NewTableDescs(kRallisteTableRows, &RegisteredVersion);
}

} // namespace RallisteSchema
