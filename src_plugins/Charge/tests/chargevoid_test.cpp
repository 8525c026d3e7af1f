// Voiding a receipt against the fixture server: the counter-receipt with
// its lines and repayments, the reopened debts, the patient's totals, what
// is announced and logged, and the repair pass that finishes voids.
#include "reversalfixture.h"
#include "systemtexts.h"

#include "detailrecord.h"
#include "receiptvoid.h"
#include "testcapture.h"

namespace {

class ChargeVoidTest : public ChargeReversalTest {
protected:
    // The result is not just "was it stored": with no answer from the card module a stored void
    // still returns false, so the tests read the tables as well.
    bool Void(const char *id, bool show = false) { return CancelReceipt(&CTestBus::BusSend, id, show); }
    CTestCapture capture;
};

// The receipt of a patient another desk is deleting, or has deleted, is not
// voided: the user is told why and no counter-receipt nor total is written.
TEST_F(ChargeVoidTest, PatientGoingKeepsTheReceiptAsItIs)
{
    // The deletion comes last because it takes away the patient row that the first change only
    // marks.
    for (const char *change : {"UPDATE patient SET deleting=1", "DELETE FROM patient"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(db.Exec("DELETE FROM receipt"));
        AddReceipt("V", "P1", 300, 200);
        // Takes back the mark left by the round before, so each change acts on a patient who is
        // not yet going. The receipt is added while the patient is still whole.
        ASSERT_TRUE(db.Exec("UPDATE patient SET deleting=0"));
        ASSERT_TRUE(db.Exec(change));
        EXPECT_FALSE(Void("V", true));
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("该患者已被删除，无法进行保存操作！")});
        EXPECT_EQ(db.Rows("SELECT id, iscancel FROM receipt"), (QList<QStringList>{{"V", "0"}}));
        // Two counts joined as text: "00" means no line and no totals row was written.
        EXPECT_EQ(db.Value("SELECT count(*) FROM detail") + db.Value("SELECT count(*) FROM charge_total"), "00");
        EXPECT_TRUE(Announced().isEmpty());
    }
}

TEST_F(ChargeVoidTest, CounterReceiptNegatesTheReceiptAndItsLines)
{
    LogReceipt("2026-03-10 08:00:00");
    AddReceipt("V", "P1", 300, 200, "fact_card, score", "40, 7");
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, quantity, fee, discount_fee, fact_pay, debt, ratio, section) "
                        "VALUES ('L1', 'V', '洗牙', 2, 200, 180, 120, 10, 0.9, ''), "
                        "('L2', 'V', '拔牙', 1, 120, 120, 80, 0, 1, '')"));
    // The void takes the receipt's 300 due and 200 paid out of these totals: the balance becomes
    // -150 + (300 - 200) = -50 and the sum 1000 - 200 = 800.
    ASSERT_TRUE(db.Exec("INSERT INTO charge_total (id, client, balance, sum) VALUES ('T1', 'P1', -150, 1000)"));

    EXPECT_FALSE(Void("V"));   // stored, but no card module answered

    // bCheck stays 0 because the card side is still open; that is the mark by which the repair
    // pass finds the receipt again.
    EXPECT_EQ(db.Rows("SELECT iscancel, bCheck FROM receipt WHERE id='V'"), (QList<QStringList> {{"1", "0"}}));
    EXPECT_EQ(db.Rows("SELECT ROUND(balance, 2), ROUND(sum, 2) FROM charge_total"),
              (QList<QStringList> {{"-50.00", "800.00"}}));
    const QList<QStringList> counter = db.Rows(
        "SELECT id, fid, ROUND(fee_need, 2), ROUND(fee_fact, 2), ROUND(fact_cash, 2), ROUND(fact_card, 2), score, "
        "iscancel, ispayed, note, Client, Server, bCheck FROM receipt WHERE original='V'");
    ASSERT_EQ(counter.size(), 1);
    const QString c = counter[0][0];
    // The amounts change sign while the score of 7 is copied as it is. The note leads back to the
    // voided receipt by its number, FV.
    EXPECT_EQ(counter[0].mid(1), QStringList({"000002", "-300.00", "-200.00", "-200.00", "-40.00", "7", "1", "1",
                                              "原票据号：FV", "P1", "D1", "0"}));
    // Quantity and money are negated but the ratio is not, so a copied line still adds up: -200 ×
    // 0.9 = -180.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT name, ROUND(quantity, 2), ROUND(fee, 2), ROUND(discount_fee, 2), "
                                     "ROUND(fact_pay, 2), ROUND(debt, 2), ROUND(ratio, 2) FROM detail WHERE receipt='%1' "
                                     "ORDER BY name")
                          .arg(c)),
              (QList<QStringList> {{"拔牙", "-1.00", "-120.00", "-120.00", "-80.00", "0.00", "1.00"},
                                   {"洗牙", "-2.00", "-200.00", "-180.00", "-120.00", "-10.00", "0.90"}}));
    const QStringList items = [&] {
        QStringList ids;
        for (const QStringList &row : db.Rows(QStringLiteral("SELECT id FROM detail WHERE receipt='%1'").arg(c)))
            ids << row[0];
        return ids;
    }();
    ASSERT_EQ(items.size(), 2);
    // Lines first, then the voided receipt, then the counter-receipt; the
    // receipt blocks are 102 bytes plus the patient id.
    ASSERT_EQ(Announced().size(), 5);
    EXPECT_TRUE(Announced()[0].startsWith(QString::number(NET_CHARGE_DETAIL_ADDED)));
    EXPECT_EQ(Announced().mid(2), (QStringList {QStringLiteral("%1 V").arg(NET_CHARGE_RECEIPT_CHANGED),
                                              QStringLiteral("%1 %2").arg(NET_CHARGE_RECEIPT_ADDED).arg(c),
                                              QStringLiteral("%1 V").arg(NET_CHARGE_RECEIPT_VOIDED)}));
    // 104 is 102 plus the two characters of "P1".
    EXPECT_EQ(Lengths().mid(2), (QList<int> {104, 104, 1}));
    // The counter-receipt's line is the one its number counts: written before the commit.
    ASSERT_EQ(logged.size(), 4);
    EXPECT_EQ(logged.first(), QStringLiteral("新增 收费单 %1 患者：患者P1,票据号：000002, 作废记录 20593").arg(c));
    EXPECT_EQ(logged.last(), "作废 收费单 V 患者：患者P1,应付：300.00,实收：200.00 20594");
    EXPECT_TRUE(logged[1].endsWith("患者：患者P1, 票据号：FV 作废的收费明细 20596"));
    EXPECT_EQ(cardVoids, QStringList({"V>" + c}));
    EXPECT_TRUE(capture.Boxes().isEmpty());

    // The void counts as a receipt made: the next number follows it.
    AddReceipt("W", "P1", 10, 10);
    EXPECT_FALSE(Void("W"));
    EXPECT_EQ(db.Value("SELECT fid FROM receipt WHERE original='W'"), "000003");
}

