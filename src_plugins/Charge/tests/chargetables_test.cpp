// The twelve charge tables: created on an empty database, brought up from
// an older release's tables, and written through the record classes.
#include "chargefixture.h"

#include "amountroundtrip.h"
#include "chargetotalrecord.h"
#include "detailrecord.h"
#include "receiptrecord.h"
#include "standardrecord.h"
#include "tablerecord.h"

namespace {

// Brings tables up to date on a test database and compares the result with the column lists in
// kColumns, the keys and the rows carried over. UpgradeAll starts from nothing, while Upgrade
// takes a table and the version it is at and returns the version reached. Tests for older tables
// therefore create one by hand, name its version, and check both the number and what the steps
// left behind. The last two tests need UpgradeAll first, then write through the record classes on
// a recordset taken from the bus, which they release themselves.
const QMap<QString, QStringList> kColumns = {
    {"receipt", {"id", "Client", "Server", "date", "fee_total", "fee_need", "fee_fact", "note", "dividend", "ispayed",
                 "Receiver", "Business", "iscancel", "fid", "payBefore", "fact_cash", "fact_card", "fact_coins",
                 "oper_time", "fact_ybcard", "fid2", "assist_server", "fact_creditcard", "fact_gift", "score",
                 "diff_balance", "section", "plan", "other1", "other2", "other3", "other4", "other5", "type",
                 "original", "bCheck", "fact_bonus", "banknote", "ybcardnote", "giftnote", "other1note", "other2note",
                 "other3note", "other4note", "other5note", "printnumber", "original2"}},
    {"detail", {"id", "receipt", "category", "name", "unit", "price", "quantity", "ratio", "fee", "description", "No",
                "discount_fee", "bBlock", "section", "alias", "finance", "fact_pay", "debt", "finance2", "stdid",
                "inputdate"}},
    {"standard", {"id", "name", "spell", "unit", "price", "checked", "code", "category", "canedit", "No", "intension",
                  "state", "alias", "price2", "price3", "finance", "discount", "bStop", "section", "price4"}},
    {"category", {"id", "name", "code", "type", "parent"}},
    {"treat_plan", {"id", "name", "doctor", "counselor", "date", "patient", "remark", "type", "state", "section"}},
    {"tp_detail", {"id", "standard", "cateid", "tooth", "unit", "quantity", "price", "sum", "receipt", "state", "tplan",
                   "code", "alias", "finance", "finance2", "stdid", "section", "date"}},
    {"account_stand", {"id", "name", "type", "checked"}},
    {"charge_package", {"id", "name", "detail", "code"}},
    {"charge_total", {"id", "client", "balance", "sum", "chainbalance", "chainsum"}},
    {"charge_out", {"id", "predate", "date", "fee_remain1", "fee_total", "fee_card", "fee_out", "fee_remain2", "oper",
                    "client", "fee_ybcard", "fee_bank", "fee_gift", "fee_other1", "fee_other2", "fee_other3",
                    "fee_other4", "fee_other5"}},
    {"repayment", {"id", "receipt", "detail", "name", "category", "finance", "alias", "repay", "fact_pay", "section",
                   "finance2", "inputdate"}},
    {"std_right", {"id", "worker", "standard", "vaildpos"}},
};

// The state of table receipt that release left, with the auto-numbered key.
const char kReceiptAt18[] =
    "CREATE TABLE receipt(id char(20) NOT NULL default '', number int(11) NOT NULL auto_increment PRIMARY KEY,"
    "Client char(20),Server char(20),date char(8) default '',fee_total float default '0',fee_need float default '0',"
    "fee_fact float default '0',note text,dividend float default '0',ispayed tinyint(1) default '0',"
    "Receiver char(20) default '',Business char(20),iscancel tinyint(1) default '0',fid char(20) default '',"
    "payBefore float default '0',fact_cash float default '0',fact_card float default '0',fact_coins float default '0',"
    "oper_time char(20) default '',fact_ybcard float default '0',fid2 char(20) default '',"
    "assist_server char(20) default '',fact_creditcard float default '0',fact_gift float default '0',"
    "score int(11) default '0',diff_balance float default 0,KEY `id` (`id`))ENGINE=MyISAM";

} // namespace

