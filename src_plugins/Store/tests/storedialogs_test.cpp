// The stock operation dialog and its line form, offscreen, with the other
// modules' answers (staff, patient, directory, charge) faked on the bus.
#include "storefixture.h"

#include "cdlg_store_operate.h"
#include "cdlgstoredetail.h"
#include "gridctrl.h"
#include "layoutcheck.h"
#include "lockwaitender.h"
#include "logintransaction.h"
#include "messagebox.h"
#include "storecache.h"
#include "systemtexts.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <memory>

namespace {

// Drives the stock operation dialog and its line form against a test database, with message
// handlers on the bus standing in for the other modules. The handlers read fixture members when
// the dialog asks, so a test sets patient, staff, domains or parameters first and then calls Open.
// Tests either go through Open and work the dialog's own slots, or build the line form directly on
// the shared cache. Results are checked in three places: the widgets, the texts collected in
// boxes, and the rows left in the database.
class StoreDialogTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // steps below would run on a database that may not be ready.
        if (HasFatalFailure())
            return;
        CreateAll();
        AnswerBoxes();
        FakeStaffLists();
        // The caller passes the address of its own variable in b and the handler fills it. The
        // patient is read at the moment of the call, so a test may change it between two dialogs.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) { *reinterpret_cast<PATIENT_ID_NAME *>(b) = patient; });
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("u1"); });
        // Hands out the address of the list itself, not a copy of it, so a domain pushed later in
        // a test is there the next time the dialog looks.
        bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) { *reinterpret_cast<DOMAIN_LIST **>(b) = &domains; });
        // Of these three, the stock-in is expected to offer the first alone. The second differs
        // from it in having 1 as its fifth field, the third in having 0x10000 as its fourth.
        domains = {&supplier, &hiddenSupplier, &clinic};
        // The order matters, since tests choose by index: 0 is d1, who carries both flags, and 1
        // is r1, who can take stock but is no doctor.
        staff = {{"d1", "王医生", WORKER_SORT_DOCTOR | WORKER_SORT_STOCK_RECIPIENT}, {"r1", "李护士", WORKER_SORT_STOCK_RECIPIENT}};
        // The opening stock of 5 is the base for the later sums: issuing 2 leaves 3, taking in 3
        // makes 8, taking in 2.5 makes 7.5.
        AddItem(QStringLiteral("i1"), QStringLiteral("纱布"), 5, 2);
        // The out-price of 3 is what most expected amounts are built on, for example 2 pieces of a
        // prescription giving 6.00.
        ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set class='c1', bShow=1, CheckDate=0, price_out=3, unit='包' where id='i1'")));
        // The two categories differ in state: the prescription dialog lists the one with state 2,
        // while a stock-out lists both. A test that wants i1 in the prescription tree must first
        // raise c1 to state 2.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('c1',2,'耗材','',0),('c2',3,'处方药','',2)")));
    }
    void TearDown() override
    {
        // The runner is static and may hold a lambda that captured this fixture, so it has to be
        // cleared before the fixture is destroyed or the next test could call into a dead object.
        CDlg_Store_Operate::SetFormRunner(nullptr);
        StoreDatabaseTest::TearDown();
    }

    // Returns the dialog even when Setup refuses, and leaves Setup's answer in opened. Check
    // opened before relying on the dialog's content; the next call overwrites it. Callers that
    // drop the result destroy the dialog at the end of the statement.
    std::unique_ptr<CDlg_Store_Operate> Open(int type, const char *prescription = nullptr, const char *requisition = nullptr)
    {
        auto dialog = std::make_unique<CDlg_Store_Operate>(StoreContext{&CTestBus::BusSend, cache, &open}, type, prescription,
                                                           requisition, nullptr);
        opened = dialog->Setup();
        return dialog;
    }

    // Adds a batch with in-price 2 and out-price 3, the pair that lets a test tell which of the
    // two a line was valued at. The item's own total in resCode is not touched, so a test keeps
    // the two figures in step itself.
    void AddBatch(const QString &id, const QString &item, const QString &no, double quantity, const QString &card = QString(),
                  const QString &unit = QStringLiteral("包"))
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,quantity,card,unit,price,price_out) values('%1','%2','%3',%4,'%5','%6',2,3)")
                                .arg(id, item, no).arg(quantity).arg(card, unit)));
    }

    // Answers every line form with the field values given.
    void AnswerForms(std::function<void(CDlgStoreDetail &)> fill)
    {
        // Takes the place of showing the form. It returns 0, as a cancelled dialog would, when
        // Prepare refuses; otherwise it fills the fields and lets accept run the form's real
        // checks. If those refuse, result is not Accepted and the dialog adds no line.
        CDlg_Store_Operate::SetFormRunner([this, fill](CDlgStoreDetail &form) {
            // Counted before Prepare, so forms tells how often a form was asked for, whether or
            // not it was accepted.
            ++forms;
            if (!form.Prepare())
                return 0;
            fill(form);
            form.accept();
            return form.result();
        });
    }

    QStringList Row(CGridCtrl *grid, int row) { return grid->RowTexts(row); }

    CStoreCache cache{&CTestBus::BusSend};
    // The dialog gets the address of this slot: it holds the open dialog after Setup and is null
    // again once the dialog has closed. Tests read it to see whether a reject really closed
    // anything.
    CStoreNetWindow *open = nullptr;
    bool opened = false;
    int forms = 0;
    PATIENT_ID_NAME patient;
    DOMAIN_ITEM supplier{"s1", "", "康华医疗", 0x30001, 0, ""};
    DOMAIN_ITEM hiddenSupplier{"s2", "", "旧供应商", 0x30001, 1, ""};
    DOMAIN_ITEM clinic{"s3", "", "门诊部", 0x10000, 0, ""};
    DOMAIN_LIST domains;
};