TEST_F(ChargeVoidTest, VoidReopensTheDebtsItsRepaymentsSettled)
{
    // With the card module answering, the same call returns true.
    cardAnswer = 1;
    AddReceipt("OLD", "P1", 100, 20);
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, discount_fee, fact_pay, debt, section) VALUES "
                        "('OLDL', 'OLD', 100, 20, 80, '')"));
    // This receipt charges nothing new: its 50 went wholly to the old line OLDL.
    AddReceipt("V", "P1", 0, 50, "payBefore", "50");
    ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail, repay, name, fact_pay, section) VALUES "
                        "('R1', 'V', 'OLDL', 'OLD', '补牙', 50, '')"));

    EXPECT_TRUE(Void("V"));

    // The void takes the repaid 50 off the line's debt field, 80 - 50 = 30.
    EXPECT_EQ(db.Value("SELECT ROUND(debt, 2) FROM detail WHERE id='OLDL'"), "30.00");
    // The copy has a new id, so it is found as the repayment that is not R1. It keeps the line and
    // receipt it pointed to and negates the amount.
    const QList<QStringList> copies =
        db.Rows("SELECT id, detail, repay, name, ROUND(fact_pay, 2) FROM repayment WHERE id<>'R1'");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].mid(1), QStringList({"OLDL", "OLD", "补牙", "-50.00"}));
    ASSERT_GE(Announced().size(), 2);
    EXPECT_EQ(Announced().mid(0, 2), (QStringList {QStringLiteral("%1 OLDL").arg(NET_CHARGE_DETAIL_CHANGED),
                                                 QStringLiteral("%1 %2").arg(NET_CHARGE_REPAYMENT_ADDED).arg(copies[0][0])}));
    EXPECT_TRUE(logged[1].startsWith(QStringLiteral("新增 还款明细 %1 ").arg(copies[0][0])));
    // A patient without a totals row gets one.
    EXPECT_EQ(db.Rows("SELECT ROUND(balance, 2), ROUND(sum, 2) FROM charge_total WHERE client='P1'"),
              (QList<QStringList> {{"-50.00", "-50.00"}}));
}

