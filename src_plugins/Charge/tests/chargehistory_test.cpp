// The charge history tab and the unpaid receipts picker against the fixture
// server: what the grid, totals and balance show, how announced receipts
// and the remote refresh change them, and what the picker lists and does.
#include "chargefixture.h"

#include "cdlg_nopay.h"
#include "cformcharge.h"
#include "remoterefresh.h"
#include "configxml.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "systemtexts.h"
#include "testcapture.h"
#include "xmldomopt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTreeWidget>

namespace {

// Shared ground for the history and picker cases: SetUp fills table receipt with six rows and
// answers the patient, branch and sync messages from members. A test changes those members, the
// options or the parameters, calls Open() to build the form, and then reads the grid back through
// Ids(), Background() and Totals(). Settings meant to shape the form as it loads must be in place
// before Open().
class ChargeHistoryTest : public ChargeDatabaseTest {
protected:
    void SetUp() override
    {
        ChargeDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        UpgradeAndAnswerRights();
        now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        // The handlers capture this and read the members when the message arrives, so a test that
        // assigns currentPatient or headOffice changes the next answer without registering
        // anything again. Answers go back through the second argument, which the sender points at
        // its own variable.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<PATIENT_ID_NAME *>(b) = PATIENT_ID_NAME{currentPatient, QStringLiteral("张三")};
        });
        // The number is the same whichever patient is current, even for an empty id, so a cleared
        // number box shows that the form itself emptied it.
        bus.AddHandler(PM_PATIENT_GET_CURRENT_NUMBER,
                       [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("000123"); });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("患者") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
            selected << QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = headOffice ? 1 : 0; });
        bus.AddHandler(PM_ORG_GET_NAME, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("分店") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_SYNC_QUERY, [this](intptr_t a, intptr_t) {
            syncKeys << QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        // id, client, pricing date, oper_time, need, fact, paid, voided, type, section
        const char *rows[] = {
            "'R1','A','20260301','2026-03-01 10:00:00',100,100,1,0,0,''",
            "'R2','A','20260305','',50,0,0,0,0,''",                      // priced only
            "'R3','A','20260303','2026-03-03 10:00:00',30,30,1,1,0,''",  // voided
            "'R4','A','20260306','2026-03-06 10:00:00',-20,-20,1,0,3,''", // refund paid
            "'R5','A','20260302','2026-03-02 10:00:00',10,10,1,0,0,'S9'", // another branch
            "'R6','B','20260301','2026-03-01 10:00:00',70,70,1,0,0,''"};
        for (const char *values : rows)
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Client,date,oper_time,fee_need,fee_fact,ispayed,"
                                               "iscancel,type,section) VALUES(%1)")
                                    .arg(values)));
        // Only R1 gets a fid, so its first column shows FR1 while the cell's name stays the id R1.
        // Ids() relies on that difference.
        ASSERT_TRUE(db.Exec("UPDATE receipt SET fid=CONCAT('F', id), score='5' WHERE id='R1'"));
        // Start from default options, then fix ascending order; the row numbers in the tests below
        // count on it.
        Module().Options() = ChargeOptions{};
        Module().Options().bSequence = true;
    }
    void TearDown() override
    {
        // The form is a member of this class and would otherwise live until the fixture's
        // destructor, after the base TearDown has run. It has to go while the module and the
        // database it works with still stand.
        form.reset();
        ChargeDatabaseTest::TearDown();
    }

    CFormCharge &Open()
    {
        // A second call replaces the form: the new one is constructed before the old one is
        // destroyed, but it loads only in OnInitialUpdate, when it is the only one left.
        // References from an earlier Open() dangle afterwards.
        form = std::make_unique<CFormCharge>();
        form->resize(1100, 700);
        form->OnInitialUpdate();
        return *form;
    }

    QStringList Ids() const
    {
        QStringList ids;
        // Row 0 is the header and the totals row comes last, so receipts occupy the rows between
        // them and the n-th id of the list stands in row n + 1.
        for (int row = 1; row < form->TotalsRow(); ++row)
            ids << form->Grid()->GetCellName(row, 0);
        return ids;
    }

    QColor Background(const QString &id) const
    {
        // An id that is not listed gives indexOf -1 and so the header's row 0, not an error; check
        // that the receipt is listed where that matters.
        return form->Grid()->GetItemBkColour(Ids().indexOf(id) + 1, CFormCharge::kNote);
    }

    QStringList Totals() const
    {
        const QStringList texts = form->Grid()->RowTexts(form->TotalsRow());
        return {texts.value(0), texts.value(CFormCharge::kFeeNeed), texts.value(CFormCharge::kFeeFact)};
    }

    void Announce(uint16_t code, const char *id, const char *patient = "A")
    {
        // The record is a zero-filled block of 108 bytes with the receipt id at byte 0 and the
        // patient id at byte 34. Each replace overwrites as many bytes as it writes, so the size
        // stays 108 and the zeros left behind end both strings. An id of 34 bytes or more would
        // run into the patient's place.
        QByteArray data(108, '\0');
        data.replace(0, qstrlen(id), id);
        data.replace(34, qstrlen(patient), patient);
        // The record only points into data, so it is valid just for this direct call.
        const NET_RECORD record{code, data.constData(), 108};
        form->OnNetRecord(&record, 0);
    }

    std::unique_ptr<CFormCharge> form;
    QString currentPatient = QStringLiteral("A");
    QStringList selected;
    QStringList syncKeys;
    bool headOffice = false;
    CTestCapture capture;
};

