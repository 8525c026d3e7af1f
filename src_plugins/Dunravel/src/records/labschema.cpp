// The step tables of the lab tables (rules of a step: upgradesteps.h). The
// last step of each table keeps money exact (DECIMAL) and quantities in
// double precision, on an engine with transactions.
#include "labschema.h"

#include "taskrecord.h"
#include "tasktermrecord.h"
#include "taskworkrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tabledescs.h"
#include "upgradesteps.h"

#include <map>

namespace LabSchema {

namespace {

using namespace UpgradeStep;

// Picture ids of the old layout (image1-3) and of the image archive's rows
// that reference an order, gathered into task.images.
bool GatherOrderImages(IDbRecordset *rs)
{
    // Order id to its picture ids, each followed by a semicolon. Both queries are read to the end
    // before the first update, because reading and writing share one recordset and an update in
    // between would disturb the rows still being read.
    std::map<QString, QString> images;
    if (Recordset::Query(rs, QStringLiteral("select id,image1,image2,image3 from task where image1 !='' or image2 !='' or image3 !=''")) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QString text;
            // Keeps the order of the columns: image1 "A", an empty image2 and image3 "C" give
            // "A;C;".
            for (const char *column : {"image1", "image2", "image3"}) {
                const QString value = Recordset::Field(rs, column);
                if (!value.isEmpty())
                    text += value + QLatin1Char(';');
            }
            if (!text.isEmpty())
                images[Recordset::Field(rs, "id")] = text;
        }
    }
    // The archive's pictures go behind those of the old columns. An order with "A;C;" that picture
    // "P" refers to ends up with "A;C;P;".
    if (Recordset::Query(rs, QStringLiteral("select reference,id from picture where reference !=''")) > 0) {
        // The map creates an empty text on first use, so an order that had no picture in the old
        // columns is taken up here as well.
        for (; !rs->IsEOF(); rs->MoveNext())
            images[Recordset::Field(rs, "reference")] += Recordset::Field(rs, "id") + QLatin1Char(';');
    }
    // The column is written whole, once for each order, which is why both sources had to be joined
    // beforehand. A reference that is not the id of an order leads to an update that matches no
    // row.
    for (const auto &[order, text] : images)
        Recordset::Execute(rs, QStringLiteral("update task set images=%1 where id=%2").arg(SqlQuote(text), SqlQuote(order)));
    return true;
}

// Fills pos from the four quadrant columns of the first layouts. It can run again without harm to
// earlier results, since only orders whose pos is still empty are selected; a position already
// converted or entered by a user is not touched.
bool ConvertQuadrants(IDbRecordset *rs)
{
    struct Converted {
        QString id;
        QString pos;
    };
    // Collected first and written afterwards, as the updates go through the same recordset that
    // the loop is reading.
    std::vector<Converted> rows;
    if (Recordset::Query(rs, QStringLiteral("select id,pos1,pos2,pos3,pos4 from task where pos='' and (pos1!='' or pos2!='' or pos3!='' or pos4!='')")) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // The texts are passed in column order; which quadrant each column stands for is
            // settled in QuadrantTokens alone.
            const QString pos = QuadrantTokens(Recordset::Field(rs, "pos1"), Recordset::Field(rs, "pos2"),
                                               Recordset::Field(rs, "pos3"), Recordset::Field(rs, "pos4"));
            // Orders whose texts give no tokens keep their empty pos. That matters for pos3, which
            // the field list of the task record uses for the warranty time: a text such as "2年"
            // there must not turn into teeth.
            if (!pos.isEmpty())
                rows.push_back({Recordset::Field(rs, "id"), pos});
        }
    }
    for (const Converted &row : rows)
        Recordset::Execute(rs, QStringLiteral("update task set pos=%1 where id=%2").arg(SqlQuote(row.pos), SqlQuote(row.id)));
    return true;
}

