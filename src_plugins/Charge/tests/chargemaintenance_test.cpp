// The charge module's bulk changes for other modules, sent over the bus of
// the built module against the fixture server: the repair pass, the cascade
// before a patient is deleted, and the staff rewrite.
#include "chargefixture.h"
#include "chargemaintenance.h"
#include "receiptsummaries.h"

#include "keptrows.h"

#include "lockwaitender.h"
#include "messagebox.h"
#include "patientrowsdelete.h"
#include "systemtexts.h"
#include "testcapture.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace {

// The fixture plays the other modules for the charge module. logged keeps every line sent to it,
// also those of a transaction that is undone later, while the operlog table holds what was
// committed. Tests about lost work therefore count the table and not the list.
class ChargeMaintenanceTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateOperlog();
        // Read when the message comes, so one test can repair first as the head office and then as
        // a branch.
        bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE,
                       [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = headOffice; });
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            // The line is flattened to operation, object, object id, note and token with spaces
            // between, the form the expected lists use.
            const auto *log = reinterpret_cast<const LOG_RECORD *>(a);
            logged << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->obj),
                               QString::fromUtf8(log->objId), QString::fromUtf8(log->note))
                          .arg(log->token);
            // As the log module: on the sender's connection when it gives one.
            if (!log->connection)
                return;
            // Written inside the sender's transaction, so the line is kept or undone together with
            // the change it reports.
            const QString sql = QStringLiteral("INSERT INTO operlog(date,token) VALUES('',%1)").arg(log->token);
            // A line that could not be written is reported by clearing objId in the sender's own
            // record, hence the cast.
            if (!log->connection->Execute(sql.toUtf8().constData()))
                const_cast<LOG_RECORD *>(log)->objId = nullptr;
            // Counts down to 0 and stays there, so one setting kills one session, and 0 from the
            // start kills none. The kill comes after the insert and before the sender can commit.
            if (linesBeforeKill > 0 && --linesBeforeKill == 0)
                KillSession(log->connection);
        });
        // The patient module knows only the patients still stored.
        bus.AddHandler(PM_PATIENT_GET_NAME, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = storedNames.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        });
        // Staff names become this prefix and the id, 员工d for d, so the expected log texts show
        // where a name was looked up.
        fakes.staffNamePrefix = QStringLiteral("员工");
        fakes.Install(bus, CTestFakes::StaffNames | CTestFakes::NetSend);
    }

    void Repair() { bus.Send(PM_TABLE_MAINTAIN, 0, 0); }

    int32_t headOffice = 0;
    QStringList logged;
    int linesBeforeKill = 0;   // the sender's connection dies after this many lines
    // P is the one patient still stored. For others, such as P'1, the handler gives an empty name,
    // so a right name in a log line must have come with the deletion message.
    QHash<QString, QString> storedNames {{QStringLiteral("P"), QStringLiteral("李四")}};
};