// Besides the columns this pins the keys as table.index.column in key order:
// detail.rec.receipt,detail.rec.name is one key on receipt, then name. A key added, dropped or
// reordered on the five tables named in that query has to be changed in the list too. The list is
// far longer than 1024 characters, MySQL's default limit for GROUP_CONCAT, so the connection needs
// a higher group_concat_max_len or the text comes back cut off.
TEST_F(ChargeDatabaseTest, EmptyDatabaseGetsEveryTableAtItsVersion)
{
    // The count is checked first because the loop below goes through the descriptors: a table that
    // isn't registered would simply not be looked at.
    ASSERT_EQ(descriptors.size(), 12u);
    UpgradeAll();
    for (TABLE_DESC *desc : descriptors) {
        const QString table = desc->record->GetTableName();
        // Whole lists are compared, so the order of the columns counts as well as their names. A
        // table missing from kColumns gives an empty list here and fails.
        EXPECT_EQ(Columns(table), kColumns.value(table)) << table.toStdString();
        // Every column the record class reads and writes is there.
        for (const TABLE_FIELD &field : desc->record->GetFieldList())
            EXPECT_TRUE(Columns(table).contains(field.name)) << table.toStdString() << " " << field.name.toStdString();
    }
    // Money is never single precision.
    const QString floats = db.Rows("SELECT GROUP_CONCAT(CONCAT(table_name,'.',column_name) ORDER BY table_name, "
                                   "ordinal_position) FROM information_schema.columns WHERE table_schema=DATABASE() "
                                   "AND data_type='float'")
                               .value(0)
                               .value(0);
    // With no matching column GROUP_CONCAT yields NULL, which reads as an empty string. The query
    // is limited to the database and not to the twelve tables, so a float column in another table
    // would fail it too, and the text would name it.
    EXPECT_EQ(floats, QString());
    // A CHAR column takes its whole length in every key: the receipts' and lines' keys, read for a year, hold none.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(CONCAT(table_name,'.',column_name)) FROM information_schema.columns WHERE "
                       "table_schema=DATABASE() AND table_name IN ('receipt','detail') AND data_type='char'"),
              QString());
    // Both are whole numbers, unlike the amounts. The expected text includes the display width, so
    // the server must be one that still reports int(11).
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(CONCAT(column_name,' ',column_type) ORDER BY ordinal_position) FROM "
                       "information_schema.columns WHERE table_schema=DATABASE() AND table_name='tp_detail' AND "
                       "column_name IN ('quantity','code')"),
              QStringLiteral("quantity int(11),code int(11)"));
    // The upgrade fills in data as well as structure: four terms of class 46 have to be there, and
    // their codes decide the order in which they are compared.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(name ORDER BY code) FROM term WHERE class=46"),
              QStringLiteral("正畸,种植,根管,修复"));
    // A complete table, asked again, stays; other tables are not ours.
    EXPECT_EQ(Upgrade("receipt", 58), 58);
    // The version given comes back when there is nothing left to do. A new step for receipt or
    // detail raises the number at which its table is complete, and these expectations with it.
    EXPECT_EQ(Upgrade("detail", 32), 32);
    // The year's day summary and the triggers that keep it, on both tables.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(CONCAT(event_object_table,'.',event_manipulation) ORDER BY "
                       "event_object_table, event_manipulation) FROM information_schema.triggers WHERE "
                       "trigger_schema=DATABASE() AND action_statement LIKE '%day_items%'"),
              QStringLiteral("detail.DELETE,detail.INSERT,detail.UPDATE,receipt.DELETE,receipt.INSERT,receipt.UPDATE"));
    // The keys the charge windows' queries filter on.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(CONCAT(table_name,'.',index_name,'.',column_name) ORDER BY table_name, "
                       "index_name, seq_in_index) FROM information_schema.statistics WHERE table_schema=DATABASE() AND "
                       "table_name IN ('receipt','detail','tp_detail','repayment','charge_total') AND index_name<>'PRIMARY'")
                  .toStdString(),
              QStringLiteral("charge_total.client.client,detail.category_sums.receipt,detail.category_sums.category,"
                             "detail.category_sums.discount_fee,detail.category_sums.fact_pay,detail.figures.receipt,detail.figures.category,detail.figures.name,"
                             "detail.figures.finance2,detail.figures.quantity,detail.figures.fact_pay,"
                             "detail.figures.discount_fee,detail.figures.price,detail.item_receipt.name,detail.item_receipt.receipt,"
                             "detail.owing.receipt,detail.owing.discount_fee,detail.owing.fact_pay,detail.owing.debt,"
                             "detail.owing.name,detail.rec.receipt,detail.rec.name,receipt.client.Client,receipt.client.date,"
                             "receipt.client_figures.Client,receipt.client_figures.date,receipt.client_figures.iscancel,"
                             "receipt.client_figures.Server,receipt.client_figures.section,receipt.client_figures.fee_need,"
                             "receipt.client_takings.Client,receipt.client_takings.oper_time,receipt.client_takings.iscancel,"
                             "receipt.client_takings.ispayed,receipt.client_takings.section,receipt.client_takings.Server,"
                             "receipt.client_takings.fee_fact,receipt.date.date,receipt.day_clients.date,receipt.day_clients.Client,"
                             "receipt.day_clients.iscancel,receipt.day_clients.Server,receipt.day_takings.oper_time,receipt.day_takings.section,"
                             "receipt.day_takings.iscancel,receipt.day_takings.ispayed,receipt.day_takings.fee_fact,"
                             "receipt.day_takings.fee_need,receipt.day_takings.payBefore,receipt.day_takings.Client,"
                             "receipt.fid.fid,receipt.line_receipt.id,receipt.line_receipt.oper_time,receipt.line_receipt.iscancel,"
                             "receipt.line_receipt.ispayed,receipt.line_receipt.section,receipt.line_receipt.Server,"
                             "receipt.line_receipt.Business,receipt.line_receipt.Receiver,receipt.line_receipt.date,"
                             "receipt.line_receipt.original,receipt.line_receipt.type,receipt.line_receipt.fid,"
                             "receipt.line_receipt.assist_server,receipt.line_receipt.Client,receipt.oper_time.oper_time,"
                             "receipt.original.original,receipt.original.iscancel,receipt.paid.ispayed,"
                             "receipt.paid.oper_time,"
                             "receipt.receiver.Receiver,receipt.receiver.oper_time,receipt.report_days.date,receipt.report_days.iscancel,"
                             "receipt.report_days.original,receipt.report_days.Server,"
                             "receipt.report_days.fee_need,receipt.report_days.fee_fact,receipt.report_days.payBefore,"
                             "receipt.report_days.fact_cash,receipt.report_days.fact_creditcard,"
                             "receipt.report_days.fact_card,receipt.report_methods.date,receipt.report_methods.iscancel,"
                             "receipt.report_methods.Server,receipt.report_methods.fact_ybcard,"
                             "receipt.report_methods.fact_gift,receipt.report_methods.other1,receipt.report_methods.other2,"
                             "receipt.report_methods.other3,receipt.report_methods.other4,receipt.report_methods.other5,"
                             "receipt.report_servers.date,receipt.report_servers.iscancel,receipt.report_servers.original,"
                             "receipt.report_servers.Server,receipt.report_servers.fee_need,receipt.report_servers.fee_fact,"
                             "receipt.section_paid.section,receipt.section_paid.ispayed,receipt.section_paid.iscancel,"
                             "receipt.section_paid.oper_time,receipt.section_paid.type,receipt.section_paid.Server,"
                             "receipt.section_paid.Business,receipt.section_paid.Receiver,receipt.section_paid.assist_server,"
                             "receipt.section_unpaid.section,receipt.section_unpaid.ispayed,receipt.section_unpaid.iscancel,"
                             "receipt.section_unpaid.date,"
                             "receipt.server_time.Server,"
                             "receipt.server_time.oper_time,receipt.time_staff.oper_time,receipt.time_staff.Server,"
                             "receipt.time_staff.section,receipt.time_staff.iscancel,receipt.time_staff.ispayed,"
                             "receipt.time_staff.original,receipt.time_staff.fee_fact,receipt.voided_days.iscancel,"
                             "receipt.voided_days.date,receipt.voided_days.Server,receipt.voided_days.fee_need,"
                             "repayment.detail.detail,"
                             "repayment.receipt.receipt,tp_detail.receipt.receipt,tp_detail.tplan.tplan")
                  .toStdString());
    // A table that isn't among the descriptors is answered with the version passed in.
    EXPECT_EQ(Upgrade("patient", 4), 4);
}

