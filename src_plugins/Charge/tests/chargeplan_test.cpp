// Treatment plans against the fixture server: the plan editor's items and
// save, the plan tab's list, charging ticked items and linking them to the
// receipt, the plan's state through charges and voids, and how the tab
// follows announced plan records.
#include "chargefixture.h"

#include "cdlgplan.h"
#include "cformplan.h"
#include "cdlgprintset.h"
#include "configxml.h"
#include "cformtptrack.h"
#include "chargesave.h"
#include "plannoticeprinter.h"
#include "nettleby.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "listpatientcases.h"
#include "lockwaitender.h"
#include "systemtexts.h"
#include "standardcache.h"
#include "testcapture.h"
#include "treatplanrecord.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QStandardItem>
#include <QTreeWidget>

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The patient the bus reports as current, and the owner of a stored plan unless a test names
// another.
const QString kPatient = QStringLiteral("P0000000000000000001");

// Stands in for the host around the plan editor and the plan tab. The bus handlers answer
// questions about patient, staff and terms from the members below, and copy outgoing charge and
// revisit requests into them for the tests to compare. Rows are written straight to the database,
// so a test can also play another desk whose change the open window has not seen.
class ChargePlanTest : public ChargeDatabaseTest {
protected:
    void SetUp() override
    {
        ChargeDatabaseTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the database is used.
        if (HasFatalFailure())
            return;
        UpgradeAndAnswerRights();
        fakes.staffNames = {{"D1", QStringLiteral("李医生")}, {"Q1", QStringLiteral("王咨询")}};
        fakes.Install(bus, CTestFakes::NetSend | CTestFakes::StaffNames);
        held = {1020, 1021, 1022, 1023};
        // The fixed clock behind the revisit dates, which the tests expect as 20260310. The date
        // of a newly saved plan is compared with the real current date instead.
        now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<PATIENT_ID_NAME *>(b) = PATIENT_ID_NAME{patient, QStringLiteral("张三")};
        });
        bus.AddHandler(PM_PATIENT_GET_CURRENT_NUMBER,
                       [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("000123"); });
        // Reads the member at the time of the call, so a test may change active after SetUp and
        // the next question gets the new answer.
        bus.AddHandler(PM_PATIENT_IS_ACTIVE, [this](intptr_t, intptr_t b) { *reinterpret_cast<bool *>(b) = active; });
        bus.AddHandler(PM_PATIENT_GET_FEE_TYPE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 0; });
        // The first argument is a set of flags, so one call may ask for doctors and counsellors
        // together. D1 comes first, and the tests rely on that when they pick index 0 of the
        // doctor box.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            if (a & WORKER_SORT_DOCTOR) {
                list->push_back({QStringLiteral("D1"), QStringLiteral("李医生")});
                list->push_back({QStringLiteral("D2"), QStringLiteral("张医生")});
            }
            if (a & WORKER_SORT_COUNSELLOR)
                list->push_back({QStringLiteral("Q1"), QStringLiteral("王咨询")});
        });
        // Hands out pointers into terms and no copies, so the list must stay unchanged while
        // anything still holds what it received.
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
            for (TERM_ITEM &term : terms) {
                if (term.classId == static_cast<int>(a))
                    reinterpret_cast<TERM_LIST *>(b)->push_back(&term);
            }
        });
        // The request and its items are copied out, because the tests look at them after the call
        // has returned.
        bus.AddHandler(PM_CHARGE_OPEN_REQUEST, [this](intptr_t a, intptr_t b) {
            const auto *request = reinterpret_cast<const CHARGE_REQUEST *>(a);
            requestSource = QString::fromUtf8(request->sourceId);
            requestPatient = QString::fromUtf8(request->patientId);
            requestDoctor = QString::fromUtf8(request->doctorId);
            requested = *reinterpret_cast<const CHARGE_REQUEST_LIST *>(b);
            ++requests;
        });
        bus.AddHandler(PM_REVIEW_NEW, [this](intptr_t a, intptr_t) {
            review = *reinterpret_cast<const REVIEW_REQUEST *>(a);
        });
        // The order matters to the tests that choose a plan type by index: in the editor 0 is 种植
        // and 1 is 正畸.
        terms = {{"t1", "种植", "", 46, 1}, {"t2", "正畸", "", 46, 2}};
        // K2 hangs below K1, which lets a test tell a standard's own category from the top one. K3
        // has type 1 and is there to be left out of the price list.
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('K1','治疗',1,0,''),"
                            "('K2','洁治',2,0,'K1'),('K3','挂号',3,1,'')"));
        // A sits in the lower category K2 while B and C sit directly in K1. C is the one with
        // canedit 0, and its price cell is expected to be read-only.
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,alias,unit,price,category,finance,code,canedit,discount,"
                            "section) VALUES('A','洁治','洗牙','次',100,'K2','F1',1,1,0,''),"
                            "('B','拔牙','','颗',50,'K1','F2',2,1,1,''),"
                            "('C','种植','','颗',900,'K1','F2',3,0,4,''),"
                            "('G','挂号费','','次',5,'K3','',4,1,0,'')"));
        // The three entries cover an item with a quantity, one without, which counts as 1, and a
        // last one without its closing semicolon.
        ASSERT_TRUE(db.Exec("INSERT INTO charge_package(id,name,detail,code) VALUES('PK','套餐','A,2;B;C,1',1)"));
        Module();
    }
    void TearDown() override
    {
        // The form goes while the base fixture is still set up. Left to the member's destructor,
        // it would outlive the base TearDown.
        form.reset();
        ChargeDatabaseTest::TearDown();
    }

    // The patient's and the workers' rows are there: the save reads them first.
    std::unique_ptr<CDlgPlan> Editor(const QString &planId = QString())
    {
        // An empty plan id opens the editor for a new plan, any other id for the stored one.
        AddPatients({kPatient});
        AddWorkers({QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("Q1")});
        auto editor = std::make_unique<CDlgPlan>(Module(), planId);
        // EXPECT and not ASSERT, since an ASSERT can only be used in a function returning void.
        EXPECT_TRUE(editor->OnInitDialog());
        return editor;
    }
    CStandardRecord *Standard(const char *id) { return Module().Standards().FindStandard(QString::fromLatin1(id)); }
    // The type is an index into the type box; -1 leaves the box with no selection, which the save
    // has to refuse.
    static void Name(CDlgPlan &editor, const QString &name, int type = 0)
    {
        static_cast<QLineEdit *>(editor.Control(3024))->setText(name);
        static_cast<QComboBox *>(editor.Control(1107))->setCurrentIndex(type);
    }
    // A stored plan with items: id, standard, price, quantity, charge date.
    void StorePlan(const QString &id, const QString &name, int state, const QString &section = QString(),
                   const QString &owner = kPatient)
    {
        // The date follows from the state: state 0 gives 2026-03-01 and state 1 gives 2026-03-02.
        // The list labels expected by the tests depend on this. The texts are replaced in a single
        // arg call, so a percent sign in a name is not taken for a placeholder.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO treat_plan(id,name,doctor,counselor,date,patient,state,type,"
                                           "section,remark) VALUES('%1','%2','D1','Q1','2026-03-0%3','%4',%5,'种植',"
                                           "'%6','')")
                                .arg(id, name, QString::number(state + 1), owner, QString::number(state), section)));
    }
    void StoreItem(const QString &id, const QString &plan, const QString &standard, double price, int quantity,
                   int code, const QString &receipt = QString(), const QString &state = QString())
    {
        // The sum is worked out here and the item's name is the standard's id with 名 behind it, so
        // A becomes "A名". An empty receipt is stored as NULL, which count(receipt) and concat_ws
        // then pass over.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tp_detail(id,tplan,stdid,standard,unit,price,quantity,sum,code,"
                                           "state,receipt,tooth,finance,finance2,cateid) VALUES('%1','%2','%3',"
                                           "'%3名','次',%4,%5,%6,%7,'%8',%9,'*11','K1','F1','K1')")
                                .arg(id, plan, standard)
                                .arg(price)
                                .arg(quantity)
                                .arg(price * quantity)
                                .arg(code)
                                .arg(state, receipt.isEmpty() ? QStringLiteral("NULL") : "'" + receipt + "'")));
    }
    QString Value(const QString &sql) { return db.Value(sql); }
    // Only PL1 of the patient, with the uncharged items I1 (A) and I2 (B).
    void FreshPlan()
    {
        // Clears plans and items but leaves receipts alone, so a test that uses this repeatedly
        // sees receipts of earlier rounds as well.
        ASSERT_TRUE(db.Exec("DELETE FROM treat_plan"));
        ASSERT_TRUE(db.Exec("DELETE FROM tp_detail"));
        StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
        StoreItem(QStringLiteral("I1"), QStringLiteral("PL1"), QStringLiteral("A"), 100, 1, 1);
        StoreItem(QStringLiteral("I2"), QStringLiteral("PL1"), QStringLiteral("B"), 50, 1, 2);
    }
    // A new receipt of the patient charging items of PL1, as the charge dialog's save writes it.
    CChargeSave::Failure Charge(const QString &receiptId, const QString &date, const QStringList &planItems)
    {
        // Adding the patient uses the test's own connection, which is why this step is kept apart
        // from the save that other threads run.
        AddPatients({kPatient});
        return ChargeAsADesk(receiptId, date, planItems);
    }
    // The save alone: a desk's thread must not share the test's connection.
    CChargeSave::Failure ChargeAsADesk(const QString &receiptId, const QString &date, const QStringList &planItems)
    {
        // The plan is fixed to PL1, so the items passed in have to belong to it if the save is to
        // succeed. The callback accepts the recordset without looking at it.
        ChargeSaveInput input = NewReceiptInput(receiptId, kPatient, false);
        input.receipt.SetDate(date);
        input.planId = QStringLiteral("PL1");
        input.planItems = planItems;
        return RunSave(input, [](IDbRecordset *) { return true; });
    }
    QList<uint16_t> SentCodes() const
    {
        // Keeps the order of sending, which the tests compare along with the codes.
        QList<uint16_t> codes;
        for (const auto &record : fakes.sent)
            codes << record.event;
        return codes;
    }
    CFormPlan &Open()
    {
        // The patient's row has to be stored before OnInitialUpdate, which reads the plans to
        // list. A form opened earlier is replaced.
        AddPatients({kPatient});
        form = std::make_unique<CFormPlan>();
        form->resize(1200, 700);
        form->OnInitialUpdate();
        return *form;
    }
    void Select(const QString &planName)
    {
        for (int i = 0; i < form->PlanList()->count(); ++i) {
            // Labels start with the date, as in "[2026-03-01]甲方案", so only the end is compared.
            // Without a match the selection stays as it was; with several, the last one remains
            // selected.
            if (form->PlanList()->item(i)->text().endsWith(planName))
                form->PlanList()->setCurrentRow(i);
        }
    }
    QStringList Labels() const
    {
        QStringList labels;
        for (int i = 0; i < form->PlanList()->count(); ++i)
            labels << form->PlanList()->item(i)->text();
        return labels;
    }
    void Announce(uint16_t code, const QString &first, const QString &second, intptr_t echo = 0)
    {
        // The first id is filled up with zero bytes to the fixed field size, cut if longer, and
        // the second id follows directly behind it.
        QByteArray data = first.toUtf8().leftJustified(NET_ID_FIELD_SIZE, '\0', true);
        // Only a null second id leaves it out, and then the record is the bare first id without
        // padding, the form used for a deleted plan. An empty string that is not null keeps the
        // padded form.
        if (!second.isNull())
            data += second.toUtf8();
        else
            data = first.toUtf8();
        // The record only points into data, so it is good for the length of this call. An echo of
        // 0 plays another workstation's record, 1 the desk's own coming back.
        const NET_RECORD record{code, data.constData(), uint32_t(data.size())};
        form->OnNetRecord(&record, echo);
    }

    QString patient = kPatient;
    // False makes the bus report the patient's file as not active, and the editor then refuses to
    // start a new plan.
    bool active = true;
    // A list keeps its elements in place, so the pointers given out by the term handler stay good.
    std::list<TERM_ITEM> terms;
    CHARGE_REQUEST_LIST requested;
    QString requestSource, requestPatient, requestDoctor;
    // Counts the requests, so that a test can also show that none was sent.
    int requests = 0;
    REVIEW_REQUEST review;
    std::unique_ptr<CFormPlan> form;
    CTestCapture capture;
};