TEST_F(ChargeMaintenanceTest, RepairFixesBalancesCodesAndOrphans)
{
    // R1 is 0.001 off its stored sum of 100 and is left alone, while R2 at 0.0011 is corrected. R3
    // has no total row and gets one: sum 20, balance 20 - 50 = -30. R4 belongs to branch B2, so
    // OTHER gets none.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, client, fee_need, fee_fact, section) VALUES "
                        "('R1', 'KEPT', 100, 100.001, ''), ('R2', 'OFF', 100, 100.0011, ''), "
                        "('R3', 'NEW', 50, 20, ''), ('R4', 'OTHER', 80, 80, 'B2')"));
    ASSERT_TRUE(db.Exec("INSERT INTO charge_total (id, client, balance, sum) VALUES "
                        "('T1', 'KEPT', 0, 100), ('T2', 'OFF', 0, 100), ('T3', 'GONE', 7, 7)"));
    // Code 0 means not yet numbered. The three such rows get 50001 to 50003, and S3 keeps its 9.
    ASSERT_TRUE(db.Exec("INSERT INTO standard (id, name, code, section) VALUES ('S1', 'a', 0, ''), ('S1', 'a', 0, 'B2'), "
                        "('S2', 'b', 0, ''), ('S3', 'c', 9, '')"));
    // D2 and D3 both lack their receipt, but D3 is another branch's row and must stay.
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, section) VALUES ('D1', 'R1', ''), ('D2', 'NONE', ''), "
                        "('D3', 'NONE', 'B2')"));
    // The line D1 it names exists. The missing receipt alone is enough to have the repayment
    // removed.
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail, section) VALUES ('P1', 'NONE', 'D1', '')"));

    // At the head office these corrections must not run: NEW gets no total row, so the count stays
    // 3, and nothing is logged.
    headOffice = 1;
    Repair();
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM charge_total"), "3");
    EXPECT_TRUE(logged.isEmpty());

    headOffice = 0;
    Repair();
    EXPECT_EQ(db.Rows("SELECT client, ROUND(sum, 4), ROUND(balance, 4) FROM charge_total ORDER BY client"),
              (QList<QStringList> {{"GONE", "7.0000", "7.0000"},
                                   {"KEPT", "100.0000", "0.0000"},
                                   {"NEW", "20.0000", "-30.0000"},
                                   {"OFF", "100.0011", "0.0011"}}));
    // A branch's copy of an id is numbered as a row of its own.
    EXPECT_EQ(db.Rows("SELECT id, section, code FROM standard ORDER BY id, section"),
              (QList<QStringList> {{"S1", "", "50001"}, {"S1", "B2", "50002"}, {"S2", "", "50003"}, {"S3", "", "9"}}));
    EXPECT_EQ(db.Rows("SELECT id FROM detail ORDER BY id"), (QList<QStringList> {{"D1"}, {"D3"}}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM repayment"), "0");
    // Just the two removed rows are announced. Corrected sums and new codes send no notice.
    EXPECT_EQ(fakes.SentTexts(), (QStringList {QStringLiteral("%1 D2").arg(NET_CHARGE_DETAIL_DELETED),
                                       QStringLiteral("%1 P1").arg(NET_CHARGE_REPAYMENT_DELETED)}));
    EXPECT_EQ(logged, (QStringList {"删除 收费明细 D2 收费明细D2无所属收费单 20598",
                                    "删除 还款明细 P1 还款明细P1无所属收费单 20606"}));

    // A second pass finds nothing left to do.
    fakes.sent.clear();
    // Both lists are emptied so that what they hold afterwards can only come from the second pass.
    // The highest code staying at 50003 shows that no row was numbered twice.
    logged.clear();
    Repair();
    EXPECT_EQ(db.Value("SELECT MAX(code) FROM standard"), "50003");
    EXPECT_TRUE(fakes.sent.isEmpty());
}

// Unlike the corrections in the test before, the rebuild of the summaries also runs at the head
// office, which is why headOffice is 1 here.
TEST_F(ChargeMaintenanceTest, RepairRebuildsTheDaySummaryAtEveryOffice)
{
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, client, Server, oper_time, ispayed, iscancel, section) VALUES "
                        "('R1', 'P', 'D1', '2026-03-10 09:00:00', 1, 0, '')"));
    // Triggers fill the summaries from these inserts, so the updates below have rows to damage.
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
                        "('L1', 'R1', '补牙', 'T', 1, 100, 80)"));
    // Damage no trigger sees: a summary row changed and one made up.
    ASSERT_TRUE(db.Exec("UPDATE day_items SET fact_pay=1"));
    ASSERT_TRUE(db.Exec("INSERT INTO day_items (day, section, Server, name, category, finance2, line_count) VALUES "
                        "('2026-03-11', '', 'D1', 'x', 'T', '', 1)"));
    ASSERT_TRUE(db.Exec("UPDATE day_receipts SET fee_fact=1"));
    ASSERT_TRUE(db.Exec("INSERT INTO day_receipts (kind, grain, period, section, staff, ispayed, type, receipt_count) "
                        "VALUES ('Server', 'd', '2026-03-11', '', 'D1', 1, 0, 1)"));
    headOffice = 1;
    Repair();
    // The changed amount is back at 80 and the made-up row of 11 March is gone, so the rebuild
    // replaces the table's content and does not merely add to it.
    EXPECT_EQ(db.Rows("SELECT day, name, fact_pay, line_count FROM day_items"),
              (QList<QStringList> {{"2026-03-10", "补牙", "80.0000", "1"}}));
    // The receipt once under each staff kind, by day and by month, the doctor's by its stored date too.
    EXPECT_EQ(db.Rows("SELECT kind, grain, period, staff, fee_fact, receipt_count FROM day_receipts WHERE kind='Server' "
                      "ORDER BY grain"),
              (QList<QStringList> {{"Server", "d", "2026-03-10", "D1", "0.0000", "1"},
                                   {"Server", "m", "2026-03", "D1", "0.0000", "1"},
                                   {"Server", "s", "", "D1", "0.0000", "1"}}));
    // Four staff kinds, each by day and by month, make 8, and the doctor's entry by stored date is
    // the ninth. Kinds with no worker on the receipt are counted too.
    EXPECT_EQ(db.Value("SELECT SUM(receipt_count) FROM day_receipts"), "9");
}

