// The step tables of the stock tables (rules of a step: upgradesteps.h).
// Tables are created InnoDB/utf8mb4 like every table of the system. Steps
// whose success depends on more than one statement (the copies from the old
// drug tables, the drug category) run here between two runs of the shared
// runner, which stops at a version it has no step for.
#include "storeschema.h"

#include "sqlquote.h"
#include "storetermrecord.h"
#include "upgradesteps.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace StoreSchema {

namespace {

using namespace UpgradeStep;

// The item names a ledger line keeps from the time of its operation.
bool FillLedgerNames(IDbRecordset *recordset)
{
    // The rows are collected before the first update because the updates run on the same recordset
    // that holds the select result. QString::fromUtf8 copies the bytes, so the list does not
    // depend on the recordset once it moves on.
    QList<QPair<QString, QString>> rows;
    // The join returns only ledger lines whose res matches an item in resCode; a line whose item
    // is gone is not in the result and keeps the empty name that the step's ALTER statement gave
    // it.
    if (recordset->Query("select resInfo.id as id, resCode.name as name from resInfo, resCode where resInfo.res = resCode.id") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            rows.append({QString::fromUtf8(recordset->GetField("id")), QString::fromUtf8(recordset->GetField("name"))});
    }
    for (const auto &[id, name] : rows) {
        // The two-argument arg() fills both places in one pass, so an item name that itself
        // contains %2 stays as it is; with two chained arg() calls the id would be put into the
        // name. The template has no quotation marks, so SqlQuote has to supply them.
        const QString sql = QStringLiteral("update resInfo set name=%1 where id=%2").arg(SqlQuote(name), SqlQuote(id));
        recordset->Execute(sql.toUtf8().constData());
    }
    return true;
}

// Gives the old drug lines the name, unit, size and package of their drug, as part of step 2 of
// MedicineInfo. The four columns come from the ALTER statement of the same step, so this cannot
// run before it. The method is that of FillLedgerNames: join, collect, then update line by line.
// The later copy into resInfo reads name, unit and size from these columns, not from MedicineCode.
bool FillLegacyLineNames(IDbRecordset *recordset)
{
    // The append below fills the members by position, and as all five are text the compiler cannot
    // notice a swap: the order has to stay id, name, unit, size, package.
    struct Row {
        QString id, name, unit, size, package;
    };
    QList<Row> rows;
    if (recordset->Query("select MedicineInfo.id as id, MedicineCode.name as name,MedicineCode.package as package, MedicineCode.unit as unit, MedicineCode.size as size from MedicineInfo, MedicineCode where MedicineInfo.resid = MedicineCode.id") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            // Reads from the row the recordset stands on at the moment of the call, so all five
            // calls have to come before MoveNext. The argument is the alias given in the select.
            auto field = [&](const char *column) { return QString::fromUtf8(recordset->GetField(column)); };
            rows.append({field("id"), field("name"), field("unit"), field("size"), field("package")});
        }
    }
    for (const Row &row : rows) {
        // The placeholder numbers follow the argument order, so %4 is the package and %5 the id.
        // One arg() call for all five, for the same reason as in FillLedgerNames.
        const QString sql = QStringLiteral("update MedicineInfo set name=%1,unit=%2,size=%3,package=%4 where id=%5")
                                .arg(SqlQuote(row.name), SqlQuote(row.unit), SqlQuote(row.size), SqlQuote(row.package), SqlQuote(row.id));
        recordset->Execute(sql.toUtf8().constData());
    }
    return true;
}

