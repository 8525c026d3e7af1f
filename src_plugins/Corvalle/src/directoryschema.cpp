// The step tables of the directory (rules of a step: upgradesteps.h). The
// root "本地" comes with the table; partners of older releases (terms of
// class 24 and existing plant rows) become organisations under it once.
#include "directoryschema.h"

#include "domainrecord.h"
#include "plantrecord.h"

#include "sqlquote.h"
#include "tabledescs.h"
#include "upgradesteps.h"

#include <QList>
#include <QPair>
#include <QString>

namespace DirectorySchema {

namespace {

using namespace UpgradeStep;
using IdName = QPair<QString, QString>;

// Copies the whole result into a list first, because the callers then run their inserts on the
// same recordset. A query that fails or finds nothing gives an empty list, which makes their loops
// do nothing.
QList<IdName> ReadIdNames(IDbRecordset *recordset, const char *sql)
{
    QList<IdName> rows;
    if (recordset->Query(sql) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            rows.append({QString::fromUtf8(recordset->GetField("id")), QString::fromUtf8(recordset->GetField("name"))});
    }
    return rows;
}

// Either table may be missing at this moment; what cannot be copied is left.
bool TakeOverPartners(IDbRecordset *recordset)
{
    // Terms go into plant first, since the second loop reads plant back and so picks up both these
    // rows and the ones already there.
    for (const IdName &term : ReadIdNames(recordset, "select id,name from term where class=24")) {
        const QString sql = QStringLiteral("insert into plant(id,name,class) values(%1,%2,1)")
                                .arg(SqlQuote(term.first), SqlQuote(term.second));
        // The result is ignored on purpose of the rule above: an id that plant already holds is
        // rejected by its primary key, and the remaining terms are still copied.
        recordset->Execute(sql.toUtf8().constData());
    }
    for (const IdName &plant : ReadIdNames(recordset, "select id,name from plant")) {
        // Class 2 is an organisation, and parent '1' is the root row that the same upgrade step
        // inserts.
        const QString sql = QStringLiteral("insert into domain(id,name,class,parent) values(%1,%2,2,'1')")
                                .arg(SqlQuote(plant.first), SqlQuote(plant.second));
        recordset->Execute(sql.toUtf8().constData());
    }
    return true;
}

// The organisation type moves into the upper half of the node's class.
bool PackClasses(IDbRecordset *recordset)
{
    struct Row {
        QString id;
        int packed;
    };
    QList<Row> rows;
    // The join returns only nodes with a plant row, so regions and the root without one keep their
    // class unchanged. The rows are collected before the updates reuse the recordset.
    if (recordset->Query("select domain.id as id, domain.class as class, plant.class as type from domain, plant "
                         "where domain.id=plant.id") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            const int kind = QString::fromUtf8(recordset->GetField("class")).toInt();
            const int type = QString::fromUtf8(recordset->GetField("type")).toInt();
            // Type 1 and kind 2 give (1 << 16) | 2 = 65538. Masking the old class to its lower
            // half makes a repeat harmless: 65538 & 0xFFFF is 2 again, and the same value results.
            rows.append({QString::fromUtf8(recordset->GetField("id")), ((type & 0xFFFF) << 16) | (kind & 0xFFFF)});
        }
    }
    for (const Row &row : rows) {
        const QString sql = QStringLiteral("update domain set class=%1 where id=%2").arg(row.packed).arg(SqlQuote(row.id));
        recordset->Execute(sql.toUtf8().constData());
    }
    return true;
}

const CUpgradeSteps &Steps()
{
    // Built once, at the first call, and shared by RegisteredVersion, IsDirectoryTable and
    // Upgrade, so all three work from the same tables and steps. A changed column needs a further
    // step here, as databases already past an earlier step do not get its statements again.
    static const CUpgradeSteps steps({
        {"plant", 7, {
            Create(3, 3, {"CREATE TABLE plant(id char(20) NOT NULL PRIMARY KEY, name char(40) default '',bank char(30) default '',account char(20) default '',address char(40) default '',zip char(6) default '',phone char(40) default '',contact char(20) default '',email char(30) default '',website char(20) default '',note text)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE plant ADD mobile char(20) default ''"}),
            At(4, {"ALTER TABLE plant modify account char(32) default ''"}),
            At(5, {"ALTER TABLE plant ADD class int(11) default '1'"}),
            At(6, {"ALTER TABLE plant MODIFY id char(32) NOT NULL default ''"}),
            At(7, {"ALTER TABLE plant ADD code char(3) NOT NULL default ''"}),
        }},
        {"domain", 3, {
            Create(1, 1, {"CREATE TABLE domain(id char(40) NOT NULL PRIMARY KEY,parent char(40) default '',name char(40) default '',class int(11) default 0,attribute int(11) default 0)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"insert into domain(id,name,class,attribute) values('1','本地',1,1)"}, &TakeOverPartners),
            At(2, {"ALTER TABLE domain ADD code char(3) NOT NULL default ''"}),
            // Done whatever the updates give.
            At(3, {}, &PackClasses),
        }},
    });
    return steps;
}

int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

// The table names must match those in Steps, because RegisteredVersion looks up each version there
// by name.
const TABLE_DESC_ROW kRows[] = {
    {"domain", &MakeRecord<CDomainRecord>, "域", TABLE_FLAG_BASIC},
    {"plant", &MakeRecord<CPlantRecord>, "机构", TABLE_FLAG_BASIC},
};

} // namespace

// OnTableUpgrade uses this to pass over tables that belong to other modules before it leases a
// recordset.
bool IsDirectoryTable(const char *table)
{
    return Steps().Owns(table);
}

// The returned number is what OnTableUpgrade hands back to the host as the table's version.
int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    // The leading :: selects the shared helper and not this function of the same name. The caller
    // passes the descriptors on to the registry, which owns them from then on.
    return ::NewTableDescs(kRows, &RegisteredVersion);
}

} // namespace DirectorySchema