// Strict mode is switched on by the parameter, and the debt of a line not fully paid is then
// compared with the sum of its repayments.
TEST_F(ChargeMaintenanceTest, StrictModeSetsDebtsToWhatWasRepaid)
{
    params["ChargeCompact"] = "1";
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, client, section) VALUES ('R1', 'C', '')"));
    // CLOSE differs from its repaid 30 by 0.00005 and is left. FAR has 12.345 + 1 = 13.345 repaid
    // and is set to 13.35, rounded to two places. NONE has no repayment and drops to 0. PAID is
    // paid in full, 100 of 100, so its 5 is not touched.
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, discount_fee, fact_pay, debt, section) VALUES "
                        "('CLOSE', 'R1', 100, 50, 30.00005, ''), ('FAR', 'R1', 100, 50, 10, ''), "
                        "('NONE', 'R1', 100, 50, 5, ''), ('PAID', 'R1', 100, 100, 5, '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail, fact_pay, section) VALUES "
                        "('P1', 'R1', 'CLOSE', 30, ''), ('P2', 'R1', 'FAR', 12.345, ''), ('P3', 'R1', 'FAR', 1, '')"));
    Repair();
    EXPECT_EQ(db.Rows("SELECT id, ROUND(debt, 5) FROM detail ORDER BY id"),
              (QList<QStringList> {{"CLOSE", "30.00005"}, {"FAR", "13.35000"}, {"NONE", "0.00000"}, {"PAID", "5.00000"}}));
    // Just the two lines that were changed are logged.
    EXPECT_EQ(logged, (QStringList {"修改 收费明细 FAR 收费明细修正还欠费合计 20597",
                                    "修改 收费明细 NONE 收费明细修正还欠费合计 20597"}));
}