// Follows a new plan from the items grid to the stored rows and the announcements, with one
// standard counted by quantity and one counted by teeth.
TEST_F(ChargePlanTest, NewPlanStoresPlanAndItemsAndAnnouncesThem)
{
    auto editor = Editor();
    ASSERT_NE(Standard("A"), nullptr);
    // 2 at a price of 100 makes the 200.00 of the total below. The next item is also given a
    // quantity, but it is counted by teeth and starts at 0.
    editor->AddItem(Standard("A"), QStringLiteral("2"));
    editor->AddItem(Standard("C"), QStringLiteral("1"));
    CGridCtrl *grid = editor->ItemsGrid();
    // Quantity by teeth starts at nothing; the price of a fixed-price standard is protected.
    EXPECT_EQ(grid->GetItemText(2, CDlgPlan::kQuantity), QStringLiteral("0"));
    EXPECT_EQ(grid->GetItemText(2, CDlgPlan::kAmount), QStringLiteral("0.00"));
    EXPECT_TRUE(grid->GetItemState(2, CDlgPlan::kPrice) & GVIS_READONLY);
    EXPECT_EQ(static_cast<QLineEdit *>(editor->Control(2015))->text(), QStringLiteral("200.00"));
    // The teeth are kept in the cell's name and not in its text. Setting it runs no edit handler,
    // so the end of the edit is reported by hand, and *11*21*48 becomes 3 teeth: 3 * 900 = 2700.
    grid->SetCellName(2, CDlgPlan::kTooth, QStringLiteral("*11*21*48"));
    editor->OnGridEndEdit(2, CDlgPlan::kTooth);
    EXPECT_EQ(grid->GetItemText(2, CDlgPlan::kQuantity), QStringLiteral("3"));
    EXPECT_EQ(grid->GetItemText(2, CDlgPlan::kAmount), QStringLiteral("2700.00"));
    Name(*editor, QStringLiteral("全口修复"), 1);
    static_cast<QComboBox *>(editor->Control(2023))->setCurrentIndex(0);
    static_cast<QPlainTextEdit *>(editor->Control(2018))->setPlainText(QStringLiteral("第一行\n第二行"));
    editor->OnSave();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("治疗计划保存成功!")});
    EXPECT_EQ(editor->result(), QDialog::Accepted);

    const QString id = editor->Plan().GetId();
    EXPECT_EQ(id.size(), 32);
    // concat_ws drops NULL values together with their separator. The empty place after D1
    // therefore shows that a counsellor not chosen is stored as an empty string.
    EXPECT_EQ(Value(QStringLiteral("select concat_ws('|',name,type,doctor,counselor,patient,state,date,remark) "
                                   "from treat_plan where id='%1'").arg(id)),
              QStringLiteral("全口修复|正畸|D1||%1|0|%2|第一行\n第二行")
                  .arg(kPatient, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    // cateid holds the top category, finance the standard's own one and finance2 its finance code:
    // A lies in K2 below K1 and gives K1|K2|F1, while C lies in K1 itself and gives K1|K1|F2. The
    // closing 1 says that no receipt is linked.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(concat_ws('|',code,stdid,standard,alias,cateid,finance,"
                                   "finance2,unit,price,quantity,sum,tooth,state,receipt is null) order by code "
                                   "separator ';') from tp_detail where tplan='%1'").arg(id)),
              QStringLiteral("1|A|洁治|洗牙|K1|K2|F1|次|100|2|200|||1;2|C|种植||K1|K1|F2|颗|900|3|2700|*11*21*48||1"));
    // The items are announced before their plan.
    ASSERT_EQ(SentCodes(), (QList<uint16_t>{NET_CHARGE_PLAN_ITEM_ADDED, NET_CHARGE_PLAN_ITEM_ADDED,
                                            NET_CHARGE_PLAN_ADDED}));
    // The plan's id of 32 characters is filled up to 34 bytes, and the patient's id follows.
    EXPECT_EQ(fakes.sent.last().data, id.toUtf8().leftJustified(34, '\0') + kPatient.toUtf8());
}

// A name must be given and be new among this patient's plans, and a type must be chosen. Each case
// opens its own editor, and the plan's id shows whether a row was stored.
TEST_F(ChargePlanTest, SaveRefusesWhatIsMissingOrTaken)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    // Belongs to another patient, which is what allows the last case to use the same name.
    StorePlan(QStringLiteral("PL2"), QStringLiteral("他人方案"), 0, QString(), QStringLiteral("OTHER"));
    const struct {
        const char *name;
        int type;
        const char *message;   // "" saved
    } cases[] = {
        {"", 0, "请输入治疗计划名称！"},
        {"乙方案", -1, "请计划分类！"},
        {"甲方案", 0, "该患者已存在名称为: 甲方案 的治疗计划了，请重新输入治疗计划名称!"},
        {"他人方案", 0, ""},   // another patient's plan may share the name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = Editor();
        Name(*editor, QString::fromUtf8(c.name), c.type);
        capture.Clear();
        editor->OnSave();
        const QString message = QString::fromUtf8(c.message);
        // value(0) gives an empty string when no box came up, so a silent save fails the
        // comparison without an index error.
        EXPECT_EQ(capture.TakeBoxTexts().value(0), message.isEmpty() ? QStringLiteral("治疗计划保存成功!") : message);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from treat_plan where id='%1'").arg(editor->Plan().GetId())),
                  message.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // A plan saved under its own name again is no duplicate.
    auto editor = Editor(QStringLiteral("PL1"));
    capture.Clear();
    editor->OnSave();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("治疗计划保存成功!")});
}