// Three receipts take different ways through the same steps: r1 is paid and valid, r2 unpaid, r3
// paid but cancelled. Between them they show which rows a step mends and which it must leave
// alone.
TEST_F(ChargeDatabaseTest, OlderReceiptsAreMendedOnTheWayUp)
{
    // In this table number is the primary key and id has just a plain index; at the end number is
    // gone and id is the primary key.
    ASSERT_TRUE(db.Exec(kReceiptAt18));
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,number,date,fee_need,fee_fact,fact_card,diff_balance,ispayed,iscancel) "
                        "VALUES('r1',42,'20120305',90,90,90,10,1,0),('r2',123456,'20120306',50,0,0,0,0,0),"
                        "('r3',7,'20120307',20,20,0,0,1,1)"));
    // Gives r3 a fid of its own, so that the step filling fid from number has one row it must not
    // overwrite.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET fid='A7', dividend=12345.67 WHERE id='r3'"));
    // The name is in capitals here and still finds the receipt's steps. The climb ends at 48,
    // where the column list already equals the one of a complete table at 58; the steps in between
    // leave the columns as they are.
    EXPECT_EQ(Upgrade("RECEIPT", 18), 48);
    EXPECT_EQ(Columns("receipt"), kColumns.value("receipt"));
    const QList<QStringList> rows =
        db.Rows("SELECT id,fee_need,fee_fact,diff_balance,fid,bCheck,oper_time FROM receipt ORDER BY id");
    ASSERT_EQ(rows.size(), 3);
    // The 10 in diff_balance moves into what was due, 90 + 10 = 100, and is set to zero so it
    // can't count twice. Number 42 becomes the six-digit fid 000042, and the bare date 20120305
    // becomes a time at nine in the morning.
    EXPECT_EQ(rows[0], QStringList({"r1", "100", "90", "0", "000042", "-1", "2012-03-05 09:00:00"}));
    // An unpaid receipt has no time of payment, so oper_time stays empty; its number already has
    // six digits and is taken as it is.
    EXPECT_EQ(rows[1], QStringList({"r2", "50", "0", "0", "123456", "-1", ""}));
    // The cancelled receipt gets no time either, although it was paid, and A7 stays instead of
    // giving way to 000007.
    EXPECT_EQ(rows[2], QStringList({"r3", "20", "20", "0", "A7", "-1", ""}));
    // Single precision kept 12345.669921875: the cent comes back.
    EXPECT_EQ(db.Value("SELECT dividend FROM receipt WHERE id='r3'"), QStringLiteral("12345.67"));
    // Asks for id within the primary key, since a column list alone would look the same with the
    // key still missing.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema=DATABASE() AND "
                       "table_name='receipt' AND index_name='PRIMARY' AND column_name='id'"),
              QStringLiteral("1"));
}