// Built on the first call and kept for the life of the program. IsLabTable, Upgrade and
// RegisteredVersion all read this one object, so the version a table is registered with and the
// steps that lead to it cannot drift apart. Steps that rename a column to section empty it right
// after, because the values of the former column would otherwise be taken for sections.
const CUpgradeSteps &Steps()
{
    // Each table's version is one above its last step: 24 after 23, 13 after 12, 7 after 6, so a
    // new step raises it too. Steps build on earlier ones: ConvertQuadrants at 17 needs pos1 to
    // pos4 from step 3 and pos from step 12. Where the primary key moves to the date, null dates
    // become '' first, as key columns take no nulls. The former key columns get unique keys of
    // their own; number needs one also because an auto_increment column must lead an index.
    static const CUpgradeSteps steps({
        {"task", 24, {
            Create(3, 3, {"CREATE TABLE task (id char(20) NOT NULL default '',number int(11) NOT NULL auto_increment,patient char(20) NOT NULL default '',doctor char(20) NOT NULL default '',plant char(20) NOT NULL default '',contact char(20) default '',phone char(40) default '',type char(40) default '',color char(10) default '',date_send char(8) default '',date_try char(8) default '',date_finish char(8) default '',cost float default '0',note text,PRIMARY KEY (number),KEY id (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE task ADD pos1 char(50) default '',ADD pos2 char(50) default '',ADD pos3 char(50) default '',ADD pos4 char(50) default ''"}),
            At(4, {"ALTER TABLE task ADD mobile char(20) default ''"}),
            At(5, {"ALTER TABLE task MODIFY type char(100) default ''"}),
            At(6, {}),
            At(7, {"alter table task add column jgsid char(32) default ''"}),
            At(8, {"alter table task add column time_send char(8) default '',add column time_try char(8) default '',add column time_finish char(8) default ''"}),
            At(9, {"alter table task add column images text default ''"}, &GatherOrderImages),
            At(10, {"ALTER TABLE task ADD column date_receive char(10) default '',ADD column time_receive char(10) default '',ADD column hospital char(20) default '',ADD column salesman char(20) default '',ADD column patName char(20) default '',ADD column checker char(20) default '',ADD column dtFinish char(20) default '',ADD column state int(11) default -1"}),
            At(11, {"ALTER TABLE task ADD column card char(40) default ''"}),
            At(12, {"ALTER TABLE task ADD column quantity float default '0',add column pos char(90) default '',add column stage char(20) default '',add column work char(20) default '',add column category char(20) default ''"}),
            At(13, {"ALTER TABLE task add column urgency char(20) default '',add column attachment char(100) default ''"}),
            At(14, {"ALTER TABLE task add column Time_begin char(20) default '',add column Worker char(20) default '',add column TimeSpan_Fact float default '0.0'"}),
            At(15, {"ALTER TABLE task ADD column piece float default 0"}),
            At(16, {"ALTER TABLE task ADD column clearTime char(20) default '',ADD column clearState int(11) default 0,ADD column clearMan char(40) default '',ADD column clearNote char(100) default ''"}),
            Always(17, {}, &ConvertQuadrants),
            At(18, {"ALTER TABLE task MODIFY id char(32) NOT NULL default '',MODIFY patient char(32) NOT NULL default '',MODIFY doctor char(32) NOT NULL default '',MODIFY plant char(32) NOT NULL default '',MODIFY hospital char(32) NOT NULL default '',MODIFY salesman char(32) NOT NULL default '',MODIFY checker char(32) NOT NULL default '',MODIFY stage char(32) NOT NULL default '',MODIFY work char(32) NOT NULL default '',MODIFY Worker char(32) NOT NULL default '',MODIFY category char(32) NOT NULL default '',MODIFY clearMan char(32) NOT NULL default ''"}),
            At(19, {"ALTER TABLE task CHANGE dtFinish section char(32) NOT NULL default ''", "update task set section=''"}),
            At(20, {"ALTER TABLE task ADD column otherItems text NOT NULL default ''"}),
            At(21, {"ALTER TABLE task ENGINE=InnoDB, MODIFY cost decimal(12,2) default '0', MODIFY quantity double default '0', MODIFY TimeSpan_Fact double default '0', MODIFY piece double default '0'"}),
            // A patient's orders in order of their numbers; the search by date sent.
            At(22, {"ALTER TABLE task ADD KEY IF NOT EXISTS patient (patient,number),ADD KEY IF NOT EXISTS date_send (date_send)"}),
            // The settlement and the work space read whole orders of a span of days sent: stored in that
            // order a week is a few pages, not a page for each of the chain's orders through the date key.
            At(23, {"UPDATE task SET date_send='' WHERE date_send IS NULL",
                    "ALTER TABLE task MODIFY date_send char(8) NOT NULL default '', DROP INDEX IF EXISTS `PRIMARY`, "
                    "ADD PRIMARY KEY (date_send,number), ADD UNIQUE KEY IF NOT EXISTS number (number), "
                    "DROP KEY IF EXISTS date_send"}),
        }},
        {"task_work", 13, {
            Create(1, 1, {"CREATE TABLE task_work (id char(20) NOT NULL PRIMARY KEY,task char(20) NOT NULL default '',Date char(10) default '',Worker char(20) NOT NULL default '',TimeSpan_Std float default '0',TimeSpan_Fact float default '0',Stage char(20) default '',Time_begin char(20) default '',Time_end char(20) default '',IsTimeout tinyint(1) default '0',Reason char(100) default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"alter table task_work add column sort char(20) default '',add column quantity float default 0.0"}),
            At(2, {"alter table task_work add column score char(40) default '',add column category char(20) default ''"}),
            At(3, {"alter table task_work add column pos char(90) default '',add column color char(10) default '',add column note char(100) default '',add column checker char(20) default ''"}),
            At(4, {"alter table task_work add column images text default ''"}),
            At(5, {"alter table task_work add column Time_check char(20) default ''"}),
            At(6, {"alter table task_work add column piece float default 0"}),
            At(7, {"ALTER TABLE task_work MODIFY id char(32) NOT NULL default '',MODIFY task char(32) NOT NULL default '',MODIFY category char(32) NOT NULL default '',MODIFY sort char(32) NOT NULL default '',MODIFY Worker char(32) NOT NULL default '',MODIFY Stage char(32) NOT NULL default '',MODIFY checker char(32) NOT NULL default ''"}),
            At(8, {"alter table task_work add column patName char(20) NOT NULL default ''"}),
            At(9, {"ALTER TABLE task_work CHANGE TimeSpan_Std section char(32) NOT NULL default ''", "update task_work set section=''"}),
            At(10, {"ALTER TABLE task_work ENGINE=InnoDB, MODIFY quantity double default '0', MODIFY TimeSpan_Fact double default '0', MODIFY piece double default '0'"}),
            // An order's steps in the order they began; the stage statistics by date.
            At(11, {"ALTER TABLE task_work ADD KEY IF NOT EXISTS task (task,Time_begin),ADD KEY IF NOT EXISTS Date (Date)"}),
            // The stage statistics read whole steps of a span of days: stored in day order a day is a few
            // pages, not a page for each of the chain's steps through the date key.
            At(12, {"UPDATE task_work SET Date='' WHERE Date IS NULL",
                    "ALTER TABLE task_work MODIFY Date char(10) NOT NULL default '', DROP INDEX IF EXISTS `PRIMARY`, "
                    "ADD PRIMARY KEY (Date,id), ADD UNIQUE KEY IF NOT EXISTS id (id), DROP KEY IF EXISTS Date"}),
        }},
        {"task_term", 7, {
            Create(1, 1, {"CREATE TABLE task_term (id char(20) NOT NULL PRIMARY KEY,code int(11) default NULL,class int(11) default 0,name char(255) default '',TimeSpan_Std float default '0',parent char(20) default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
                          "delete from term where class=12"}),
            At(1, {"ALTER TABLE task_term ADD `period` char(20) default ''"}),
            At(2, {"ALTER TABLE task_term ADD domain char(40) default '',ADD bShow tinyint(1) default 1"}),
            At(3, {"ALTER TABLE task_term MODIFY id char(32) NOT NULL default '',MODIFY parent char(32) NOT NULL default '',MODIFY domain char(32) NOT NULL default ''"}),
            At(4, {"delete from task_term where id=parent"}),
            At(5, {"alter table task_term add column price float NOT NULL default 0.0,add column price_piece float NOT NULL default 0.0", "delete from term where class=40"}),
            At(6, {"ALTER TABLE task_term ENGINE=InnoDB, MODIFY price decimal(12,2) NOT NULL default '0', MODIFY price_piece decimal(12,2) NOT NULL default '0', MODIFY TimeSpan_Std double default '0'"}),
        }},
    });
    return steps;
}

// No versions are written here; they come from the step tables through RegisteredVersion, looked
// up by name. A table listed here therefore needs an entry of the same name in Steps. The task row
// also names the record type of task_work, and the two tables with orders and steps carry three
// network messages each, for added, changed and deleted; task_term has none.
const TABLE_DESC_ROW kLabTableRows[] = {
    {"task", &MakeRecord<CTaskRecord>, "加工单记录", TABLE_FLAG_BUSINESS, "date_finish", 1, &MakeRecord<CTaskWorkRecord>,
     nullptr, "task", "patient", {NET_LABORDER_ADDED, NET_LABORDER_CHANGED, NET_LABORDER_DELETED}},
    {"task_work", &MakeRecord<CTaskWorkRecord>, "加工流程", TABLE_FLAG_BUSINESS, "Date", 2, nullptr, nullptr, "", "",
     {NET_LABORDER_STEP_ADDED, NET_LABORDER_STEP_CHANGED, NET_LABORDER_STEP_DELETED}},
    {"task_term", &MakeRecord<CTaskTermRecord>, "加工词语", TABLE_FLAG_BASIC},
};

} // namespace

// Answers from the step tables, so a table added there is recognised here without a second list to
// maintain.
bool IsLabTable(const char *table)
{
    return Steps().Owns(table);
}

// The version passed in is the one the table has now. A task table at 21, for instance, still has
// steps 21, 22 and 23 ahead of it before it reaches 24.
int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

// Also handed to the descriptor builder as a function pointer, so its signature has to fit what
// that expects.
int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    // The leading colons are needed: without them the name would find this function itself, which
    // takes no arguments, and the call would not compile.
    return ::NewTableDescs(kLabTableRows, &RegisteredVersion);
}