TEST_F(StoreDialogTest, StockInSetUpNumbersTheSheetAndOffersSuppliers)
{
    auto dialog = Open(STOCK_OP_IN);
    ASSERT_TRUE(opened);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("库存管理 >> 入库"));
    // With no sheet stored yet, numbering starts at 1, padded to six digits.
    EXPECT_EQ(dialog->Number()->text(), QStringLiteral("000001"));
    EXPECT_EQ(open, dialog.get());
    EXPECT_FALSE(dialog->Receiver()->isEnabled());
    // The domain with 1 in its fifth field and the clinic are both left out.
    ASSERT_EQ(dialog->Supplier()->count(), 1);
    EXPECT_EQ(dialog->Supplier()->itemText(0), QStringLiteral("康华医疗"));
    // No supplier is preselected, even when there is just one, so the user has to choose; the save
    // refuses a stock-in without a choice.
    EXPECT_EQ(dialog->Supplier()->currentIndex(), -1);
    dialog->reject();
    EXPECT_EQ(open, nullptr);

    // The next number follows the highest number a sheet shows, not the row counter.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,serial) values('x','000009')")));
    // From 000009 the next number is 000010: the value is raised by one and the padding stays at
    // six digits. Counting rows would have given 000002.
    EXPECT_EQ(Open(STOCK_OP_LOSS)->Number()->text(), QStringLiteral("000010"));
}

TEST_F(StoreDialogTest, ReceiversFollowTheRequisitionOrAreAllOffered)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into requisition(id,claimant,note) values('q1','r1','')")));
    // The requisition names r1 as claimant, so the list shrinks to that one person, already
    // chosen.
    auto claimed = Open(STOCK_OP_OUT, nullptr, "q1");
    ASSERT_TRUE(opened);
    ASSERT_EQ(claimed->Receiver()->count(), 1);
    EXPECT_EQ(claimed->Receiver()->currentText(), QStringLiteral("李护士"));

    auto free = Open(STOCK_OP_OUT);
    EXPECT_EQ(free->Receiver()->count(), 2);
    EXPECT_EQ(free->Receiver()->currentIndex(), -1);

    // An unknown requisition makes Setup fail with a single message, and the dialog must not be
    // used.
    Open(STOCK_OP_OUT, nullptr, "nothing");
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes, QStringList{"意外：无法找到该申领单！"});
}

TEST_F(StoreDialogTest, DispensingShowsThePatientDoctorAndPublicStoreLines)
{
    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    // The first date is a complete day, the second only a year. The dialog takes over the first
    // and falls back to today for the second.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription(id,doctor,date,receipt) values('rx1','d1','20150731',''),('rx2','d1','2015','')")));
    // One line is a stock item (type 0) and the other a charge item (type 1). Dispensing takes
    // over just the stock item, so the total is 2 x 3 = 6.00 and the 100 of the charge stays out
    // of it.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription_detail(id,prescription,resid,name,quantity,price,type) values('l1','rx1','i1','纱布',2,3,0),('l2','rx1','std','洁牙',1,100,1)")));
    auto dialog = Open(STOCK_OP_OUT, "rx1");
    ASSERT_TRUE(opened);
    EXPECT_EQ(dialog->PatientName()->text(), QStringLiteral("张三"));
    EXPECT_EQ(dialog->ReceiverLabel()->text(), QStringLiteral("医 生"));
    // Both people are still offered although the label now says doctor; the prescription decides
    // who is preselected.
    EXPECT_EQ(dialog->Receiver()->count(), 2);
    EXPECT_EQ(dialog->Receiver()->currentText(), QStringLiteral("王医生"));
    EXPECT_EQ(dialog->Date()->date(), QDate(2015, 7, 31));
    ASSERT_EQ(dialog->Lines().size(), 1);
    EXPECT_EQ(dialog->SheetGrid()->GetItemText(1, CDlg_Store_Operate::kName), QStringLiteral("纱布"));
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("6.00"));
    EXPECT_EQ(Open(STOCK_OP_OUT, "rx2")->Date()->date(), QDate::currentDate());

    // With an empty patient, a prescription cannot be opened at all: Setup refuses and asks for a
    // patient.
    patient = {};
    Open(STOCK_OP_PRESCRIPTION);
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes, QStringList{"请选择一个患者！"});
}

TEST_F(StoreDialogTest, PrescriptionModeTabAndTreeFollowTheOptions)
{
    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    // Reads the names one level below the root, where the categories stand; the root itself is not
    // part of the result.
    const auto topNames = [](CDlg_Store_Operate &dialog) {
        QStringList names;
        QTreeWidgetItem *root = dialog.Tree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    };
    // The value "1" switches on the doctor's own small store, shown as a second tab beside the
    // public one.
    parameters[QStringLiteral("UseSmallInPres")] = QStringLiteral("1");
    auto prescription = Open(STOCK_OP_PRESCRIPTION);
    ASSERT_TRUE(opened);
    EXPECT_EQ(prescription->windowTitle(), QStringLiteral("处方操作"));
    ASSERT_EQ(prescription->Tab()->count(), 2);
    EXPECT_EQ(prescription->Tab()->tabText(0), QStringLiteral("公共库房"));
    EXPECT_EQ(prescription->Tab()->tabText(1), QStringLiteral("医生小库房"));
    EXPECT_EQ(topNames(*prescription), QStringList{"处方药"});

    // The option is on for "1" but not for the word "true": then there are no tabs at all.
    parameters[QStringLiteral("UseSmallInPres")] = QStringLiteral("true");
    EXPECT_EQ(Open(STOCK_OP_PRESCRIPTION)->Tab()->count(), 0);
    // A stock-out is not limited to categories of state 2, so c1 appears here although the
    // prescription tree above left it out.
    EXPECT_EQ(topNames(*Open(STOCK_OP_OUT)), (QStringList{"药品", "耗材", "处方药"}));
}