TEST_F(ChargeMaintenanceTest, DeletingPatientTakesHisReceiptsAndPlans)
{
    // The patient's id contains a quote, doubled in SQL, so each statement of the deletion has to
    // escape it. B1 is a receipt of his at another branch: it goes too, but without notice or log
    // line.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, client, Server, Receiver, date, fee_need, fee_fact, section) VALUES "
                        "('L1', 'P''1', 'd', 'c', '20261201', 10, 8.5, ''), "
                        "('B1', 'P''1', 'd', 'c', '20261202', 5, 5, 'B2'), ('K1', 'KEEP', '', '', '', 1, 1, '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, section) VALUES ('DL', 'L1', ''), ('DB', 'B1', 'B2'), "
                        "('DK', 'K1', '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO charge_total (id, client) VALUES ('T1', 'P''1'), ('T2', 'KEEP')"));
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan (id, patient, name, counselor, date, section) VALUES "
                        "('PL', 'P''1', '种植', 'n', '2026-11-30', '')"));
    // I3 hangs on another plan and must stay. An item deletion not tied to his plans would take it
    // as well.
    ASSERT_TRUE(db.Exec("INSERT INTO tp_detail (id, tplan) VALUES ('I1', 'PL'), ('I2', 'PL'), ('I3', 'OTHER')"));
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail) VALUES ('RL', 'L1', 'DL'), ('RB', 'B1', 'DB'), "
                        "('RK', 'K1', 'DK')"));
    // As the card module: its item uses of the receipts go on the deletion's connection.
    ASSERT_TRUE(db.Exec("CREATE TABLE item_uses (receipt char(32))"));
    ASSERT_TRUE(db.Exec("INSERT INTO item_uses VALUES ('L1'), ('B1'), ('K1')"));
    QStringList forgotten;
    // The delete runs on the recordset passed in the message, so it belongs to the deletion's own
    // transaction. done carries the result back, and the next test shows that false stops the
    // whole deletion. The list is copied because the pointer belongs to the sender.
    bus.AddHandler(PM_CARD_FORGET_RECEIPTS, [&](intptr_t a, intptr_t) {
        auto *forget = reinterpret_cast<CARD_RECEIPTS_FORGET *>(a);
        forgotten = *forget->receipts;
        const QString sql = QStringLiteral("DELETE FROM item_uses WHERE receipt IN ('%1')").arg(forget->receipts->join("','"));
        forget->done = forget->rs->Execute(sql.toUtf8().constData());
    });

    // Sent once his row is gone: only the message knows his name.
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("P'1"), reinterpret_cast<intptr_t>(u8"张三"));

    EXPECT_EQ(db.Rows("SELECT id FROM receipt"), (QList<QStringList> {{"K1"}}));
    EXPECT_EQ(db.Rows("SELECT id FROM detail"), (QList<QStringList> {{"DK"}}));
    // What names his receipts went with them; the other patient's stayed.
    EXPECT_EQ(db.Rows("SELECT id FROM repayment"), (QList<QStringList> {{"RK"}}));
    // The other branch's receipt is passed on too, since its item uses must go with it.
    EXPECT_EQ(forgotten, (QStringList {"B1", "L1"}));
    EXPECT_EQ(db.Rows("SELECT receipt FROM item_uses"), (QList<QStringList> {{"K1"}}));
    EXPECT_EQ(db.Rows("SELECT id FROM charge_total"), (QList<QStringList> {{"T2"}}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM treat_plan"), "0");
    EXPECT_EQ(db.Rows("SELECT id FROM tp_detail"), (QList<QStringList> {{"I3"}}));
    // Only the local receipt and the local plan are announced and logged.
    EXPECT_EQ(fakes.SentTexts(), (QStringList {QStringLiteral("%1 L1").arg(NET_CHARGE_RECEIPT_DELETED),
                                       QStringLiteral("%1 PL").arg(NET_CHARGE_PLAN_DELETED)}));
    // An assertion, since the two entries are read by index below.
    ASSERT_EQ(logged.size(), 2);
    // The name 张三 comes from the message, as the patient module no longer knows him. The amounts
    // have two places: 10 reads 10.00 and 8.5 reads 8.50.
    EXPECT_EQ(logged[0].toStdString(), "删除 收费单 L1 患者：张三 日期：20261201 医生：员工d \r\n收款员：员工c 应收：10.00,实收：8.50\r\n "
                         "删除患者时被关联删除 20595");
    EXPECT_EQ(logged[1].toStdString(), "删除 治疗计划 PL 患者：张三,计划名称：种植, \r\n咨询师：员工n,日期：2026-11-30 20786");
}

// The card module cannot forget a receipt's uses: none of his charge rows
// go, and the patient module hears what stayed, so his row keeps its mark.
TEST_F(ChargeMaintenanceTest, PatientsChargesStayWholeWhenTheCardUsesCannotGo)
{
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, client, section) VALUES ('L1', 'P1', '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, section) VALUES ('DL', 'L1', '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail) VALUES ('RL', 'L1', 'DL')"));
    // Reports failure as the card module would, without touching the database.
    bus.AddHandler(PM_CARD_FORGET_RECEIPTS,
                   [](intptr_t a, intptr_t) { reinterpret_cast<CARD_RECEIPTS_FORGET *>(a)->done = false; });
    QStringList kept, told;
    bus.AddHandler(PM_PATIENT_ROWS_KEPT,
                   [&](intptr_t a, intptr_t) { kept << QString::fromUtf8(reinterpret_cast<const char *>(a)); });
    // Cancel ends the matter. Retry would start the deletion again and meet the same refusal.
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        told << request.text;
        return QMessageBox::Cancel;
    });
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("P1"), reinterpret_cast<intptr_t>(u8"张三"));
    // The answerer refers to told, a local of this test, so it is removed before that goes out of
    // scope.
    SetMessageBoxAnswerer({});
    ASSERT_EQ(told.size(), 1);
    // Just the opening is compared, so the reason that follows is left open.
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("患者：张三 的收费单和治疗计划没有删除，该患者暂未删除。"))) << told[0].toStdString();
    // CONCAT_WS skips NULL, so a row that had gone would shorten the text. The full L1/DL/RL needs
    // all three rows.
    EXPECT_EQ(db.Value("SELECT CONCAT_WS('/', (SELECT id FROM receipt), (SELECT id FROM detail), (SELECT id FROM repayment))"),
              "L1/DL/RL");
    EXPECT_EQ(kept, QStringList {"收费单和治疗计划"});
    EXPECT_TRUE(fakes.SentTexts().isEmpty());
}

