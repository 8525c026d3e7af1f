// The charge settings against the fixture server: the receipt-numbering and
// payment-method page, the options page and its repair runs, packages and
// the employees' rights on standards.
#include "cconfigpayment.h"
#include "cconfigsys.h"
#include "cdlg_package.h"
#include "cdlg_package_info.h"
#include "cdlgstdright.h"
#include "cdlgstdrightbatch.h"
#include "chargefixture.h"
#include "packagequeries.h"
#include "stdrightgrid.h"
#include "stdrightqueries.h"

#include "ashgrove.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

// Parses a package's detail text and writes the parsed list back, so each case also shows the
// normalised form. The two texts need not agree: "A,2;B;" gives B the quantity 1 and comes back as
// "A,2;B,1;". An item counts only once its ";" has been read.
TEST(PackageDetailTest, ItemsReadAndWrittenBack)
{
    struct Case {
        const char *detail;
        // Quantities are compared as text, because the parser keeps them as strings: "A,x;" stays
        // x and "B,;" stays empty instead of becoming a number.
        QStringList items;   // "id×quantity"
        const char *written;
    };
    const Case cases[] = {
        {"A,2;B;", {"A×2", "B×1"}, "A,2;B,1;"},   // no comma: quantity 1
        {"A,2;B,1", {"A×2"}, "A,2;"},             // text after the last ";" is none
        {"A,x;B,;", {"A×x", "B×"}, "A,x;B,;"},    // quantities as typed
        {"", {}, ""},
    };
    for (const Case &c : cases) {
        const QList<PackageItem> items = PackageQueries::ParseDetail(QString::fromUtf8(c.detail));
        QStringList shown;
        for (const PackageItem &item : items)
            shown << item.standardId + QStringLiteral("×") + item.quantity;
        EXPECT_EQ(shown, c.items) << c.detail;
        // The writer gets the parsed items, not the original text, so whatever the parser dropped
        // is missing here too.
        EXPECT_EQ(PackageQueries::BuildDetail(items), QString::fromUtf8(c.written)) << c.detail;
    }
}

namespace {

// Fixture that stands in for the program around the settings pages. The bus handlers and the
// message-box answerer put what the pages send into the members below, and the tests compare those
// lists and the database tables. Tests steer it through params, staff and answer.
class ChargeSettingsTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before the bus is used.
        if (HasFatalFailure())
            return;
        // Plays the settings store: both arguments are UTF-8 C strings, name and value. The value
        // goes into params, where tests read the final state, and "name=value" goes into written,
        // which keeps the order and shows which settings were left alone.
        bus.AddHandler(PM_SETTING_SET, [this](intptr_t a, intptr_t b) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(a));
            params[name] = QString::fromUtf8(reinterpret_cast<const char *>(b));
            written << name + QLatin1Char('=') + params[name];
        });
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            const auto *log = reinterpret_cast<const LOG_RECORD *>(a);
            logged << QString::fromUtf8(log->note);
        });
        // The first argument is a bit mask of staff sorts, the second the list to fill. An
        // employee is appended when his mask shares a bit with the one asked for, in the order of
        // staff, so that order decides the rows and combo box entries the tests index.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [this](intptr_t a, intptr_t b) {
            for (const auto &[mask, worker] : staff)
                if (mask & a)
                    reinterpret_cast<WORKER_LIST *>(b)->push_back(worker);
        });
        fakes.Install(bus, CTestFakes::NetSend);
        // Answers message boxes without opening a window, which would block the test. A box that
        // offers Yes gets the value of answer, and any other gets Ok. The text is recorded in both
        // cases, so tests can check the order of questions and notices.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return request.buttons.testFlag(QMessageBox::Yes) ? answer : QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The answerer captures this and is registered outside the fixture, so it is taken away
        // before the fixture is destroyed. Otherwise a later box would call into a dead object.
        SetMessageBoxAnswerer({});
        ChargeTablesTest::TearDown();
    }

    // Price list shared by the package and rights tests. 根管 lies below 治疗, 挂号 differs from the
    // others by type 1, and 停用项 is in 治疗 but has bStop 1. The tests rely on the codes for the
    // order of the lines.
    void PriceList()
    {
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('K1','治疗',1,0,''),"
                            "('K11','根管',2,0,'K1'),('K2','挂号',3,1,'')"));
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section,price,unit) VALUES"
                            "('s1','补牙','K1',1,0,'',100,'颗'),('s2','根管治疗','K11',2,0,'',300,'颗'),"
                            "('s3','挂号费','K2',3,0,'',5,'次'),('s4','停用项','K1',4,1,'',9,'次')"));
    }

    // Hands over the recorded texts and leaves the list empty, so each check sees just the boxes
    // since the previous one.
    QStringList TakeBoxes() { return std::exchange(boxes, {}); }

    QStringList written;
    QStringList logged;
    QStringList boxes;
    // Reply to boxes that offer Yes; a test sets it to No to try the refusing branch.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Each employee with the sort bits he is listed under; empty unless a test fills it.
    std::vector<std::pair<int, WORKER_ITEM>> staff;
};