TEST_F(StoreDialogTest, LineFormChecksQuantityBatchAndExpiry)
{
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    AddLine(QStringLiteral("in1"), QStringLiteral("i1"), 1, 5, 2, 0, QStringLiteral("B1"));
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("B1"), 5);
    // An empty batch, needed further down to see whether a return still lists it.
    AddBatch(QStringLiteral("b0"), QStringLiteral("i1"), QStringLiteral("B0"), 0);
    // The cached record is shared by all the forms below. Changing its expiry flag in the loop
    // therefore affects the next form too, which is why the loop sets it every time and the flag
    // is reset afterwards.
    const StockItem item = cache.FindItem(QStringLiteral("i1"));
    struct Case {
        int type;
        const char *batch, *quantity, *unit;
        bool checkDate;
        const char *refusal;   // null: accepted
    };
    // The first two rows pin the tolerance against the 5 in stock: 5.00005 still passes as 5,
    // 5.0002 is too much. The unit rows show that B1 must keep its stored unit, while B9, a batch
    // not yet known, may come in with another one. An unknown batch is fine for a stock-in but
    // refused for a stock-out.
    const Case cases[] = {
        {STOCK_OP_OUT, "B1", "5.00005", "包", false, nullptr},
        {STOCK_OP_OUT, "B1", "5.0002", "包", false, "您填写的数量已大于当前库存量，请重新修改！"},
        {STOCK_OP_OUT, "B1", "0", "包", false, "请输入一个大于零的数量！"},
        {STOCK_OP_IN, "", "1", "包", false, "物品批次不能为空！"},
        {STOCK_OP_OUT, "", "1", "包", false, "请选择具体的批次！"},
        {STOCK_OP_IN, "B1", "1", "包", true, "请输入有效期！"},
        {STOCK_OP_IN, "B1", "1", "盒", false, "单位必须与原批次的相同！"},
        {STOCK_OP_IN, "B9", "1", "盒", false, nullptr},
        {STOCK_OP_OUT, "B7", "1", "包", false, "无法找到该批次的信息！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.batch) + " " + c.quantity);
        item->SetCheckDate(c.checkDate ? 1 : 0);
        // Messages pile up in boxes, so it is emptied for each case to compare exactly what this
        // form said.
        boxes.clear();
        CDlgStoreDetail form(&CTestBus::BusSend, cache, c.type, item, 0);
        ASSERT_TRUE(form.Prepare());
        form.Edit("batch")->setText(QString::fromUtf8(c.batch));
        form.Edit("quantity")->setText(QString::fromUtf8(c.quantity));
        form.Edit("unit")->setText(QString::fromUtf8(c.unit));
        // Cleared so that the case with the expiry check on meets an empty date whatever Prepare
        // filled in.
        form.Edit("validDate")->clear();
        form.accept();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.refusal == nullptr);
        // Comparing the whole list also proves that a refused form stops at its first failed check
        // and shows one message, not several.
        EXPECT_EQ(boxes, c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
    }
    item->SetCheckDate(0);

    CDlgStoreDetail giveBack(&CTestBus::BusSend, cache, STOCK_OP_RETURN, item, 0);
    ASSERT_TRUE(giveBack.Prepare());
    // Three rows are the header, B1 with 5 and B0 with nothing left.
    EXPECT_EQ(giveBack.BatchGrid()->GetRowCount(), 3);   // the empty batch too
    EXPECT_TRUE(giveBack.Edit("batch")->isReadOnly());

    // A null item stands for one deleted in the meantime: exec gives 0 after one message instead
    // of showing the form.
    CDlgStoreDetail gone(&CTestBus::BusSend, cache, STOCK_OP_OUT, nullptr, 0);
    EXPECT_EQ(gone.exec(), 0);
    EXPECT_EQ(boxes.last(), QStringLiteral("物品设置已经不存在了！"));

    QLineEdit scanned;
    scanned.setText(QStringLiteral("；12＝3？;"));
    // The full-width equals sign becomes a plain one, and the semicolons and question mark around
    // the code are dropped. The result is left selected, so the next scan replaces it instead of
    // being appended.
    CDlgStoreDetail::CleanScannedCode(&scanned);
    EXPECT_EQ(scanned.text(), QStringLiteral("12=3"));
    EXPECT_EQ(scanned.selectedText(), QStringLiteral("12=3"));
}