// A row another desk holds (a receipt, a plan, the total): his charge rows
// wait off the interface thread, the failure names him and what stayed,
// none of his rows went and no line was written; 重试 once the hold is gone
// deletes them all and announces this branch's.
TEST_F(ChargeMaintenanceTest, DeletedPatientsHeldRowIsToldAndRetried)
{
    // Each statement locks one row on the test's own connection. Because the three rows lie in
    // different tables, the deletion is stopped at different points, and what it had done before
    // must be undone each time.
    const struct {
        const char *name;
        const char *hold;
    } cases[] = {
        {"receipt", "SELECT id FROM receipt WHERE id='L2' FOR UPDATE"},
        {"plan", "SELECT id FROM treat_plan WHERE id='PL' FOR UPDATE"},
        {"total", "SELECT id FROM charge_total WHERE id='T1' FOR UPDATE"},
    };
    // One text for what is left in the five tables. GROUP_CONCAT over no rows is NULL, which
    // CONCAT_WS skips, so the text is empty once everything is gone.
    const char *left = "SELECT CONCAT_WS('/', (SELECT GROUP_CONCAT(id ORDER BY id) FROM receipt), "
                       "(SELECT GROUP_CONCAT(id ORDER BY id) FROM detail), (SELECT GROUP_CONCAT(id) FROM treat_plan), "
                       "(SELECT GROUP_CONCAT(id ORDER BY id) FROM tp_detail), (SELECT GROUP_CONCAT(id) FROM charge_total))";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same ids can be inserted for each case because the retry of the case before has
        // deleted them all.
        ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, client, section) VALUES ('L1', 'P1', ''), ('L2', 'P1', ''), "
                            "('B1', 'P1', 'B2')"));
        ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, section) VALUES ('D1', 'L1', ''), ('D2', 'L2', '')"));
        ASSERT_TRUE(db.Exec("INSERT INTO treat_plan (id, patient, name, section) VALUES ('PL', 'P1', '种植', '')"));
        ASSERT_TRUE(db.Exec("INSERT INTO tp_detail (id, tplan) VALUES ('I1', 'PL')"));
        ASSERT_TRUE(db.Exec("INSERT INTO charge_total (id, client) VALUES ('T1', 'P1')"));
        ASSERT_TRUE(db.Exec("DELETE FROM operlog"));
        fakes.sent.clear();
        // The rows above are committed by now, so the deletion can see them. The lock taken next
        // lasts until the ROLLBACK in the answerer.
        ASSERT_TRUE(db.Exec("START TRANSACTION"));
        ASSERT_TRUE(db.Exec(c.hold));
        QStringList told, leftWhenTold;
        QString linesWhenTold;
        // What is left is read while the box is up, between the failed try and the retry. The hold
        // is then released before Retry is answered, so the second try can succeed. A second box
        // would be answered with Cancel, which keeps a repeated failure from looping.
        SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
            told << request.text;
            leftWhenTold << db.Value(left);
            linesWhenTold = db.Value("SELECT COUNT(*) FROM operlog");
            db.Exec("ROLLBACK");
            return told.size() == 1 ? QMessageBox::Retry : QMessageBox::Cancel;
        });
        {
            const CLockWaitEnder ender(db);
            bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("P1"), reinterpret_cast<intptr_t>(u8"张三"));
            // At least one lock wait must have been ended, otherwise the deletion never met the
            // held row and the case would show nothing.
            EXPECT_GT(ender.Ended(), 0);
        }
        SetMessageBoxAnswerer({});
        EXPECT_EQ(told, QStringList({PatientRowsNotDeletedText(QStringLiteral("张三"), "收费单和治疗计划",
                                                               QString::fromUtf8(SystemText::kDatabaseBusy))}));
        // The list has one entry, so there was a single box, and at that moment his rows were
        // complete, including B1 of the other branch.
        EXPECT_EQ(leftWhenTold, QStringList({QStringLiteral("B1,L1,L2/D1,D2/PL/I1/T1")}));
        // Counted in the table, because logged may also hold lines that were sent in the failed
        // try and then undone.
        EXPECT_EQ(linesWhenTold, "0");
        EXPECT_EQ(db.Value(left), "");
        // Two local receipts and one plan. B1 is deleted as well but leaves no line.
        EXPECT_EQ(db.Rows("SELECT token FROM operlog ORDER BY token"),
                  (QList<QStringList> {{"20595"}, {"20595"}, {"20786"}}));
        EXPECT_EQ(fakes.SentTexts(), (QStringList {QStringLiteral("%1 L1").arg(NET_CHARGE_RECEIPT_DELETED),
                                                   QStringLiteral("%1 L2").arg(NET_CHARGE_RECEIPT_DELETED),
                                                   QStringLiteral("%1 PL").arg(NET_CHARGE_PLAN_DELETED)}));
    }
}