// Finds a control by its number, which the pages use as object name. A wrong number or widget type
// gives a null pointer, and the callers use the result unchecked, so the type must match the
// control.
template <typename Widget>
Widget *Control(const QWidget &page, int id)
{
    return page.findChild<Widget *>(QString::number(id));
}

} // namespace

// The first apply writes ten settings although nothing was touched, because the page shows
// defaults that were not stored yet. The second apply shows that from then on just the differences
// are written.
TEST_F(ChargeSettingsTest, PaymentPageDefaultsAndChanges)
{
    CConfigPayment page(Module());
    page.Load();
    EXPECT_TRUE(Control<QRadioButton>(page, 2105)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(page, 2120)->text(), QStringLiteral("6"));
    QStringList names;
    // Name fields 1003 to 1009 and check boxes 2075 to 2081 run in step, so field 1005 belongs to
    // box 2077.
    for (int id = 1003; id <= 1009; ++id) {
        names << Control<QLineEdit>(page, id)->text();
        EXPECT_FALSE(Control<QCheckBox>(page, id - 1003 + 2075)->isChecked());
    }
    EXPECT_EQ(names, QStringList({"医保卡", "赠  券", "其他1", "其他2", "其他3", "其他4", "其他5"}));
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(written, QStringList({"ChargePayment=0", "ChargePayment1=医保卡", "ChargePayment2=赠  券",
                                    "ChargePayment3=其他1", "ChargePayment4=其他2", "ChargePayment5=其他3",
                                    "ChargePayment6=其他4", "ChargePayment7=其他5", "ChargeCode=1", "ChargeCodeBit=6"}));

    // A method switched on and renamed, another mode: only the changes are
    // written, and the module uses them at once.
    written.clear();
    Control<QCheckBox>(page, 2077)->setChecked(true);
    Control<QLineEdit>(page, 1005)->setText(QStringLiteral("支付宝"));
    Control<QRadioButton>(page, 2106)->setChecked(true);
    ASSERT_TRUE(page.OnApply());
    // ChargePayment is a bit mask of the methods switched on. Box 2077 is the third, so it adds 1
    // << 2 = 4. The second radio button gives ChargeCode 2.
    EXPECT_EQ(written, QStringList({"ChargePayment=4", "ChargePayment3=支付宝", "ChargeCode=2"}));
    EXPECT_EQ(Module().Parameters().code, 2);
    // The third method answers to 4, the same value its box adds to ChargePayment; the first
    // answers to 1 and is still off.
    const PAY_METHOD method = Module().Cache().GetPaymentMethod(4);
    EXPECT_EQ(method.name, QStringLiteral("支付宝"));
    EXPECT_TRUE(method.enabled);
    EXPECT_FALSE(Module().Cache().GetPaymentMethod(1).enabled);
    EXPECT_TRUE(TakeBoxes().isEmpty());
}

TEST_F(ChargeSettingsTest, ModeOfNoRadioFailsApply)
{
    // 3 matches none of the four radio buttons. 65 is 64 + 1, the first and the seventh method,
    // hence the ticks on 2075 and 2081. Both are set before Module() is asked for, since the pages
    // show the module's copy of the settings.
    params["ChargeCode"] = QStringLiteral("3");
    params["ChargePayment"] = QStringLiteral("65");
    CConfigPayment page(Module());
    page.Load();
    for (int id : {2105, 2106, 2107, 2108})
        EXPECT_FALSE(Control<QRadioButton>(page, id)->isChecked()) << id;
    EXPECT_TRUE(Control<QCheckBox>(page, 2075)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(page, 2081)->isChecked());
    // With no radio button chosen the apply fails, but the check comes after the methods have been
    // written. The stored mode 3 is left as it was.
    EXPECT_FALSE(page.OnApply());
    EXPECT_EQ(TakeBoxes(), QStringList({"请选择票据号生产方式！"}));
    EXPECT_EQ(params["ChargePayment1"], QStringLiteral("医保卡"));   // the methods are saved all the same
    EXPECT_EQ(params["ChargeCode"], QStringLiteral("3"));
    // The fourth button stores 8, where the first two store 1 and 2: the modes are not a running
    // number.
    Control<QRadioButton>(page, 2108)->setChecked(true);
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(params["ChargeCode"], QStringLiteral("8"));
}

