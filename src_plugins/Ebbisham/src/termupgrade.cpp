/*
 * Brings table term to version 6 through a fixed list of steps, each tied to the version it starts
 * from. One repair, the renumbering, needs a query and a loop, so it runs ahead of that list. The
 * caller gets back the version reached, which is lower than 6 when a step fails.
 */
#include "termupgrade.h"

#include "sqlquote.h"
#include "upgradesteps.h"

#include <QString>
#include <QStringList>

namespace {

const char kCreate[] =
    "CREATE TABLE term (id char(20) NOT NULL PRIMARY KEY, code int(11) default NULL,name char(255) default '',"
    "spell char(20) default '',class int(11) default NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 ";
const char kWidenNumbers[] = "ALTER TABLE term MODIFY class int,MODIFY code int";
const char kSeed[] =
    "INSERT INTO term(id,name,code,spell,class) VALUES('1','洁治费',1,'jzf',16),('2','治疗费',2,'zlf',16),"
    "('3','拔牙费',3,'byf',16),('4','修复费',4,'xff',16),('5','种植牙',5,'zzy',16),('6','加工费',6,'jgf',16),"
    "('7','麻药费',7,'myf',16),('8','西药费',8,'xyf',16),('9','放射费',9,'fsf',16),('A','正畸费',10,'zjf',16),"
    "('B','其他',11,'qt',16)";
const char kWidenId[] = "ALTER TABLE term MODIFY id char(32) NOT NULL default ''";

// Terms without a place (code 0) go behind every numbered one, from 50001 on.
void RenumberUnplacedTerms(IDbRecordset *recordset)
{
    // The ids are read out completely first, because the updates use the same recordset.
    QStringList ids;
    if (recordset->Query("select id from term where code=0") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            ids.append(QString::fromUtf8(recordset->GetField("id")));
    }
    int code = 50000;
    for (const QString &id : ids) {
        // Raised before use, so three unplaced terms get 50001, 50002 and 50003.
        ++code;
        // The id is filled in last, so a percent sign inside it cannot be taken for a placeholder.
        const QString sql = QStringLiteral("update term set code=%1 where id=%2").arg(code).arg(SqlQuote(id));
        recordset->Execute(sql.toUtf8().constData());
    }
}

const CUpgradeSteps &Steps()
{
    using namespace UpgradeStep;
    static const CUpgradeSteps steps({
        {"term", 6, {
            Create(3, 3, {kCreate}),
            At(3, {kWidenNumbers}),
            At(4, {kSeed}),
            At(5, {kWidenId}),
        }},
    });
    return steps;
}

} // namespace

int UpgradeTermTable(IDbRecordset *recordset, int version)
{
    // The renumbering is due at version 3 even when the widening fails.
    if (version == 3)
        RenumberUnplacedTerms(recordset);
    return Steps().Upgrade(recordset, "term", version);
}