// Each deletion's or repair's log line goes on its connection before its
// commit: one whose connection dies at the commit keeps its row and leaves
// no line, and the next run does both once.
TEST_F(ChargeMaintenanceTest, ChangeLostAtCommitLeavesNoLogLine)
{
    // Each case has a row of its own, a receipt of P1, a plan of P2 and a line without receipt, so
    // one case does not use up what the next one needs.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, client, section) VALUES ('L1', 'P1', '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, section) VALUES ('DL', 'L1', ''), ('ORPHAN', 'NONE', '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan (id, patient, name, section) VALUES ('PL', 'P2', '种植', '')"));
    const struct {
        const char *name;
        std::function<void()> run;
        const char *kept;   // counts the row while it stays
        uint16_t token;
    } cases[] = {
        {"patient's receipt",
         [this] { bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("P1"), reinterpret_cast<intptr_t>(u8"张三")); },
         "SELECT COUNT(*) FROM receipt WHERE id='L1'", 20595},
        {"patient's plan",
         [this] { bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("P2"), reinterpret_cast<intptr_t>(u8"王五")); },
         "SELECT COUNT(*) FROM treat_plan WHERE id='PL'", 20786},
        {"orphan line", [this] { Repair(); }, "SELECT COUNT(*) FROM detail WHERE id='ORPHAN'", 20598},
    };
    const CTestCapture capture;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM operlog WHERE token=%1").arg(c.token);
        // The connection dies right after the first log line has been inserted, so the deletion
        // and its line are both pending and must both be lost.
        linesBeforeKill = 1;
        c.run();
        // Shows that a line was in fact sent and the kill took place. Without it the two checks
        // below would also hold for a run that did nothing.
        EXPECT_EQ(linesBeforeKill, 0);
        EXPECT_EQ(db.Value(c.kept), "1");
        EXPECT_EQ(db.Value(lines), "0");
        linesBeforeKill = 0;
        // The same action again with a living connection: the row goes, and the count of exactly 1
        // shows that the lost try left no line behind.
        c.run();
        EXPECT_EQ(db.Value(c.kept), "0");
        EXPECT_EQ(db.Value(lines), "1");
    }
}