// The step from 4 to 5 adds an index to a table that already holds patients' balances, so the test
// looks at the index and then at the rows.
TEST_F(ChargeDatabaseTest, AnExistingChargeTotalGetsItsPatientKey)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE charge_total(id char(32) NOT NULL default '' PRIMARY KEY, client char(32) NOT NULL "
                        "default '', balance double NOT NULL default 0, sum double NOT NULL default 0, chainbalance "
                        "double NOT NULL default 0, chainsum double NOT NULL default 0)ENGINE=InnoDB"));
    ASSERT_TRUE(db.Exec("INSERT INTO charge_total(id,client,balance,sum) VALUES('t1','p1',12.5,100),('t2','p2',0,30)"));
    EXPECT_EQ(Upgrade("charge_total", 4), 5);
    // The concatenated columns must be client alone; a key with a second column would give a
    // longer text.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(column_name) FROM information_schema.statistics WHERE "
                       "table_schema=DATABASE() AND table_name='charge_total' AND index_name='client'"),
              QStringLiteral("client"));
    // Balances and sums come back unchanged, 12.5 with its fraction, so adding the key didn't
    // touch the data.
    EXPECT_EQ(db.Rows("SELECT id,client,balance,sum FROM charge_total ORDER BY id"),
              QList<QStringList>({{"t1", "p1", "12.5", "100"}, {"t2", "p2", "0", "30"}}));
    // Asked again, the table stays as it is.
    EXPECT_EQ(Upgrade("charge_total", 5), 5);
}