// The refusal comes from OnInitDialog, so the dialog is built directly here: Editor() expects that
// call to succeed.
TEST_F(ChargePlanTest, SealedPatientGetsNoNewPlan)
{
    active = false;
    CDlgPlan editor(Module(), QString());
    EXPECT_FALSE(editor.OnInitDialog());
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("该患者档案已封存，不允许新增治疗计划！")});
    // DoModal has to return 0 by itself, since nobody in the test could close a dialog that stayed
    // open.
    EXPECT_EQ(editor.DoModal(), 0);
}

// Covers the two sources of items, packages and the price list, and how an edit of price or
// quantity reaches the amount and the total.
TEST_F(ChargePlanTest, PackagesAndEditsFillTheItems)
{
    auto editor = Editor();
    editor->FillPackages();
    // Row 0 is the heading, so one package makes two rows.
    ASSERT_EQ(editor->StandardsGrid()->GetRowCount(), 2);
    // The left grid shows packages at this point, so the double click adds the package's items and
    // not a single standard.
    editor->OnStandardDblClk(1);
    CGridCtrl *grid = editor->ItemsGrid();
    // "A,2;B;C,1": C has no closing semicolon and is passed over.
    ASSERT_EQ(grid->GetRowCount(), 3);
    // The five texts from column 2 on are name, unit, price, quantity and amount.
    EXPECT_EQ(grid->RowTexts(1).mid(2, 5), (QStringList{"洁治", "次", "100.00", "2", "200.00"}));
    EXPECT_EQ(grid->RowTexts(2).mid(2, 5), (QStringList{"拔牙", "颗", "50.00", "1", "50.00"}));

    // A negative number is refused and nothing is recomputed.
    grid->SetItemText(1, CDlgPlan::kPrice, QStringLiteral("-5"));
    // The amount must keep the 200.00 of 2 * 100, which shows that the refused price went no
    // further than its cell.
    editor->OnGridEndEdit(1, CDlgPlan::kPrice);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("输入为负数！请重新输入")});
    EXPECT_EQ(grid->GetItemText(1, CDlgPlan::kAmount), QStringLiteral("200.00"));
    grid->SetItemText(1, CDlgPlan::kQuantity, QStringLiteral("3"));
    grid->SetItemText(1, CDlgPlan::kPrice, QStringLiteral("80"));
    // Both cells were set beforehand and one reported edit recomputes the row: 3 * 80 = 240, and
    // with the 50 of the second item the total is 290.
    editor->OnGridEndEdit(1, CDlgPlan::kQuantity);
    EXPECT_EQ(grid->GetItemText(1, CDlgPlan::kAmount), QStringLiteral("240.00"));
    EXPECT_EQ(static_cast<QLineEdit *>(editor->Control(2015))->text(), QStringLiteral("290.00"));

    // The price list: type-0 categories only; a picked standard is added once more.
    editor->FillStandards(QString());
    EXPECT_EQ(editor->StandardsGrid()->GetRowCount(), 4);   // A, B, C; not the registration fee
    // B is in the grid already from the package. Picking it again adds a row of its own and does
    // not raise the quantity of the first.
    editor->OnStandardPicked(QStringLiteral("B"));
    EXPECT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetItemText(3, CDlgPlan::kName), QStringLiteral("拔牙"));
}

// Typed prices and quantities of a plan line: junk, units, separators,
// decimals of a whole count and negatives are refused at the cell and the
// plan is not stored with them; valid figures are stored as shown.
TEST_F(ChargePlanTest, TypedFiguresOfALineAreRefusedOrStoredAsShown)
{
    // A case with no message is expected to be stored. The others must be refused twice, once at
    // the end of the edit and once more by the save.
    const struct {
        int column;
        const char *typed;
        const char *told;   // null: stored
    } cases[] = {
        {CDlgPlan::kQuantity, "2.5", "请输入正确的数量（整数）！"},
        {CDlgPlan::kQuantity, "-1", "输入为负数！请重新输入"},
        {CDlgPlan::kQuantity, "abc", "请输入正确的数量（整数）！"},
        {CDlgPlan::kPrice, "1,200", "请输入正确的金额！"},
        {CDlgPlan::kPrice, "300元", "请输入正确的金额！"},
        {CDlgPlan::kPrice, "-5", "输入为负数！请重新输入"},
        {CDlgPlan::kPrice, "", "请输入正确的金额！"},
        {CDlgPlan::kPrice, "120.5", nullptr},
    };
    // Counts the plans saved so far. It serves as the expected number of rows and keeps the plan
    // names apart, so that no case is refused for a name already taken.
    int stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto editor = Editor();
        editor->AddItem(Standard("A"), QStringLiteral("2"));
        CGridCtrl *grid = editor->ItemsGrid();
        // The cell's editor refuses the same as it is typed; a text put in otherwise is checked here.
        EXPECT_TRUE(grid->ColumnAmountRule(c.column).has_value());
        // Setting the text goes past the cell's own editor, which leaves the checks in
        // OnGridEndEdit and OnSave to catch it.
        grid->SetItemText(1, c.column, QString::fromUtf8(c.typed));
        editor->OnGridEndEdit(1, c.column);
        Name(*editor, QStringLiteral("方案%1").arg(stored + 1), 1);
        static_cast<QComboBox *>(editor->Control(2023))->setCurrentIndex(0);
        editor->OnSave();
        const QStringList boxes = capture.TakeBoxTexts();
        if (c.told) {
            // The first box comes from the edit. The second comes from the save, which puts some
            // text of its own in front of the same message, hence the comparison of the ending
            // only.
            ASSERT_EQ(boxes.size(), 2);
            EXPECT_EQ(boxes.first(), QString::fromUtf8(c.told));
            EXPECT_TRUE(boxes.last().endsWith(QString::fromUtf8(c.told))) << boxes.last().toStdString();
            EXPECT_NE(editor->result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(boxes, QStringList{QStringLiteral("治疗计划保存成功!")});
            ++stored;
            // 120.5 * 2 = 241: the half is kept in the price and in the sum.
            EXPECT_EQ(Value(QStringLiteral("select concat_ws('|',price,quantity,sum) from tp_detail where tplan='%1'")
                                .arg(editor->Plan().GetId())),
                      QStringLiteral("120.5|2|241"));
        }
        // Checked after each case, so a refused plan that was stored after all shows up at the
        // case that caused it.
        EXPECT_EQ(Value("select count(*) from treat_plan"), QString::number(stored));
    }
}

// Three items stand for the three conditions a stored item can be in: open, charged, and open with
// a standard that is no longer in the price list.
TEST_F(ChargePlanTest, ExistingPlanChangesRemovesAndKeepsChargedItems)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 1);
    StoreItem(QStringLiteral("I1"), QStringLiteral("PL1"), QStringLiteral("A"), 100, 1, 1);
    // Charged means that the item has a receipt and that its state holds the day of the charge as
    // eight digits.
    StoreItem(QStringLiteral("I2"), QStringLiteral("PL1"), QStringLiteral("B"), 50, 1, 2, QStringLiteral("R1"),
              QStringLiteral("20260301"));
    StoreItem(QStringLiteral("I3"), QStringLiteral("PL1"), QStringLiteral("GONE"), 10, 1, 3);
    auto editor = Editor(QStringLiteral("PL1"));
    CGridCtrl *grid = editor->ItemsGrid();
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(static_cast<QComboBox *>(editor->Control(2023))->currentText(), QStringLiteral("李医生"));
    // The charged row and the row of the unknown standard are locked in each of these nine
    // columns, while the open row keeps an editable quantity.
    for (int col = 0; col < 9; ++col) {
        EXPECT_TRUE(grid->GetItemState(2, col) & GVIS_READONLY) << "charged, column " << col;
        EXPECT_TRUE(grid->GetItemState(3, col) & GVIS_READONLY) << "unknown standard, column " << col;
    }
    EXPECT_FALSE(grid->GetItemState(1, CDlgPlan::kQuantity) & GVIS_READONLY);
    EXPECT_EQ(grid->GetItemText(2, CDlgPlan::kChargeDate), QStringLiteral("2026-03-01"));   // as every list shows a day

    // Deleting acts on the row that has the focus, so the focus has to be set first.
    grid->SetFocusCell(2, 1);
    editor->OnDeleteItem();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("该治疗明细已收费，不能删除!")});
    grid->SetFocusCell(3, 1);
    editor->OnDeleteItem();   // an item of a removed standard may still go
    // The editor only notes the id here. The row itself is gone from the table after the save, as
    // checked further down.
    EXPECT_EQ(editor->Removals(), QStringList{QStringLiteral("I3")});
    grid->SetItemText(1, CDlgPlan::kQuantity, QStringLiteral("4"));
    editor->OnGridEndEdit(1, CDlgPlan::kQuantity);
    editor->OnSave();
    // Price 100 is unchanged, so quantity 4 gives the sum 400, and the item keeps its place 1.
    EXPECT_EQ(Value("select concat_ws('|',quantity,sum,code) from tp_detail where id='I1'"), QStringLiteral("4|400|1"));
    EXPECT_EQ(Value("select concat_ws('|',receipt,state) from tp_detail where id='I2'"),
              QStringLiteral("R1|20260301"));
    EXPECT_EQ(Value("select count(*) from tp_detail where id='I3'"), QStringLiteral("0"));
    EXPECT_EQ(Value("select state from treat_plan where id='PL1'"), QStringLiteral("1"));
    // The changed item comes first, then the deleted one, then the plan. I2 was not touched and is
    // not announced.
    ASSERT_EQ(SentCodes(), (QList<uint16_t>{NET_CHARGE_PLAN_ITEM_CHANGED, NET_CHARGE_PLAN_ITEM_DELETED,
                                            NET_CHARGE_PLAN_CHANGED}));
    // An item's record carries the item's id in the padded field and the plan's id behind it.
    EXPECT_EQ(fakes.sent[0].data, QByteArray("I1").leftJustified(34, '\0') + "PL1");
}