// The next serial is the number of receipts logged plus BasicCode plus 1, padded to six digits.
// With 250 receipts and no offset that is 251. Typing a start number stores the offset that makes
// the next serial equal to it.
TEST_F(ChargeSettingsTest, StartNumberBecomesNextSerial)
{
    CreateOperlog();
    for (int i = 0; i < 250; ++i)
        LogReceipt(QStringLiteral("2026-01-01 10:00:00"));
    LogReceipt(QStringLiteral("2026-01-01 10:00:00"), 20594);   // not a new receipt
    struct Case {
        const char *typed;
        const char *basicCode;
        const char *next;
    };
    // 1000 - 251 = 749, 100 - 251 = -151, and "abc" reads as 0, giving -251. Each offset is worked
    // out from the receipt count alone; the one stored by the case before does not add up with it.
    const Case cases[] = {{"1000", "749", "001000"}, {"100", "-151", "000100"}, {"abc", "-251", "000000"}};
    CConfigPayment page(Module());
    page.Load();
    EXPECT_EQ(Control<QLabel>(page, 2111)->text(), QStringLiteral("000251"));
    for (const Case &c : cases) {
        Control<QLineEdit>(page, 2110)->setText(QString::fromUtf8(c.typed));
        page.OnChangeStartNumber();
        EXPECT_EQ(params["BasicCode"], QString::fromUtf8(c.basicCode)) << c.typed;
        EXPECT_EQ(Control<QLabel>(page, 2111)->text(), QString::fromUtf8(c.next)) << c.typed;
    }
    // No answer, or nothing typed: nothing changes.
    answer = QMessageBox::No;
    // Had the question been answered with Yes, 5 would have stored -246. The offset of the last
    // case must still be there after both attempts.
    Control<QLineEdit>(page, 2110)->setText(QStringLiteral("5"));
    page.OnChangeStartNumber();
    Control<QLineEdit>(page, 2110)->clear();
    page.OnChangeStartNumber();
    EXPECT_EQ(params["BasicCode"], QStringLiteral("-251"));
    EXPECT_EQ(TakeBoxes().last(), QStringLiteral("请填写新的起始序号！"));
}