// The line form of every kind shows its labels whole, each price's unit "元"
// after its own edit (not before the next caption), and its texts take their
// columns' lengths, so an over-long batch or producer cannot be typed past
// what the ledger keeps.
TEST_F(StoreDialogTest, LineFormShowsItsTextsWholeAndTakesTheColumnsLengths)
{
    const StockItem item = cache.FindItem(QStringLiteral("i1"));
    for (const int type : {int(STOCK_OP_IN), int(STOCK_OP_OUT), int(STOCK_OP_PRESCRIPTION)}) {
        SCOPED_TRACE(type);
        CDlgStoreDetail form(&CTestBus::BusSend, cache, type, item, 5);
        ASSERT_TRUE(form.Prepare());
        // Geometry is settled only once the form is shown and its events have run; the layout
        // checks below would otherwise read positions that are not final.
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(LayoutCheck::Faults(&form), QStringList{});
        const QStringList labels = [&] {
            QStringList texts;
            for (const QLabel *label : form.findChildren<QLabel *>())
                texts << label->text();
            return texts;
        }();
        for (const char *caption : {"出库单价", "数量"})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
        for (const char *price : {"inPrice", "outPrice"}) {
            const QRect edit = form.Edit(price)->geometry();
            const QList<QLabel *> all = form.findChildren<QLabel *>();
            // A unit label belongs to its edit if it starts at or beyond the edit's right end and
            // their vertical centres are less than 6 pixels apart. A label placed in front of the
            // next caption on another row would fail the second test.
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const QLabel *label) {
                return label->text() == QStringLiteral("元") && label->geometry().left() >= edit.right()
                       && qAbs(label->geometry().center().y() - edit.center().y()) < 6;
            })) << price;
        }
        const bool prescription = type == STOCK_OP_PRESCRIPTION;
        // Just size and brand depend on the kind: a prescription allows 30 and 20 characters where
        // the other kinds allow 40 for both.
        const struct {
            const char *edit;
            int length;
        } limits[] = {{"batch", 30}, {"srcBatch", 40}, {"producer", 60}, {"licence", 60},
                      {"unit", 20},  {"size", prescription ? 30 : 40}, {"brand", prescription ? 20 : 40}, {"card", 100}};
        for (const auto &limit : limits)
            EXPECT_EQ(form.Edit(limit.edit)->maxLength(), limit.length) << limit.edit;
    }
}

// Issued 5 of batch A, 2 returned, 4 used: A is gone and the total shows 2.
TEST_F(StoreDialogTest, PrescriptionFormListsWhatTheUserHolds)
{
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,patient) values('s1','')")));
    // In resInfo, type 2 is an issue to the user and type 3 a return from him. Batch A comes to 5
    // - 2 = 3 and batch B to 3, before what was used is taken off.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,res,type,quantity,batch,receiver,sheet) values"
                                       "('a1','i1',2,5,'A','u1','s1'),('a2','i1',3,2,'A','u1','s1'),('b1','i1',2,3,'B','u1','s1')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resUse(id,res,type,quantity,batch,receiver) values('u1','i1',1,4,'A','u1')")));
    CDlgStoreDetail form(&CTestBus::BusSend, cache, STOCK_OP_PRESCRIPTION, cache.FindItem(QStringLiteral("i1")), 0);
    ASSERT_TRUE(form.Prepare());
    // Header plus B. Batch A stands at 3 - 4 = -1 and is not listed, yet the overdraft still
    // counts in the total: 3 - 1 = 2.
    ASSERT_EQ(form.BatchGrid()->GetRowCount(), 2);
    EXPECT_EQ(form.BatchGrid()->GetItemText(1, 0), QStringLiteral("B"));
    EXPECT_EQ(form.AvailableText(), QStringLiteral("2"));
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("stock-line-form.png")));
}

TEST_F(StoreDialogTest, ScannedCodesAddLinesOfTheirBatch)
{
    AddItem(QStringLiteral("i2"), QStringLiteral("棉球"), 0, 0);
    // Less than one piece is left, so a scan cannot take the usual quantity of 1 and takes the
    // remaining 0.4.
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("B1"), 0.4, QStringLiteral("111"));
    AddBatch(QStringLiteral("b2"), QStringLiteral("i1"), QStringLiteral("B2"), 7, QStringLiteral("222"));
    // A batch whose item does not exist in resCode. It leads to a different message from a code
    // that matches no batch.
    AddBatch(QStringLiteral("b3"), QStringLiteral("gone"), QStringLiteral("B3"), 7, QStringLiteral("333"));
    auto dialog = Open(STOCK_OP_OUT);
    ASSERT_TRUE(opened);
    // The second code ends in a full-width semicolon, which is stripped before the lookup.
    // Scanning 222 again adds another line rather than raising the first one's quantity.
    for (const char *code : {"111", "222；", "222", "999", "333"}) {
        dialog->Barcode()->setText(QString::fromUtf8(code));
        dialog->OnScannedCode();
    }
    CGridCtrl *grid = dialog->SheetGrid();
    // The header and three lines; 999 and 333 added nothing.
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetItemText(1, CDlg_Store_Operate::kQuantity), QStringLiteral("0.40"));
    EXPECT_EQ(grid->GetItemText(2, CDlg_Store_Operate::kQuantity), QStringLiteral("1"));
    EXPECT_EQ(grid->GetItemText(3, CDlg_Store_Operate::kBatch), QStringLiteral("B2"));
    EXPECT_EQ(grid->GetItemText(2, CDlg_Store_Operate::kAmount), QStringLiteral("3.00"));   // out-price for a stock-out
    EXPECT_EQ(dialog->Lines()[1].card, QStringLiteral("222"));
    EXPECT_EQ(boxes, (QStringList{"找不到与该条码符合的批次或批次数量已经为零！", "找不到与该条码符合的物品！"}));
    // 0.4 x 3 + 3 + 3 = 7.20, all at the out-price.
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("7.20"));

    // A return values a scanned line at the in-price, a line from the form at the out-price.
    auto giveBack = Open(STOCK_OP_RETURN);
    giveBack->Barcode()->setText(QStringLiteral("222"));
    giveBack->OnScannedCode();
    EXPECT_EQ(giveBack->SheetGrid()->GetItemText(1, CDlg_Store_Operate::kAmount), QStringLiteral("2.00"));
    // Set after the scan, because a scanned line is added without a form while a picked item asks
    // for one.
    AnswerForms([](CDlgStoreDetail &form) { form.Edit("quantity")->setText(QStringLiteral("2")); });
    giveBack->OnItemPicked(QStringLiteral("i1"));
    EXPECT_EQ(giveBack->SheetGrid()->GetItemText(2, CDlg_Store_Operate::kAmount), QStringLiteral("6.00"));
}

