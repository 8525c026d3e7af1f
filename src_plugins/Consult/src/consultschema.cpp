// The step table of consult (rules of a step: upgradesteps.h): an integer key
// at first, then a text id of 20 and later 32 characters, the branch last.
#include "consultschema.h"

#include "consultrecord.h"

#include "tabledescs.h"
#include "upgradesteps.h"

namespace ConsultSchema {

namespace {

using namespace UpgradeStep;

// A function-local static, so the table is built at the first call and then shared: ownership,
// registered version and upgrade all answer from the same steps. A column added by a further step
// also needs an entry in CConsultRecord::GetFieldList before records can carry it.
const CUpgradeSteps &ConsultSteps()
{
    static const CUpgradeSteps steps({
        {"consult", 4, {
            Create(1, 1, {"CREATE TABLE `consult` (`id` int(11) NOT NULL AUTO_INCREMENT,`date` char(20) NOT NULL DEFAULT '',`patient` char(20) NOT NULL DEFAULT '',`doctor` char(20) NOT NULL DEFAULT '',`consult_question` text NOT NULL DEFAULT '',`consult_answer` text NOT NULL DEFAULT '',`result` int(11) NOT NULL DEFAULT 0,`reson` char(200) NOT NULL DEFAULT '',PRIMARY KEY (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE consult ADD consulter char(20) NOT NULL default '',ADD aim char(200) NOT NULL default '',ADD nextDate char(10) NOT NULL default '',DROP PRIMARY KEY,MODIFY id char(20) NOT NULL PRIMARY KEY"}),
            At(2, {"ALTER TABLE consult MODIFY id char(32) NOT NULL default '',MODIFY patient char(32) NOT NULL default '',MODIFY doctor char(32) NOT NULL default '',MODIFY consulter char(32) NOT NULL default ''"}),
            At(3, {"ALTER TABLE consult ADD section char(32) NOT NULL default ''"}),
        }},
    });
    return steps;
}

// Wraps the lookup as a plain function, because the descriptors below take its address.
int ConsultRegisteredVersion(const char *table)
{
    return ConsultSteps().RegisteredVersion(table);
}

// The three network events stand in the order added, changed, deleted.
const TABLE_DESC_ROW kConsultRows[] = {
    {"consult", &MakeRecord<CConsultRecord>, "咨询记录", 1, "date", 1, nullptr, nullptr, "", "patient",
     {NET_CONSULT_ADDED, NET_CONSULT_CHANGED, NET_CONSULT_DELETED}},
};

} // namespace

// Goes by the step table, so a table without steps there is not this module's.
bool IsConsultTable(const char *table)
{
    return ConsultSteps().Owns(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return ConsultSteps().Upgrade(recordset, table, version);
}

// The leading :: names the shared helper in the global namespace, not this function of the same
// name.
std::vector<TABLE_DESC *> NewTableDescs()
{
    return ::NewTableDescs(kConsultRows, &ConsultRegisteredVersion);
}

} // namespace ConsultSchema