// The editor works on a copy of its own: the view rereads (and frees) its
// record on the save's own echo and on another desk's change meanwhile.
TEST_F(ChargePlanTest, EditorOutlivesTheViewsRecord)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    StoreItem(QStringLiteral("I1"), QStringLiteral("PL1"), QStringLiteral("A"), 100, 1, 1);
    Open();
    Select(QStringLiteral("甲方案"));
    // The host hands each sent record straight back, as its local echo does.
    bus.AddHandler(PM_NET_SEND, [this](intptr_t a, intptr_t) {
        if (form)
            form->OnNetRecord(reinterpret_cast<const NET_RECORD *>(a), 1);
    });
    bool saved = false;
    // OnChangePlan runs the editor modally and does not return until it closes. The timer set up
    // beforehand fires inside that event loop and does the work of the user.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<CDlgPlan *>(QApplication::activeModalWidget());
        // With no editor open nothing is done, saved stays false and the test fails further down.
        if (!editor)
            return;
        // Another desk's change arrives while the editor is open, which makes the form read its
        // record anew before the editor saves.
        Announce(NET_CHARGE_PLAN_CHANGED, QStringLiteral("PL1"), kPatient);
        static_cast<QLineEdit *>(editor->Control(3024))->setText(QStringLiteral("乙方案"));
        editor->OnSave();
        saved = editor->result() == QDialog::Accepted;
        // Closes an editor whose save was refused. Without this the modal loop would go on and the
        // test would hang instead of failing.
        if (editor->isVisible())
            editor->reject();
    });
    form->OnChangePlan();
    ASSERT_TRUE(saved);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("治疗计划保存成功!")});
    EXPECT_EQ(Value("select concat_ws('|',name,state) from treat_plan where id='PL1'"), QStringLiteral("乙方案|0"));
    // The shown plan is fetched again and no pointer is kept from before, because the form has
    // replaced its records meanwhile.
    ASSERT_NE(form->ShownPlan(), nullptr);
    EXPECT_EQ(form->ShownPlan()->GetName(), QStringLiteral("乙方案"));
    EXPECT_EQ(Labels(), QStringList{"[2026-03-01]乙方案"});
}

// The editor read the plan, another desk changed it, the editor saves: what
// the other desk stored stays, and a row it changed is told, not overwritten.
TEST_F(ChargePlanTest, StaleEditKeepsCharges)
{
    // The one change the editor makes in a case: the quantity of I1, the removal of I2, or the
    // plan's name.
    enum Edit { Quantity, RemoveSecond, Rename };
    // What counts is whether the other desk touched the row being edited. When it charged I2 while
    // the editor changed I1, both changes are kept, along with the plan state 1 set by the other
    // desk. In the other cases the same row was hit, and the save gives way without storing
    // anything.
    const struct {
        const char *what;
        const char *otherDesk;   // statements ';'-separated, on the test's own connection
        Edit edit;
        bool saved;
        const char *items;       // id|quantity|receipt|state after, in order
        const char *plan;        // name|state after
    } cases[] = {
        {"edited item charged meanwhile",
         "UPDATE tp_detail SET receipt='R9', state='20260310' WHERE id='I1';UPDATE treat_plan SET state=1 WHERE id='PL1'",
         Quantity, false, "I1|1|R9|20260310;I2|1||", "甲方案|1"},
        {"removed item charged meanwhile", "UPDATE tp_detail SET receipt='R9', state='20260310' WHERE id='I2'",
         RemoveSecond, false, "I1|1||;I2|1|R9|20260310", "甲方案|0"},
        {"another item charged meanwhile",
         "UPDATE tp_detail SET receipt='R9', state='20260310' WHERE id='I2';UPDATE treat_plan SET state=1 WHERE id='PL1'",
         Quantity, true, "I1|4||;I2|1|R9|20260310", "甲方案|1"},
        {"edited item deleted meanwhile", "DELETE FROM tp_detail WHERE id='I1'", Quantity, false, "I2|1||", "甲方案|0"},
        {"plan renamed meanwhile", "UPDATE treat_plan SET name='丙方案' WHERE id='PL1'", Rename, false,
         "I1|1||;I2|1||", "丙方案|0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FreshPlan();
        auto editor = Editor(QStringLiteral("PL1"));
        // The cut is made at each semicolon, so a statement in the table must not contain one
        // inside a text.
        for (const QString &statement : QString::fromUtf8(c.otherDesk).split(QLatin1Char(';')))
            ASSERT_TRUE(db.Exec(statement));
        CGridCtrl *grid = editor->ItemsGrid();
        if (c.edit == Quantity) {
            grid->SetItemText(1, CDlgPlan::kQuantity, QStringLiteral("4"));
            editor->OnGridEndEdit(1, CDlgPlan::kQuantity);
        } else if (c.edit == RemoveSecond) {
            grid->SetFocusCell(2, 1);
            editor->OnDeleteItem();
        } else {
            Name(*editor, QStringLiteral("丁方案"));
        }
        capture.Clear();
        editor->OnSave();
        EXPECT_EQ(capture.TakeBoxTexts(),
                  QStringList{c.saved ? QStringLiteral("治疗计划保存成功!")
                                      : QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！")});
        // ifnull keeps the place of a missing receipt, since concat_ws would drop a NULL. An open
        // item thus reads "I1|1||", with receipt and state both empty.
        EXPECT_EQ(Value("select group_concat(concat_ws('|',id,quantity,ifnull(receipt,''),state) order by code "
                        "separator ';') from tp_detail"),
                  QString::fromUtf8(c.items));
        EXPECT_EQ(Value("select concat_ws('|',name,state) from treat_plan"), QString::fromUtf8(c.plan));
        if (!c.saved) {
            // The editor shows the rows as stored now, ready for another try.
            EXPECT_NE(editor->result(), QDialog::Accepted);
            EXPECT_TRUE(editor->Removals().isEmpty());
            // One row for each expected item and one for the heading: after I1 was deleted
            // elsewhere, only I2 is left and the grid has 2 rows.
            EXPECT_EQ(grid->GetRowCount(), QString::fromUtf8(c.items).split(QLatin1Char(';')).size() + 1);
            // The expected text is name|state and the part before the bar is the name. In the
            // rename case the box must show the other desk's 丙方案 and no longer the typed 丁方案.
            EXPECT_EQ(static_cast<QLineEdit *>(editor->Control(3024))->text(), QString::fromUtf8(c.plan).section('|', 0, 0));
        }
    }
}

// One good item and one that cannot be stored: the save is all or nothing, and the editor keeps
// its rows so that the mistake can be corrected and saved from the same window.
TEST_F(ChargePlanTest, FailedItemStoresNoPlan)
{
    auto editor = Editor();
    editor->AddItem(Standard("A"), QStringLiteral("1"));
    editor->AddItem(Standard("B"), QStringLiteral("1"));
    CGridCtrl *grid = editor->ItemsGrid();
    grid->SetCellName(2, CDlgPlan::kTooth, QString(120, QLatin1Char('1')));   // more than the column holds
    Name(*editor, QStringLiteral("全口修复"));
    editor->OnSave();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("内容过长：牙位")});
    EXPECT_NE(editor->result(), QDialog::Accepted);
    EXPECT_EQ(Value("select count(*) from treat_plan"), QStringLiteral("0"));
    EXPECT_EQ(Value("select count(*) from tp_detail"), QStringLiteral("0"));
    // Other desks must not hear of a plan that was not stored.
    EXPECT_TRUE(fakes.sent.isEmpty());
    // Heading and two items: the refused save left the grid as it was, and the next one needs only
    // the tooth text changed.
    ASSERT_EQ(grid->GetRowCount(), 3);

    grid->SetCellName(2, CDlgPlan::kTooth, QStringLiteral("*11"));
    editor->OnSave();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("治疗计划保存成功!")});
    EXPECT_EQ(Value("select count(*) from tp_detail"), QStringLiteral("2"));
}