TEST_F(StoreDialogTest, LinesComeFromTheItemGridChangeAndSplit)
{
    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription(id,doctor,receipt) values('rx1','d1','')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription_detail(id,prescription,resid,name,quantity,price,type) values('l1','rx1','i1','纱布',10,3,0)")));
    auto dialog = Open(STOCK_OP_OUT, "rx1");
    ASSERT_TRUE(opened);
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("30.00"));

    // Taking 4 of the 10 pieces from another batch is what makes the dialog split the line.
    AnswerForms([](CDlgStoreDetail &form) {
        form.Edit("quantity")->setText(QStringLiteral("4"));
        form.Edit("batch")->setText(QStringLiteral("B2"));
    });
    // A double click on the quantity or usage column must not open the form; forms staying at 0
    // proves it.
    dialog->OnLineDblClk(1, CDlg_Store_Operate::kQuantity);
    dialog->OnLineDblClk(1, CDlg_Store_Operate::kUsage);
    EXPECT_EQ(forms, 0);
    dialog->OnLineDblClk(1, CDlg_Store_Operate::kName);
    EXPECT_EQ(forms, 1);
    CGridCtrl *grid = dialog->SheetGrid();
    // The original line keeps 10 - 4 = 6 and a new line takes the 4 of B2, so the total remains
    // 30.00.
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetItemText(1, CDlg_Store_Operate::kQuantity), QStringLiteral("6"));
    EXPECT_EQ(grid->GetItemText(2, CDlg_Store_Operate::kQuantity), QStringLiteral("4"));
    EXPECT_EQ(grid->GetItemText(2, CDlg_Store_Operate::kBatch), QStringLiteral("B2"));
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("30.00"));

    // From the item grid of a category.
    QTreeWidgetItem *root = dialog->Tree()->topLevelItem(0);
    QTreeWidgetItem *supplies = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("耗材"))
            supplies = root->child(i);
    ASSERT_TRUE(supplies);
    // Choosing the category is what fills the item grid: the header and the single item of that
    // category.
    dialog->Tree()->setCurrentItem(supplies);
    ASSERT_EQ(dialog->ItemGrid()->GetRowCount(), 2);
    EXPECT_EQ(Row(dialog->ItemGrid(), 1), (QStringList{"纱布", "耗材", "5"}));
    dialog->OnItemDblClk(1);
    EXPECT_EQ(grid->GetRowCount(), 4);
    // The new line remembers the 5 in stock from when it was added.
    EXPECT_EQ(dialog->Lines().last().available, QStringLiteral("5"));

    // Cancelling works on the focused row, here the line just added from the item grid.
    grid->SetFocusCell(3, 0);
    dialog->OnCancelLine();
    EXPECT_EQ(grid->GetRowCount(), 3);

    // Another workstation's new item shows whatever category is chosen.
    AddItem(QStringLiteral("i9"), QStringLiteral("新药"), 1, 1);
    // Kept in a named variable so that the pointer in the record stays valid until OnNetRecord has
    // read it.
    QByteArray id("i9");
    const NET_RECORD added{NET_STOCK_ITEM_ADDED, id.constData(), uint32_t(id.size())};
    cache.AppendItem(std::make_shared<CResCodeRecord>());
    cache.GetItemCache(true, true);
    dialog->OnNetRecord(added, false);
    EXPECT_EQ(dialog->ItemGrid()->GetItemText(2, 0), QStringLiteral("新药"));

    dialog->show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("stock-operation.png")));
}

// Issued 5 and returned 5: the item stays listed with nothing held.
TEST_F(StoreDialogTest, SmallStoreTabListsHoldingsEvenAtZero)
{
    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    parameters[QStringLiteral("UseSmallInPres")] = QStringLiteral("1");
    // Puts the category of i1 among those a prescription shows; with its state of 0 the tree would
    // leave it out.
    ASSERT_TRUE(db.Exec(QStringLiteral("update store_term set state=2 where id='c1'")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,patient) values('s1','')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,res,type,quantity,batch,receiver,sheet) values('a1','i1',2,5,'A','u1','s1'),('a2','i1',3,5,'A','u1','s1')")));
    auto dialog = Open(STOCK_OP_PRESCRIPTION);
    ASSERT_TRUE(opened);
    // The tab is changed before the tree is read, so the items fetched below are those shown for
    // the small store.
    dialog->Tab()->setCurrentIndex(1);
    QTreeWidgetItem *root = dialog->Tree()->topLevelItem(0);
    ASSERT_GE(root->childCount(), 1);
    dialog->Tree()->setCurrentItem(root->child(0));
    ASSERT_EQ(dialog->ItemGrid()->GetRowCount(), 2);
    // The 0 is what the user holds, 5 - 5. The public store still has 5, so a column showing that
    // stock would fail here.
    EXPECT_EQ(Row(dialog->ItemGrid(), 1), (QStringList{"纱布", "耗材", "0"}));
}

} // namespace

namespace {

// The save button: refusals in order, then the sheet stored and the dialog closed.
TEST_F(StoreDialogTest, SaveChecksTheHeaderThenStoresTheSheet)
{
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("B1"), 5, QStringLiteral("111"));
    // A sheet of the same type as the one being saved, there to provoke the duplicate number.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,serial,type) values('old','USED',2)")));
    auto dialog = Open(STOCK_OP_OUT);
    ASSERT_TRUE(opened);
    // OnOK returns the text of the refusal, or an empty string once the sheet is stored. The
    // refusals are met one at a time below: lines, receiver, missing number, number already used.
    EXPECT_EQ(dialog->OnOK(), QStringLiteral("物品明细不能为空，请至少包含一种物品！"));
    for (int i = 0; i < 2; ++i) {
        dialog->Barcode()->setText(QStringLiteral("111"));
        dialog->OnScannedCode();
    }
    EXPECT_EQ(dialog->OnOK(), QStringLiteral("请选择领用人！"));
    dialog->Receiver()->setCurrentIndex(1);
    dialog->Number()->setText(QString());
    EXPECT_EQ(dialog->OnOK(), QStringLiteral("请填写单据号"));
    dialog->Number()->setText(QStringLiteral("USED"));
    EXPECT_EQ(dialog->OnOK(), QStringLiteral("单号重复，请重新填写单号"));
    // None of the refused attempts may have left a ledger row behind.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from resInfo")), QStringLiteral("0"));