// The dashes go by position, after the fourth and the sixth digit, and only where digits follow. A
// short date keeps what it has: 20125 becomes 2012-5, with no zero added, and an empty one stays
// empty.
TEST_F(ChargeHistoryTest, PricingDateGetsItsDashes)
{
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {{"20120507", "2012-05-07"}, {"2012", "2012"}, {"201205", "2012-05"}, {"20125", "2012-5"}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(CFormCharge::FormatPricingDate(c.stored), QString::fromUtf8(c.shown)) << c.stored;
}

TEST_F(ChargeHistoryTest, GridListsLocalReceiptsTotalsAndBalance)
{
    Open();
    // R3 is voided, R5 belongs to branch S9 and R6 to patient B, which leaves three of the six
    // rows.
    EXPECT_EQ(Ids(), QStringList({"R1", "R2", "R4"}));
    EXPECT_EQ(form->Grid()->RowTexts(1).mid(0, 6),
              QStringList({"FR1", "2026-03-01", "2026-03-01", "100.00", "0.00", "100.00"}));
    EXPECT_EQ(form->Grid()->GetItemText(1, CFormCharge::kScore), "5");
    // Needed: 100 + 50 - 20 = 130. Paid: 100 + 0 - 20 = 80.
    EXPECT_EQ(Totals(), QStringList({"  合  计", "130.00", "80.00"}));
    EXPECT_EQ(form->Text(1102), "000123");
    EXPECT_EQ(form->Text(3040), "张三");
    // Balance over the local receipts: 0 - 50 + 0 (the voided one counts as stored).
    EXPECT_EQ(form->Text(3029), "-50.00");

    EXPECT_EQ(Background("R1"), QColor(Qt::white));
    EXPECT_EQ(Background("R2"), QColor(172, 214, 255));
    const int refund = Ids().indexOf("R4") + 1;
    for (int col = 0; col < form->Grid()->GetColumnCount(); ++col)
        EXPECT_EQ(form->Grid()->GetItemFgColour(refund, col), QColor(255, 0, 0)) << col;
    EXPECT_EQ(form->Grid()->GetItemText(refund, CFormCharge::kState), "已退费");
    // The date cell carries the receipt's type as item data; 3 is the type R4 was stored with.
    EXPECT_EQ(form->Grid()->GetItemData(refund, CFormCharge::kDate), 3);

    // Voided receipts only with their box, coloured and never summed.
    static_cast<QCheckBox *>(form->Control(2002))->click();
    EXPECT_TRUE(Module().Options().bShowCanceled);
    // The click must reach the settings file as well as the option in memory, so the file is read
    // back from disk.
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadFile(ConfigXmlPath()));
    QString stored;
    ASSERT_TRUE(xml.GetValue(stored, "Root/Charge/bShowCanceled"));
    EXPECT_EQ(stored, "true");
    // The order follows the pricing date, not the id: R3 of 03-03 comes before R2 of 03-05.
    EXPECT_EQ(Ids(), QStringList({"R1", "R3", "R2", "R4"}));
    EXPECT_EQ(Background("R3"), QColor(250, 207, 130));
    // R3's 30 is listed but not added, or the sums would be 160 and 110.
    EXPECT_EQ(Totals(), QStringList({"  合  计", "130.00", "80.00"}));

    // Descending order.
    static_cast<QCheckBox *>(form->Control(2038))->click();
    EXPECT_EQ(Ids(), QStringList({"R4", "R2", "R3", "R1"}));

    form->show();
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("charge-history.png")));
}