// Categories used to be rows of the general table term and packages had no code. Both upgrades
// have to take existing entries along, not just create the new shape.
TEST_F(ChargeDatabaseTest, OlderCategoriesAndPackagesCarryOver)
{
    // Classes 16, 4 and 7 stand for the three outcomes: moved to category, removed without being
    // moved, and left in place.
    ASSERT_TRUE(db.Exec("INSERT INTO term VALUES('c1',2,'治疗费','zlf',16),('c2',1,'洁治费','jzf',16),"
                        "('x',1,'旧','j',4),('k',1,'国籍','gj',7)"));
    EXPECT_EQ(Upgrade("category", 0), 4);
    // Id, name and code are carried over, and type and parent get their defaults. The row x of
    // class 4 must not appear here.
    EXPECT_EQ(db.Rows("SELECT id,name,code,type,parent FROM category ORDER BY id"),
              QList<QStringList>({{"c1", "治疗费", "2", "0", ""}, {"c2", "洁治费", "1", "0", ""}}));
    // Just k of class 7 remains. The moved rows are deleted from term, so a category has a single
    // home afterwards.
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(id) FROM term"), QStringLiteral("k"));

    ASSERT_TRUE(db.Exec("CREATE TABLE charge_package(id char(32) NOT NULL PRIMARY KEY, name varchar(50) default '',"
                        "detail text)"));
    ASSERT_TRUE(db.Exec("INSERT INTO charge_package(id,name) VALUES('p1','a'),('p2','b'),('p3','c')"));
    // The step adds the column code and numbers the packages that are already there. The check
    // reads the codes in order, so it asks for 1 to 3 without gaps or repeats, not for which
    // package got which.
    EXPECT_EQ(Upgrade("charge_package", 1), 2);
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(code ORDER BY code) FROM charge_package"), QStringLiteral("1,2,3"));
}