// The old drug categories (terms of class 22) under the top category "药品",
// whose code the step's first statement chose.
bool CopyDrugCategories(IDbRecordset *recordset)
{
    // The code of the top category, the row with id '0'. Without that row it stays 0, and the
    // terms then keep their old codes.
    int base = 0;
    if (recordset->Query("select code from store_term where id='0'") > 0)
        base = QByteArray(recordset->GetField("code")).toInt();
    struct Term {
        QString id, name;
        int code;
    };
    QList<Term> terms;
    if (recordset->Query("select id,code,name from term where class=22") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            terms.append({QString::fromUtf8(recordset->GetField("id")), QString::fromUtf8(recordset->GetField("name")),
                          QByteArray(recordset->GetField("code")).toInt()});
    }
    CStoreTermRecord record(recordset);
    for (const Term &term : terms) {
        // The one record object is used again for each term, so it is cleared first and no value
        // of the previous term goes into the next insert.
        record.Clear();
        record.SetId(term.id);
        record.SetName(term.name);
        record.SetParent(QStringLiteral("0"));
        record.SetState(0);
        // Moving the codes up by base keeps the drug categories apart from the codes copied from
        // class 13. If the highest of those is 12, the top category gets 13, and an old drug code
        // 4 becomes 17. This relies on old codes above 0, since a code of 0 would equal that of
        // the top category.
        record.SetCode(term.code + base);
        record.Insert();
    }
    recordset->Execute("update plant set class=3 where class=2");
    return true;
}

