// The step tables of the member-card tables (rules of a step: upgradesteps.h).
#include "cardschema.h"

#include "cardbalances.h"
#include "cardcode.h"
#include "discountitemrecord.h"
#include "itemtimesrecord.h"
#include "membercatrecord.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tabledescs.h"
#include "tessimorbaserecord.h"
#include "tessimoroperrecord.h"
#include "transactionguard.h"
#include "upgradesteps.h"

#include <QList>
#include <QStringList>


namespace CardSchema {

namespace {

using namespace UpgradeStep;

// "20150731" -> "2015-07-31": a dash before the fifth and, then, the eighth character.
QString DashedDate(QString date)
{
    // The input must be without dashes, because only its length is looked at. A partial date gets
    // just the dashes it has room for: "201507" becomes "2015-07" and "2015" stays as it is.
    if (date.size() > 4)
        date.insert(4, QLatin1Char('-'));
    // Position 7 already counts the dash inserted above: "2015-0731" becomes "2015-07-31".
    if (date.size() > 7)
        date.insert(7, QLatin1Char('-'));
    return date;
}

QString StoredCode(const QString &code)
{
    // After the sentinels are removed, the two characters with a meaning inside a MySQL string
    // literal are replaced by lookalikes, so A\1' is stored as A/1`. Both card tables go through
    // here, which keeps their codes comparable.
    QString clean = CardCode::StripSentinels(code);
    clean.replace(QLatin1Char('\\'), QLatin1Char('/'));
    clean.replace(QLatin1Char('\''), QLatin1Char('`'));
    return clean;
}

// Card numbers without reader sentinels, dates with dashes; always done.
bool NormaliseRows(IDbRecordset *recordset, const char *table, const char *dateColumn)
{
    // All rows are collected first, because the updates run on the same recordset and would end
    // the reading loop.
    QList<QStringList> rows;
    if (Recordset::Query(recordset, QStringLiteral("select id, code, %1 from %2").arg(dateColumn, table)) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            rows.append({Recordset::Field(recordset, "id"), Recordset::Field(recordset, "code"),
                         Recordset::Field(recordset, dateColumn)});
    }
    for (const QStringList &row : rows) {
        // The values are filled in by one arg call, which replaces all markers in a single pass.
        // With chained calls a card number containing "%4" would itself be taken for a marker.
        Recordset::Execute(recordset, QStringLiteral("update %1 set code=%2,%3=%4 where id=%5")
                                          .arg(table, SqlQuote(StoredCode(row[1])), dateColumn,
                                               SqlQuote(DashedDate(row[2])), SqlQuote(row[0])));
    }
    return true;
}

// Old rows named the patient by record number or old number.
bool LinkPatients(IDbRecordset *recordset)
{
    QList<QStringList> rows;
    // Values of 11 bytes or more are taken to be patient ids already and are left alone.
    if (Recordset::Query(recordset, QStringLiteral("select id, patientid from tessimorbase WHERE LENGTH(patientid) < 11")) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            rows.append({Recordset::Field(recordset, "id"), Recordset::Field(recordset, "patientid")});
    }
    for (const QStringList &row : rows) {
        // An empty number would match any patient without one.
        if (row[1].isEmpty())
            continue;
        // The marker %1 occurs twice and is filled with the same number in both places. A card
        // whose number matches no patient keeps its old value.
        if (Recordset::Query(recordset, QStringLiteral("select id from patient where number=%1 or str1=%1")
                                            .arg(SqlQuote(row[1]))) <= 0)
            continue;
        // If several patients match, the first row returned is taken. It has to be read before the
        // update reuses the recordset.
        const QString patient = Recordset::Field(recordset, "id");
        Recordset::Execute(recordset, QStringLiteral("update tessimorbase set patientid=%1 where id=%2")
                                          .arg(SqlQuote(patient), SqlQuote(row[0])));
    }
    return true;
}

// Points per money unit from the old fee and points of a card type.
bool PointRatios(IDbRecordset *recordset)
{
    // Has to run while membercat still has fee and npoints, as step 2 drops both. The ratio is
    // written into cardfee, the column that the same step renames to pointRatio.
    QList<QStringList> rows;
    if (Recordset::Query(recordset, QStringLiteral("select id, fee, npoints from membercat")) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            rows.append({Recordset::Field(recordset, "id"), Recordset::Field(recordset, "fee"),
                         Recordset::Field(recordset, "npoints")});
    }
    for (const QStringList &row : rows) {
        const double fee = row[1].toDouble();
        const double points = row[2].toDouble();
        // A type with a fee of 200 and 100 points gets 0.5. A fee below 1 or points below 0.1 give
        // no usable ratio, and the default of 0.1 is used; this also rules out a division by zero.
        const double ratio = points >= 0.1 && fee >= 1 ? points / fee : 0.1;
        Recordset::Execute(recordset, QStringLiteral("update membercat set cardfee=%1 where id=%2")
                                          .arg(QString::number(ratio, 'f', 2), SqlQuote(row[0])));
    }
    return true;
}

// Built on the first call and kept for the life of the program, so every function here works on
// the same steps. In each table the number after the name is one more than that of its last step;
// a new step at the end has to raise it too.
const CUpgradeSteps &Steps()
{
    // Several steps depend on their order. Operations are linked to cards by code in tessimoroper
    // step 8, after step 3 has cleaned the codes. In membercat step 4 feeratio turns from a
    // reduction into the remaining share, 20 becoming 80, so a second run would turn it back. In
    // discount_item step 1 a radio of 0.85 moves to sum, and radio becomes 1, before the column is
    // narrowed to whole numbers; sum is assigned first because MySQL works through the assignments
    // from left to right.
    static const CUpgradeSteps steps({
        {"tessimorbase", 13, {
            Create(3, 3, {"CREATE TABLE tessimorbase (id char(20) NOT NULL,patientid char(20) DEFAULT '',name char(20) DEFAULT '',card char(20) DEFAULT '',phone char(20) DEFAULT '',address char(50) DEFAULT '',cardmaterial char(20) DEFAULT '',membercat char(20) DEFAULT '',startdate char(20) DEFAULT '',cardid char(32) NOT NULL,code char(20) NOT NULL,subagen char(20) DEFAULT '',curcurrency double DEFAULT 0,consumeall double DEFAULT 0,state int(11) DEFAULT 0,lastdate char(20) DEFAULT '',birthday char(20) DEFAULT '',npoints int(11) DEFAULT 0, PRIMARY KEY (id),KEY cardid (cardid)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            Always(3, {}, [](IDbRecordset *rs) { return NormaliseRows(rs, "tessimorbase", "lastdate"); }),
            Always(4, {}, &LinkPatients),
            At(5, {"ALTER TABLE tessimorbase MODIFY id char(32) NOT NULL default '',MODIFY patientid char(32) NOT NULL default '',MODIFY membercat char(32) NOT NULL default ''"}),
            At(6, {"ALTER TABLE tessimorbase ADD bonus DOUBLE NOT NULL DEFAULT 0  , ADD saleman CHAR(32) NOT NULL DEFAULT ''  ,ADD costprice DOUBLE NOT NULL DEFAULT 0  ,ADD password CHAR(20) NOT NULL DEFAULT ''  "}),
            At(7, {"ALTER TABLE tessimorbase CHANGE subagen section char(32) NOT NULL default ''", "update tessimorbase set section=''"}),
            At(8, {"ALTER TABLE tessimorbase ADD enddate char(20) NOT NULL default ''"}),
            At(9, {"ALTER TABLE tessimorbase MODIFY curcurrency double NOT NULL default 0,MODIFY consumeall double NOT NULL default 0,MODIFY bonus double NOT NULL default 0"}),
            // Room for a password hash; every swipe reads the card by its number.
            At(10, {"ALTER TABLE tessimorbase MODIFY password varchar(128) NOT NULL default '',ADD KEY code (code)"}),
            // The charge dialog reads the patient's cards in use.
            At(11, {"ALTER TABLE tessimorbase ADD KEY IF NOT EXISTS patientid (patientid, state)"}),
            // 会员管理 opens on the cards used in the last days.
            At(12, {"ALTER TABLE tessimorbase ADD KEY IF NOT EXISTS lastdate (lastdate)"}),
        }},
        {"tessimoroper", 15, {
            Create(3, 3, {"CREATE TABLE tessimoroper (id char(20) NOT NULL,cardid char(32) NOT NULL,code char(20) DEFAULT '',subagen char(20) DEFAULT '',operdate char(20) DEFAULT '',patientid char(32) DEFAULT '',opertype int(11) DEFAULT 0,operfee double DEFAULT 0,PRIMARY KEY (id),KEY cardid (cardid)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            Always(3, {}, [](IDbRecordset *rs) { return NormaliseRows(rs, "tessimoroper", "operdate"); }),
            At(4, {"ALTER TABLE tessimoroper ADD points int(11) NOT NULL default 0,ADD consumefee float NOT NULL default 0.0"}),
            At(5, {"ALTER TABLE tessimoroper ADD note char(60) NOT NULL default ''"}),
            At(6, {"ALTER TABLE tessimoroper MODIFY id char(32) NOT NULL default '',MODIFY patientid char(32) NOT NULL default ''"}),
            At(7, {"ALTER TABLE tessimoroper ADD operbonus DOUBLE NOT NULL DEFAULT 0 ,ADD receipt varchar(32) default ''"}),
            At(8, {"update tessimoroper as a, tessimorbase as b set a.cardid = b.id where a.code = b.code"}),
            At(9, {"ALTER TABLE tessimoroper ADD cash DOUBLE NOT NULL DEFAULT 0 ,ADD bank DOUBLE NOT NULL DEFAULT 0 ,ADD saleman char(32) NOT NULL DEFAULT '' , ADD receiver char(32) NOT NULL DEFAULT ''"}),
            At(10, {"ALTER TABLE tessimoroper CHANGE subagen section char(32) NOT NULL default ''", "update tessimoroper set section=''"}),
            At(11, {"ALTER TABLE tessimoroper ADD fact_ybcard DOUBLE NOT NULL DEFAULT 0 ,ADD fact_gift DOUBLE NOT NULL DEFAULT 0 ,ADD other1 DOUBLE NOT NULL DEFAULT 0 ,ADD other2 DOUBLE NOT NULL DEFAULT 0 ,ADD other3 DOUBLE NOT NULL DEFAULT 0 ,ADD other4 DOUBLE NOT NULL DEFAULT 0 ,ADD other5 DOUBLE NOT NULL DEFAULT 0 "}),
            At(12, {"ALTER TABLE tessimoroper MODIFY operfee double NOT NULL default 0,MODIFY operbonus double NOT NULL default 0,MODIFY cash double NOT NULL default 0,MODIFY bank double NOT NULL default 0,MODIFY fact_ybcard double NOT NULL default 0,MODIFY fact_gift double NOT NULL default 0,MODIFY other1 double NOT NULL default 0,MODIFY other2 double NOT NULL default 0,MODIFY other3 double NOT NULL default 0,MODIFY other4 double NOT NULL default 0,MODIFY other5 double NOT NULL default 0,MODIFY consumefee double NOT NULL default 0"}),
            // The operation log reads a span of dates.
            At(13, {"ALTER TABLE tessimoroper ADD KEY operdate (operdate)"}),
            // Voiding, reopening and repairing a receipt find its card operations by receipt.
            At(14, {"ALTER TABLE tessimoroper ADD KEY IF NOT EXISTS receipt (receipt)"}),
        }},
        {"membercat", 6, {
            Create(1, 1, {"CREATE TABLE `membercat` (`id` char(20) NOT NULL default '',`catname` char(20) NOT NULL default '',`cardfee` double default '0',`validdate` char(20) default '',`fee` double default '0',`npoints` int(11) default '0',`feeratio` double default '0',`btimelim` tinyint(1) default '0',`timelimfrom` char(20) default '',`timelimto` char(20) default '',`btimeslim` tinyint(1) default '0',`timeslimcat` char(20) default '',`timeslim` int(11) default '0',`bfeelim` tinyint(1) default '0',`feelimcat` char(20) default '',`feelim` double default '0',PRIMARY KEY  (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            Always(1, {}, &PointRatios),
            At(2, {"ALTER TABLE membercat CHANGE cardfee pointRatio double NOT NULL default 0.1,DROP COLUMN validdate,DROP COLUMN fee,DROP COLUMN npoints,DROP COLUMN btimelim,DROP COLUMN timelimfrom,DROP COLUMN timelimto,DROP COLUMN btimeslim,DROP COLUMN timeslimcat,DROP COLUMN timeslim,DROP COLUMN bfeelim,DROP COLUMN feelimcat,DROP COLUMN feelim"}),
            At(3, {"ALTER TABLE membercat MODIFY id char(32) NOT NULL default ''"}),
            At(4, {"ALTER TABLE membercat ADD type TINYINT DEFAULT 0,ADD start varchar(19) NOT NULL DEFAULT '',ADD end varchar(19) NOT NULL DEFAULT '' ,ADD times SMALLINT NOT NULL DEFAULT 0 ,ADD used_times SMALLINT NOT NULL DEFAULT 0 ,ADD bRound TINYINT NOT NULL DEFAULT 0 ,ADD bActive TINYINT NOT NULL DEFAULT 0 ,ADD bEdit TINYINT NOT NULL DEFAULT 0 ,ADD max float NOT NULL DEFAULT 0 ",
                   "update membercat set type=10, bEdit=1,bActive=1,feeratio = 100-feeratio"}),
            ToDouble(5, "membercat", {"max"}),
        }},
        {"discount_item", 3, {
            Create(1, 1, {"CREATE TABLE discount_item (id char(32) NOT NULL PRIMARY KEY,type SMALLINT NOT NULL DEFAULT 0,item char(100) NOT NULL DEFAULT '',itemid char(32) NOT NULL DEFAULT '',times SMALLINT NOT NULL DEFAULT 0,span SMALLINT NOT NULL DEFAULT 0,radio float NOT NULL DEFAULT 0,sum float NOT NULL DEFAULT 0,plan char(32) NOT NULL DEFAULT '' ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"update discount_item set sum=radio, radio=1 where sum < 0.001", "ALTER TABLE discount_item MODIFY radio SMALLINT default 0"}),
            ToDouble(2, "discount_item", {"sum"}),
        }},
        {"item_times", 3, {
            Create(1, 1, {"CREATE TABLE item_times (id char(32) NOT NULL PRIMARY KEY,plan char(32) NOT NULL DEFAULT '',item char(32) NOT NULL DEFAULT '',card char(32) NOT NULL DEFAULT '',cardcode char(32) NOT NULL DEFAULT '',receipt char(32) NOT NULL DEFAULT '',times SMALLINT NOT NULL DEFAULT 0,span char(32) NOT NULL DEFAULT '', operdate char(19) NOT NULL DEFAULT '' ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE item_times ADD section char(32) NOT NULL default ''"}),
            // A receipt's uses are read on every save, reopen and void; a limited
            // line sums the uses of one item on one card in one span.
            At(2, {"ALTER TABLE item_times ADD KEY IF NOT EXISTS receipt (receipt),"
                   "ADD KEY IF NOT EXISTS item_card_span (item,card,span)"}),
        }},
    });
    return steps;
}

// A plain function, so that its address can be handed to the builder of the table descriptions.
int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

// Names the same five tables as Steps(), and a table added to one list belongs in the other. The
// last group holds the messages for an added, a changed and a deleted row; the 0 for tessimoroper
// means that a changed operation has none. The shorter rows leave their remaining members at the
// defaults.
const TABLE_DESC_ROW kRows[] = {
    {"tessimorbase", &MakeRecord<CTessimorbaseRecord>, "会员卡信息", 1, "startdate", 1, nullptr, nullptr, "", "",
     {NET_CARD_ADDED, NET_CARD_CHANGED, NET_CARD_DELETED}},
    {"tessimoroper", &MakeRecord<CTessimoroperRecord>, "会员操作记录", 1, "operdate", 1, nullptr, nullptr, "", "",
     {NET_CARD_OPERATION_ADDED, 0, NET_CARD_OPERATION_DELETED}},
    {"membercat", &MakeRecord<CMembercatRecord>, "会员卡类型", 26},
    {"discount_item", &MakeRecord<CDiscountItemRecord>, "折扣条目", 10},
    {"item_times", &MakeRecord<CItemTimesRecord>, "折扣计数", 9},
};

} // namespace

bool IsCardTable(const char *table)
{
    return Steps().Owns(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    // The leading :: selects the global function, which has the same name as this one.
    return ::NewTableDescs(kRows, &RegisteredVersion);
}

// Replays a card's operations and corrects the card row if it disagrees. It needs the caller's
// transaction, since the locks taken by the two reads must last until the update. False means that
// the card is missing, a read failed or the update failed; a card that was already right gives
// true with *changed false. The pointer may be null.
bool SumFigures(IDbRecordset *rs, const QString &id, bool *changed)
{
    // The card row is locked before its operations are read. Two repairs of the same card
    // therefore wait for each other here, and the figures compared below belong together.
    if (Recordset::Query(rs, QStringLiteral("select curcurrency,bonus,consumeall,npoints from tessimorbase where id=%1 "
                                            "FOR UPDATE")
                                 .arg(SqlQuote(id)))
        <= 0)
        return false;
    // Taken out of the recordset now, because SumOperations runs its own query on the same rs.
    const CCardBalances stored = CCardBalances::OfCardRow(rs);
    CCardBalances summed;
    if (!summed.SumOperations(rs, id))
        return false;
    // The tolerance is wider than the rounding of the update below: six decimals lose at most
    // 0.0000005, while a difference counts from 0.00001. A card just repaired is therefore not
    // found different on the next run.
    const bool differs = summed.Differs(stored);
    if (changed)
        *changed = differs;
    // Fixed notation with six decimals keeps large amounts exact: by default 1234567.5 would be
    // written as 1.23457e+06 and lose its last digits.
    const QString sql = QStringLiteral("update tessimorbase set curcurrency=%1, bonus=%2,consumeall=%3,npoints=%4 where id=%5")
                            .arg(summed.Money(), 0, 'f', 6)
                            .arg(summed.Bonus(), 0, 'f', 6)
                            .arg(summed.Consumption(), 0, 'f', 6)
                            .arg(summed.Points())
                            .arg(SqlQuote(id));
    // A card whose figures agree is not written at all.
    return !differs || Recordset::Execute(rs, sql);
}

namespace {

// One card in a transaction of its own.
bool RepairCard(IDbRecordset *rs, const QString &id)
{
    // True only when a correction was stored; a card that was right gives false as well, as there
    // is nothing to keep. The flag lives inside the lambda so that a repeated run starts with a
    // fresh one.
    return CTransactionGuard::Run(rs, [&] {
        bool changed = false;
        return SumFigures(rs, id, &changed) && changed;
    });
}

} // namespace

int RepairBalances(IDbRecordset *rs)
{
    // The ids are read completely before the first repair, which uses the same recordset for its
    // own queries.
    QStringList ids;
    if (Recordset::Query(rs, QStringLiteral("select id from tessimorbase")) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            ids << Recordset::Field(rs, "id");
    }
    int changed = 0;
    // Each card has its own transaction, so its locks are held only for its own repair and a
    // failure leaves the cards already corrected as they are. Cards that were right and cards that
    // failed are both left out of the count.
    for (const QString &id : ids) {
        if (RepairCard(rs, id))
            ++changed;
    }
    return changed;
}

} // namespace CardSchema
