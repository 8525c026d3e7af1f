// A new database gets the table as it is now, InnoDB and utf8mb4; the steps
// from 3 on bring older databases' MyISAM tables along. Step 9 indexes owner,
// which every patient switch reads by.
#include "pictureschema.h"

#include "picturerecord.h"

#include "tabledescs.h"
#include "upgradesteps.h"

namespace PictureSchema {

namespace {

using namespace UpgradeStep;

const CUpgradeSteps &PictureSteps()
{
    static const CUpgradeSteps steps({
        {"picture", 11, {
            Create(3, 10, {"CREATE TABLE picture (id char(32) NOT NULL default '' PRIMARY KEY,owner char(32) NOT NULL default '',date char(8) default '',type char(10) default '',note text,ext char(5) NOT NULL default '',Path char(255) default '',param1 char(60) default '',section char(32) NOT NULL default '',reference char(32) NOT NULL default '',graph char(255) default '',ref_sort int(11) default '2',KEY picture_owner (owner)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE picture ADD Path char(255) default '',CHANGE patient owner char(20)"}),
            At(4, {"ALTER TABLE picture ADD param1 char(60) default'',ADD param2 char(60) default '',ADD reference char(60) default ''"}),
            At(5, {"ALTER TABLE picture ADD graph char(255) default''"}),
            At(6, {"ALTER TABLE picture ADD ref_sort int(11) default'2'",
                   "update picture set ref_sort=1 where reference = '' and ref_sort=2"}),
            At(7, {"ALTER TABLE picture MODIFY id char(32) NOT NULL default '',MODIFY owner char(32) NOT NULL default '',MODIFY reference char(32) NOT NULL default ''"}),
            At(8, {"ALTER TABLE picture CHANGE param2 section char(32) NOT NULL default ''", "update picture set section=''"}),
            At(9, {"ALTER TABLE picture ADD INDEX picture_owner (owner)"}),
            // Deleting a picture asks whether another row still names its file.
            // Prefixes keep the keys within the limit of older MyISAM tables.
            At(10, {"ALTER TABLE picture ADD KEY IF NOT EXISTS picture_path (Path(191)),"
                    "ADD KEY IF NOT EXISTS picture_graph (graph(191))"}),
        }},
    });
    return steps;
}

const TABLE_DESC_ROW kPictureRows[] = {
    {"picture", &MakeRecord<CPictureRecord>, "影像资料记录", 1, "date", 2, nullptr, nullptr, "", "owner"},
};

} // namespace

bool IsPictureTable(const char *table)
{
    return PictureSteps().Owns(table);
}

int RegisteredVersion(const char *table)
{
    return PictureSteps().RegisteredVersion(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return PictureSteps().Upgrade(recordset, table, version);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    return ::NewTableDescs(kPictureRows, &RegisteredVersion);
}

} // namespace PictureSchema