// Covers how stored values become ticks, that a bad entry stops the whole save, and what a good
// save writes.
TEST_F(ChargeSettingsTest, OptionsShownAndChangesSaved)
{
    // Values chosen for their reading: "1 " with its trailing space does not count as 1, so 2075
    // is unticked, while 2 for ChargeNoRecharge shows as ticked. ChargeMutil 5 is 4 + 1, which
    // ticks 2113 and 2115 but not 2114 between them.
    params = {{"MUSTLOG", "1"},       {"ChargeLog", "1 "},    {"ChargeMutil", "5"},
              {"ChargeMName2", "会员价"}, {"ChargeRowCount", "12"}, {"ChargeNoRecharge", "2"}};
    CConfigSys page(Module());
    params["MUSTLOG"] = QStringLiteral("0");   // the module's copy is shown, not the table
    page.Load();
    const std::pair<int, bool> shown[] = {{2124, true},  {2075, false}, {2140, false}, {2113, true}, {2114, false},
                                          {2115, true},  {2192, false}, {2196, false}, {2205, true}, {2128, false},
                                          {2212, false}};
    for (const auto &[id, ticked] : shown)
        EXPECT_EQ(Control<QCheckBox>(page, id)->isChecked(), ticked) << id;
    EXPECT_EQ(Control<QLineEdit>(page, 1003)->text(), QStringLiteral("会员价"));
    EXPECT_EQ(Control<QLineEdit>(page, 2181)->text(), QStringLiteral("12"));

    Control<QCheckBox>(page, 2075)->setChecked(true);
    Control<QCheckBox>(page, 2114)->setChecked(true);
    Control<QCheckBox>(page, 2128)->setChecked(true);
    Control<QCheckBox>(page, 2212)->setChecked(true);
    Control<QLineEdit>(page, 1006)->setText(QStringLiteral("特价"));
    // A line count typed as a word is refused and nothing is written.
    Control<QLineEdit>(page, 2181)->setText(QStringLiteral("十二"));
    // Unlike the payment page, this one checks its entry before the first write, so the ticks made
    // above are not stored either.
    EXPECT_FALSE(page.OnApply());
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("请输入正确的行数！")});
    EXPECT_TRUE(written.isEmpty());
    Control<QLineEdit>(page, 2181)->setText(QStringLiteral("12"));
    ASSERT_TRUE(page.OnApply());
    // ChargeMutil goes from 5 to 7 through box 2114, which adds 2. ChargeNoRecharge 2 is written
    // back as 1, and MUSTLOG returns to the 1 shown on the page, over the 0 put into the table.
    // Options without a stored value are written as 0. ChargeMName2 and ChargeRowCount kept their
    // values and are absent.
    EXPECT_EQ(written, QStringList({"ChargeLog=1", "MUSTLOG=1", "ChargeQuick=0", "ChargeMutil=7", "ChargeMName4=特价",
                                    "ChargeCompact=1", "ChargePrinter=0", "ChargeReason=0",
                                    "ChargeNoRecharge=1", "ChargeRefund=1"}));
    // The module must work with the new values at once, without being loaded again.
    EXPECT_EQ(Module().Parameters().refund, 1);
    EXPECT_EQ(Module().Parameters().compact, 1);
    EXPECT_EQ(Module().Parameters().mustLog, 1);
}

// The strict run evens out receipts against their details, marks everything as paid, and then
// carries what a client owes as one detail line taken from his balance.
TEST_F(ChargeSettingsTest, StrictRunCarriesDebtsOnce)
{
    // r1 is 0.002 short, r2 0.0005 short, r3 voided; p1 owes 50 and r4 is his latest.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,fee_need,date,ispayed,iscancel,section) VALUES"
                        "('r1','p1',100.002,'20260101',0,0,''),('r2','p2',50.0005,'20260101',1,0,''),"
                        "('r3','p1',80,'20260103',0,1,''),('r4','p1',20,'20260102',0,0,'')"))
        << db.LastError().toStdString();
    // p1 has 40 open on d1 and 10 on d4, together the 50 missing from his balance below. The run
    // clears both amounts on the details, so the debt must reappear as a line of its own.
    ASSERT_TRUE(db.Exec("INSERT INTO detail(id,receipt,name,discount_fee,fact_pay,debt) VALUES"
                        "('d1','r1','补牙',100,60,40),('d2','r2','洁牙',50,50,0),('d4','r4','补牙',20,10,10)"));
    ASSERT_TRUE(db.Exec("INSERT INTO charge_total(id,client,balance) VALUES('t1','p1',-50),('t2','p2',0)"));
    CConfigSys page(Module());
    page.OnAdjustStrict();
    EXPECT_EQ(TakeBoxes(), QStringList({"确定开始修复程序吗？", "修复完成！"}));
    // r1 differs from its detail by 0.002 and gets an adjusting line; r2 differs by 0.0005 and
    // gets none, so the tolerance lies between the two. The amounts of the new line read back as
    // 0.
    EXPECT_EQ(db.Rows("SELECT receipt,price,fee,discount_fee FROM detail WHERE name='调整应收'"),
              QList<QStringList>({{"r1", "0", "0", "0"}}));
    // Voided r3 was unpaid as well and is marked along with the rest.
    EXPECT_EQ(db.Value("SELECT count(*) FROM receipt WHERE ispayed=0"), QStringLiteral("0"));
    EXPECT_EQ(db.Value("SELECT count(*) FROM detail WHERE name<>'调整欠费' AND (fact_pay<>discount_fee OR debt<>0)"), QStringLiteral("0"));
    const char debts[] = "SELECT receipt,fact_pay,discount_fee FROM detail WHERE name='调整欠费'";
    // The line goes to the client's latest receipt that is not voided: r3 is dated a day later
    // than r4 but is passed over. p2 has balance 0 and gets no line.
    EXPECT_EQ(db.Rows(debts), QList<QStringList>({{"r4", "-50", "0"}}));

    // The balances are not recomputed: a second debt run adds nothing.
    page.OnAdjustDebt();
    EXPECT_EQ(db.Rows(debts), QList<QStringList>({{"r4", "-50", "0"}}));
}