TEST_F(ChargeMaintenanceTest, PlanViewDeletesOnePlanWithItsItems)
{
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan (id, patient, name, counselor, date, section) VALUES "
                        "('A', 'P', '正畸', 'n', '20261130', 'B2'), ('B', 'P', '洁牙', 'n', '20261130', '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO tp_detail (id, tplan) VALUES ('I1', 'A'), ('I2', 'B')"));
    CChargeMaintenance maintenance(&CTestBus::BusSend);
    using Deletion = CChargeMaintenance::PlanDeletion;
    // The quotes must be matched as part of the id. No plan has that id, so the answer is Gone,
    // and the next checks find both plans still there to work on.
    EXPECT_EQ(maintenance.DeletePlan(QStringLiteral("x' or '1'='1"), QString()), Deletion::Gone);
    // Plan A belongs to branch B2 and is deleted all the same when it is named directly. Plan B of
    // the same patient keeps its item.
    EXPECT_EQ(maintenance.DeletePlan(QStringLiteral("A"), QStringLiteral("张三")), Deletion::Deleted);
    EXPECT_EQ(db.Rows("SELECT id FROM treat_plan"), (QList<QStringList> {{"B"}}));
    EXPECT_EQ(db.Rows("SELECT id FROM tp_detail"), (QList<QStringList> {{"I2"}}));
    EXPECT_TRUE(fakes.SentTexts().isEmpty()) << "announced by the view once the wait has ended";
}

TEST_F(ChargeMaintenanceTest, StaffReplacementRewritesSixColumns)
{
    // R has the old worker in all four columns and S in none. The new id contains a quote, which
    // has to survive both the update and the log text.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, Server, assist_server, Receiver, Business) VALUES "
                        "('R', 'old', 'old', 'old', 'old'), ('S', 'x', 'x', 'x', 'x')"));
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan (id, doctor, counselor) VALUES ('T', 'old', 'old')"));
    const STAFF_REPLACEMENT replacement {"old", "new'1"};
    // With 0 as the first argument the message must change nothing. The rewrite belongs to the one
    // sent with 1.
    bus.Send(PM_STAFF_REPLACED, 0, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE Server = 'old'"), "1");

    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Rows("SELECT Server, assist_server, Receiver, Business FROM receipt ORDER BY id"),
              (QList<QStringList> {{"new'1", "new'1", "new'1", "new'1"}, {"x", "x", "x", "x"}}));
    EXPECT_EQ(db.Rows("SELECT doctor, counselor FROM treat_plan"), (QList<QStringList> {{"new'1", "new'1"}}));
    // R counts as one receipt although four of its columns changed, and the plan as one although
    // two did.
    EXPECT_EQ(logged, QStringList({QStringLiteral("修改 收费单 new'1 员工替换：员工old 替换为 员工new'1，收费单1张，治疗计划1个 0")}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM operlog"), "1");
}

// A worker's receipts rewritten in bulk (under each staff kind, paid and
// not, voided, with lines and repayments, beside a receipt of the worker who
// takes them over): every summary of the receipts equals its rebuild after.
TEST_F(ChargeMaintenanceTest, StaffReplacementKeepsTheSummariesAsTheirRebuild)
{
    // R1 and R4 are from the same day and branch. Once R1 passes from old to new, both fall under
    // the same doctor, so the summaries have to merge old's figures into a row that new already
    // has. R2 is unpaid and of another branch, R3 is voided.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, Server, assist_server, Receiver, Business, section, oper_time, date, "
                        "ispayed, iscancel, fee_fact) VALUES "
                        "('R1', 'old', 'x', 'old', 'y', '', '2026-03-10 09:00:00', '20260310', 1, 0, 80), "
                        "('R2', 'x', 'old', 'y', 'old', 'B2', '2026-03-11 09:00:00', '20260311', 0, 0, 0), "
                        "('R3', 'old', 'old', 'old', 'old', '', '2026-04-01 09:00:00', '20260401', 1, 1, 30), "
                        "('R4', 'new', 'new', 'x', 'old', '', '2026-03-10 10:00:00', '20260310', 1, 0, 55)"));
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
                        "('L1', 'R1', '补牙', 'T', 1, 100, 80), ('L2', 'R1', '洁牙', 'C', 2, 60, 60), "
                        "('L3', 'R2', '补牙', 'T', 1, 100, 0), ('L4', 'R3', '补牙', 'T', 1, 30, 30), "
                        "('L5', 'R4', '补牙', 'T', 1, 55, 55)"));
    // The repayments belong to R1 and R4 but pay off line L3 of R2, so a summary can depend on the
    // staff of more than one receipt.
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail, name, category, repay, fact_pay, section) VALUES "
                        "('Y1', 'R1', 'L3', '补牙', 'T', 'R2', 20, ''), ('Y2', 'R4', 'L3', '补牙', 'T', 'R2', 10, '')"));
    const STAFF_REPLACEMENT replacement {"old", "new"};
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    // Stops here if a column was missed, since the comparison below has a meaning only after a
    // complete rewrite.
    ASSERT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE 'old' IN (Server, assist_server, Receiver, Business)"), "0");
    for (const KeptSummary::Definition *summary : ReceiptSummaries::All()) {
        SCOPED_TRACE(summary->table);
        const KeptRows rows = ReadKeptRows(db, *summary);
        // Two empty tables would be equal as well, so each summary must have rows before it is
        // compared.
        EXPECT_FALSE(rows.kept.isEmpty());
        EXPECT_EQ(rows.kept, rows.rebuilt);
    }
}