// Failing steps stop their table; the steps that always count move on.
TEST_F(ChargeDatabaseTest, FailedStepsStopAndAlwaysStepsMoveOn)
{
    // standard at 15 already has section: the step counts anyway and 16 follows.
    ASSERT_TRUE(db.Exec("CREATE TABLE standard(id char(32) NOT NULL PRIMARY KEY, section char(32) NOT NULL default '')"));
    EXPECT_EQ(Upgrade("standard", 15), 19);
    // The table started with id and section alone, so finding price4 proves that steps behind the
    // failed one really ran and weren't merely counted.
    EXPECT_TRUE(Columns("standard").contains("price4"));
    // standard at 5 and 10 have nothing to do.
    ASSERT_TRUE(db.Exec("DROP TABLE standard"));
    ASSERT_TRUE(db.Exec("CREATE TABLE standard(id char(20) NOT NULL PRIMARY KEY, name char(30) default '',"
                        "spell char(20) default '',unit char(20) default '',price float default '0',"
                        "checked bool default 1,code int default 0,category char(20) default '')"));
    EXPECT_EQ(Upgrade("standard", 5), 19);
    // A table that climbs from 5 must end with the same columns in the same order as one made on
    // an empty database, so both are held against the same list.
    EXPECT_EQ(Columns("standard"), kColumns.value("standard"));
    // detail at 3 that already has ratio: stays at 3, nothing later runs.
    ASSERT_TRUE(db.Exec("CREATE TABLE detail(id char(20) NOT NULL PRIMARY KEY, ratio float)"));
    // Unlike the step of standard above, this one doesn't count when it fails. The version
    // returned is the last one whose steps all succeeded, and the two columns below show that
    // nothing later was tried.
    EXPECT_EQ(Upgrade("detail", 3), 3);
    EXPECT_EQ(Columns("detail"), QStringList({"id", "ratio"}));
    // receipt at 19 reaches 20 even though both updates fail (no number column).
    ASSERT_TRUE(db.Exec("CREATE TABLE receipt(id char(20) NOT NULL PRIMARY KEY, diff_balance float default 0)"));
    // The step from 19 counts in spite of its failed updates and the next one counts too, so the
    // climb ends at 21 on a table that has hardly any of the receipt's columns.
    EXPECT_EQ(Upgrade("receipt", 19), 21);
}

// Each entry ties a column name to the setter and getter of its record class, and AmountRoundTrip
// sends amounts through them to the database and back. It returns a list of complaints, so an
// empty list is the pass. A new amount column needs its own entry to be covered.
TEST_F(ChargeDatabaseTest, AmountsKeepTheirCentsThroughTheRecords)
{
    UpgradeAll();
    IDbRecordset *rs = nullptr;
    // The bus writes the recordset's pointer through the last argument. It stays null if nobody
    // answers, which is why the assertion follows before the pointer is used.
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&rs));
    ASSERT_TRUE(rs);
    using R = CReceiptRecord;
    const AmountColumn<R> receipt[] = {
        {"fee_total", &R::SetFeeTotal, &R::GetFeeTotal}, {"fee_need", &R::SetFeeNeed, &R::GetFeeNeed},
        {"fee_fact", &R::SetFeeFact, &R::GetFeeFact}, {"dividend", &R::SetDividend, &R::GetDividend},
        {"payBefore", &R::SetPayBefore, &R::GetPayBefore}, {"fact_cash", &R::SetFactCash, &R::GetFactCash},
        {"fact_card", &R::SetFactCard, &R::GetFactCard}, {"fact_bonus", &R::SetFactBonus, &R::GetFactBonus},
        {"fact_ybcard", &R::SetFactYbcard, &R::GetFactYbcard},
        {"fact_creditcard", &R::SetFactCreditcard, &R::GetFactCreditcard},
        {"fact_gift", &R::SetFactGift, &R::GetFactGift}, {"diff_balance", &R::SetDiffBalance, &R::GetDiffBalance},
        {"other1", &R::SetOther1, &R::GetOther1}, {"other2", &R::SetOther2, &R::GetOther2},
        {"other3", &R::SetOther3, &R::GetOther3}, {"other4", &R::SetOther4, &R::GetOther4},
        {"other5", &R::SetOther5, &R::GetOther5},
    };
    EXPECT_EQ(AmountRoundTrip<R>(rs, receipt), QStringList());
    using D = CDetailRecord;
    const AmountColumn<D> detail[] = {
        {"price", &D::SetPrice, &D::GetPrice}, {"quantity", &D::SetQuantity, &D::GetQuantity},
        {"fee", &D::SetFee, &D::GetFee}, {"discount_fee", &D::SetDiscountFee, &D::GetDiscountFee},
        {"fact_pay", &D::SetFactPay, &D::GetFactPay}, {"debt", &D::SetDebt, &D::GetDebt},
    };
    EXPECT_EQ(AmountRoundTrip<D>(rs, detail), QStringList());
    using S = CStandardRecord;
    const AmountColumn<S> standard[] = {
        {"price", &S::SetPrice, &S::GetPrice}, {"price2", &S::SetPrice2, &S::GetPrice2},
        {"price3", &S::SetPrice3, &S::GetPrice3}, {"price4", &S::SetPrice4, &S::GetPrice4},
    };
    EXPECT_EQ(AmountRoundTrip<S>(rs, standard), QStringList());
    using T = CChargeTotalRecord;
    const AmountColumn<T> total[] = {
        {"balance", &T::SetBalance, &T::GetBalance}, {"sum", &T::SetSum, &T::GetSum},
        {"chainbalance", &T::SetChainbalance, &T::GetChainbalance}, {"chainsum", &T::SetChainsum, &T::GetChainsum},
    };
    // A total belongs to a patient, and the amount columns alone would leave client unset, so the
    // extra function fills it in on the row.
    EXPECT_EQ(AmountRoundTrip<T>(rs, total, [](T &row) { row.SetClient(QStringLiteral("p1")); }), QStringList());
    // The recordset is the caller's to give back. The checks above are EXPECTs, so a failed one
    // still gets here.
    rs->Release();
}