// A patient another desk is deleting, or has deleted, gets no plan and no
// change to one, and a new plan names no doctor who is being replaced or is
// gone: the save says why and stores nothing.
TEST_F(ChargePlanTest, PatientOrDoctorGoingGetsNoPlanWritten)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    const QString patientGone = QStringLiteral("该患者已被删除，无法进行保存操作！");
    const QString doctorGone = QStringLiteral("该员工已被删除或正在被替换，无法进行保存操作！");
    // told refers to the two strings above, so they have to stay declared before the table.
    const struct {
        const char *change;
        const char *plan;   // "" a new one
        const QString &told;
    } cases[] = {
        {"UPDATE patient SET deleting=1", "", patientGone},
        {"UPDATE patient SET deleting=1", "PL1", patientGone},
        {"DELETE FROM patient", "", patientGone},
        {"DELETE FROM patient", "PL1", patientGone},
        {"UPDATE worker SET replacing='D2' WHERE id='D1'", "", doctorGone},
        {"DELETE FROM worker WHERE id='D1'", "", doctorGone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.change) + " " + c.plan);
        // Runs for each case and puts back the patient and worker rows that an earlier case
        // deleted.
        auto editor = Editor(QString::fromUtf8(c.plan));
        // Takes back the marks set by earlier cases, so that each case meets only its own change.
        ASSERT_TRUE(db.Exec("UPDATE patient SET deleting=0"));
        ASSERT_TRUE(db.Exec("UPDATE worker SET replacing=''"));
        editor->AddItem(Standard("A"), QStringLiteral("1"));
        Name(*editor, QStringLiteral("乙方案"));
        static_cast<QComboBox *>(editor->Control(2023))->setCurrentIndex(0);   // 李医生, D1
        // The change comes after the editor was opened and filled in, so it is the save that has
        // to notice it.
        ASSERT_TRUE(db.Exec(c.change));
        capture.Clear();
        fakes.sent.clear();
        editor->OnSave();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{c.told});
        EXPECT_NE(editor->result(), QDialog::Accepted);
        // This also covers the cases that edit PL1: its name must not have become 乙方案.
        EXPECT_EQ(Value("select group_concat(name) from treat_plan"), QStringLiteral("甲方案"));
        EXPECT_EQ(Value("select count(*) from tp_detail"), QStringLiteral("0"));
        EXPECT_TRUE(fakes.sent.isEmpty());
    }
}

// A plan item is charged by one receipt: the save locks the plan and its
// items and refuses, storing nothing, when another desk got there first.
TEST_F(ChargePlanTest, ItemChargedOnce)
{
    // The cases differ in what is left to find. An item that still exists but has a receipt is
    // reported as charged; a missing item or a missing plan is reported as a changed plan.
    const struct {
        const char *what;
        const char *otherDesk;
        CChargeSave::Failure failure;
    } cases[] = {
        {"linked to another receipt", "UPDATE tp_detail SET receipt='R9', state='20260301' WHERE id='I1'",
         CChargeSave::Failure::PlanItemCharged},
        {"removed from the plan", "DELETE FROM tp_detail WHERE id='I1'", CChargeSave::Failure::PlanChanged},
        {"plan deleted", "DELETE FROM treat_plan WHERE id='PL1'", CChargeSave::Failure::PlanChanged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FreshPlan();
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.otherDesk)));
        fakes.sent.clear();
        // I2 is asked for as well, although only I1 or the plan was touched. A refusal must leave
        // I2 unlinked too.
        EXPECT_EQ(Charge(QStringLiteral("R2"), QStringLiteral("20260310"), {"I1", "I2"}), c.failure);
        EXPECT_EQ(Value("select count(*) from receipt"), QStringLiteral("0"));
        EXPECT_EQ(Value("select count(*) from tp_detail where receipt='R2'"), QStringLiteral("0"));
        EXPECT_TRUE(fakes.sent.isEmpty());
    }
    EXPECT_EQ(CChargeSave::Message(CChargeSave::Failure::PlanItemCharged), QStringLiteral("该治疗明细已收费，请刷新后重试！"));

    // Two desks charging the same item at once, each on its own connection.
    FreshPlan();
    Module();
    // Done before the threads start, because it uses the test's connection, which the two desks
    // must not share.
    AddPatients({kPatient});
    // Atomic, since both threads count their result here.
    std::atomic<int> saved = 0, refused = 0;
    auto desk = [&](const QString &receipt) {
        const CChargeSave::Failure failure = ChargeAsADesk(receipt, QStringLiteral("20260310"), {"I1"});
        // The condition chooses which of the two counters is raised, so each desk adds exactly
        // one.
        ++(failure == CChargeSave::Failure::None ? saved : refused);
    };
    std::thread first(desk, QStringLiteral("RA")), second(desk, QStringLiteral("RB"));
    // Both desks have to be finished before the counters and the tables are read.
    first.join();
    second.join();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(Value("select count(*) from receipt"), QStringLiteral("1"));
    // Either desk may win. The check is that the item names the one receipt that was stored,
    // whichever that is.
    EXPECT_EQ(Value("select receipt from tp_detail where id='I1'"), Value("select id from receipt"));
}

// First an ordinary clinic, where plans of another section stay out of the list, then the head
// office, where they appear in a group of their own. A plan of another patient is listed in
// neither.
TEST_F(ChargePlanTest, TabListsThePatientsPlansAndShowsOne)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    StorePlan(QStringLiteral("PL2"), QStringLiteral("乙方案"), 1);
    StorePlan(QStringLiteral("PL3"), QStringLiteral("远程方案"), 0, QStringLiteral("S9"));
    StorePlan(QStringLiteral("PL4"), QStringLiteral("他人方案"), 0, QString(), QStringLiteral("OTHER"));
    StoreItem(QStringLiteral("I1"), QStringLiteral("PL2"), QStringLiteral("A"), 100, 2, 1);
    StoreItem(QStringLiteral("I2"), QStringLiteral("PL2"), QStringLiteral("B"), 50, 1, 2, QStringLiteral("R1"),
              QStringLiteral("20260301"));
    Open();
    // The newest plan comes first: PL2 has state 1 and so the date 03-02, PL1 has 03-01.
    EXPECT_EQ(Labels(), (QStringList{"[2026-03-02]乙方案", "[2026-03-01]甲方案"}));
    Select(QStringLiteral("乙方案"));
    ASSERT_EQ(form->ShownPlan()->GetId(), QStringLiteral("PL2"));
    EXPECT_EQ(static_cast<QLineEdit *>(form->Control(12003))->text(), QStringLiteral("李医生"));
    // 2 * 100 + 50 = 250 is the whole plan. The next field shows only the charged part, the 50 of
    // I2.
    EXPECT_EQ(static_cast<QLineEdit *>(form->Control(2015))->text(), QStringLiteral("250.00"));
    EXPECT_EQ(static_cast<QLineEdit *>(form->Control(12019))->text(), QStringLiteral("50.00"));
    EXPECT_EQ(static_cast<QListWidget *>(form->Control(12017))->item(0)->text(), QStringLiteral("治疗中"));
    // An open item has a box to tick. A charged one has a mark as plain text and so cannot be
    // chosen again.
    EXPECT_NE(form->Grid()->GetCellAs<CGridCellCheck>(1, CFormPlan::kCheck), nullptr);
    EXPECT_EQ(form->Grid()->GetCellAs<CGridCellCheck>(2, CFormPlan::kCheck), nullptr);
    EXPECT_EQ(form->Grid()->GetItemText(2, CFormPlan::kCheck), QStringLiteral("√"));

    form->OnSetRevisit();
    EXPECT_EQ(review.source, QStringLiteral("PL2"));
    EXPECT_EQ(review.sourceKind, 4);
    EXPECT_EQ(review.doctor, QStringLiteral("D1"));
    // Today according to the fixture's clock, not the date of the plan.
    EXPECT_EQ(review.date, QStringLiteral("20260310"));

    // At the head office the other clinics' plans come in their own group.
    form.reset();
    // Answered before the form is opened again, so that its first listing is already that of the
    // head office.
    bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
    Open();
    EXPECT_EQ(Labels(), (QStringList{"本诊所方案", "[2026-03-02]乙方案", "[2026-03-01]甲方案", "其他诊所方案",
                                     "[2026-03-01]远程方案"}));
    // Row 0 is a group heading. It stands for no plan, so charging and changing both end with a
    // message.
    form->PlanList()->setCurrentRow(0);
    EXPECT_EQ(form->ShownPlan(), nullptr);
    capture.Clear();
    form->OnCharge();
    form->OnChangePlan();
    EXPECT_EQ(capture.TakeBoxTexts(), (QStringList{"请选择需收费的治疗计划！", "请选择一个治疗计划!"}));
    // A new plan of this clinic goes above the other clinics' group and is shown.
    StorePlan(QStringLiteral("PL5"), QStringLiteral("新方案"), 0);
    Announce(NET_CHARGE_PLAN_ADDED, QStringLiteral("PL5"), kPatient);
    // Heading 0, 乙方案 1, 甲方案 2, then the new plan at 3, directly before the heading of the other
    // clinics.
    EXPECT_EQ(Labels().indexOf(QStringLiteral("[2026-03-01]新方案")), 3);
    ASSERT_NE(form->ShownPlan(), nullptr);
    EXPECT_EQ(form->ShownPlan()->GetId(), QStringLiteral("PL5"));
}