// Built on the first call and then kept until the program ends, so RegisteredVersion, IsStoreTable
// and Upgrade read the same table and the returned reference stays valid.
const CUpgradeSteps &Steps()
{
    // The number beside a table name equals the highest step in its list, such as 20 for resCode,
    // and is 0 for requisition, which has only a Create entry. A new step has to raise it too. The
    // numbers have a gap only where a copy belongs: 13 in resInfo, 9 in rescode_mx, 4 in
    // store_sheet. The gap makes the runner stop so that Upgrade can do the copy; a step put there
    // would keep the copy from running. Later steps, such as 17 of resInfo, work on the copied
    // rows too.
    static const CUpgradeSteps steps({
        {"resCode", 20, {
            Create(3, 5, {"CREATE TABLE resCode ( id char(20) NOT NULL default '',  number int(11) NOT NULL auto_increment PRIMARY KEY, name char(30) default '', unit char(10) default '', size char(20) default '', min int(11) default '0', max int(11) default '0', price float default '0', balance float default '0', quantity float default '0', note text, class char(20) default '', spell char(20) default '',  balance2 float default '0', KEY `id` (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE resCode ADD class char(20) default '',ADD spell char(20) default ''"}),
            At(4, {"ALTER TABLE resCode ADD balance2 float default '0'"}),
            At(5, {"ALTER TABLE resCode ADD CheckDate tinyint(1) default '1'"}),
            At(6, {"ALTER TABLE resCode ADD plant char(100) default ''"}),
            At(7, {"ALTER TABLE resCode modify min float default '0',modify max float default '0'"}),
            At(8, {"ALTER TABLE resCode modify unit char(100) default '',modify size char(200) default ''"}),
            At(9, {"ALTER TABLE resCode ADD column card char(100) default ''"}),
            At(10, {"ALTER TABLE resCode ADD column sNumber char(40) NOT NULL default ''", "update resCode set sNumber=number"}),
            At(11, {"ALTER TABLE resCode MODIFY id char(32) NOT NULL default '',MODIFY class char(32) NOT NULL default ''"}),
            At(12, {"ALTER TABLE resCode ADD column section char(32) NOT NULL default ''"}),
            At(13, {"ALTER TABLE resCode ADD bShow tinyint(1) NOT NULL default 1"}),
            At(14, {"update resCode set sNumber=number where sNumber=''"}),
            Always(15, {"insert into resCode(id,sNumber,name,note,min,class,spell) select id,number as sNumber,name,note,min,class,spell from MedicineCode"}),
            Always(16, {"ALTER TABLE resCode ADD size char(200) NOT NULL default ''"}),
            At(17, {"ALTER TABLE resCode ADD price_in float NOT NULL default 0,ADD price_out float NOT NULL default 0", "update resCode set price_in=price,price_out=price"}),
            Always(18, {"ALTER TABLE resCode ADD unit char(100) NOT NULL default '',ADD plant char(100) NOT NULL default ''"}),
            At(19, {"ALTER TABLE resCode ADD howuse char(60) NOT NULL default ''"}),
            ToDouble(20, "resCode", {"price", "balance", "balance2", "price_in", "price_out"}, {"quantity", "min", "max"}),
        }},
        // Step 13 is the copy from MedicineInfo (below).
        {"resInfo", 17, {
            Create(4, 4, {"CREATE TABLE resInfo ( id char(20) NOT NULL default '',  number int(11) NOT NULL auto_increment PRIMARY KEY, res char(20) NOT NULL default '', unit char(10) default '', size char(20) default '', date char(20) default '', operator char(20) default '', receiver char(20) default '', price float default '0', quantity float default '0', type int(11) NOT NULL default '0', note text,KEY `id` (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(4, {"ALTER TABLE resInfo ADD sheet char(20) default '', ADD batch char(30) default '', ADD validdate char(8) default ''"}),
            At(5, {"ALTER TABLE resInfo ADD provider char(20) default ''"}),
            At(6, {"ALTER TABLE resInfo ADD name char(100) default ''"}, &FillLedgerNames),
            Always(7),
            At(8, {"ALTER TABLE resInfo ADD srcBatch char(40) NOT NULL default ''"}),
            At(9, {"ALTER TABLE resInfo MODIFY id char(32) NOT NULL default '',MODIFY res char(32) NOT NULL default '',MODIFY operator char(32) NOT NULL default '',MODIFY receiver char(32) NOT NULL default '',MODIFY sheet char(32) NOT NULL default '',MODIFY provider char(32) NOT NULL default ''"}),
            At(10, {"ALTER TABLE resInfo ADD producer char(60) NOT NULL default '',ADD regist char(60) NOT NULL default '',ADD licence char(60) NOT NULL default '',MODIFY size char(40) NOT NULL default '',MODIFY unit char(20) NOT NULL default '',ADD price_out float NOT NULL default 0.0"}),
            At(11, {"update resInfo set price_out=price"}),
            At(12, {"ALTER TABLE resInfo ADD column section char(32) NOT NULL default '',ADD column brand char(40) NOT NULL default ''"}),
            At(14, {"ALTER TABLE resInfo ADD gift float NOT NULL default 0"}),
            // Every stock save locks the ledger lines of its items and batches.
            At(15, {"ALTER TABLE resInfo ADD INDEX idx_res_batch (res, batch), ADD INDEX idx_date (date), ADD INDEX idx_sheet (sheet)"}),
            // The period statistic groups the whole ledger by name, type and
            // size, and its grand totals by type: read in that order from
            // these keys alone, never the rows. The recipient statistic reads
            // one receiver's lines of a period.
            At(16, {"ALTER TABLE resInfo ADD INDEX idx_statistic (name, type, size, date, res, quantity, gift, price, price_out), "
                    "ADD INDEX idx_statistic_type (type, res, quantity, gift, price, price_out), "
                    "ADD INDEX idx_receiver_date (receiver, date)"}),
            ToDouble(17, "resInfo", {"price", "price_out"}, {"quantity", "gift"}),
        }},
        // Step 9 is the copy from medicine_batch (below).
        {"rescode_mx", 11, {
            Create(1, 1, {"CREATE TABLE rescode_mx (id varchar(30) NOT NULL default '',resid varchar(30) NOT NULL default '',no varchar(30) default NULL,validdate varchar(10) default NULL,quantity float default NULL, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE rescode_mx ADD date char(10) default ''"}),
            At(2, {"ALTER TABLE rescode_mx ADD price float default 0.0"}),
            At(3, {"ALTER TABLE rescode_mx ADD srcBatch char(40) NOT NULL default ''"}),
            At(4, {"ALTER TABLE resCode_MX MODIFY id char(32) NOT NULL default '',MODIFY resid char(32) NOT NULL default ''"}),
            At(5, {"ALTER TABLE resCode_MX ADD card char(100) NOT NULL default '',ADD producer char(60) NOT NULL default '',ADD regist char(60) NOT NULL default '',ADD licence char(60) NOT NULL default '',ADD unit char(40) NOT NULL default '',ADD size char(20) NOT NULL default '',ADD price_out float NOT NULL default 0.0"}),
            At(6, {"update rescode_mx set validdate=replace(validdate,'-',''), price_out=price"}),
            At(7, {"ALTER TABLE rescode_mx ADD column section char(32) NOT NULL default '',ADD column brand char(40) NOT NULL default ''"}),
            At(8, {"ALTER TABLE rescode_mx ADD average_price float NOT NULL default 0"}),
            At(10, {"ALTER TABLE rescode_mx ADD INDEX idx_resid_no (resid, no)"}),
            // The average cost of a batch is a quotient: four places, as a quantity.
            ToDouble(11, "rescode_mx", {"price", "price_out"}, {"quantity", "average_price"}),
        }},
        // Step 4 is the copy from medicine_sheet (below).
        {"store_sheet", 6, {
            Create(1, 1, {"CREATE TABLE store_sheet ( id char(20) NOT NULL default '',  number int(11) NOT NULL auto_increment PRIMARY KEY, serial char(20) NOT NULL default '', receiver char(20) default '', date char(10) default '', note text, operator char(20) default '', type int(11) NOT NULL default '0', provider char(20) default '',KEY `id` (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE store_sheet ADD total float default 0.0"}),
            At(2, {"ALTER TABLE store_sheet MODIFY id char(32) NOT NULL default '',MODIFY receiver char(32) NOT NULL default '',MODIFY operator char(32) NOT NULL default '',MODIFY provider char(32) NOT NULL default ''"}),
            At(3, {"ALTER TABLE store_sheet ADD patient char(32) NOT NULL default ''"}),
            At(5, {"ALTER TABLE store_sheet ADD INDEX idx_serial (serial)"}),
            ToDouble(6, "store_sheet", {"total"}),
        }},
        {"store_term", 1, {
            Create(1, 1, {"CREATE TABLE store_term (id char(32) NOT NULL PRIMARY KEY, code int(11) NOT NULL default 0,name char(255) NOT NULL default '',parent char(32) NOT NULL default '',state int(11) NOT NULL default 0,domain char(32) NOT NULL default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
                          "insert into store_term(id,code,name) select id,code,name from term where class=13"}),
            // The top category's code follows the highest one there is.
            At(1, {"insert into store_term(id,name,code) select '0','药品',ifnull(max(code),0)+1 from store_term"}, &CopyDrugCategories),
        }},
        {"prescription", 2, {
            Create(1, 1, {"CREATE TABLE prescription ( id char(20) NOT NULL default '',  number int(11) NOT NULL auto_increment PRIMARY KEY, patient char(20) NOT NULL default '', doctor char(20) default '', receipt char(20) NOT NULL default '', date char(10) default '', note text, isPay tinyint(1) default '0', isGive tinyint(1) default '0',KEY `id` (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE prescription MODIFY id char(32) NOT NULL default '',MODIFY patient char(32) NOT NULL default '',MODIFY doctor char(32) NOT NULL default '',MODIFY receipt char(32) NOT NULL default ''"}),
            At(2, {"ALTER TABLE prescription ADD section char(32) NOT NULL default ''"}),
        }},
        {"prescription_detail", 5, {
            Create(1, 1, {"CREATE TABLE prescription_detail ( id char(20) NOT NULL PRIMARY KEY,  prescription char(20) NOT NULL default '', resid char(20) default '', name char(60) default '', unit char(20) default '', quantity float default '0', size char(30) default '', package char(20) default '', HowUse char(40) default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE prescription_detail MODIFY id char(32) NOT NULL default '',MODIFY prescription char(32) NOT NULL default '',MODIFY resid char(32) NOT NULL default ''"}),
            At(2, {"ALTER TABLE prescription_detail ADD section char(32) NOT NULL default '',ADD batch char(30) NOT NULL default '',ADD price float NOT NULL default 0,ADD validdate char(10) NOT NULL default '',ADD srcBatch char(40) NOT NULL default '',ADD producer char(60) NOT NULL default '',ADD regist char(60) NOT NULL default '',ADD licence char(60) NOT NULL default ''"}),
            At(3, {"ALTER TABLE prescription_detail ADD type tinyint NOT NULL default 0"}),
            At(4, {"ALTER TABLE prescription_detail ADD useid char(32) NOT NULL default ''"}),
            ToDouble(5, "prescription_detail", {"price"}, {"quantity"}),
        }},
        {"requisition", 0, {
            Create(1, 1, {"CREATE TABLE requisition ( id char(32) NOT NULL default '' PRIMARY KEY,  number char(20) NOT NULL default '', claimant char(32) NOT NULL default '', checker char(32) NOT NULL default '', date char(19) NOT NULL default '', note text NOT NULL, state tinyint(1) NOT NULL default '0', lastdate char(19) NOT NULL default '', type tinyint(1) NOT NULL default '0', section char(32) NOT NULL default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
        }},
        {"requisition_detail", 1, {
            Create(1, 1, {"CREATE TABLE requisition_detail ( id char(32) NOT NULL default '' PRIMARY KEY,  requisition char(32) NOT NULL default '', codeid char(32) NOT NULL default '', name char(100) NOT NULL default '', size char(30) NOT NULL default '', unit char(20) NOT NULL default '', quantity float NOT NULL default '0', section char(32) NOT NULL default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            ToDouble(1, "requisition_detail", {}, {"quantity"}),
        }},
        {"resUse", 2, {
            Create(1, 1, {"CREATE TABLE resUse ( id char(32) NOT NULL default '' PRIMARY KEY,  res char(32) NOT NULL default '', name char(50) NOT NULL default '', unit char(10) NOT NULL default '', size char(20) NOT NULL default '', date char(20) NOT NULL default '', batch char(20) NOT NULL default '', validdate char(20) NOT NULL default '', operator char(32) NOT NULL default '', receiver char(32) NOT NULL default '', patient char(32) NOT NULL default '', quantity float NOT NULL default '0', type int(11) NOT NULL default '0', section char(32) NOT NULL default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            // An undo names the use it gives back; the unique key lets a use be undone once only.
            At(1, {"ALTER TABLE resUse ADD origin char(32) NULL default NULL, ADD UNIQUE INDEX idx_origin (origin)"}),
            ToDouble(2, "resUse", {}, {"quantity"}),
        }},
        {"purchase", 1, {
            Create(1, 1, {"CREATE TABLE purchase ( id char(32) NOT NULL default '' PRIMARY KEY,  number char(20) NOT NULL default '', claimant char(32) NOT NULL default '', checker char(32) NOT NULL default '', checktime char(19) NOT NULL default '', date char(19) NOT NULL default '', state tinyint(1) NOT NULL default '0', note text NOT NULL, lastdate char(19) NOT NULL default '', section char(32) NOT NULL default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE purchase ADD sum double NOT NULL default 0"}),
        }},
        {"purchase_detail", 2, {
            Create(1, 1, {"CREATE TABLE purchase_detail ( id char(32) NOT NULL default '' PRIMARY KEY,  purchase char(32) NOT NULL default '', codeid char(32) NOT NULL default '', name char(100) NOT NULL default '', size char(30) NOT NULL default '', unit char(20) NOT NULL default '', quantity float NOT NULL default '0', section char(32) NOT NULL default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE purchase_detail ADD price double NOT NULL default 0, ADD note char(50) NOT NULL default ''"}),
            ToDouble(2, "purchase_detail", {}, {"quantity"}),
        }},
    });
    return steps;
}

// The tables of the old drug module and the steps that bring each up to the
// layout its copy statement reads.
const CUpgradeSteps &LegacySteps()
{
    // No entry has a Create step, because these steps run only after RunLegacyCopy has found a row
    // in the old table. The highest steps 7, 4 and 2 go with the thresholds 8, 5 and 3 in
    // kLegacyCopies: a table reaches its threshold when its last step is done, so a step added
    // here has to move the threshold as well. Always(3) and Always(5) of MedicineInfo carry no
    // statement but keep the numbering free of gaps, at which the runner would stop.
    static const CUpgradeSteps steps({
        {"MedicineInfo", 7, {
            At(1, {"ALTER TABLE MedicineInfo ADD provider char(20) default ''"}),
            At(2, {"ALTER TABLE MedicineInfo ADD name char(100) default '', ADD unit char(20) default '', ADD size char(30) default '', ADD package char(30) default ''"}, &FillLegacyLineNames),
            Always(3),
            At(4, {"ALTER TABLE MedicineInfo ADD srcBatch char(40) NOT NULL default ''"}),
            Always(5),
            At(6, {"ALTER TABLE MedicineInfo ADD producer char(60) NOT NULL default '',ADD regist char(60) NOT NULL default '',ADD licence char(60) NOT NULL default '',ADD operator char(32) NOT NULL default '',MODIFY size char(40) NOT NULL default '',ADD price_out float NOT NULL default 0.0"}),
            At(7, {"update MedicineInfo set price_out=price"}),
        }},
        {"medicine_batch", 4, {
            At(1, {"ALTER TABLE medicine_batch ADD srcBatch char(40) NOT NULL default ''"}),
            Always(2),
            At(3, {"ALTER TABLE medicine_batch ADD price float NOT NULL default 0.0,ADD price_out float NOT NULL default 0.0,ADD card char(100) NOT NULL default '',ADD producer char(60) NOT NULL default '',ADD regist char(60) NOT NULL default '',ADD licence char(60) NOT NULL default '',ADD unit char(20) NOT NULL default '',ADD size char(20) NOT NULL default '',ADD package char(20) NOT NULL default ''"}),
            At(4, {"update medicine_batch set validdate=replace(validdate,'-','')"}),
        }},
        {"medicine_sheet", 2, {
            At(1, {"ALTER TABLE medicine_sheet ADD provider char(20) default ''"}),
            At(2, {"ALTER TABLE medicine_sheet ADD total float default 0.0"}),
        }},
    });
    return steps;
}

// Ties one gap in Steps() to the statements that fill it. LegacyCopyAt finds an entry by table and
// step; RunLegacyCopy then uses probe, legacy, threshold and copy, in that order.
struct LegacyCopy {
    const char *table;       // the stock table the rows go to
    int step;                // its step that copies them
    const char *legacy;      // the old table, as the parameter table names its version
    int threshold;           // the old table's version the copy reads
    // Asks for one row at most, which is enough to tell whether there is anything to copy without
    // reading the old table through.
    const char *probe;
    // A single insert from a select: on an InnoDB table it takes effect as a whole or not at all,
    // so after a failure the step can be tried again without part of the rows being there already.
    const char *copy;
};

// An insert from a select pairs columns by position, so the two lists of a copy have to keep the
// same order; aliases such as resid as res or doctor as receiver only show the reader which
// columns belong together. The columns written have to exist before the copy step, as price_out
// does in resInfo from step 10 on, and the columns read have to exist at the threshold version.
const LegacyCopy kLegacyCopies[] = {
    {"resInfo", 13, "MedicineInfo", 8, "select id from medicineinfo limit 1",
     "insert into resInfo(id,res,name,unit,size,sheet,date,operator,receiver,type,price,quantity,batch,validdate,provider,price_out,producer,srcBatch,regist,licence) select id,resid as res,name,unit,size,sheet,date,operator,doctor as receiver,type,price,quantity,batch,validdate,provider,price_out,producer,srcBatch,regist,licence from MedicineInfo"},
    {"rescode_mx", 9, "medicine_batch", 5, "select id from medicine_batch limit 1",
     "insert into rescode_mx(id,resid,no,unit,size,date,validdate,price,quantity,price_out,card,producer,srcBatch,regist,licence) select id,resid,batch as no,unit,size,date,validdate,price,quantity,price_out,card,producer,srcBatch,regist,licence from medicine_batch"},
    {"store_sheet", 4, "medicine_sheet", 3, "select id from medicine_sheet limit 1",
     "insert into store_sheet(id,serial,receiver,date,note,operator,type,provider,total,patient) select id,serial,doctor as receiver,date,note,operator,type,provider,total,patient from medicine_sheet"},
};

// Finds the copy that belongs to the version the runner stopped at, or returns null if that
// version has none. The pointer leads into the constant array, so the caller must not delete it.
const LegacyCopy *LegacyCopyAt(const char *table, int version)
{
    for (const LegacyCopy &copy : kLegacyCopies) {
        // Upgrade accepts a table name in any letter case, so the comparison has to ignore case as
        // well.
        if (qstricmp(copy.table, table) == 0 && copy.step == version)
            return &copy;
    }
    return nullptr;
}

// Whether the step is done: no old rows, or they were copied. The old
// table's own version is not stored back: its upgrade steps only add columns.
bool RunLegacyCopy(IDbRecordset *recordset, const LegacyCopy &copy)
{
    // Every database made after the old table has none: no failure to log.
    recordset->ExpectFailures(true);
    const int oldRows = recordset->Query(copy.probe);
    // Switched back before anything else runs, so that a failure in the version query, the old
    // steps or the copy is not taken for an expected one.
    recordset->ExpectFailures(false);
    // An absent old table and an empty one get the same answer: there is nothing to bring over, so
    // the step counts as done and the stock table can move on.
    if (oldRows <= 0)
        return true;
    const QByteArray versionSql = QByteArrayLiteral("select intValue from parameter where name='") + copy.legacy + "'";
    // There are old rows but no stored version, so the layout the copy would read is unknown;
    // false leaves the step open for a later call.
    if (recordset->Query(versionSql.constData()) <= 0)
        return false;
    int legacyVersion = QByteArray(recordset->GetField("intValue")).toInt();
    // A MedicineInfo stored at version 5 runs steps 5, 6 and 7 and arrives at 8, its threshold;
    // one already at 8 goes straight to the copy.
    if (legacyVersion < copy.threshold)
        legacyVersion = LegacySteps().Upgrade(recordset, copy.legacy, legacyVersion);
    // The version test comes first so that the copy is not sent to an old table whose upgrade
    // stopped halfway, where columns it names may still be absent. Past that test, the result of
    // the insert alone decides whether the step is done.
    return legacyVersion >= copy.threshold && recordset->Execute(copy.copy);
}

} // namespace

// Takes the number from the same step table that Upgrade runs, so the two cannot drift apart.
// NewStoreTableDescs passes this function on as a callback, so a change of signature reaches there
// too.
int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

// True only for the tables in Steps(). MedicineInfo, medicine_batch and medicine_sheet stand in
// LegacySteps() and give false, so Upgrade returns their version unchanged.
bool IsStoreTable(const char *table)
{
    return Steps().Owns(table);
}

// Works in up to three parts: the steps up to a gap, the copy for that gap, then the remaining
// steps. With resInfo at version 11, steps 11 and 12 run, the runner stops at 13, the rows of
// MedicineInfo are copied, and the runner goes on at 14. If the copy fails, 13 is returned, and a
// later call that starts from 13 goes straight to the copy again.
int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    if (!recordset || !IsStoreTable(table))
        return version;
    version = Steps().Upgrade(recordset, table, version);
    // Any version other than the copy's own step finds no entry, whether the steps are all done or
    // one of them did not succeed: a resInfo held at 9 is returned as 9, and its copy waits until
    // 13 is reached.
    if (const LegacyCopy *copy = LegacyCopyAt(table, version)) {
        if (!RunLegacyCopy(recordset, *copy))
            return version;
        // The runner has no step of this number that would count the version up, so the copy is
        // counted here; passing version itself would make the runner stop at the same gap again. A
        // table has one gap at most, so a single further run is enough.
        version = Steps().Upgrade(recordset, table, version + 1);
    }
    return version;
}

} // namespace StoreSchema