// Another client holds table receipt when the history follows a patient
// switch: it reads off the interface thread with the saving notice, tells
// the busy database and shows no rows of the patient before; the next
// switch lists the receipts.
TEST_F(ChargeHistoryTest, SwitchBehindAHeldReceiptTable)
{
    Open();
    ASSERT_EQ(Ids(), QStringList({"R1", "R2", "R4"}));
    currentPatient = QStringLiteral("B");
    capture.Clear();
    ASSERT_TRUE(db.Exec("LOCK TABLES receipt WRITE"));
    bool noticeSeen = false;
    {
        CLockWaitEnder ender(db);
        // The load runs while db still holds the write lock, so its read cannot succeed. The lock
        // is released only after this block, which makes the busy message and the empty grid the
        // expected outcome.
        form->LoadReceipts();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the read";
        // Copied out because the ender ends with this block, before the expectation below.
        noticeSeen = ender.NoticeSeen();
    }
    ASSERT_TRUE(db.Exec("UNLOCK TABLES"));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    // The one row is the header: after a failed read there is not even a totals row, unlike for a
    // patient who has no receipts.
    EXPECT_EQ(form->Grid()->GetRowCount(), 1) << "nothing of the patient before";

    form->LoadReceipts();
    EXPECT_EQ(Ids(), QStringList({"R6"}));
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
}

// A refund's state text comes from its paid and voided flags together. The second half tells two
// empty cases apart: a patient without receipts still gets a totals row of zeros, while no patient
// at all leaves only the header.
TEST_F(ChargeHistoryTest, RefundStatesAndAPatientWithoutReceipts)
{
    const struct {
        int paid;
        int voided;
        const char *state;
    } cases[] = {{0, 0, "退费申请"}, {1, 0, "已退费"}, {0, 1, "退费失败"}};
    // The third case voids R4. With voided receipts hidden it would not be listed, and the lookup
    // would read the header row instead.
    Module().Options().bShowCanceled = true;
    for (const auto &c : cases) {
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE receipt SET ispayed=%1, iscancel=%2 WHERE id='R4'").arg(c.paid).arg(c.voided)));
        Open();
        EXPECT_EQ(form->Grid()->GetItemText(Ids().indexOf("R4") + 1, CFormCharge::kState), QString::fromUtf8(c.state));
    }
    currentPatient = "NOBODY";
    Open();
    EXPECT_EQ(form->Grid()->GetRowCount(), 2);
    EXPECT_EQ(Totals(), QStringList({"  合  计", "0.00", "0.00"}));
    EXPECT_EQ(form->Text(3029), "0.00");
    currentPatient.clear();
    form->LoadReceipts();
    EXPECT_EQ(form->Grid()->GetRowCount(), 1);
    EXPECT_EQ(form->Text(1102), "");
}

