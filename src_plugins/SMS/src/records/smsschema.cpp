// The step tables of the message tables (rules of a step: upgradesteps.h).
// Older releases kept the gateway account in noteset and the templates as
// terms of class 31; both are taken over once when sms_template is made.
#include "smsschema.h"

#include "notemsgrecord.h"
#include "smstemplaterecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tabledescs.h"
#include "upgradesteps.h"

namespace SmsSchema {

namespace {

using namespace UpgradeStep;

// noteset may be missing: then there is simply no account to take over.
bool TakeOverAccount(IDbRecordset *recordset)
{
    if (Recordset::Query(recordset, QStringLiteral("select UserName,Psw from noteset where ID='1'")) > 0) {
        const QString user = Recordset::Field(recordset, "UserName"), password = Recordset::Field(recordset, "Psw");
        Recordset::Execute(recordset, QStringLiteral("insert into sms_template(id,name,text) VALUES('1',%1,%2)")
                                          .arg(SqlQuote(user), SqlQuote(password)));
    }
    recordset->Execute("insert into sms_template(id,name,text) select id,name,name as text from term where class=31");
    return true;
}

// Settings rows get type -1; the task rows of the older schema kept their kind as id.
bool MarkRowTypes(IDbRecordset *recordset)
{
    recordset->Execute("update sms_template set type = -1 where id='1' or id='2' or id='3' or id='4'");
    for (const char *kind : {"100", "101", "102", "103", "104", "200"})
        Recordset::Execute(recordset, QStringLiteral("update sms_template set type = %1 where id='%1'").arg(QLatin1String(kind)));
    return true;
}

// The one daily time of the older schema (row '4') becomes every old task's own time.
bool MoveTaskTime(IDbRecordset *recordset)
{
    QString time = QStringLiteral("16:00");
    if (recordset->Query("select text from sms_template where id='4'") > 0)
        time = Recordset::Field(recordset, "text");
    if (Recordset::Execute(recordset, QStringLiteral("update sms_template set time = %1 where LENGTH(id) = 3 ").arg(SqlQuote(time))))
        recordset->Execute("delete from sms_template where id='4'");
    return true;
}

const CUpgradeSteps &Steps()
{
    static const CUpgradeSteps steps({
        {"notemsg", 3, {
            Create(1, 1, {"CREATE TABLE notemsg (ID char(32) NOT NULL PRIMARY KEY,Text char(255) default '',Number char(255) default '',Box char(100) default '',Date datetime default '0000-00-00 00:00:00') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE notemsg MODIFY Text text NOT NULL default '',MODIFY Number text NOT NULL default '',MODIFY Box char(4) NOT NULL default '',MODIFY Date char(19) NOT NULL default '',Add Reason char(40) NOT NULL default ''"}),
            At(2, {"ALTER TABLE notemsg Add sendTime char(19) NOT NULL default ''"}),
            // The sending station's due messages and the outbox's folders by date.
            At(3, {"ALTER TABLE notemsg ADD KEY IF NOT EXISTS box_date (Box,Date)"}),
        }},
        {"sms_template", 3, {
            Create(1, 1, {"CREATE TABLE sms_template (id char(32) NOT NULL PRIMARY KEY,name char(60) NOT NULL default '',text char(200) NOT NULL default '',active tinyint(1) NOT NULL default 0) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"},
                   &TakeOverAccount),
            At(1, {"ALTER TABLE sms_template ADD parameter text NOT NULL default '',ADD type int NOT NULL default '0'"}, &MarkRowTypes),
            At(2, {"ALTER TABLE sms_template ADD time char(19) NOT NULL default '',ADD lasttime char(19) NOT NULL default ''"}, &MoveTaskTime),
            At(3, {"ALTER TABLE sms_template MODIFY text char(255) NOT NULL default ''"}),
        }},
    });
    return steps;
}

int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

const TABLE_DESC_ROW kRows[] = {
    {"notemsg", &MakeRecord<CNoteMsgRecord>, "短信发送记录", 1, "Date", 2},
    {"sms_template", &MakeRecord<CSmsTemplateRecord>, "短信模板", 2},
};

} // namespace

bool IsSmsTable(const char *table)
{
    return Steps().Owns(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

std::vector<TABLE_DESC *> NewTableDescs()
{
    return ::NewTableDescs(kRows, &RegisteredVersion);
}

} // namespace SmsSchema