    dialog->Number()->setText(QStringLiteral("S1"));
    boxes.clear();
    EXPECT_EQ(dialog->OnOK(), QString());
    EXPECT_EQ(boxes, QStringList{"请仔细检查物品操作填写正确，一旦保存后，该操作单将不能被修改！"});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(db.Rows(QStringLiteral("select serial,receiver,type from store_sheet where serial='S1'")),
              (QList<QStringList>{{"S1", "r1", "2"}}));
    // Both scans are stored as their own rows of quantity 1, tied to the sheet. Batch and item
    // then each drop from 5 to 3, so the two stocks stay in step.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from resInfo where batch='B1' and quantity=1 and sheet<>''")), QStringLiteral("2"));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from rescode_mx where id='b1'")), QStringLiteral("3"));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("3"));
    // An ASSERT, since the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(fakes.sent.size(), 2);
    EXPECT_EQ(fakes.sent[0].event, NET_STOCK_LEDGER_ADDED);
}

// A new install has nobody who takes stock: the empty list and the save say
// where one is made, and nothing is stored.
TEST_F(StoreDialogTest, StockOutWithoutAnyRecipientSaysWhereToAddOne)
{
    // Cleared after SetUp but before Open, because the dialog fills its receiver list while it
    // opens.
    staff.clear();
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("B1"), 5, QStringLiteral("111"));
    auto dialog = Open(STOCK_OP_OUT);
    ASSERT_TRUE(opened);
    EXPECT_EQ(dialog->Receiver()->count(), 0);
    EXPECT_EQ(dialog->Receiver()->placeholderText(), QStringLiteral("请在员工信息中添加"));
    dialog->Barcode()->setText(QStringLiteral("111"));
    dialog->OnScannedCode();
    // With nobody to choose from, the save gives this text in place of the usual request to choose
    // a receiver.
    EXPECT_EQ(dialog->OnOK(), QString::fromUtf8(CDlg_Store_Operate::kNoRecipients));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from store_sheet")), QStringLiteral("0"));
}

// Another desk holds the batch row: the dialog stays alive while its save
// waits, tells the server busy, stores nothing and stays open; the next
// save, the row free again, stores the sheet.
TEST_F(StoreDialogTest, SaveMeetingALockedBatchIsToldBusyAndTheNextOneStores)
{
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    AddBatch(QStringLiteral("b1"), QStringLiteral("i1"), QStringLiteral("B1"), 5, QStringLiteral("111"));
    auto dialog = Open(STOCK_OP_OUT);
    ASSERT_TRUE(opened);
    dialog->Barcode()->setText(QStringLiteral("111"));
    dialog->OnScannedCode();
    dialog->Receiver()->setCurrentIndex(1);
    dialog->Number()->setText(QStringLiteral("S1"));
    // The lock is taken on the test's own connection and held open, so the dialog's save has to
    // wait for the row.
    ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
    ASSERT_TRUE(db.Exec(QStringLiteral("select id from rescode_mx where id='b1' for update")));
    {
        CLockWaitEnder ender(db);
        EXPECT_EQ(dialog->OnOK(), QString::fromUtf8(SystemText::kDatabaseBusy));
        EXPECT_GE(ender.Ended(), 1);
        // The ticks can only add up if events are handled while OnOK is still waiting, so a save
        // that froze the window would fail here.
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the save";
    }
    // Releases the row; the second save would run into the same lock without it.
    ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from store_sheet")), QStringLiteral("0"));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from resInfo")), QStringLiteral("0"));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from rescode_mx where id='b1'")), QStringLiteral("5"));
    EXPECT_TRUE(fakes.sent.isEmpty());

    // Nothing is entered again: the line, receiver and number of the failed attempt must still be
    // there. One piece is taken, so the batch goes from 5 to 4.
    EXPECT_EQ(dialog->OnOK(), QString());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from rescode_mx where id='b1'")), QStringLiteral("4"));
}