// Away from the head office, other branches' receipts appear through bShowOuter, grey and marked
// by item data 1 in the state column. At the head office they are listed even with that option
// off, and in plain white.
TEST_F(ChargeHistoryTest, OtherBranchesGreyAwayFromHeadOffice)
{
    params["IsChainMode"] = "1";
    Module().Options().bShowOuter = true;
    Open();
    EXPECT_EQ(form->Grid()->GetColumnCount(), 14);
    // The form is not shown here, so isVisible() would be false for every control. isVisibleTo()
    // tells whether the control would show once the form does.
    EXPECT_TRUE(form->Control(2075)->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Control(2065)->isVisibleTo(form.get()));
    const int row = Ids().indexOf("R5") + 1;
    ASSERT_GT(row, 0);
    EXPECT_EQ(Background("R5"), QColor(224, 224, 224));
    EXPECT_EQ(form->Grid()->GetItemText(row, CFormCharge::kBranch), "分店S9");
    EXPECT_EQ(form->Grid()->GetItemData(row, CFormCharge::kState), 1);
    // R1 has an empty section, and the branch column stays blank for it.
    EXPECT_EQ(form->Grid()->GetItemText(Ids().indexOf("R1") + 1, CFormCharge::kBranch), "");

    headOffice = true;
    Module().Options().bShowOuter = false;
    Open();
    EXPECT_FALSE(form->Control(2075)->isVisibleTo(form.get()));
    ASSERT_TRUE(Ids().contains("R5"));
    EXPECT_EQ(Background("R5"), QColor(Qt::white));
}

// An announcement changes single rows of the open grid without a reload, so the place of the row
// and the totals must come out as a full load would give them.
TEST_F(ChargeHistoryTest, AnnouncedReceiptsAreInsertedUpdatedAndRemoved)
{
    struct Case {
        bool ascending;
        int expectedRow;   // 0: just above the totals
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        Module().Options().bSequence = c.ascending;
        Open();
        ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,date,fee_need,fee_fact,ispayed) VALUES('N1','A','20260310',40,0,0)"));
        Announce(NET_CHARGE_RECEIPT_ADDED, "N1");
        const int row = Ids().indexOf("N1") + 1;
        // N1 has the latest pricing date, so it belongs at the end in ascending order, just above
        // the totals, and in row 1 in descending order.
        EXPECT_EQ(row, c.expectedRow == 0 ? form->TotalsRow() - 1 : c.expectedRow) << c.ascending;
        // N1 adds 40 to the 130 needed and nothing to the 80 paid.
        EXPECT_EQ(Totals(), QStringList({"  合  计", "170.00", "80.00"}));
        // Removed again so that the next Open() does not load N1 before it is announced.
        ASSERT_TRUE(db.Exec("DELETE FROM receipt WHERE id='N1'"));
    }
    Module().Options().bSequence = true;
    Open();

    // A void: removed while voided receipts are hidden, recoloured when shown.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET iscancel=1 WHERE id='R2'"));
    Announce(NET_CHARGE_RECEIPT_CHANGED, "R2");
    EXPECT_FALSE(Ids().contains("R2"));
    // R2 takes its unpaid 50 with it: 130 - 50 = 80 needed, and the paid sum stays 80.
    EXPECT_EQ(Totals(), QStringList({"  合  计", "80.00", "80.00"}));
    Module().Options().bShowCanceled = true;
    ASSERT_TRUE(db.Exec("UPDATE receipt SET iscancel=1 WHERE id='R1'"));
    Announce(NET_CHARGE_RECEIPT_CHANGED, "R1");
    EXPECT_EQ(Background("R1"), QColor(250, 207, 130));
    // R1 stays listed but leaves the sums: 80 - 100 = -20 in both columns.
    EXPECT_EQ(Totals(), QStringList({"  合  计", "-20.00", "-20.00"}));

    // Other patients' receipts, unknown ids and other codes change nothing.
    const int rows = form->Grid()->GetRowCount();
    Announce(NET_CHARGE_RECEIPT_ADDED, "R6", "B");
    // NONE is announced for the patient on show, so it gets past the patient and fails only
    // because no such receipt is stored.
    Announce(NET_CHARGE_RECEIPT_ADDED, "NONE");
    Announce(NET_CHARGE_DETAIL_ADDED, "R5");
    EXPECT_EQ(form->Grid()->GetRowCount(), rows);
}