// Where an id occurs more than once, the copies with a section are deleted, provided one without a
// section remains.
TEST_F(ChargeSettingsTest, DuplicateIdsKeepALocalCopy)
{
    // Copies of one id come from tables older than the key on id.
    ASSERT_TRUE(db.Exec("ALTER TABLE receipt DROP PRIMARY KEY"));
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,section,fid) VALUES('x1','p','','local'),('x1','p','B1','b1'),"
                        "('x1','p','B2','b2'),('x2','p','B1','only1'),('x2','p','B2','only2'),('x3','p','','single')"));
    CConfigSys page(Module());
    page.OnRepairDuplicateIds();
    // The count is of ids, not rows: two copies of x1 were deleted, yet one repair is reported.
    EXPECT_EQ(TakeBoxes(), QStringList({"确定开始修复id程序吗？会自动删除section不为空的记录", "共计完成修复1条记录！"}));
    // x2 has no copy without a section, so both of its rows stay; deleting by section alone would
    // have lost the receipt.
    EXPECT_EQ(db.Rows("SELECT fid FROM receipt ORDER BY fid"), QList<QStringList>({{"local"}, {"only1"}, {"only2"}, {"single"}}));
}

// Sets a receipt's fact_bonus to the sum of its card records, then logs the change and tells the
// other stations about it.
TEST_F(ChargeSettingsTest, BonusRepairFollowsCardUse)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE tessimoroper (id char(32) NOT NULL PRIMARY KEY, receipt char(32) default '',"
                        "opertype int default 0, operbonus double default 0)"));
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,Server,type,ispayed,fact_card,fact_bonus,iscancel,section) VALUES"
                        "('b1','p1','d1',1,1,100,20,0,''),('b2','p2','d1',1,1,100,5,0,''),('b3','p3','d1',1,1,100,7,0,'B1')"));
    // b1 has 8 + 4 = 12 from its records of opertype 3; the 99 has another type and is left out.
    // b2 already agrees with its record. b3 differs, 7 against 1, but belongs to a section and is
    // not touched.
    ASSERT_TRUE(db.Exec("INSERT INTO tessimoroper(id,receipt,opertype,operbonus) VALUES"
                        "('o1','b1',3,8),('o2','b1',3,4),('o3','b1',1,99),('o4','b2',3,5),('o5','b3',3,1)"));
    CConfigSys page(Module());
    page.OnRepairBonus();
    EXPECT_EQ(TakeBoxes(), QStringList({"确定开始修复收费赠金程序吗？"}));   // no closing message
    EXPECT_EQ(db.Rows("SELECT id,fact_bonus FROM receipt ORDER BY id"),
              QList<QStringList>({{"b1", "12"}, {"b2", "5"}, {"b3", "7"}}));
    // One receipt changed, so there is one log entry and one message; b2 and b3 cause neither.
    EXPECT_EQ(logged, QStringList({"修复收费单会员卡赠金消费金额，id=b1"}));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_CHARGE_RECEIPT_CHANGED);
    const QByteArray &data = fakes.sent[0].data;
    // The message is a fixed block with ids at offsets 0, 34 and 68: receipt, client and the
    // receipt's Server value. Building a QByteArray from the bare pointer stops at the terminating
    // zero, so the padding after each id is not compared. A changed layout breaks these offsets.
    ASSERT_EQ(data.size(), 108);
    EXPECT_EQ(QByteArray(data.constData()), QByteArray("b1"));
    EXPECT_EQ(QByteArray(data.constData() + 34), QByteArray("p1"));
    EXPECT_EQ(QByteArray(data.constData() + 68), QByteArray("d1"));
}