TEST_F(StoreDialogTest, PrescriptionLinesAreAddedEditedAndSaved)
{
    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    bus.AddHandler(PM_CHARGE_LIST_STANDARD_DETAILS, [](intptr_t, intptr_t b) {
        reinterpret_cast<STANDARD_ITEM_LIST *>(b)->push_back({"s1", "洁牙", "", "", "次", 100});
    });
    QStringList logs;
    // A log line without a token is collected at once; one with a token is collected only if
    // LogLineInTransaction accepts it.
    bus.AddHandler(PM_LOG_WRITE, [&](intptr_t a, intptr_t) {
        auto *log = reinterpret_cast<LOG_RECORD *>(a);
        if (log->token == 0 || LogLineInTransaction(log))
            logs << QString::fromUtf8(log->obj);
    });
    auto dialog = Open(STOCK_OP_PRESCRIPTION);
    ASSERT_TRUE(opened);
    // In a prescription a picked item becomes a line of quantity 1 straight away, with no form in
    // between; the quantity is then edited in the grid.
    dialog->OnItemPicked(QStringLiteral("i1"));
    dialog->AddChargeLine(QStringLiteral("s1"));
    // An id missing from the charge list adds no line, so two lines remain.
    dialog->AddChargeLine(QStringLiteral("unknown"));
    ASSERT_EQ(dialog->Lines().size(), 2);
    CGridCtrl *grid = dialog->SheetGrid();
    EXPECT_EQ(grid->GetItemText(1, CDlg_Store_Operate::kOutPrice), QStringLiteral("3.00"));
    EXPECT_EQ(grid->GetItemText(1, CDlg_Store_Operate::kQuantity), QStringLiteral("1"));
    EXPECT_TRUE(grid->GetItemState(1, CDlg_Store_Operate::kName) & GVIS_READONLY);
    EXPECT_FALSE(grid->GetItemState(1, CDlg_Store_Operate::kQuantity) & GVIS_READONLY);
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("103.00"));
    dialog->Receiver()->setCurrentIndex(0);
    // Set directly, past the cell's own input filter, to show that the save checks the number
    // again and names the item concerned.
    for (const char *text : {"2盒", "-2"}) {
        grid->SetItemText(1, CDlg_Store_Operate::kQuantity, QString::fromUtf8(text));
        dialog->OnLineEdited(1, CDlg_Store_Operate::kQuantity);
        EXPECT_EQ(dialog->OnOK(), QStringLiteral("“纱布”的数量必须是大于零的数字！")) << text;
    }
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from prescription")), QStringLiteral("0"));
    grid->SetItemText(1, CDlg_Store_Operate::kQuantity, QStringLiteral("3"));
    dialog->OnLineEdited(1, CDlg_Store_Operate::kQuantity);
    // 3 x 3 for the item plus 100 for the charge.
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("109.00"));

    dialog->Receiver()->setCurrentIndex(-1);
    EXPECT_EQ(dialog->OnOK(), QStringLiteral("请选择医生！"));
    dialog->Receiver()->setCurrentIndex(0);
    EXPECT_EQ(dialog->OnOK(), QString());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(db.Rows(QStringLiteral("select patient,doctor from prescription")), (QList<QStringList>{{"p1", "d1"}}));
    // Items are stored with type 0 and charges with type 1, in the same table.
    EXPECT_EQ(db.Rows(QStringLiteral("select type,resid,quantity,price from prescription_detail order by type")),
              (QList<QStringList>{{"0", "i1", "3", "3"}, {"1", "s1", "1", "100"}}));
    // The two detail lines are logged before the prescription they belong to.
    EXPECT_EQ(logs, (QStringList{"处方明细", "处方明细", "处方"}));
}