// Another client holds the plan row: the rewrite waits on a worker while the
// interface thread runs its timers (one gives the row back) and is done
// once. Held until the lock wait gives up, the staff window learns it from
// the message's answer, and no row nor log line is left changed; sent
// again, the rewrite is done.
TEST_F(ChargeMaintenanceTest, StaffReplacementBehindAHeldRowTellsTheSender)
{
    ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, Server, Receiver) VALUES ('R', 'old', 'x'), ('S', 'x', 'old')"));
    ASSERT_TRUE(db.Exec("INSERT INTO treat_plan (id, doctor, counselor) VALUES ('T', 'old', 'x')"));
    // Shortens the lock wait, so the case that lasts until the wait gives up does not hold up the
    // run.
    ShortLockWaits();
    QStringList notDone;
    // The third member points to the list where the receiver puts its failure. The sender owns it
    // and reads it after the send has returned.
    const STAFF_REPLACEMENT replacement {"old", "new", &notDone};
    // The failing case has to come first: it leaves the rows as they were, and the second case
    // then rewrites those same rows. The other way round, nothing of old would be left to fail on.
    for (const bool givenBack : {false, true}) {
        SCOPED_TRACE(givenBack);
        const int ticks = TicksWhileHeld(QStringLiteral("SELECT id FROM treat_plan WHERE id='T' FOR UPDATE"), givenBack,
                                         [&] { bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement)); });
        // Ticks are counted while the send is under way, so a blocked interface thread would show
        // close to none. The full wait lasts longer than a hold that is given back, hence the
        // higher floor.
        EXPECT_GT(ticks, givenBack ? 5 : 30);
        if (givenBack)
            continue;
        EXPECT_EQ(notDone, QStringList({QStringLiteral("收费：") + QString::fromUtf8(SystemText::kDatabaseBusy)}));
        // The plan alone was held, yet both receipts must still name the old worker: receipts and
        // plan change together or not at all.
        EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE Server='old' OR Receiver='old'"), "2");
        EXPECT_EQ(db.Value("SELECT doctor FROM treat_plan"), "old");
        EXPECT_EQ(db.Value("SELECT COUNT(*) FROM operlog"), "0");
        // Emptied so that the check after the loop sees the second case alone.
        notDone.clear();
    }
    EXPECT_TRUE(notDone.isEmpty());
    EXPECT_EQ(db.Rows("SELECT Server, Receiver FROM receipt ORDER BY id"), (QList<QStringList> {{"new", "x"}, {"x", "new"}}));
    EXPECT_EQ(db.Value("SELECT doctor FROM treat_plan"), "new");
    // One line for two attempts: the one that failed left none in the table.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM operlog"), "1");
}

} // namespace