// Takes a new package through both refusals to a successful save, then opens a stored one for
// viewing.
TEST_F(ChargeSettingsTest, NewPackageStoredAndReopened)
{
    PriceList();
    CChargePackageRecord package;
    CDlg_Package_Info editor(Module(), &package);
    editor.OnInitDialog();
    CAshgrove *list = editor.List();
    // The registration-fee category is not offered, nor a stopped standard.
    QStringList lines;
    for (int line = 0; line < list->GetCount(); ++line)
        lines << list->item(line)->text();
    // These positions are the line numbers passed to OnAddStandard below: 1 is 补牙, 3 is 根管治疗, and
    // 0 and 2 are headings.
    EXPECT_EQ(lines, QStringList({"治疗", "补牙    ￥100.00", "根管", "根管治疗    ￥300.00"}));
    // Nothing is filled in yet, so this asks for the name. The next OnOK has a name but no items
    // and is refused for that; the third one saves.
    editor.OnOK();
    Control<QLineEdit>(editor, 2078)->setText(QStringLiteral("补牙套餐"));
    editor.OnOK();
    editor.OnAddStandard(1);
    editor.OnAddStandard(3);
    editor.OnAddStandard(0);   // a heading adds nothing
    // Row 0 is the heading, so row 2 is the second item added, and column 2 holds its quantity. It
    // ends up as "s2,2;" in the stored detail.
    editor.Grid()->SetItemText(2, 2, QStringLiteral("2"));
    editor.OnOK();
    EXPECT_EQ(TakeBoxes(), QStringList({"请填写收费组合名称！", "请添加收费项目！", "收费组合保存成功！"}));
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(db.Rows("SELECT name,detail,code FROM charge_package"),
              QList<QStringList>({{"补牙套餐", "s1,1;s2,2;", "1"}}));
    EXPECT_EQ(Module().Cache().GetPackages(false).size(), 1);
    // The cache holds the address of the local package, so it is taken out before that record goes
    // out of scope.
    Module().Cache().GetPackages(false).removeOne(&package);

    // A stopped standard's item is not shown, and goes with the next save.
    ASSERT_TRUE(db.Exec("UPDATE charge_package SET detail='s4,3;s2,2;'"));
    CChargePackageRecord stored;
    stored.SetId(db.Value("SELECT id FROM charge_package"));
    stored.SetName(QStringLiteral("补牙套餐"));
    stored.SetDetail(QStringLiteral("s4,3;s2,2;"));
    stored.SetCode(1);
    CDlg_Package_Info viewer(Module(), &stored);
    // Has to be set before OnInitDialog, which is where the dialog hides its editing controls.
    viewer.m_bViewOnly = true;
    viewer.OnInitDialog();
    // The heading and one item: s4 is stopped, so s2 moves up to row 1.
    EXPECT_EQ(viewer.Grid()->GetRowCount(), 2);
    EXPECT_EQ(viewer.Grid()->GetItemText(1, 0), QStringLiteral("根管治疗"));
    // isHidden tells whether a control was hidden itself. isVisible would be false for every
    // control here, as the dialog is never shown.
    for (int id : {1043, 3202, 1})
        EXPECT_TRUE(viewer.Control(id)->isHidden()) << id;
}

// A move swaps the codes of two neighbours, and the table, the grid and the cache must then agree
// on the order.
TEST_F(ChargeSettingsTest, MovedPackagesSwapCodes)
{
    ASSERT_TRUE(db.Exec("INSERT INTO charge_package(id,name,detail,code) VALUES('k1','甲','',1),('k2','乙','',2),('k3','丙','',3)"));
    CDlg_Package dialog(Module());
    dialog.OnInitDialog();
    CGridCtrl *grid = dialog.Grid();
    // Packages start at row 1, below the heading, so this is k1 and the last one is row 3.
    grid->SetFocusCell(1, 0);
    dialog.OnMoveUp();   // the first row stays
    grid->SetFocusCell(3, 0);
    dialog.OnMoveDown();   // the last row too
    dialog.OnMoveUp();
    EXPECT_EQ(db.Rows("SELECT id FROM charge_package ORDER BY code"), QList<QStringList>({{"k1"}, {"k3"}, {"k2"}}));
    QStringList shown;
    // Column 0 is the position and is numbered afresh after a move: 丙 comes second and shows 2,
    // whatever its number was before.
    for (int row = 1; row < grid->GetRowCount(); ++row)
        shown << grid->GetItemText(row, 0) + grid->GetItemText(row, 1);
    EXPECT_EQ(shown, QStringList({"1甲", "2丙", "3乙"}));
    QStringList cached;
    for (CChargePackageRecord *package : Module().Cache().GetPackages(false))
        cached << package->GetId();
    EXPECT_EQ(cached, QStringList({"k1", "k3", "k2"}));
    // The focus followed the moved package: deleting it deletes k3.
    dialog.OnDelete();
    EXPECT_EQ(db.Rows("SELECT id FROM charge_package ORDER BY code"), QList<QStringList>({{"k1"}, {"k2"}}));
    // The closing notice is the single box recorded for the moves and the deletion together.
    EXPECT_EQ(TakeBoxes(), QStringList({"删除收费组合成功！"}));
    EXPECT_EQ(Module().Cache().GetPackages(false).size(), 2);
}