TEST_F(ChargeVoidTest, BranchCopiesKeepTheirBranch)
{
    AddReceipt("V", "P1", 300, 200);
    ASSERT_TRUE(db.Exec("UPDATE receipt SET section='B2' WHERE id='V'"));
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, fee, section) VALUES ('L1', 'V', 10, 'B2')"));
    // The result is left unread: no card answer is set here, and just the stored rows matter.
    Void("V");
    EXPECT_EQ(db.Rows("SELECT section FROM receipt WHERE original='V'"), (QList<QStringList> {{"B2"}}));
    EXPECT_EQ(db.Rows("SELECT section FROM detail WHERE id<>'L1'"), (QList<QStringList> {{"B2"}}));
    EXPECT_EQ(db.Rows("SELECT ROUND(balance, 2), ROUND(sum, 2) FROM charge_total WHERE client='P1'"),
              (QList<QStringList> {{"100.00", "-200.00"}}));
    // The section field of a detail record carries FIELD_SKIP, so a copy of the fields alone
    // cannot be counted on to bring the branch along; the line found above has it nevertheless.
    CDetailRecord probe;
    ASSERT_NE(probe.FindField("section"), nullptr);
    EXPECT_TRUE(probe.FindField("section")->flags & FIELD_SKIP);
}

TEST_F(ChargeVoidTest, RefusalsAndFailuresLeaveNothingWritten)
{
    // Unknown receipt (deleted elsewhere), quietly and with messages.
    EXPECT_FALSE(Void("NONE"));
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
    EXPECT_FALSE(Void("NONE", true));
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({QString::fromUtf8(SystemText::kChangedElsewhere)}));

    // A second desk voiding the same receipt finds the first one's counter-receipt.
    AddReceipt("V", "P1", 10, 10);
    // The first void is stored, so the second call meets a receipt that already has its
    // counter-receipt and must not add another.
    Void("V");
    const QString receipts = db.Value("SELECT COUNT(*) FROM receipt");
    EXPECT_FALSE(Void("V", true));
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"该数据收费记录已经被作废了!"}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt"), receipts);

    // A failing step rolls back the lines already copied.
    AddReceipt("X", "P2", 10, 10);
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, fee, section) VALUES ('XL', 'X', 10, '')"));
    // With the table renamed, the step that updates the totals fails after the line of X was
    // copied, so the counts below show whether the copy was taken back.
    ASSERT_TRUE(db.Exec("ALTER TABLE charge_total RENAME TO charge_total_gone"));
    // The void of V has announced its changes; without clearing them the last check would see
    // those instead of X's.
    fakes.sent.clear();
    const QString lines = db.Value("SELECT COUNT(*) FROM detail");
    EXPECT_FALSE(Void("X", true));
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList({"操作数据出错!"}));
    EXPECT_EQ(db.Value("SELECT iscancel FROM receipt WHERE id='X'"), "0");
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM detail"), lines);
    EXPECT_TRUE(Announced().isEmpty());
}

TEST_F(ChargeVoidTest, RepairPassFinishesVoids)
{
    AddReceipt("V", "P1", 10, 10);
    // A void that stopped halfway: marked as cancelled, with no counter-receipt and the card side
    // open.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET iscancel=1, bCheck=0 WHERE id='V'"));
    AddReceipt("B", "P1", 10, 10);
    ASSERT_TRUE(db.Exec("UPDATE receipt SET iscancel=1, bCheck=0, section='B2' WHERE id='B'"));

    bus.Send(PM_TABLE_MAINTAIN, 0, 0);
    const QString counter = db.Value("SELECT id FROM receipt WHERE original='V'");
    ASSERT_FALSE(counter.isEmpty());
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE original='B'"), "0");   // another branch's: left
    EXPECT_EQ(db.Value("SELECT bCheck FROM receipt WHERE id='V'"), "0");           // the card module did not answer

    // Next pass: the counter-receipt exists, so only the card side is asked for.
    cardVoids.clear();
    cardAnswer = 1;
    bus.Send(PM_TABLE_MAINTAIN, 0, 0);
    EXPECT_EQ(cardVoids, QStringList({"V>" + counter}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM receipt WHERE original='V'"), "1");
    EXPECT_EQ(db.Value("SELECT bCheck FROM receipt WHERE id='V'"), "1");

    // With bCheck at 1 the receipt has left the repair's reach, so a third pass asks the card
    // module nothing.
    cardVoids.clear();
    bus.Send(PM_TABLE_MAINTAIN, 0, 0);
    EXPECT_TRUE(cardVoids.isEmpty());
}

} // namespace