// The answer to a sync query can arrive after the user has moved to another patient. It then has
// to leave the status text alone; for the same patient, -1 reports a time-out and 1 reports
// completion and reloads the list.
TEST_F(ChargeHistoryTest, RemoteRefreshAnswersOnlyForTheSamePatient)
{
    params["IsChainMode"] = "1";
    Open();
    form->RemoteRefresh();
    EXPECT_EQ(syncKeys, QStringList("A"));
    EXPECT_EQ(form->Text(2127), "请求处理中...");
    currentPatient = "B";
    form->Remote()->syncQueryDone("A", 1);
    EXPECT_EQ(form->Text(2127), "请求处理中...");
    currentPatient = "A";
    form->Remote()->syncQueryDone("A", -1);
    EXPECT_EQ(form->Text(2127), "请求超时！");
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,date,fee_need,fee_fact,ispayed,section) VALUES('X1','A','20260310',5,5,1,'S2')"));
    Module().Options().bShowOuter = true;
    // The time-out above does not end the matter: a later success for the same patient is still
    // taken. X1 is from branch S2 and shows only because bShowOuter was set before this reload.
    form->Remote()->syncQueryDone("A", 1);
    EXPECT_EQ(form->Text(2127), "请求已完成！");
    EXPECT_TRUE(Ids().contains("X1"));
}

TEST_F(ChargeHistoryTest, ItemsOfTheFocusedReceiptAndWhatCommandsWorkOn)
{
    params["ChargeCompact"] = "1";
    ASSERT_TRUE(db.Exec("INSERT INTO detail(id,receipt,name,alias,unit,price,quantity,fee,ratio,discount_fee,fact_pay,"
                        "description) VALUES('D1','R1','洁牙','洗牙','次',100,1,100,100,100,80,'*11')"));
    ASSERT_TRUE(db.Exec("INSERT INTO repayment(id,receipt,name,alias,fact_pay) VALUES('P1','R1','补牙','',20)"));
    Open();
    // The receipt's own lines come first, then the repayments made on it. A repayment fills only
    // the name, the paid amount and the closing mark 还款.
    form->ShowDetails(1);
    ASSERT_EQ(form->Items()->topLevelItemCount(), 2);
    QStringList first;
    QStringList second;
    for (int col = 0; col < form->Items()->columnCount(); ++col) {
        first << form->Items()->topLevelItem(0)->text(col);
        second << form->Items()->topLevelItem(1)->text(col);
    }
    EXPECT_EQ(first, QStringList({"洁牙", "次", "100.00", "1", "100.00", "100", "100.00", "80.00", "*11"}));
    EXPECT_EQ(second, QStringList({"补牙", "", "", "", "", "", "", "20.00", "还款"}));
    Module().Options().bShowAlias = true;
    form->ShowDetails(1);
    EXPECT_EQ(form->Items()->topLevelItem(0)->text(0), "洗牙");
    // The totals row has no receipt, so the item list is emptied rather than left with R1's lines.
    form->ShowDetails(form->TotalsRow());
    EXPECT_EQ(form->Items()->topLevelItemCount(), 0);

    // Ticks and focus are separate choices: rows 1 and 3 are ticked, giving R1 and R4, while the
    // focus on row 2 makes R2 the receipt a single-receipt command works on.
    form->Grid()->GetCellAs<CGridCellCheck>(1, 0)->SetCheck(true);
    form->Grid()->GetCellAs<CGridCellCheck>(3, 0)->SetCheck(true);
    EXPECT_EQ(form->SelectedReceiptIds(), QStringList({"R1", "R4"}));
    form->Grid()->SetFocusCell(2, 1);
    EXPECT_EQ(form->FocusedReceiptId(), "R2");
    QStringList shown;
    bus.AddHandler(PM_LOG_SHOW_OBJECT, [&shown](intptr_t a, intptr_t) {
        shown << QString::fromUtf8(reinterpret_cast<const char *>(a));
    });
    form->OnShowLog();
    EXPECT_EQ(shown, QStringList("R2"));
    form->Grid()->SetFocusCell(form->TotalsRow(), 1);
    EXPECT_EQ(form->FocusedReceiptId(), "");
    EXPECT_EQ(form->CurrentPatientId(), "A");
}