// Follows one employee's rights through ticking, a refused save, a successful one, and removal.
// Ticks are held in the grid with a changed mark until OnSave writes them.
TEST_F(ChargeSettingsTest, EmployeeRightsSavedAndDropped)
{
    PriceList();
    staff = {{WORKER_SORT_DOCTOR, {"w1", "李医生"}}, {WORKER_SORT_DOCTOR, {"w2", "王医生"}}};
    ASSERT_TRUE(db.Exec("INSERT INTO std_right(id,worker,standard,vaildpos) VALUES('old','w1','s2','*11')"));
    CDlgStdRight dialog(Module());
    dialog.OnInitDialog();
    auto *worker = Control<QComboBox>(dialog, 2176);
    ASSERT_EQ(worker->count(), 2);
    // No employee is chosen at the start, so the test picks one and calls the handler itself.
    EXPECT_EQ(worker->currentIndex(), -1);
    worker->setCurrentIndex(0);
    dialog.OnSelChangeWorker();
    QTreeWidget *tree = dialog.Tree();
    tree->setCurrentItem(tree->topLevelItem(0));   // "所有类别" lists nothing
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 1);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));   // 治疗 with 根管 below it
    CGridCtrl *grid = dialog.Grid();
    // The heading, 补牙 and 根管治疗: the standard of the category below is included, the stopped one is
    // not. Row 2 carries the right stored above, with its teeth in column 4.
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_FALSE(StdRightGrid::IsTicked(grid, 1));
    EXPECT_TRUE(StdRightGrid::IsTicked(grid, 2));
    EXPECT_EQ(grid->GetCellName(2, 4), QStringLiteral("*11"));

    // 补牙 ticked with every tooth, 根管治疗 unticked.
    const auto click = [&](int row) {
        if (row > 0)
            StdRightGrid::SetTicked(grid, row, !StdRightGrid::IsTicked(grid, row));
        dialog.OnClickGrid(NM_GRIDVIEW{2121, NM_CLICK, row, 0});
    };
    click(1);
    click(2);
    // The selection covers row 1 alone, so the teeth are set for 补牙 and not for the unticked row.
    grid->SetSelectedRange(1, 0, 1, 4);
    dialog.OnSelectAllTeeth();
    const char rights[] = "SELECT worker,standard,vaildpos FROM std_right ORDER BY worker,standard";
    // A row the server refuses keeps the other from being stored; both stay
    // marked for the next save.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER right_refuse BEFORE DELETE ON std_right FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'"));
    // Saving must delete s2 and add s1. The trigger refuses the deletion, and s1 must not be
    // stored by itself.
    EXPECT_FALSE(dialog.OnSave());
    EXPECT_EQ(db.Rows(rights), QList<QStringList>({{"w1", "s2", "*11"}}));
    EXPECT_TRUE(StdRightGrid::IsChanged(grid, 1));
    EXPECT_TRUE(StdRightGrid::IsChanged(grid, 2));
    EXPECT_EQ(TakeBoxes(), QStringList{QString::fromUtf8(SystemText::kOperationFailed)});
    ASSERT_TRUE(db.Exec("DROP TRIGGER right_refuse"));
    ASSERT_TRUE(dialog.OnSave());
    // The same marks, saved without the trigger: s2 is gone and s1 is stored with every tooth.
    EXPECT_EQ(db.Rows(rights), QList<QStringList>({{"w1", "s1", StdRightGrid::kAllTeeth}}));
    // Saving again, or after a tick and untick, stores nothing more.
    click(2);
    click(2);
    ASSERT_TRUE(dialog.OnSave());
    EXPECT_EQ(db.Rows(rights), QList<QStringList>({{"w1", "s1", StdRightGrid::kAllTeeth}}));
    // The header unticks every row: the new right goes.
    click(0);   // ticks all
    click(0);   // unticks all
    ASSERT_TRUE(dialog.OnSave());
    EXPECT_TRUE(db.Rows(rights).isEmpty());
    // One notice for each of the three successful saves, including the one that had nothing to
    // change.
    EXPECT_EQ(TakeBoxes(), QStringList({"保存成功！", "保存成功！", "保存成功！"}));
}

