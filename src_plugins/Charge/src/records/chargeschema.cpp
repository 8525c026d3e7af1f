// The step tables of the charge tables (rules of a step: upgradesteps.h).
// Tables are created InnoDB/utf8mb4 like every table of the system.
#include "chargeschema.h"

#include "dayitems.h"
#include "dayrepaid.h"
#include "dayreceipts.h"
#include "firsttakings.h"
#include "sqlquote.h"
#include "upgradesteps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>


namespace ChargeSchema {

namespace {

using namespace UpgradeStep;

// The packages of old had no order: number them as the server returns them.
bool NumberPackages(IDbRecordset *recordset)
{
    QStringList ids;
    if (recordset->Query("select id from charge_package") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            ids << QString::fromUtf8(recordset->GetField("id"));
    }
    int code = 0;
    for (const QString &id : ids) {
        const QString sql = QStringLiteral("update charge_package set code=%1 where id=%2").arg(++code).arg(SqlQuote(id));
        recordset->Execute(sql.toUtf8().constData());
    }
    return true;
}

// One row per (type, id), ticked when any of them was, in a new table that
// replaces the old one only once it is complete. A run killed after the swap
// left only the old table to drop.
bool CollapseAccountStand(IDbRecordset *recordset)
{
    if (recordset->Query("select 1 from information_schema.tables where table_schema=database() "
                         "and lower(table_name)='account_stand_old'") > 0)
        return recordset->Execute("DROP TABLE account_stand_old");
    // SHOW sees a table being made too (a temporary one until its last step).
    const int keyed = recordset->Query("SHOW INDEX FROM account_stand WHERE Key_name='type_id'");
    if (keyed != 0)
        return keyed > 0;
    const int doubled = recordset->Query("SELECT 1 FROM account_stand GROUP BY type,id HAVING COUNT(*)>1 LIMIT 1");
    if (doubled < 0)
        return false;
    if (doubled == 0)
        return recordset->Execute("ALTER TABLE account_stand MODIFY name char(100) default '', ADD UNIQUE KEY type_id (type,id)");
    const char *statements[] = {
        "DROP TABLE IF EXISTS account_stand_new",
        "CREATE TABLE account_stand_new LIKE account_stand",
        "ALTER TABLE account_stand_new MODIFY name char(100) default '', ADD UNIQUE KEY type_id (type,id)",
        "INSERT INTO account_stand_new(id,name,type,checked) SELECT id,MAX(name),type,MAX(checked) "
        "FROM account_stand GROUP BY type,id",
        "RENAME TABLE account_stand TO account_stand_old, account_stand_new TO account_stand",
    };
    for (const char *sql : statements)
        if (!recordset->Execute(sql))
            return false;
    recordset->Execute("DROP TABLE account_stand_old");
    return true;
}

const CUpgradeSteps &Steps()
{
    static const CUpgradeSteps steps({
        {"receipt", 57, {
            Create(3, 3, {"CREATE TABLE receipt(id char(20) NOT NULL default '', number int(11) NOT NULL auto_increment PRIMARY KEY,Patient char(20) default NULL,Doctor char(20) default NULL,date char(8) default '',fee_total float default '0',fee_need float default '0',fee_fact float default '0',note text,dividend float default '0',ispayed tinyint(1) default '0',Receiver char(20) default '',KEY `id` (`id`))ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE receipt ADD nurse char(20) default ''"}),
            At(4, {"ALTER TABLE receipt CHANGE Patient Client char(20),CHANGE Doctor Server char(20),CHANGE Nurse Business char(20),MODIFY Receiver char(20) default ''"}),
            At(5, {"ALTER TABLE receipt ADD iscancel tinyint(1) default '0'"}),
            At(6, {"ALTER TABLE receipt ADD fid char(20) default ''", "update receipt set fid=number"}),
            At(7, {"update receipt set ispayed=1"}),
            At(8, {"ALTER TABLE receipt ADD payBefore float default '0',ADD fact_cash float default '0',ADD fact_card float default '0'", "update receipt set fact_cash=fee_fact"}),
            At(9, {"ALTER TABLE receipt ADD fact_coins float default '0',ADD oper_time char(20) default ''"}),
            At(10, {"ALTER TABLE receipt ADD fact_ybcard float default '0'"}),
            At(11, {"ALTER TABLE receipt ADD fid2 char(20) default ''", "update receipt set fid2=fid"}),
            At(12, {"ALTER TABLE receipt ADD assist_server char(20) default ''"}),
            At(13, {"update receipt set fact_cash=fact_cash-fact_coins, fact_coins=0.0 where fact_coins>0.0"}),
            At(14, {"update receipt set fact_ybcard = -fact_ybcard where iscancel=true and fact_ybcard>0 and (fee_fact<0 or fact_cash<0)"}),
            At(15, {"ALTER TABLE receipt ADD fact_creditcard float default '0'"}),
            At(16, {"ALTER TABLE receipt ADD fact_gift float default '0',ADD score int(11) default '0'"}),
            At(17, {"ALTER TABLE receipt ADD diff_balance float default 0"}),
            At(18, {"update receipt set fee_need=fee_need+diff_balance where diff_balance!=0.0"}),
            Always(19, {"update receipt set fid=LPAD(number,6,'0') where fid='' and number<100000", "update receipt set fid=number where fid='' and number>=100000"}),
            At(20, {"update receipt set diff_balance=0.0"}),
            At(21, {"ALTER TABLE receipt MODIFY id char(32) NOT NULL default '',MODIFY Client char(32) NOT NULL default '',MODIFY Server char(32) NOT NULL default '',MODIFY assist_server char(32) NOT NULL default '',MODIFY Business char(32) NOT NULL default '',MODIFY Receiver char(32) NOT NULL default ''"}),
            At(22, {"ALTER TABLE receipt ADD section char(32) NOT NULL default ''"}),
            At(23, {"ALTER TABLE receipt ADD plan varchar(50) default ''"}),
            At(24, {"update receipt set fee_need = fee_need - diff_balance, fee_fact = fee_fact - diff_balance , fact_card = fact_card - diff_balance, diff_balance=0.0"}),
            At(25, {"ALTER TABLE receipt ADD other1 float NOT NULL default '0',ADD other2 float NOT NULL default '0',ADD other3 float NOT NULL default '0',ADD other4 float NOT NULL default '0',ADD other5 float NOT NULL default '0'"}),
            At(26, {"ALTER TABLE receipt ADD type tinyint NOT NULL default 0"}),
            At(27, {"ALTER Table receipt drop column number, ADD PRIMARY KEY(id)"}),
            // Receipts older than this step are left out of the void check.
            At(28, {"ALTER Table receipt Add original char(32) NOT NULL default '',ADD bCheck tinyint NOT NULL default 0", "update receipt set bCheck=-1"}),
            At(29, {"ALTER TABLE receipt MODIFY fee_total double NOT NULL default 0,MODIFY fee_need double NOT NULL default 0,MODIFY fee_fact double NOT NULL default 0,MODIFY payBefore double NOT NULL default 0,MODIFY fact_cash double NOT NULL default 0,MODIFY fact_card double NOT NULL default 0,MODIFY fact_ybcard double NOT NULL default 0,MODIFY fact_creditcard double NOT NULL default 0,MODIFY fact_gift double NOT NULL default 0,MODIFY other1 double NOT NULL default 0,MODIFY other2 double NOT NULL default 0,MODIFY other3 double NOT NULL default 0,MODIFY other4 double NOT NULL default 0,MODIFY other5 double NOT NULL default 0,MODIFY diff_balance double NOT NULL default 0,MODIFY fact_coins double NOT NULL default 0"}),
            At(30, {"ALTER Table receipt Add fact_bonus double NOT NULL default 0"}),
            At(31, {"ALTER TABLE receipt ADD banknote char(30) NOT NULL default '',ADD ybcardnote char(30) NOT NULL default '',ADD giftnote char(30) NOT NULL default '',ADD other1note char(30) NOT NULL default '',ADD other2note char(30) NOT NULL default '',ADD other3note char(30) NOT NULL default '',ADD other4note char(30) NOT NULL default '',ADD other5note char(30) NOT NULL default ''"}),
            At(32, {"ALTER Table receipt Add printnumber tinyint(1) NOT NULL default 0"}),
            At(33, {"update receipt set oper_time=CONCAT(Left(date,4),'-',Mid(date,5,2),'-',Right(date,2), ' 09:00:00') where oper_time='' and ispayed=1 and iscancel=0"}),
            At(34, {"ALTER Table receipt Add original2 char(32) NOT NULL default ''"}),
            // A patient's receipts, the unpaid and today's paid lists, a cashier's takings.
            At(35, {"ALTER TABLE receipt ADD KEY client (Client, date), ADD KEY paid (ispayed, oper_time), ADD KEY receiver (Receiver, oper_time)"}),
            ToDouble(36, "receipt", {"dividend"}),
            // Takings over a range of days at every branch (the statistics windows).
            At(37, {"ALTER TABLE receipt ADD KEY oper_time (oper_time)"}),
            // The search pages find receipts by number and by day.
            At(38, {"ALTER TABLE receipt ADD KEY fid (fid), ADD KEY date (date)"}),
            // A doctor's receipts over a range of days (分类统计, the commission sheet).
            At(39, {"ALTER TABLE receipt ADD KEY server_time (Server, oper_time)"}),
            // The statistics over a range of days read their receipts' figures from this key alone.
            At(40, {"ALTER TABLE receipt ADD KEY time_staff (oper_time, Server, section, iscancel, ispayed, original, fee_fact)"}),
            // The branches' day book (每日门店收费) reads its figures from this key alone.
            At(41, {"ALTER TABLE receipt ADD KEY day_takings (oper_time, section, iscancel, ispayed, fee_fact, fee_need, payBefore, Client)"}),
            // The report centre sums a range of days' receipts per doctor and finds their lines on the first
            // key alone, and sums each new patient's receivable and finds a patient's paid day on the second.
            At(42, {"ALTER TABLE receipt ADD KEY IF NOT EXISTS report_days (date, iscancel, original, Server, fee_need, fee_fact, payBefore, fact_cash, fact_creditcard, fact_card), ADD KEY IF NOT EXISTS client_figures (Client, date, iscancel, Server, section, fee_need)"}),
            // A CHAR column of utf8mb4 takes its full length in every key that holds it; as
            // VARCHAR the keys the statistics read over a year are a third of the size.
            At(43, {"ALTER TABLE receipt MODIFY id varchar(32) NOT NULL default '', MODIFY Client varchar(32) NOT NULL default '', MODIFY Server varchar(32) NOT NULL default '', MODIFY date varchar(8) default '', MODIFY Receiver varchar(32) NOT NULL default '', MODIFY Business varchar(32) NOT NULL default '', MODIFY fid varchar(20) default '', MODIFY oper_time varchar(20) default '', MODIFY fid2 varchar(20) default '', MODIFY assist_server varchar(32) NOT NULL default '', MODIFY section varchar(32) NOT NULL default '', MODIFY original varchar(32) NOT NULL default '', MODIFY banknote varchar(30) NOT NULL default '', MODIFY ybcardnote varchar(30) NOT NULL default '', MODIFY giftnote varchar(30) NOT NULL default '', MODIFY other1note varchar(30) NOT NULL default '', MODIFY other2note varchar(30) NOT NULL default '', MODIFY other3note varchar(30) NOT NULL default '', MODIFY other4note varchar(30) NOT NULL default '', MODIFY other5note varchar(30) NOT NULL default '', MODIFY original2 varchar(32) NOT NULL default ''"}),
            // The report centre sums a range's payment methods beyond its six fixed columns on the first key
            // alone; it sums the receivable and takings per doctor and finds the lines of the ordinary
            // receipts on the second, a third the size of report_days.
            At(44, {"ALTER TABLE receipt ADD KEY IF NOT EXISTS report_methods (date, iscancel, Server, fact_ybcard, fact_gift, other1, other2, other3, other4, other5), ADD KEY IF NOT EXISTS report_servers (date, iscancel, original, Server, fee_need, fee_fact)"}),
            // A line of another table (a repayment) finds its receipt's day, state, branch and staff on
            // this key alone, a few MB that stay in the pool, where the rows are read a page per receipt.
            // It takes the place of the key on id alone, which the primary key made redundant.
            At(45, {"ALTER TABLE receipt DROP KEY IF EXISTS id, ADD KEY IF NOT EXISTS line_receipt (id, oper_time, iscancel, ispayed, section, Server, Business, Receiver)"}),
            // A receipt's voiding counter-receipt, looked for by the charge history and the refunds.
            At(46, {"ALTER TABLE receipt ADD KEY IF NOT EXISTS original (original, iscancel)"}),
            // The report centre sums a range's repayments per doctor or day from the few repayments, each
            // finding its receipt's date and whether it counts on line_receipt alone.
            At(47, {"ALTER TABLE receipt DROP KEY IF EXISTS line_receipt, ADD KEY line_receipt (id, oper_time, iscancel, ispayed, section, Server, Business, Receiver, date, original)"}),
            // The debt list over a long range finds each owing line's receipt with its number, kind, staff and
            // patient on this key too, a quarter of the table's pages, where it read every row.
            At(48, {"ALTER TABLE receipt DROP KEY IF EXISTS line_receipt, ADD KEY line_receipt (id, oper_time, iscancel, ispayed, section, Server, Business, Receiver, date, original, type, fid, assist_server, Client)"}),
            // A branch's own receipts (its section) over a range, paid or not, with their staff: its payment
            // split, its category figures and the desk's paid list of a day read the branch's rows, not the
            // chain's; the desk's unpaid list reads them in day order.
            At(49, {"ALTER TABLE receipt ADD KEY IF NOT EXISTS section_paid (section, ispayed, iscancel, oper_time, type, Server, Business, Receiver, assist_server), ADD KEY IF NOT EXISTS section_unpaid (section, ispayed, iscancel, date)"}),
            // The year's money figures read a summary of the receipts by day and month, kept by triggers on receipt.
            At(50, {}, DayReceipts::Summary().InstallStep()),
            // The first-visit share: each first-visit patient's receipts of a range, with their state, branch,
            // doctor and takings, on this key alone, where through the client key each read a page of the table.
            At(51, {"ALTER TABLE receipt ADD KEY IF NOT EXISTS client_takings (Client, oper_time, iscancel, ispayed, section, Server, fee_fact)"}),
            // The doctors' receipts are summed by their stored date too (the report centre's charge figures):
            // the triggers made again, the summary rebuilt.
            At(52, {}, DayReceipts::Summary().InstallStep()),
            // The voided receipts of a range per doctor (the report centre's figures beside the summary of
            // the valid ones) on this key alone: a year reads its few voids, not every receipt.
            At(53, {"ALTER TABLE receipt ADD KEY IF NOT EXISTS voided_days (iscancel, date, Server, fee_need)"}),
            // Whether a first visit's patient has a valid receipt of that day (the report centre's unpaid
            // first visits), found on this key alone: visits read in time order look near each other,
            // where through client_figures each looked up a page of a key that outgrows the pool.
            At(54, {"ALTER TABLE receipt ADD KEY IF NOT EXISTS day_clients (date, Client, iscancel, Server)"}),
            // The triggers stand aside while a bulk change keeps the summary set-wise; they sum as before.
            At(55, {}, DayReceipts::Summary().RemakeTriggersStep()),
            // A receipt's emptied rows looked for under its own staff, paid state and type; they sum as before.
            At(56, {}, DayReceipts::Summary().RemakeTriggersStep()),
            // The first-visit share of a range from a summary of the receipts by their patients'
            // first visits around them, where each first-visit patient's receipts were read.
            At(57, {}, FirstTakings::InstallStep()),
        }},
        {"detail", 31, {
            Create(3, 3, {"CREATE TABLE detail(id char(20) NOT NULL PRIMARY KEY, receipt char(20) default '',category int(11),name char(30) default '',unit char(10) default '',price float default '0',quantity float default '0',KEY `rec` (`receipt`))ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE detail ADD ratio float default 100.0"}),
            At(4, {"ALTER TABLE detail MODIFY category char(20) default ''"}),
            At(5, {"ALTER TABLE detail ADD fee float default 0.0"}),
            At(6, {"ALTER TABLE detail ADD description char(100) default ''"}),
            At(7, {"update detail set fee = -fee where quantity<0 and fee>0"}),
            At(8, {"ALTER TABLE detail ADD No char(20) default ''"}),
            At(9, {"ALTER TABLE detail MODIFY name char(100) default ''"}),
            At(10, {"ALTER TABLE detail MODIFY id char(32) NOT NULL default '',MODIFY receipt char(32) NOT NULL default ''"}),
            At(11, {"ALTER TABLE detail MODIFY category char(32) NOT NULL default ''"}),
            At(12, {"ALTER TABLE detail Add discount_fee float NOT NULL default 0,ADD COLUMN bBlock TINYINT NOT NULL DEFAULT 0 ", "update detail set discount_fee = fee"}),
            At(13, {"ALTER TABLE detail ADD section char(32) NOT NULL default ''"}),
            At(14, {"ALTER TABLE detail ADD alias char(100) NOT NULL default ''"}),
            At(15, {"ALTER TABLE detail ADD finance char(32) NOT NULL default ''"}),
            At(16, {"ALTER TABLE detail ADD fact_pay float NOT NULL default 0,ADD debt float NOT NULL default 0"}),
            At(17, {"ALTER TABLE detail ADD finance2 char(32) NOT NULL default ''"}),
            At(18, {"ALTER TABLE detail ADD stdid char(32) NOT NULL default ''"}),
            At(19, {"ALTER TABLE detail MODIFY fee double NOT NULL default 0,MODIFY discount_fee double NOT NULL default 0,MODIFY fact_pay double NOT NULL default 0,MODIFY debt double NOT NULL default 0,MODIFY price double NOT NULL default 0,MODIFY quantity double NOT NULL default 0,MODIFY ratio double NOT NULL default 0"}),
            At(20, {"ALTER TABLE detail ADD inputdate char(20) NOT NULL default ''"}),
            // The tracking view reads a receipt's item names from the key alone.
            At(21, {"ALTER TABLE detail DROP KEY IF EXISTS rec, ADD KEY rec (receipt, name)"}),
            // The statistics read a receipt's line figures from this key alone.
            At(22, {"ALTER TABLE detail ADD KEY figures (receipt, category, name, finance2, quantity, fact_pay, discount_fee, price)"}),
            // The debt list tests what a line still owes on this key alone.
            At(23, {"ALTER TABLE detail ADD KEY owing (receipt, discount_fee, fact_pay, debt, name)"}),
            // The tracking view finds the receipts holding the ticked items.
            At(24, {"ALTER TABLE detail ADD KEY item_receipt (name, receipt)"}),
            // As for the receipts: the lines' keys, read whole for a year, shrink to a third.
            At(25, {"ALTER TABLE detail MODIFY id varchar(32) NOT NULL default '', MODIFY receipt varchar(32) NOT NULL default '', MODIFY category varchar(32) NOT NULL default '', MODIFY name varchar(100) default '', MODIFY unit varchar(10) default '', MODIFY description varchar(100) default '', MODIFY No varchar(20) default '', MODIFY section varchar(32) NOT NULL default '', MODIFY alias varchar(100) NOT NULL default '', MODIFY finance varchar(32) NOT NULL default '', MODIFY finance2 varchar(32) NOT NULL default '', MODIFY stdid varchar(32) NOT NULL default '', MODIFY inputdate varchar(20) NOT NULL default ''"}),
            // The report centre sums a year's lines per category on this key alone, two thirds of figures.
            At(26, {"ALTER TABLE detail ADD KEY IF NOT EXISTS category_sums (receipt, category, discount_fee, fact_pay)"}),
            // The year's figures read a day summary of the counted lines, kept by triggers on receipt and detail
            // (armed and filled by the next step).
            At(27, {}, &DayItems::Create),
            // The summary holds every line of the receipts not voided, under the receipt's stored date and paid
            // state too: the report centre's figures, which count unpaid receipts by date, read it as well.
            At(28, {}, DayItems::Summary().InstallStep()),
            // The other staff kinds' year (a nurse's 财务报告) reads a summary of the lines of its own.
            At(29, {}, DayItems::Staff::Summary().InstallStep()),
            // The triggers stand aside while a bulk change keeps the summaries set-wise; they sum as before.
            At(30, {}, [](IDbRecordset *rs) {
                return DayItems::Summary().RemakeTriggers(rs) && DayItems::Staff::Summary().RemakeTriggers(rs);
            }),
            // A receipt without lines moves nothing and empties nothing, found on the lines' key; they sum as before.
            At(31, {}, [](IDbRecordset *rs) {
                return DayItems::Summary().RemakeTriggers(rs) && DayItems::Staff::Summary().RemakeTriggers(rs);
            }),
        }},
        {"standard", 18, {
            Create(3, 3, {"CREATE TABLE standard(id char(20) NOT NULL PRIMARY KEY, name char(30) default '',spell char(20) default '',unit char(20) default '',price float default '0')ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(3, {"ALTER TABLE standard ADD checked bool default 1"}),
            At(4, {"ALTER TABLE standard ADD code int default 0,ADD category char(20) default ''"}),
            Always(5),
            At(6, {"ALTER TABLE standard ADD canedit tinyint(1) default '1'"}),
            At(7, {"ALTER TABLE standard add No char(20) default '',add intension text,add state text"}),
            At(8, {"ALTER TABLE standard MODIFY name char(100) default ''"}),
            At(9, {"ALTER TABLE standard MODIFY id char(32) NOT NULL default '',MODIFY category char(32) NOT NULL default ''"}),
            Always(10),
            At(11, {"ALTER TABLE standard ADD alias char(100) NOT NULL default '',ADD price2 float NOT NULL default 0 ,ADD price3 float NOT NULL default 0 "}),
            At(12, {"ALTER TABLE standard ADD finance char(32) NOT NULL default ''"}),
            At(13, {"ALTER TABLE standard ADD discount tinyint(1) NOT NULL default 0"}),
            At(14, {"ALTER TABLE standard ADD bStop tinyint(1) NOT NULL default 0"}),
            Always(15, {"ALTER TABLE standard ADD section char(32) NOT NULL default ''"}),
            At(16, {"ALTER TABLE standard ADD price4 float NOT NULL default 0"}),
            ToDouble(17, "standard", {"price", "price2", "price3", "price4"}),
            // The head office keeps one id once per branch.
            At(18, {"ALTER TABLE standard DROP PRIMARY KEY, ADD PRIMARY KEY(id, section)"}),
        }},
        {"category", 3, {
            // The categories of old lived among the terms, class 16.
            Create(1, 1, {"CREATE TABLE category(id char(32) NOT NULL PRIMARY KEY, name char(50) NOT NULL default '',code int NOT NULL default 0)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4", "insert into category(id,name,code) select id,name,code from term where class=16"}),
            At(1, {"delete from term where class=4 or class=16"}),
            At(2, {"ALTER TABLE category ADD type tinyint NOT NULL default 0"}),
            At(3, {"ALTER TABLE category ADD parent char(32) NOT NULL default ''"}),
        }},
        {"treat_plan", 2, {
            Create(1, 1, {"CREATE TABLE treat_plan(id char(32) NOT NULL default '' PRIMARY KEY, name varchar(120) NOT NULL default '', doctor varchar(32) default '', counselor varchar(32) default '', date varchar(19) NOT NULL default '', patient varchar(32) NOT NULL default '', remark varchar(200) default '', type varchar(50) default '', state TINYINT NOT NULL DEFAULT 0 ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;",
                          "insert into term value('k1', '1', '正畸', 'zj', '46')", "insert into term value('k2', '2', '种植', 'zz', '46')",
                          "insert into term value('k3', '3', '根管', 'gg', '46')", "insert into term value('k4', '4', '修复', 'xf', '46')"}),
            At(1, {"ALTER TABLE treat_plan MODIFY remark text NOT NULL default ''"}),
            At(2, {"ALTER TABLE treat_plan ADD section char(32) NOT NULL default ''"}),
        }},
        {"tp_detail", 8, {
            Create(1, 1, {"CREATE TABLE tp_detail(id char(32) NOT NULL default '' PRIMARY KEY, standard varchar(120) NOT NULL default '', cateid varchar(32) NOT NULL default '', tooth varchar(100) default '', unit varchar(20) default '', quantity TINYINT NOT NULL default 1, price float NOT NULL DEFAULT 0,sum float NOT NULL DEFAULT 0,receipt varchar(32) default NULL, state varchar(19) default '', tplan varchar(32) NOT NULL default '', code TINYINT NOT NULL default 0 ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;"}),
            At(1, {"ALTER TABLE tp_detail ADD alias char(100) NOT NULL default ''"}),
            At(2, {"ALTER TABLE tp_detail ADD finance char(32) NOT NULL default ''"}),
            At(3, {"ALTER TABLE tp_detail ADD finance2 char(32) NOT NULL default '', ADD stdid char(32) NOT NULL default ''"}),
            At(4, {"ALTER TABLE tp_detail MODIFY price double NOT NULL default 0,MODIFY sum double NOT NULL default 0"}),
            At(5, {"ALTER TABLE tp_detail ADD section char(32) NOT NULL default ''"}),
            At(6, {"ALTER TABLE tp_detail ADD date char(10) NOT NULL default ''"}),
            At(7, {"ALTER TABLE tp_detail ADD KEY receipt (receipt), ADD KEY tplan (tplan)"}),
            // A plan line's quantity and order go past 127.
            At(8, {"ALTER TABLE tp_detail MODIFY quantity int NOT NULL default 1,MODIFY code int NOT NULL default 0"}),
        }},
        {"account_stand", 2, {
            Create(1, 1, {"CREATE TABLE account_stand(id char(20) NOT NULL , name char(30) default '',type int default 0,checked bool default 1)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE account_stand MODIFY id char(32) NOT NULL default ''"}),
            // Two desks ticking one item made two rows: one row per item and
            // set, ticked when any was; names as long as the standards'.
            At(2, {}, &CollapseAccountStand),
        }},
        {"charge_package", 1, {
            Create(1, 1, {"CREATE TABLE charge_package(id char(32) NOT NULL PRIMARY KEY, name varchar(50) default '',detail text default '')ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE charge_package ADD code int NOT NULL default 0"}, &NumberPackages),
        }},
        {"charge_total", 4, {
            Create(1, 1, {"CREATE TABLE charge_total(id char(20) NOT NULL PRIMARY KEY, client char(20) NOT NULL,balance float default 0.0, sum float default 0.0)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE charge_total MODIFY id char(32) NOT NULL default '',MODIFY client char(32) NOT NULL default ''"}),
            At(2, {"ALTER TABLE charge_total ADD chainbalance float NOT NULL default '0',ADD chainsum float NOT NULL default '0'"}),
            At(3, {"ALTER TABLE charge_total MODIFY balance double NOT NULL default 0,MODIFY sum double NOT NULL default 0,MODIFY chainbalance double NOT NULL default 0,MODIFY chainsum double NOT NULL default 0"}),
            // The charge history reads a patient's total on every patient switch.
            At(4, {"ALTER TABLE charge_total ADD KEY client (client)"}),
        }},
        {"charge_out", 4, {
            Create(1, 1, {"CREATE TABLE charge_out(id char(20) NOT NULL PRIMARY KEY, predate char(20) default '',date char(20) default '',fee_remain1 float default 0.0,fee_total float default 0.0,fee_card float default 0.0,fee_out float default 0.0,fee_remain2 float default 0.0,oper char(20) default '',client char(20) default '')ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
            At(1, {"ALTER TABLE charge_out ADD fee_ybcard float default 0.0"}),
            At(2, {"ALTER TABLE charge_out MODIFY id char(32) NOT NULL default '',MODIFY oper char(32) NOT NULL default '',MODIFY client char(32) NOT NULL default ''"}),
            At(3, {"ALTER TABLE charge_out ADD fee_bank float default 0.0,ADD fee_gift float default 0.0,ADD fee_other1 float default 0.0,ADD fee_other2 float default 0.0,ADD fee_other3 float default 0.0,ADD fee_other4 float default 0.0,ADD fee_other5 float default 0.0"}),
            At(4, {"ALTER TABLE charge_out MODIFY fee_remain1 double NOT NULL default 0,MODIFY fee_total double NOT NULL default 0,MODIFY fee_card double NOT NULL default 0,MODIFY fee_out double NOT NULL default 0,MODIFY fee_remain2 double NOT NULL default 0,MODIFY fee_ybcard double NOT NULL default 0,MODIFY fee_bank double NOT NULL default 0,MODIFY fee_gift double NOT NULL default 0,MODIFY fee_other1 double NOT NULL default 0,MODIFY fee_other2 double NOT NULL default 0,MODIFY fee_other3 double NOT NULL default 0,MODIFY fee_other4 double NOT NULL default 0,MODIFY fee_other5 double NOT NULL default 0"}),
        }},
        {"repayment", 9, {
            Create(1, 1, {"CREATE TABLE repayment(id char(32) NOT NULL default '' PRIMARY KEY, receipt varchar(32) NOT NULL default '', detail varchar(32) NOT NULL default '', name varchar(100) NOT NULL default '', category varchar(32) NOT NULL default '', finance varchar(32) NOT NULL default '', alias varchar(100) NOT NULL default '', repay varchar(32) NOT NULL default '', fact_pay float NOT NULL DEFAULT 0 ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;"}),
            At(1, {"ALTER TABLE repayment ADD section char(32) NOT NULL default ''"}),
            At(2, {"ALTER TABLE repayment ADD finance2 char(32) NOT NULL default ''"}),
            At(3, {"ALTER TABLE repayment MODIFY fact_pay double NOT NULL default 0"}),
            At(4, {"ALTER TABLE repayment ADD inputdate char(20) NOT NULL default ''"}),
            At(5, {"ALTER TABLE repayment ADD KEY receipt (receipt), ADD KEY detail (detail)"}),
            // The year's repaid lines read a day summary of the repayments, kept by triggers on receipt and
            // repayment.
            At(6, {}, DayRepaid::Summary().InstallStep()),
            // And of the repayments.
            At(7, {}, DayRepaid::Staff::Summary().InstallStep()),
            // The triggers stand aside while a bulk change keeps the summaries set-wise; they sum as before.
            At(8, {}, [](IDbRecordset *rs) {
                return DayRepaid::Summary().RemakeTriggers(rs) && DayRepaid::Staff::Summary().RemakeTriggers(rs);
            }),
            // As the lines' summaries: a receipt without repayments moves and empties nothing.
            At(9, {}, [](IDbRecordset *rs) {
                return DayRepaid::Summary().RemakeTriggers(rs) && DayRepaid::Staff::Summary().RemakeTriggers(rs);
            }),
        }},
        {"std_right", 0, {
            Create(1, 1, {"CREATE TABLE std_right(id char(32) NOT NULL PRIMARY KEY, worker char(32) default '',standard char(32) default '',vaildpos char(100) default '')ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
        }},
    });
    return steps;
}

} // namespace

int RegisteredVersion(const char *table)
{
    return Steps().RegisteredVersion(table);
}

bool IsChargeTable(const char *table)
{
    return Steps().Owns(table);
}

int Upgrade(IDbRecordset *recordset, const char *table, int version)
{
    return Steps().Upgrade(recordset, table, version);
}

} // namespace ChargeSchema