// Follows the plan state through 0, 1, 2 and back to 1 as its items are charged and released, with
// the tab kept up to date only by the records handed to it.
TEST_F(ChargePlanTest, ChargingTickedItemsLinksThemAndMovesThePlanState)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    StoreItem(QStringLiteral("I1"), QStringLiteral("PL1"), QStringLiteral("A"), 100, 2, 1);
    StoreItem(QStringLiteral("I2"), QStringLiteral("PL1"), QStringLiteral("B"), 50, 1, 2);
    StoreItem(QStringLiteral("I3"), QStringLiteral("PL1"), QStringLiteral("C"), 900, 1, 3);
    Open();
    Select(QStringLiteral("甲方案"));
    // Nothing is ticked yet, so a message comes up and no request leaves the form.
    form->OnCharge();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("请选择需要收费的治疗计划详细！")});
    EXPECT_EQ(requests, 0);

    form->SetTicked(1, true);
    form->SetTicked(2, true);
    form->OnCharge();
    ASSERT_EQ(requests, 1);
    EXPECT_EQ(requestSource, QStringLiteral("PL1"));
    EXPECT_EQ(requestPatient, kPatient);
    EXPECT_EQ(requestDoctor, QStringLiteral("D1"));
    ASSERT_EQ(requested.size(), 2u);
    const CHARGE_REQUEST_ITEM &first = requested.front();
    EXPECT_EQ(QStringList({first.name, first.category, first.unit, first.tooth, first.stdid, first.finance2}),
              (QStringList{"A名", "K1", "次", "*11", "A", "F1"}));
    EXPECT_DOUBLE_EQ(first.price, 100);
    EXPECT_DOUBLE_EQ(first.quantity, 2);
    EXPECT_DOUBLE_EQ(first.amount, 200);

    EXPECT_EQ(first.planItem, QStringLiteral("I1"));
    EXPECT_EQ(requested.back().planItem, QStringLiteral("I2"));

    // The receipt's save links the requested items in its transaction.
    fakes.sent.clear();
    // Takes the place of the charge dialog: the bus handler only recorded the request, so the save
    // is run here with the same item ids.
    ASSERT_EQ(Charge(QStringLiteral("R1"), QStringLiteral("20260310"), {"I1", "I2"}), CChargeSave::Failure::None);
    // I3 has a NULL receipt, which concat_ws drops, and an empty state, so "I3|" is left of it.
    EXPECT_EQ(Value("select group_concat(concat_ws('|',id,receipt,state) order by code separator ';') from tp_detail"),
              QStringLiteral("I1|R1|20260310;I2|R1|20260310;I3|"));
    // Two of three items are charged, so the plan is begun but not finished.
    EXPECT_EQ(Value("select state from treat_plan where id='PL1'"), QStringLiteral("1"));
    ASSERT_EQ(SentCodes(), (QList<uint16_t>{NET_CHARGE_PLAN_ITEM_CHANGED, NET_CHARGE_PLAN_ITEM_CHANGED,
                                            NET_CHARGE_PLAN_STATE_CHANGED}));
    EXPECT_EQ(fakes.sent[2].data, QByteArray("PL1").leftJustified(34, '\0') + kPatient.toUtf8());
    // Their echoes turn the rows charged and the plan's label and state.
    for (const auto &record : QList(fakes.sent)) {
        // The fake only keeps what was sent, so each record is given back to the form by hand,
        // marked as the desk's own.
        const NET_RECORD echo{record.flags, record.data.constData(), uint32_t(record.data.size())};
        form->OnNetRecord(&echo, 1);
    }
    EXPECT_EQ(form->Grid()->GetItemText(1, CFormPlan::kChargeDate), QStringLiteral("2026-03-10"));
    EXPECT_EQ(form->Grid()->GetCellAs<CGridCellCheck>(1, CFormPlan::kCheck), nullptr);
    // The charged amount is now 200 + 50 = 250, with the 900 of I3 still open.
    EXPECT_EQ(static_cast<QLineEdit *>(form->Control(12019))->text(), QStringLiteral("250.00"));
    EXPECT_EQ(static_cast<QListWidget *>(form->Control(12017))->item(0)->text(), QStringLiteral("治疗中"));

    form->SetTicked(3, true);
    form->OnCharge();
    // Rows 1 and 2 were ticked earlier, yet the new request holds I3 alone.
    EXPECT_EQ(requested.size(), 1u);   // charged items are never sent again
    ASSERT_EQ(Charge(QStringLiteral("R2"), QStringLiteral("20260311"), {"I3"}), CChargeSave::Failure::None);
    // The last open item is charged, which finishes the plan.
    EXPECT_EQ(Value("select state from treat_plan where id='PL1'"), QStringLiteral("2"));

    // Voiding the first receipt frees its items and the plan is under way again.
    ASSERT_TRUE(Module().ReleasePlanItems(QStringLiteral("R1")));
    // I3 still belongs to R2, so the plan goes back to 1 and not to 0. count(receipt) leaves out
    // NULL and finds that one link.
    EXPECT_EQ(Value("select state from treat_plan where id='PL1'"), QStringLiteral("1"));
    EXPECT_EQ(Value("select count(receipt) from tp_detail where tplan='PL1'"), QStringLiteral("1"));
}

// Deletes once against a plan already begun and once against an open one, then lets announced
// records change the list without any action in the form.
TEST_F(ChargePlanTest, DeletingAndAnnouncedRecordsChangeTheList)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    StorePlan(QStringLiteral("PL2"), QStringLiteral("乙方案"), 1);
    StoreItem(QStringLiteral("I1"), QStringLiteral("PL1"), QStringLiteral("A"), 100, 1, 1);
    Open();
    QStringList boxes;
    // Says yes to each question and notes the text, so a delete runs through its confirmation
    // without a user.
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Yes;
    });
    Select(QStringLiteral("乙方案"));
    form->OnDeletePlan();
    // Box 0 is the question whether to delete, box 1 the refusal.
    EXPECT_EQ(boxes.value(1), QStringLiteral("该治疗计划已开始收费，不能删除！"));
    EXPECT_EQ(Value("select count(*) from treat_plan"), QStringLiteral("2"));

    Select(QStringLiteral("甲方案"));
    form->OnDeletePlan();
    EXPECT_EQ(Value("select count(*) from treat_plan where id='PL1'"), QStringLiteral("0"));
    // The plan's items go with it.
    EXPECT_EQ(Value("select count(*) from tp_detail"), QStringLiteral("0"));
    ASSERT_FALSE(fakes.sent.isEmpty());
    EXPECT_EQ(fakes.sent.last().event, NET_CHARGE_PLAN_DELETED);
    // A deleted plan is announced by its id alone, so the second id is null and the record has no
    // padding.
    Announce(NET_CHARGE_PLAN_DELETED, QStringLiteral("PL1"), QString());
    EXPECT_EQ(Labels(), QStringList{"[2026-03-02]乙方案"});
    // The deleted plan was the one on show, so the form is left without one.
    EXPECT_EQ(form->ShownPlan(), nullptr);

    // A renamed plan changes its label; another patient's plan is not added.
    ASSERT_TRUE(db.Exec("UPDATE treat_plan SET name='丙方案' WHERE id='PL2'"));
    Announce(NET_CHARGE_PLAN_CHANGED, QStringLiteral("PL2"), kPatient);
    StorePlan(QStringLiteral("PL9"), QStringLiteral("他人方案"), 0, QString(), QStringLiteral("OTHER"));
    // The row exists, but the record names another patient and must not reach this list.
    Announce(NET_CHARGE_PLAN_ADDED, QStringLiteral("PL9"), QStringLiteral("OTHER"));
    EXPECT_EQ(Labels(), QStringList{"[2026-03-02]丙方案"});
}

// A plan another desk holds: the delete waits off the interface thread and is
// told as the server's trouble, the plan kept and nothing announced; the
// next delete, once the hold is gone, takes it.
TEST_F(ChargePlanTest, HeldPlansDeleteIsToldBusyAndGoesNextTime)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    StoreItem(QStringLiteral("I1"), QStringLiteral("PL1"), QStringLiteral("A"), 100, 1, 0);
    Open();
    QStringList boxes;
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Yes;
    });
    Select(QStringLiteral("甲方案"));
    fakes.sent.clear();
    // The test's own connection plays the other desk. The row lock on PL1 lasts until the rollback
    // below.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("SELECT id FROM treat_plan WHERE id='PL1' FOR UPDATE"));
    {
        // Lives only for the length of the delete. A count above zero shows that the delete really
        // had to wait for the lock.
        const CLockWaitEnder ender(db);
        form->OnDeletePlan();
        EXPECT_GT(ender.Ended(), 0);
    }
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    // Box 0 is the question whether to delete, so the message about the server is the second.
    EXPECT_EQ(boxes.value(1), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_EQ(Value("select count(*) from treat_plan where id='PL1'"), QStringLiteral("1"));
    EXPECT_TRUE(fakes.sent.isEmpty());

    boxes.clear();
    Select(QStringLiteral("甲方案"));
    form->OnDeletePlan();
    // Only the question this time, with no message after it.
    EXPECT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    EXPECT_EQ(Value("select count(*) from treat_plan where id='PL1'"), QStringLiteral("0"));
    ASSERT_FALSE(fakes.sent.isEmpty());
    EXPECT_EQ(fakes.sent.last().event, NET_CHARGE_PLAN_DELETED);
    // The answerer refers to the local list of boxes and is taken away before that list goes.
    SetMessageBoxAnswerer({});
}

