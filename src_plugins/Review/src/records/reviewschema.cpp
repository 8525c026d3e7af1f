// The step tables of the revisits (rules of a step: upgradesteps.h). The
// rules of the first review_config step never survive its second step; the
// last review step marks the revisits of older releases as made from
// treatment records. Number columns default to 0: the server refuses an
// empty text as a number's default whatever its mode.
#include "reviewschema.h"

#include "reviewconfigrecord.h"
#include "reviewrecord.h"

#include "tabledescs.h"
#include "upgradesteps.h"

namespace ReviewSchema {

namespace {

using namespace UpgradeStep;

const CUpgradeSteps &ReviewSteps()
{
    static const CUpgradeSteps steps({
        {"review", 13, {
            Create(4, 4, {"CREATE TABLE review (  id int(8) NOT NULL PRIMARY KEY auto_increment ,  reviewer char(20)  default '' ,  review_date char(10) default '' ,  patient char(20)  default '' ,  treatment_date char(10)  default '' ,  doctor char(20)  default '' ,  contentment int  default '-1' ,  reason text  default '' ,  treatment_id char(20)  default '' ,  revname int  default 0 ,  firstvisit bool  default 0 ,  note text  default ''  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(4, {"ALTER TABLE review ADD visitcon char(50) default ''"}),
            At(5, {"ALTER TABLE review MODIFY id char(32) default ''"}),
            At(6, {"ALTER TABLE review MODIFY reviewer char(32) NOT NULL default '',MODIFY patient char(32) NOT NULL default '',MODIFY doctor char(32) NOT NULL default '',MODIFY treatment_id char(32) NOT NULL default ''"}),
            At(7, {"ALTER TABLE review ADD section char(32) NOT NULL default ''"}),
            At(8, {"ALTER TABLE review MODIFY revname char(32) NOT NULL default ''", "update review set firstvisit = 3"}),
            // Revisits planned from a source, a patient's list, a day's or a span's.
            At(9, {"ALTER TABLE review ADD KEY IF NOT EXISTS treatment_id (treatment_id),ADD KEY IF NOT EXISTS patient (patient),"
                   "ADD KEY IF NOT EXISTS review_date (review_date)"}),
            // The revisit statistics count a branch's span by doctor or reviewer and result from this key alone.
            At(10, {"ALTER TABLE review ADD KEY IF NOT EXISTS branch_span (section, review_date, contentment, doctor, reviewer)"}),
            // A day's or a span's open (or done) revisits are told from the key: through the day alone
            // each of the chain's revisits of the day read a page of the table, the done half too.
            At(11, {"ALTER TABLE review DROP KEY IF EXISTS review_date, ADD KEY review_date (review_date, contentment)"}),
            // The list and the reminder tab read whole revisits of a day: stored in day order the chain's
            // revisits of a day are a few pages, not a page each through the day's key.
            At(12, {"UPDATE review SET review_date='' WHERE review_date IS NULL",
                    "ALTER TABLE review MODIFY review_date char(10) NOT NULL default '', DROP INDEX IF EXISTS `PRIMARY`, "
                    "ADD PRIMARY KEY (review_date, id), ADD UNIQUE KEY IF NOT EXISTS id (id)"}),
        }},
        {"review_config", 5, {
            Create(4, 4, {"CREATE TABLE review_config (  id int(8) NOT NULL PRIMARY KEY auto_increment ,  revname char(20)  default '' ,  revcheck bool default 0 ,  revhalf bool default 0 ,  revspantime int  default 0  ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
                          "INSERT INTO review_config VALUES('1','24小时','1','1','0'),('2','一星期','0','0','7'),('3','半年','1','0','182')"}),
            At(4, {"ALTER TABLE review_config ADD detail text NOT NULL default '',ADD revman tinyint NOT NULL default 0 ,MODIFY id char(32) NOT NULL default ''",
                   "delete from review_config",
                   "INSERT INTO review_config VALUES('1','挂号后回访','0','1','1','','0'),('2','收费后回访','0','2','1','','0')"}),
        }},
    });
    return steps;
}

int RegisteredVersion(const char *table)
{
    return ReviewSteps().RegisteredVersion(table);
}

const TABLE_DESC_ROW kReviewTableRows[] = {
    {.table = "review", .record = &MakeRecord<CReviewRecord>, .caption = "回访记录", .flags = 1,
     .dateColumn = "review_date", .patient = "patient",
     .codes = {NET_REVIEW_ADDED, NET_REVIEW_CHANGED, NET_REVIEW_DELETED}},
    {.table = "review_config", .record = &MakeRecord<CReviewConfigRecord>, .caption = "回访设置", .flags = 2},
};

} // namespace

bool IsReviewTable(const char *table)
{
    return ReviewSteps().Owns(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return ReviewSteps().Upgrade(recordset, table, version);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    return ::NewTableDescs(kReviewTableRows, &RegisteredVersion);
}

} // namespace ReviewSchema