// A prescription's quantity typed in its cell: what the shared parser refuses
// cannot be typed, an emptied cell keeps its figure, and a quantity of 0 is
// refused at the save; nothing is read as 0 behind the user's back.
TEST_F(StoreDialogTest, TypedQuantitiesAreRefusedInTheirCell)
{
    patient = {QStringLiteral("p1"), QStringLiteral("张三")};
    auto dialog = Open(STOCK_OP_PRESCRIPTION);
    ASSERT_TRUE(opened);
    dialog->OnItemPicked(QStringLiteral("i1"));
    dialog->Receiver()->setCurrentIndex(0);
    dialog->show();
    CGridCtrl *grid = dialog->SheetGrid();
    // Refused characters drop out one by one while the rest is kept: "-3" leaves 3, giving 3 x 3 =
    // 9.00, and "1,234" leaves 1234, giving 3702.00. With "abc" nothing gets through, so the cell
    // counts as emptied and goes back to 1. A zero can be typed and is caught by the save.
    const struct {
        const char *typed;
        const char *shown;   // the cell after the edit (it held "1")
        const char *total;
        const char *refusal; // of the save, empty when it would store
    } cases[] = {
        {"12.5", "12.5", "37.50", ""},
        {"-3", "3", "9.00", ""},
        {"1,234", "1234", "3702.00", ""},
        {"50元", "50", "150.00", ""},
        {"abc", "1", "3.00", ""},
        {"", "1", "3.00", ""},
        {"-0", "0", "0.00", "“纱布”的数量必须是大于零的数字！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts the cell back to 1 each time, because that is the figure an emptied cell returns
        // to.
        grid->SetItemText(1, CDlg_Store_Operate::kQuantity, QStringLiteral("1"));
        dialog->OnLineEdited(1, CDlg_Store_Operate::kQuantity);
        EXPECT_EQ(TypeIntoGridCell(grid, 1, CDlg_Store_Operate::kQuantity, QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown));
        // value gives a default line when the list is empty, so a lost line shows up as a failed
        // comparison and not as a crash.
        EXPECT_EQ(dialog->Lines().value(0).quantity, QString::fromUtf8(c.shown));
        EXPECT_EQ(dialog->Total()->text(), QString::fromUtf8(c.total));
        // The save is tried just for the refused case. A successful one would close the dialog and
        // spoil the cases after it.
        if (*c.refusal) {
            EXPECT_EQ(dialog->OnOK(), QString::fromUtf8(c.refusal));
        }
    }
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from prescription")), QStringLiteral("0"));
}

// "新增供应商" asks the directory for a new supplier over the sheet: one
// added is offered and chosen, none keeps the choice, the lines stay.
TEST_F(StoreDialogTest, ASupplierAddedFromTheStockInIsChosenAndSaved)
{
    // Its fourth field is 0x30002, not the 0x30001 of the other suppliers, and it must be offered
    // all the same.
    DOMAIN_ITEM added{"s9", "", "新供应商", 0x30002, 0, ""};
    QString answer;
    QList<QWidget *> parents;
    // Plays the directory: an empty answer means the user added nobody. Otherwise the supplier
    // joins the list before its id is returned, so the dialog finds it when it reads the list
    // again.
    bus.AddHandler(PM_ORG_NEW_SUPPLIER, [&](intptr_t a, intptr_t b) {
        parents << reinterpret_cast<QWidget *>(a);
        if (!answer.isEmpty())
            domains.push_back(&added);
        *reinterpret_cast<QString *>(b) = answer;
    });
    AnswerForms([](CDlgStoreDetail &form) {
        form.Edit("quantity")->setText(QStringLiteral("3"));
        form.Edit("inPrice")->setText(QStringLiteral("2"));
    });
    auto dialog = Open(STOCK_OP_IN);
    ASSERT_TRUE(opened);
    dialog->OnItemPicked(QStringLiteral("i1"));
    EXPECT_EQ(dialog->OnOK(), QStringLiteral("请选择供应商！"));

    const struct {
        int chosenBefore;
        const char *answer;
        // The case that adds a supplier comes last, since s9 stays in the list from then on.
        const char *chosenAfter;   // "" for none
    } cases[] = {{-1, "", ""}, {0, "", "康华医疗"}, {0, "s9", "新供应商"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        dialog->Supplier()->setCurrentIndex(c.chosenBefore);
        answer = QString::fromUtf8(c.answer);
        dialog->NewSupplierButton()->click();
        EXPECT_EQ(dialog->Supplier()->currentText(), QString::fromUtf8(c.chosenAfter));
        EXPECT_EQ(dialog->Lines().size(), 1);
    }
    // Every click must pass the dialog itself as parent, so that the directory's window opens over
    // the sheet.
    EXPECT_EQ(parents, (QList<QWidget *>(3, dialog.get())));
    EXPECT_EQ(dialog->Supplier()->count(), 2);

    dialog->Number()->setText(QStringLiteral("IN9"));
    EXPECT_EQ(dialog->OnOK(), QString());
    // The chosen supplier reaches the sheet, with a total of 3 x 2 = 6.
    EXPECT_EQ(db.Rows(QStringLiteral("select serial,provider,type,total from store_sheet")),
              (QList<QStringList>{{"IN9", "s9", "1", "6"}}));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("8"));

    // A new supplier can be added where goods come from or go back to one, but not in a stock-out.
    EXPECT_FALSE(Open(STOCK_OP_OUT)->NewSupplierButton()->isEnabled());
    EXPECT_TRUE(Open(STOCK_OP_RETURN_TO_VENDOR)->NewSupplierButton()->isEnabled());
}

// The grid rounds the quantity to the precision; the sheet stores, prices
// and totals it as typed.
TEST_F(StoreDialogTest, AStockInStoresTheQuantityAsTyped)
{
    auto dialog = Open(STOCK_OP_IN);
    ASSERT_TRUE(opened);
    AnswerForms([](CDlgStoreDetail &form) {
        form.Edit("quantity")->setText(QStringLiteral("2.5"));
        form.Edit("inPrice")->setText(QStringLiteral("2"));
    });
    dialog->OnItemPicked(QStringLiteral("i1"));
    CGridCtrl *grid = dialog->SheetGrid();
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetItemText(1, CDlg_Store_Operate::kQuantity), QStringLiteral("3"));   // no decimals set
    // 2.5 x 2 = 5.00. Working from the rounded 3 in the grid would give 6.00.
    EXPECT_EQ(grid->GetItemText(1, CDlg_Store_Operate::kAmount), QStringLiteral("5.00"));
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("5.00"));
    dialog->Supplier()->setCurrentIndex(0);
    dialog->Number()->setText(QStringLiteral("IN1"));
    EXPECT_EQ(dialog->OnOK(), QString());
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resInfo")), QStringLiteral("2.5"));
    // The stock grows from 5 by the typed 2.5, not by the displayed 3.
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resCode where id='i1'")), QStringLiteral("7.5"));
    EXPECT_EQ(db.Value(QStringLiteral("select total from store_sheet")), QStringLiteral("5"));
}

} // namespace

namespace {

// A stock-in refused for its missing supplier keeps its typed lines unless
// the user agrees to lose them; lines of a document are not asked about.
TEST_F(StoreDialogTest, ClosingWithUnsavedTypedLinesAsksFirst)
{
    const QString question = QStringLiteral("物品明细尚未保存，关闭后将丢失。确定要关闭吗？");
    AnswerForms([](CDlgStoreDetail &form) {
        form.Edit("quantity")->setText(QStringLiteral("2"));
        form.Edit("inPrice")->setText(QStringLiteral("2"));
    });
    for (const bool agree : {false, true}) {
        auto dialog = Open(STOCK_OP_IN);
        ASSERT_TRUE(opened);
        dialog->OnItemPicked(QStringLiteral("i1"));
        // Sets how the boxes answer from here on, after the line has been added.
        AnswerBoxes(agree);
        EXPECT_EQ(dialog->OnOK(), QStringLiteral("请选择供应商！"));
        // Drops whatever the refused save may have shown, so that the closing question can be
        // checked alone.
        boxes.clear();
        dialog->reject();
        EXPECT_EQ(boxes, QStringList{question}) << agree;
        EXPECT_EQ(open == nullptr, agree) << "closed only when the user agrees";
        // The lines survive in the dialog object in both cases, even after it has closed.
        EXPECT_EQ(dialog->Lines().size(), 1);
        if (!agree) {
            dialog->Supplier()->setCurrentIndex(0);
            // The boxes still answer no at this point, and the save goes through nevertheless.
            EXPECT_EQ(dialog->OnOK(), QString()) << "the kept lines are saved";
            EXPECT_EQ(db.Value(QStringLiteral("select count(*) from store_sheet")), QStringLiteral("1"));
        }
    }
    boxes.clear();
    // A sheet without lines has nothing to lose, so it closes without a question.
    auto empty = Open(STOCK_OP_IN);
    empty->reject();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(open, nullptr);
}

} // namespace