// The list's copy says "not charged"; the deleting transaction reads the
// plan again under its lock. Another clinic's plan goes with a log line.
TEST_F(ChargePlanTest, ChargedPlanStaysForeignIsLogged)
{
    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    StorePlan(QStringLiteral("PL2"), QStringLiteral("乙方案"), 0);
    StorePlan(QStringLiteral("PL3"), QStringLiteral("丙方案"), 0, QStringLiteral("B2"));
    StoreItem(QStringLiteral("I2"), QStringLiteral("PL2"), QStringLiteral("A"), 100, 1, 1);
    QStringList logged;
    // Joins the action and the object's id, so the deletion of PL3 is noted as "删除PL3".
    bus.AddHandler(PM_LOG_WRITE, [&logged](intptr_t a, intptr_t) {
        const auto *log = reinterpret_cast<const LOG_RECORD *>(a);
        logged << QString::fromUtf8(log->oper) + QString::fromUtf8(log->objId);
    });
    // PL3 belongs to section B2 and is listed only at the head office.
    bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
    Open();
    QStringList boxes;
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Yes;
    });
    // The first plan is marked as begun by its own state. The second still has state 0 and only
    // its item has a receipt, so looking at the plan's row alone would not be enough. The third
    // runs a statement that changes nothing.
    const struct {
        const char *name;
        const char *otherDesk;
        bool deleted;
    } cases[] = {
        {"甲方案", "UPDATE treat_plan SET state=1 WHERE id='PL1'", false},
        {"乙方案", "UPDATE tp_detail SET receipt='R9' WHERE id='I2'", false},
        {"丙方案", "SELECT 1", true},
    };
    for (const auto &c : cases) {
        Select(QString::fromUtf8(c.name));
        // Comes after the selection, so the list still holds the old state when the delete starts.
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.otherDesk)));
        boxes.clear();
        form->OnDeletePlan();
        EXPECT_EQ(boxes.contains(QStringLiteral("该治疗计划已开始收费，不能删除！")), !c.deleted) << c.name;
    }
    EXPECT_EQ(Value("select group_concat(id order by id) from treat_plan"), QStringLiteral("PL1,PL2"));
    // The refused delete must not have removed the item either.
    EXPECT_EQ(Value("select count(*) from tp_detail where tplan='PL2'"), QStringLiteral("1"));
    EXPECT_EQ(logged, QStringList{"删除PL3"});
    SetMessageBoxAnswerer({});
}

// Goes through the conditions of the tracking window one after another, each against the same four
// plans, then uses the listed rows for a text message and a revisit.
TEST_F(ChargePlanTest, TrackingFindsPlansByTheirConditions)
{
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = QStringLiteral("患者") + QString::fromUtf8(reinterpret_cast<const char *>(a));
    });
    // Only P1 has a mobile. For P2 the answer stays empty, which matters for the text messages at
    // the end.
    bus.AddHandler(PM_PATIENT_GET_MOBILE, [](intptr_t a, intptr_t b) {
        if (QByteArray(reinterpret_cast<const char *>(a)) == "P1")
            *reinterpret_cast<QString *>(b) = QStringLiteral("13900000000");
    });
    QStringList texted;
    bus.AddHandler(PM_SMS_COMPOSE, [&texted](intptr_t a, intptr_t) {
        const auto *recipient = reinterpret_cast<const SMS_RECIPIENT *>(a);
        texted << QString::fromUtf8(recipient->name) + QLatin1Char(':') + QString::fromUtf8(recipient->mobile);
    });
    // id, name, doctor, state, type, date, patient; then items
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan(id,name,doctor,counselor,state,type,date,patient) VALUES"
                        "('PL1','全口修复','D1','Q1',0,'种植','2026-03-01','P1'),"
                        "('PL2','洁牙','D2','Q1',1,'正畸','2026-03-10','P2'),"
                        "('PL3','无项目','D1','Q1',0,'种植','2026-03-05','P1'),"
                        "('PL4','旧方案','D1','Q1',0,'种植','2026-02-28','P1')"));
    // PL3 is given no item and PL4 lies one day before the period, so neither may turn up.
    ASSERT_TRUE(db.Exec("INSERT INTO tp_detail(id,tplan,standard,code) VALUES('I1','PL1','洁治',1),"
                        "('I2','PL1','拔牙',2),('I3','PL2','洁治',1),('I4','PL4','洁治',1)"));
    CFormTPTrack track;
    track.OnInitialUpdate();
    static_cast<QDateEdit *>(track.Control(2072))->setDate(QDate(2026, 3, 1));
    static_cast<QDateEdit *>(track.Control(2073))->setDate(QDate(2026, 3, 10));
    // Runs the query anew at each call and joins the plan names in the order of the rows, leaving
    // out the heading.
    auto plans = [&track] {
        track.OnQuery();
        QStringList names;
        for (int row = 1; row < track.Grid()->GetRowCount(); ++row)
            names << track.Grid()->GetItemText(row, CFormTPTrack::kName);
        return names.join(QLatin1Char(','));
    };
    auto treeItem = [&track](const char *text) {
        // Takes the first item with exactly this text at any depth, or null when there is none.
        return track.ItemsTree()->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    };
    auto staff = [](Nettleby *box, const char *name) {
        for (QStandardItem *item = box->GetNextItem(nullptr); item; item = box->GetNextItem(item)) {
            if (item->text() == QString::fromUtf8(name))
                return item;
        }
        // The cast gives both returns the same type, which a lambda without a stated return type
        // needs.
        return static_cast<QStandardItem *>(nullptr);
    };

    EXPECT_EQ(plans(), QStringLiteral("全口修复,洁牙"));   // the last day is in; a plan without items never
    // The texts start behind the tick column. The empty one is the phone, and the plan's items are
    // run together with a semicolon after each.
    EXPECT_EQ(track.Grid()->RowTexts(1).mid(1), (QStringList{"患者P1", "13900000000", "", "全口修复", "李医生",
                                                             "王咨询", "2026-03-01", "洁治;拔牙;"}));
    // In both boxes index 0 means no limit, so the others are moved up by one: state index 2 finds
    // state 1, and type index 2 finds 正畸, which is index 1 in the editor.
    const struct {
        const char *name;
        int state;   // combo index
        int type;
        const char *expected;
    } cases[] = {{"修复", 0, 0, "全口修复"}, {"洁", 2, 0, "洁牙"}, {"", 0, 2, "洁牙"}, {"", 1, 1, "全口修复"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        static_cast<QLineEdit *>(track.Control(1003))->setText(QString::fromUtf8(c.name));
        static_cast<QComboBox *>(track.Control(12012))->setCurrentIndex(c.state);
        static_cast<QComboBox *>(track.Control(1107))->setCurrentIndex(c.type);
        EXPECT_EQ(plans(), QString::fromUtf8(c.expected));
    }
    // Takes back the last case's conditions, so that the doctor's tick works alone.
    static_cast<QLineEdit *>(track.Control(1003))->clear();
    static_cast<QComboBox *>(track.Control(12012))->setCurrentIndex(0);
    static_cast<QComboBox *>(track.Control(1107))->setCurrentIndex(0);

    // One doctor ticked limits the list; ticking all of them, like none, does not.
    track.Doctors()->SetCheck(staff(track.Doctors(), "张医生"));
    EXPECT_EQ(plans(), QStringLiteral("洁牙"));
    track.Doctors()->SetCheck(staff(track.Doctors(), "李医生"));
    EXPECT_EQ(plans(), QStringLiteral("全口修复,洁牙"));
    // Clears the doctors again before the standards are tried.
    track.Doctors()->SetCheck(staff(track.Doctors(), "全部"), false);

    // A ticked standard keeps the plans holding it; a category's tick spreads to its standards.
    treeItem("拔牙")->setCheckState(0, Qt::Checked);
    // A tick spreads downwards only: one ticked standard does not tick its category.
    EXPECT_EQ(treeItem("治疗")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(plans(), QStringLiteral("全口修复"));
    treeItem("治疗")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(treeItem("洁治")->checkState(0), Qt::Checked);
    EXPECT_EQ(plans(), QStringLiteral("全口修复,洁牙"));
    treeItem("洁治")->setCheckState(0, Qt::Unchecked);
    // Unticking works upwards as well, since the category no longer has all of its standards. No
    // query follows, so the grid still shows both plans.
    EXPECT_EQ(treeItem("治疗")->checkState(0), Qt::Unchecked);

    // Texts go to the ticked patients that have a mobile.
    for (int row = 1; row < track.Grid()->GetRowCount(); ++row)
        track.Grid()->GetCellAs<CGridCellCheck>(row, CFormTPTrack::kCheck)->SetCheck(true);
    // Both rows are ticked, but P2 has no mobile and is left out.
    track.OnSendSms();
    EXPECT_EQ(texted, QStringList{QStringLiteral("患者P1:13900000000")});
    // The revisit is made for the row with the focus, here PL1.
    track.Grid()->SetFocusCell(1, 1);
    track.OnSetRevisit();
    EXPECT_EQ(QStringList({review.patient, review.doctor, review.source, review.date}),
              (QStringList{"P1", "D1", "PL1", "20260310"}));
}

// The table's patient, one deleted from it, the temporary "0" and none: each
// tracked plan shows what a question per row gave.
TEST_F(ChargePlanTest, TrackingShowsEachPatientAsTheModuleAnswers)
{
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    int n = 0;
    for (const ListPatientCase &c : ListPatientCases()) {
        ++n;
        // The number goes into id, name and date alike. The date has room for a single digit, so
        // the list may hold at most nine patients.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO treat_plan(id,name,doctor,counselor,state,type,date,patient) VALUES"
                                           "('PL%1','方案%1','D1','Q1',0,'种植','2026-03-0%1','%2')")
                                .arg(n)
                                .arg(c.id)));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tp_detail(id,tplan,standard,code) VALUES('I%1','PL%1','洁治',1)").arg(n)));
    }
    CFormTPTrack track;
    track.OnInitialUpdate();
    static_cast<QDateEdit *>(track.Control(2072))->setDate(QDate(2026, 3, 1));
    static_cast<QDateEdit *>(track.Control(2073))->setDate(QDate(2026, 3, 31));
    track.OnQuery();
    CGridCtrl *grid = track.Grid();
    ASSERT_EQ(grid->GetRowCount(), 1 + ListPatientCases().size());
    for (int row = 1; row < grid->GetRowCount(); ++row) {
        const QString plan = grid->GetItemText(row, CFormTPTrack::kName);
        // Finds the case from the number in the plan's name, "方案3" giving index 2, so the order of
        // the rows does not matter.
        const ListPatientCase &c = ListPatientCases().at(plan.mid(2).toInt() - 1);
        EXPECT_EQ(grid->GetCellName(row, CFormTPTrack::kPatient), c.id);
        // Three columns side by side, starting with the patient: name, mobile and phone.
        EXPECT_EQ(grid->RowTexts(row).mid(CFormTPTrack::kPatient, 3), (QStringList{c.name, c.mobile, c.phone}))
            << plan.toStdString();
    }
    EXPECT_EQ(ListPatientTableAsks(), 0);
}