// Works through the four texts in column order and joins the tokens of those that qualify. With
// pos1 "12", pos3 "6" and the others empty the result is "*11*12*46".
QString QuadrantTokens(const QString &pos1, const QString &pos2, const QString &pos3, const QString &pos4)
{
    // The lower quadrants of the first layouts were stored the other way round.
    const QString *texts[] = {&pos1, &pos2, &pos3, &pos4};
    // Indexed like texts: the third column gives quadrant 4 and the fourth quadrant 3, so "7" in
    // pos4 becomes "*37". Putting these in plain order would swap the lower left and right teeth
    // of old orders.
    const int quadrants[] = {1, 2, 4, 3};
    QString tokens;
    for (int i = 0; i < 4; ++i) {
        const QString &text = *texts[i];
        // A quadrant has eight teeth, so a longer text cannot be a list of its digits and is
        // passed over, as is an empty one. The other quadrants are still converted.
        if (text.isEmpty() || text.size() > 8)
            continue;
        // The whole text is checked before any token is added, so "19" gives nothing at all and
        // not just "*11".
        bool digits = true;
        for (QChar c : text)
            digits = digits && c >= QLatin1Char('1') && c <= QLatin1Char('8');
        if (!digits)
            continue;
        // Digits keep their order and repeats are not merged: "21" in pos1 gives "*12*11".
        for (QChar c : text)
            tokens += QStringLiteral("*%1%2").arg(quadrants[i]).arg(c);
    }
    return tokens;
}

} // namespace LabSchema