// Copying replaces the rights of the target employees with those of the source, including the
// teeth, and leaves everyone else alone.
TEST_F(ChargeSettingsTest, CopyReplacesTargetRights)
{
    ASSERT_TRUE(db.Exec("INSERT INTO std_right(id,worker,standard,vaildpos) VALUES"
                        "('a1','w1','s1','*11'),('a2','w1','s2',''),('b1','w2','s9','*48'),('c1','w3','s9','')"));
    CRecordCache<CStdRightRecord> source;
    ASSERT_TRUE(StdRightQueries::LoadForWorker(&CTestBus::BusSend, QStringLiteral("w1"), source));
    // The result is an optional, so comparing it with a filled true rejects both an empty answer
    // and false.
    ASSERT_EQ(StdRightQueries::CopyRights(&CTestBus::BusSend, source.List(), {"w2", "w4"}), std::optional<bool>(true));
    // w2 loses s9 and takes s1 and s2; w4 had nothing and gets the same two; w3 is no target and
    // keeps s9.
    EXPECT_EQ(db.Rows("SELECT worker,standard,vaildpos FROM std_right ORDER BY worker,standard"),
              QList<QStringList>({{"w1", "s1", "*11"}, {"w1", "s2", ""}, {"w2", "s1", "*11"}, {"w2", "s2", ""},
                                  {"w3", "s9", ""}, {"w4", "s1", "*11"}, {"w4", "s2", ""}}));
    // Two rights each for w1, w2 and w4 and one for w3 make seven, and the copies need ids of
    // their own.
    EXPECT_EQ(db.Value("SELECT count(DISTINCT id) FROM std_right"), QStringLiteral("7"));
}

// The dialog offers the employees of one sort without the current one and returns the chosen ids
// as text.
TEST_F(ChargeSettingsTest, CopyTargetsSkipCurrentEmployee)
{
    staff = {{WORKER_SORT_DOCTOR, {"w1", "李医生"}}, {WORKER_SORT_DOCTOR, {"w2", "王医生"}},
             {WORKER_SORT_NURSE, {"w3", "赵护士"}}};
    CDlgStdRightBatch batch(&CTestBus::BusSend, QStringLiteral("w1"), WORKER_SORT_DOCTOR);
    batch.OnInitDialog();
    CGridCtrl *grid = batch.Grid();
    // The heading and w2: w1 is the current employee and w3 is a nurse.
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("王医生"));
    EXPECT_EQ(Control<QLabel>(batch, 3053)->text(), QStringLiteral("当前员工是李医生"));
    batch.OnCopy();
    // A click on the heading ticks every row. Before it nothing was ticked, so the first OnCopy
    // was refused.
    StdRightGrid::OnTickClick(grid, NM_GRIDVIEW{2121, NM_CLICK, 0, 0});
    answer = QMessageBox::No;
    batch.OnCopy();
    // Answering No leaves the dialog open with its ticks, so the next OnCopy can ask again and go
    // through.
    EXPECT_NE(batch.result(), QDialog::Accepted);
    answer = QMessageBox::Yes;
    batch.OnCopy();
    EXPECT_EQ(batch.result(), QDialog::Accepted);
    EXPECT_EQ(batch.ResultText(), QStringLiteral("w2;"));
    EXPECT_EQ(TakeBoxes(), QStringList({"请选择需要的员工！", "确定要将当前员工的权限复制给选中的员工吗?",
                                        "确定要将当前员工的权限复制给选中的员工吗?",
                                        "开始复制当前员工的权限，该过程将可能持续一段时间，请耐心等候！"}));
    // Another category keeps the line naming the current employee.
    Control<QComboBox>(batch, 1062)->setCurrentIndex(3);
    batch.OnSelChangeType();
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("赵护士"));
    EXPECT_EQ(Control<QLabel>(batch, 3053)->text(), QStringLiteral("当前员工是李医生"));
}