// Setting a field doesn't mean it's written: the record's field list decides for each one whether
// it is stored, skipped or used to find the row. The receipt shows this for Insert, the standard
// for Update.
TEST_F(ChargeDatabaseTest, RecordsWriteWhatTheirDictionariesAllow)
{
    UpgradeAll();
    IDbRecordset *recordset = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
    ASSERT_TRUE(recordset);
    CReceiptRecord receipt(recordset);
    receipt.SetId("r1");
    // In the database this is it's C:\x. Storing it turns the apostrophe into a backtick and the
    // backslash into a slash, so the text read back differs from the text set.
    receipt.SetNote("it's C:\\x");
    receipt.SetFeeNeed(12.5);
    receipt.SetPrintnumber(3);
    receipt.SetSection("b2");
    EXPECT_TRUE(receipt.Insert());
    // Note and fee_need arrive, but printnumber is 0 in spite of the 3 set above and section is
    // empty in spite of b2. Insert leaves both out and the column defaults apply, so code that
    // needs them stored can't rely on these setters.
    EXPECT_EQ(db.Rows("SELECT note,fee_need,printnumber,section FROM receipt"),
              QList<QStringList>({{"it`s C:/x", "12.5", "0", ""}}));

    // A standard changes only in the branch it names, unless section is skipped.
    ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,section) VALUES('s1','a','')"));
    CStandardRecord standard(recordset);
    standard.SetId("s1");
    standard.SetSection("b2");
    standard.SetName("b");
    // Section is part of the search here. The row has an empty section, so looking for s1 in b2
    // matches nothing, and Update reports that instead of success.
    EXPECT_EQ(standard.Update(), CTableRecord::WriteResult::ChangedElsewhere) << "no such row in b2";
    EXPECT_EQ(db.Value("SELECT CONCAT(section,'=',name) FROM standard"), QStringLiteral("=a"));
    TABLE_FIELD *section = standard.FindField("section");
    // FindField hands out the entry that the record itself consults, so changing its flags alters
    // the next Update. Skipped, section is neither searched for nor written: s1 is found by its id
    // and b2 doesn't get into the row.
    section->flags = FIELD_SKIP;
    standard.SetName("c");
    EXPECT_EQ(standard.Update(), CTableRecord::WriteResult::Done);
    // Puts the flag back, so that an update through this entry would again be held to the branch.
    section->flags = FIELD_KEY;
    recordset->Release();
    EXPECT_EQ(db.Value("SELECT CONCAT(section,'=',name) FROM standard"), QStringLiteral("=c"));
}
