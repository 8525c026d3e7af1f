// The steps of the three tables on the shared step runner. Tables are created
// InnoDB/utf8mb4 like every table of the system.
#include "treatmentschema.h"

#include "treatmentbus.h"

#include "sqlquote.h"
#include "upgradesteps.h"

#include <QStringList>

#include <utility>

namespace TreatmentSchema {

namespace {

// Old letter codes in the five record texts become tooth tokens.
bool ConvertToothCodes(IDbRecordset *recordset)
{
    // The order here has to match the select and the update below: the id becomes row[0], XBS
    // row[1], and so on up to ZL as row[5].
    static const char *const kTexts[] = {"XBS", "ZS", "JC", "ZD", "ZL"};
    // All rows are collected before the first update, because the updates run on the same
    // recordset and would replace the result still being read.
    QList<QStringList> rows;
    if (recordset->Query("select id,XBS,ZS,JC,ZD,ZL from treatment") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            QStringList row{Field(recordset, "id")};
            for (const char *column : kTexts)
                row << ConvertLegacyToothCodes(Field(recordset, column));
            rows << row;
        }
    }
    for (const QStringList &row : std::as_const(rows)) {
        // The six values go into one arg call, which fills the places in a single pass. With a
        // chain of single calls, a record text that itself contains something like %2 would be
        // changed by the next call.
        const QString sql = QStringLiteral("update treatment set XBS=%1,ZS=%2,JC=%3,ZD=%4,ZL=%5 where id=%6")
                                .arg(SqlQuote(row[1]), SqlQuote(row[2]), SqlQuote(row[3]), SqlQuote(row[4]),
                                     SqlQuote(row[5]), SqlQuote(row[0]));
        Execute(recordset, sql);   // a row that cannot be written keeps its old codes
    }
    return true;
}

// One default phrase: classId goes to the class column of term, and name and spell are UTF-8 text.
struct Phrase {
    int classId;
    const char *name;
    const char *spell;
};

// Phrases of one class have to stand together, since the numbering in InsertDefaultPhrases starts
// again whenever the class changes. Their order within the class sets their codes, so a new phrase
// belongs at the end of its class.
const Phrase kDefaultPhrases[] = {
    {47, "左上前牙", "zsqy"}, {47, "左上后牙", "zshy"}, {47, "左下前牙", "zxqy"}, {47, "左下后牙", "zxhy"},
    {47, "右上前牙", "ysqy"}, {47, "右上后牙", "yshy"}, {47, "右下前牙", "yxqy"}, {47, "右下后牙", "yxhy"},
    {47, "全口牙", "qky"}, {47, "上前牙区", "sqyq"}, {47, "下前牙区", "xqyq"},
    {48, "(-)", "(-)"}, {48, "(+)", "(+)"}, {48, "(++)", "(++)"}, {48, "(+++)", "(+++)"},
    {48, "(I)", "(I)"}, {48, "(II)", "(II)"}, {48, "(III)", "(III)"},
    {48, "暗红", "ah"}, {48, "粉红", "fh"}, {48, "腐质软", "fzr"}, {48, "腐质硬", "fzy"},
    {49, "楔状缺损", "qzqs"}, {49, "牙本质过敏症", "ybzgm"}, {49, "充填体折裂", "tctzl"},
    {49, "本次收费：200元，下次预约时间：2014-07-08 09:00", "bcsf：200y，xcyysj：2014-07-08 09:00"},
};

// The record phrase classes start with a few phrases, coded from 1 per class.
// Only the ones missing go in: a run killed after some of them runs again.
bool InsertDefaultPhrases(IDbRecordset *recordset)
{
    int code = 0;
    int lastClass = 0;
    for (const Phrase &phrase : kDefaultPhrases) {
        // The eleven phrases of class 47 get 1 to 11, then the first of class 48 gets 1 again. The
        // count also moves on for a phrase that is already there, so a repeated run gives a
        // missing phrase the same code as the first run would have.
        code = phrase.classId == lastClass ? code + 1 : 1;
        lastClass = phrase.classId;
        // The insert names no columns, so it relies on term having exactly these five in this
        // order: id, code, name, spell, class. Places %3 and %5 occur twice and arg fills both, so
        // the test for an existing row looks for the same name and class that would be inserted.
        const QString sql = QStringLiteral("insert into term select %1, %2, %3, %4, %5 from dual "
                                           "where not exists (select 1 from term where class=%5 and name=%3)")
                                .arg(SqlQuote(NewRowId()))
                                .arg(code)
                                .arg(SqlQuote(QString::fromUtf8(phrase.name)), SqlQuote(QString::fromUtf8(phrase.spell)))
                                .arg(phrase.classId);
        Execute(recordset, sql);
    }
    return true;
}

// Templates of old had no order: number them as the server returns them.
bool NumberTemplates(IDbRecordset *recordset)
{
    // The ids are read to the end first, because the updates use the same recordset.
    QStringList ids;
    if (recordset->Query("select id from template") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            ids << Field(recordset, "id");
    }
    int code = 0;
    // Counting starts at 1, so three templates get 1, 2 and 3, and NextTemplateCode then gives 4.
    for (const QString &id : std::as_const(ids))
        Execute(recordset, QStringLiteral("update template set code=%1 where id=%2").arg(++code).arg(SqlQuote(id)));
    return true;
}

// The one step table behind RegisteredVersion, IsTreatmentTable and Upgrade, built on the first
// call and kept for the life of the program.
const CUpgradeSteps &Steps()
{
    using namespace UpgradeStep;
    // Each table has its name, its registered version and its steps in rising order; the version
    // equals the number of the last step (19, 5 and 3), so a step added at the end needs that
    // number raised with it. Older steps stay as they are, since a database of an older version
    // still passes through them. Functions attached to a step depend on its SQL: NumberTemplates
    // writes the code column which that same step adds. For treat_term, the phrases are copied out
    // of term in step 0 and deleted there only in step 1, with the same five classes in both.
    static const CUpgradeSteps steps({
        {"treatment", 19, {
            // A new table starts at 3: there never were steps 1 and 2.
            Create(1, 3, {"CREATE TABLE treatment(id char(20) NOT NULL PRIMARY KEY, patient char(20) default '',doctor char(20) default '',date char(8) default '',BP_H char(10) default '',BP_L char(10) default '',XBS text,ZS text,JC text,ZD text,ZL text,isMilkTooth int(11) default '0',pos1 char(50) default '',pos2 char(50) default '',pos3 char(50) default '',pos4 char(50) default '',note text)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE treatment ADD bOrigin bool default 1"}),
            At(4, {"ALTER TABLE treatment ADD nurse char(20) default ''"}),
            At(5, {"alter table treatment add column image char(32) default ''"}),
            At(6, {"alter table treatment add column milk1 char(32) default '',add column milk2 char(32) default '',add column milk3 char(32) default '',add column milk4 char(32) default ''"}),
            At(7, {"alter table treatment add column illdate char(8) default ''"}),
            CUpgradeSteps::Step{8, 9, false, true, {}, &ConvertToothCodes},
            At(9, {"alter table treatment add column image2 char(32) default '',add column image3 char(32) default '',add column docnote text"}),
            // A table without the column gets it: the second step runs only when the first failed.
            At(10, {"alter table treatment modify column illdate char(8) default ''"}),
            At(10, {"alter table treatment add column illdate char(8) default ''"}),
            At(11, {"alter table treatment add column assist_doctor char(20) default ''"}),
            At(12, {"alter table treatment add column JWS char(200) default ''"}),
            At(13, {"alter table treatment add column FZJC text NOT NULL default ''"}),
            At(14, {"ALTER TABLE treatment MODIFY id char(32) NOT NULL default '',MODIFY patient char(32) NOT NULL default '',MODIFY doctor char(32) NOT NULL default '',MODIFY assist_doctor char(32) NOT NULL default '',MODIFY nurse char(32) NOT NULL default '',MODIFY image char(32) NOT NULL default '',MODIFY image2 char(32) NOT NULL default '',MODIFY image3 char(32) NOT NULL default ''"}),
            At(15, {"ALTER TABLE treatment ADD section char(32) NOT NULL default ''"}),
            At(16, {"ALTER TABLE treatment ADD type varchar(100) NOT NULL default ''"}),
            At(17, {"ALTER TABLE treatment ADD custom text NOT NULL default ''"}, &InsertDefaultPhrases),
            // A past history runs past 200 characters.
            At(18, {"ALTER TABLE treatment MODIFY JWS text default ''"}),
            // A patient's records and a range of visit days are read by key.
            At(19, {"ALTER TABLE treatment ADD KEY patient (patient),ADD KEY date (date)"}),
        }},
        {"template", 5, {
            At(0, {"CREATE TABLE template (id char(32) NOT NULL default '',name char(200) NOT NULL default '',spell char(20) default '',p1 char(250) default NULL,p2 char(250) default NULL,p3 char(250) default NULL,p4 char(250) default NULL,p5 char(250) default NULL,PRIMARY KEY (id),KEY name (name)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"alter table template ADD column parent char(20) default '',ADD column code int(11) default '0'"}, &NumberTemplates),
            At(2, {"alter table template ADD column XBS char(200) NOT NULL default '',ADD column FZJC char(255) NOT NULL default '',ADD column JWS char(200) NOT NULL  default ''"}),
            At(3, {"ALTER TABLE template MODIFY parent char(32) NOT NULL default ''"}),
            At(4, {"ALTER TABLE template MODIFY p1 text NOT NULL default '',MODIFY p2 text NOT NULL default '',MODIFY p3 text NOT NULL default '',MODIFY p4 text NOT NULL default '',MODIFY p5 text NOT NULL default '',MODIFY XBS text NOT NULL default '',MODIFY JWS text NOT NULL default '',MODIFY FZJC text NOT NULL default ''"}),
            At(5, {"alter table template ADD column docnote text NOT NULL default '',ADD column custom text NOT NULL default ''"}),
        }},
        {"treat_term", 3, {
            // The record phrases kept so far in the term dictionary move over.
            At(0, {"CREATE TABLE treat_term (id char(20) NOT NULL PRIMARY KEY, code int(11) default NULL,name char(255) default '',spell char(20) default '',class int(11) default NULL,parent char(20) default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
                   "insert into treat_term(id,code,name,spell,class) select id,code,name,spell,class from term where class=4 or class=5 or class=6 or class=14 or class=15"}),
            At(1, {"delete from term where class=4 or class=5 or class=6 or class=14 or class=15"}),
            At(2, {"alter table treat_term ADD column col int(11) NOT NULL default -1"}),
            At(3, {"ALTER TABLE treat_term MODIFY id char(32) NOT NULL default '',MODIFY parent char(32) NOT NULL default ''"}),
        }},
    });
    return steps;
}

} // namespace

// Works on its own copy of the text and returns it. For example "a8 B3" becomes "*18 *63": a
// stands for quadrant 1, B for quadrant 6, and the digit is kept.
QString ConvertLegacyToothCodes(QString text)
{
    // Letter of old, FDI quadrant, last tooth number (capitals: primary teeth).
    static const struct {
        // Case matters: a is the permanent quadrant 1 with eight teeth, A the primary quadrant 5
        // with five.
        char letter;
        int quadrant;
        int last;
    } kQuadrants[] = {{'a', 1, 8}, {'A', 5, 5}, {'b', 2, 8}, {'B', 6, 5},
                      {'c', 4, 8}, {'C', 8, 5}, {'d', 3, 8}, {'D', 7, 5}};
    // The order of the quadrants does not matter, and a second run changes nothing: a token has no
    // letter in it and starts with a star, so no replacement can produce a new code.
    for (const auto &quadrant : kQuadrants) {
        for (int tooth = 1; tooth <= quadrant.last; ++tooth) {
            // For letter c and tooth 2 this is c2, which the next line turns into *42.
            const QString code = QStringLiteral("%1%2").arg(QChar::fromLatin1(quadrant.letter)).arg(tooth);
            text.replace(code, QStringLiteral("*%1%2").arg(quadrant.quadrant).arg(tooth));
        }
    }
    return text;
}

int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

// Tells whether the step table has an entry for this name, so a caller can sort out foreign tables
// before Upgrade.
bool IsTreatmentTable(const char *table)
{
    return Steps().Owns(table);
}

// The steps run their own queries on the recordset passed in, so the caller should not be in the
// middle of reading a result from it.
int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

} // namespace TreatmentSchema