// A click on a command of one receipt with none focused (the totals row, or
// a row click a wait took) says so instead of doing nothing.
TEST_F(ChargeHistoryTest, CommandsOnNoFocusedReceiptSaySo)
{
    params["ChargeRefund"] = "1";
    // Rights are granted so that the box each click raises is about the missing receipt and not
    // about a missing right.
    held = {204, 208, 213};
    Open();
    form->Grid()->SetFocusCell(form->TotalsRow(), 1);
    const struct {
        int button;
        const char *caption;
    } commands[] = {{3202, "作 废"}, {2184, "新退费"}, {2029, "设置回访"}, {2028, "积 分"},
                    {2065, "删 除"}, {2193, "查看收费操作日志"}, {2217, "调整收费"}};
    for (const auto &command : commands) {
        // click() also works on a button that is hidden, but does nothing on a disabled one, so a
        // command greyed out for lack of a receipt would fail here.
        static_cast<QAbstractButton *>(form->Control(command.button))->click();
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList("请选择一条收费单！")) << command.caption;
    }
}

// Parameters and rights decide what the form offers, and self mode overrides them: button 2139
// disappears although ChargeQuick is still set.
TEST_F(ChargeHistoryTest, ButtonsFollowParametersRightsAndSelfMode)
{
    params["ChargeQuick"] = "1";
    params["ChargeRefund"] = "1";
    held = {213};
    Open();
    EXPECT_TRUE(form->Control(2139)->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Control(2184)->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Control(2200)->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Control(4201)->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Control(2065)->isVisibleTo(form.get()));

    // The form is already open, so both refusals show that the right is asked for when the command
    // runs, not only when the form is built.
    held.clear();
    form->OnNewReceipt(2);
    form->OnAdjust();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"对不起，您无此权限!", "对不起，您无此权限!"}));

    bus.AddHandler(PM_HOST_GET_SELFMODE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
    Open();
    for (int id : {1182, 3202, 2028, 2029, 1187, 1185, 2139, 2217, 2193, 2209})
        EXPECT_FALSE(form->Control(id)->isVisibleTo(form.get())) << id;
    EXPECT_TRUE(form->Control(4200)->isVisibleTo(form.get()));
}

class ChargeUnpaidTest : public ChargeHistoryTest {};

// The picker goes across patients but keeps to local receipts: U1 of B and R2 of A are listed, U2
// of branch S9 is not. It has no totals row, so the loop runs to the last row.
TEST_F(ChargeUnpaidTest, ListsUnpaidLocalReceiptsInTheChosenOrder)
{
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,date,fee_need,ispayed) VALUES('U1','B','20260101',12,0)"));
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,date,fee_need,ispayed,section) VALUES('U2','B','20260102',12,0,'S9')"));
    for (bool ascending : {true, false}) {
        Module().Options().bSequence_Nopay = ascending;
        CDlg_NoPay picker(Module());
        QStringList ids;
        for (int row = 1; row < picker.Grid()->GetRowCount(); ++row)
            ids << picker.Grid()->GetCellName(row, 0);
        EXPECT_EQ(ids, ascending ? QStringList({"U1", "R2"}) : QStringList({"R2", "U1"}));
        // The date appears here as stored, without the dashes the history tab puts in.
        EXPECT_EQ(picker.Grid()->RowTexts(ids.indexOf("U1") + 1), QStringList({"患者B", "20260101", "12.00", "0.00", "", ""}));
    }

    CDlg_NoPay picker(Module());
    // The loop left the order descending, so this click turns it ascending and moves R2 of patient
    // A to row 2. Selecting row 2 below therefore has to yield A; in the old order that row held
    // U1 of B.
    static_cast<QCheckBox *>(picker.Control(2038))->click();
    EXPECT_TRUE(Module().Options().bSequence_Nopay);
    picker.OnGridNotify(NM_GRIDVIEW{2121, GVN_SELCHANGED, 2, 0});
    EXPECT_EQ(selected, QStringList("A"));

    // Charging needs right 210 and a focused row.
    picker.OnCharge();
    held = {210};
    picker.Grid()->SetFocusCell(-1, -1);
    picker.OnCharge();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"对不起，您无此权限!", "请选择一条未收费记录！"}));
}

} // namespace