// Config.xml of the test's own, for the notice's options.
class ChargePlanNoticeTest : public ChargePlanTest {
protected:
    void SetUp() override
    {
        ChargePlanTest::SetUp();
        config = dir.filePath(QStringLiteral("Config.xml"));
        // Points the program's settings at a file in the temporary folder. It does not exist yet,
        // so a test starts from the state without settings.
        qputenv("Q8_CONFIG_XML", config.toLocal8Bit());
    }
    void TearDown() override
    {
        // Otherwise a later test in the same process would look for its settings in a folder
        // already removed.
        qunsetenv("Q8_CONFIG_XML");
        ChargePlanTest::TearDown();
    }
    static QString Text(CDlgPrintSet &dialog, int id)
    {
        // The dialog has boxes of one line and of several. Where the first cast gives null, the
        // control is read as a line edit.
        if (auto *box = qobject_cast<QPlainTextEdit *>(dialog.Control(id)))
            return box->toPlainText();
        return static_cast<QLineEdit *>(dialog.Control(id))->text();
    }
    // Prints the shown plan into a PDF; its page count.
    int PrintedPages()
    {
        // A new name for each print, so no count can come from an earlier file.
        const QString path = dir.filePath(QStringLiteral("notice%1.pdf").arg(++prints));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The target is a pointer to this local printer and has to be cleared again before the
        // function returns.
        CFormPlan::PrintTarget() = &printer;
        form->OnPrint();
        CFormPlan::PrintTarget() = nullptr;
        QFile file(path);
        // No file means that nothing was printed, and counts as 0 pages.
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        // Counts the page objects in the PDF. The character after Page must not be an s, which
        // leaves out the Pages node that holds the page tree. Latin-1 turns each byte into one
        // character, so binary parts do no harm.
        return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }

    QTemporaryDir dir;
    QString config;
    int prints = 0;
};

// Takes the settings from the dialog through the file into the options the notice uses, and back
// into a second dialog.
TEST_F(ChargePlanNoticeTest, SettingsAreStoredAsTypedAndReadByTheNotice)
{
    {
        CDlgPrintSet dialog;
        dialog.OnInitDialog();   // no file yet: every box empty
        EXPECT_EQ(Text(dialog, 2024), QString());
        EXPECT_EQ(Text(dialog, 2036), QString());
        static_cast<QCheckBox *>(dialog.Control(2035))->setChecked(true);
        static_cast<QCheckBox *>(dialog.Control(2039))->setChecked(true);
        static_cast<QPlainTextEdit *>(dialog.Control(2036))->setPlainText(QStringLiteral("一\n二\n三"));
        static_cast<QLineEdit *>(dialog.Control(2029))->setText(QStringLiteral("12.7"));
        // A size typed as a word is refused at its box, nothing written.
        static_cast<QLineEdit *>(dialog.Control(2028))->setText(QStringLiteral("大"));
        dialog.OnOK();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("请输入正确的数值：内容字体大小")});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // One wrong box holds back the whole file, including the fields that were right.
        EXPECT_FALSE(QFile::exists(config));
        static_cast<QLineEdit *>(dialog.Control(2028))->setText(QStringLiteral("12"));
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    // Each key has to be there even when its box was left empty, so both <head> and <head/> are
    // accepted.
    for (const char *key : {"head", "headsize", "size", "clause", "Left", "Right", "Top", "Bottom", "LineTimes", "state"})
        EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<%1\\s*/?>").arg(QString::fromUtf8(key))))) << key;
    // A line break is kept in the file as the mark %[br]%. Loading the options turns it into \r\n,
    // while the dialog shows it as \n again.
    EXPECT_TRUE(xml.contains(QStringLiteral("一%[br]%二%[br]%三")));

    const PlanNoticeOptions options = PlanNoticeOptions::Load();
    EXPECT_EQ(options.clause, QStringLiteral("一\r\n二\r\n三"));
    EXPECT_EQ(options.state, PlanNoticeOptions::kClause | PlanNoticeOptions::kPageNumbers);
    // 12.7 was typed: the fraction is cut off and not rounded up to 13.
    EXPECT_EQ(options.left, 12);
    EXPECT_EQ(options.size, 12);
    EXPECT_EQ(options.head, QString());   // saved empty: no title even when asked for

    // A new dialog can know the values only from the file.
    CDlgPrintSet again;
    again.OnInitDialog();
    EXPECT_EQ(Text(again, 2036), QStringLiteral("一\n二\n三"));
    EXPECT_TRUE(static_cast<QCheckBox *>(again.Control(2039))->isChecked());
    EXPECT_FALSE(static_cast<QCheckBox *>(again.Control(2023))->isChecked());
}

// Compares page counts only: a short plan fits on one page, many items need more, and a long
// clause adds to those.
TEST_F(ChargePlanNoticeTest, NoticeRunsOverPagesForManyItemsAndLongClauses)
{
    // With no file the title has a default, unlike a title saved as empty, which stays empty.
    const PlanNoticeOptions defaults = PlanNoticeOptions::Load();   // no file: the defaults
    EXPECT_EQ(defaults.head, QStringLiteral("治疗计划告知书"));
    EXPECT_EQ(defaults.state, 0);
    EXPECT_EQ(defaults.top, 15);
    EXPECT_DOUBLE_EQ(defaults.lineTimes, 1.8);

    StorePlan(QStringLiteral("PL1"), QStringLiteral("甲方案"), 0);
    for (int i = 1; i <= 3; ++i)
        StoreItem(QStringLiteral("I%1").arg(i), QStringLiteral("PL1"), QStringLiteral("A"), 100, 1, i);
    Open();
    capture.Clear();
    // The plan is listed but not selected, so a message comes up and nothing is printed.
    form->OnPrint();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("请选择一个治疗计划!")});
    Select(QStringLiteral("甲方案"));
    EXPECT_EQ(PrintedPages(), 1);

    for (int i = 4; i <= 60; ++i)
        StoreItem(QStringLiteral("I%1").arg(i), QStringLiteral("PL1"), QStringLiteral("A"), 100, 1, i);
    // The new items were written past the form, so it has to read its plans again, and the plan is
    // then selected anew.
    form->LoadPlans();
    Select(QStringLiteral("甲方案"));
    const int manyItems = PrintedPages();
    EXPECT_GE(manyItems, 2);

    // A clause longer than what is left runs on to further pages.
    QString clause;
    for (int i = 0; i < 200; ++i)
        clause += QStringLiteral("第%1条：治疗前请仔细阅读本告知书。%[br]%").arg(i);
    // 255 sets the lowest eight option bits at once, and the clause of 200 lines takes the place
    // of the default one.
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Treat_Plan"),
                                  {{QStringLiteral("clause"), clause}, {QStringLiteral("state"), QStringLiteral("255")}}));
    // Measured against the count with the same 60 items, so the added pages come from the changed
    // settings.
    EXPECT_GE(PrintedPages(), manyItems + 2);
}

} // namespace
