// What the charge module does with announced changes, against the fixture
// server: a prescription billed in one transaction, the plan items of a
// voided receipt released with every touched plan's state recomputed.
#include "chargefixture.h"

#include "systemtexts.h"
#include "testcapture.h"

#include <QStringList>

namespace {

class ChargeEventsTest : public ChargeDatabaseTest {
protected:
    void SetUp() override
    {
        ChargeDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        UpgradeAll();
        CreateOperlog();
        now = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            const auto *log = reinterpret_cast<const LOG_RECORD *>(a);
            logs << QStringLiteral("%1 %2 %3 %4").arg(log->oper, log->obj).arg(log->token).arg(QString::fromUtf8(log->note));
            LogReceipt(now.toString("yyyy-MM-dd HH:mm:ss"), log->token);
        });
        fakes.Install(bus, CTestFakes::NetSend);
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "张三"; });
    }

    void CreatePrescription()
    {
        ASSERT_TRUE(db.Exec("CREATE TABLE prescription (id char(32) NOT NULL PRIMARY KEY, patient char(32) NOT NULL "
                            "default '', doctor char(32) default '', date char(10) default '', receipt char(32) NOT "
                            "NULL default '')"));
        ASSERT_TRUE(db.Exec("CREATE TABLE prescription_detail (id char(32) NOT NULL PRIMARY KEY, prescription "
                            "char(32) NOT NULL default '', resid char(32) default '', name char(60) default '', "
                            "unit char(20) default '', quantity double default 0, price double default 0, "
                            "type int default 0)"));
        ASSERT_TRUE(db.Exec("INSERT INTO prescription VALUES('RX1','P1','D1','2026-03-10','')"));
        AddPatients({QStringLiteral("P1")});
        AddWorkers({QStringLiteral("D1")});
        ASSERT_TRUE(db.Exec("INSERT INTO prescription_detail VALUES('L1','RX1','S9','阿莫西林','盒',2,12.5,1),"
                            "('L2','RX1','','棉签','包',1,3,0)"));
    }

    void Send(uint16_t code, const char *text, intptr_t localEcho = 1)
    {
        const NET_RECORD record{code, text, static_cast<uint32_t>(qstrlen(text))};
        Module().OnChargeNetEvent(&record, localEcho);
    }

    int Count(const QString &table) { return db.Value(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }

    QStringList logs;
    // Each announcement as "code:length:text", the code in hex, the text up to the first NUL.
    QStringList Sent() const
    {
        QStringList texts;
        for (const CTestFakes::SentRecord &record : fakes.sent)
            texts << QStringLiteral("%1:%2:%3")
                         .arg(record.event, 0, 16)
                         .arg(record.data.size())
                         .arg(QString::fromUtf8(record.data.left(record.data.indexOf('\0'))));
        return texts;
    }
};

TEST_F(ChargeEventsTest, PrescriptionBecomesAnUnpaidReceipt)
{
    CreatePrescription();
    Send(NET_PRESCRIPTION_TO_BILL, "RX1");
    const QList<QStringList> receipts =
        db.Rows("select id, fid, Client, Server, date, fee_total, fee_need, ispayed, type from receipt");
    ASSERT_EQ(receipts.size(), 1);
    const QString id = receipts[0][0];
    EXPECT_EQ(receipts[0].mid(1), QStringList({"000001", "P1", "D1", "20260310", "28", "28", "0", "0"}));
    // The price-list item no longer cached keeps the columns' defaults.
    EXPECT_EQ(db.Rows("select name, price, quantity, fee, discount_fee, ratio, bBlock, category, finance2 from detail "
                      "order by name"),
              QList<QStringList>({{"棉签", "3", "1", "3", "3", "100", "6", "0", "0"},
                                  {"阿莫西林", "12.5", "2", "25", "25", "100", "6", "", ""}}));
    EXPECT_EQ(db.Value("select balance from charge_total where client='P1'"), "-28");
    EXPECT_EQ(Sent(), QStringList({QStringLiteral("5079:37:%1").arg(id), QStringLiteral("5071:108:%1").arg(id)}));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith("新增 收费单 20593 患者:张三,票据号：000001,")) << logs[0].toStdString();
}

TEST_F(ChargeEventsTest, BillingStoppedOrFailedLeavesNoTrace)
{
    CreatePrescription();
    params["ChargeCode"] = "9";
    Send(NET_PRESCRIPTION_TO_BILL, "RX1");
    EXPECT_EQ(Count("receipt"), 0);

    params["ChargeCode"] = "1";
    module.reset();
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse BEFORE INSERT ON detail FOR EACH ROW "
                        "IF NEW.name='棉签' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF"));
    CTestCapture capture;
    Send(NET_PRESCRIPTION_TO_BILL, "RX1");
    EXPECT_EQ(capture.TakeBoxTexts().size(), 1);
    Send(NET_PRESCRIPTION_TO_BILL, "unknown");
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty()) << "nothing to bill is no failure";
    EXPECT_EQ(Count("receipt"), 0);
    EXPECT_EQ(Count("detail"), 0);
    EXPECT_EQ(Count("charge_total"), 0);
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_TRUE(fakes.sent.isEmpty());
}

// A prescription of a patient another desk is deleting, or has deleted, or
// of a doctor being replaced or gone, is not billed: the user is told why
// and no receipt is written.
TEST_F(ChargeEventsTest, PatientOrDoctorGoingGetsNoReceipt)
{
    CreatePrescription();
    CTestCapture capture;
    const QString patientGone = QStringLiteral("该患者已被删除，无法进行保存操作！");
    const QString doctorGone = QStringLiteral("该员工已被删除或正在被替换，无法进行保存操作！");
    const struct {
        const char *change;
        const QString &told;
    } cases[] = {
        {"UPDATE patient SET deleting=1", patientGone},
        {"DELETE FROM patient", patientGone},
        {"UPDATE worker SET replacing='D2' WHERE id='D1'", doctorGone},
        {"DELETE FROM worker", doctorGone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        AddPatients({QStringLiteral("P1")});
        AddWorkers({QStringLiteral("D1")});
        ASSERT_TRUE(db.Exec("UPDATE patient SET deleting=0"));
        ASSERT_TRUE(db.Exec("UPDATE worker SET replacing=''"));
        ASSERT_TRUE(db.Exec(c.change));
        Send(NET_PRESCRIPTION_TO_BILL, "RX1");
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("处方已保存，但没有生成收费单：\n") + c.told});
        EXPECT_EQ(Count("receipt") + Count("detail") + Count("charge_total"), 0);
        EXPECT_EQ(db.Value("select receipt from prescription where id='RX1'"), "");
        EXPECT_TRUE(logs.isEmpty());
        EXPECT_TRUE(fakes.sent.isEmpty());
    }
}

// A prescription asked to be billed again, here or at another desk, finds
// the receipt the first billing noted on it under the lock; once that
// receipt is voided it may be billed anew.
TEST_F(ChargeEventsTest, PrescriptionIsBilledOnce)
{
    CreatePrescription();
    Send(NET_PRESCRIPTION_TO_BILL, "RX1");
    const QString first = db.Value("select id from receipt");
    EXPECT_EQ(db.Value("select receipt from prescription where id='RX1'"), first);
    Send(NET_PRESCRIPTION_TO_BILL, "RX1");
    EXPECT_EQ(Count("receipt"), 1);
    EXPECT_EQ(Count("detail"), 2);
    EXPECT_EQ(db.Value("select ROUND(balance, 2) from charge_total where client='P1'"), "-28.00");
    EXPECT_EQ(logs.size(), 1);

    ASSERT_TRUE(db.Exec(QStringLiteral("update receipt set iscancel=1 where id='%1'").arg(first)));
    Send(NET_PRESCRIPTION_TO_BILL, "RX1");
    EXPECT_EQ(Count("receipt"), 2);
    EXPECT_NE(db.Value("select receipt from prescription where id='RX1'"), first);
}

// Another client holds the prescription while this desk's announcement asks
// for its receipt: the billing waits on a worker, the interface thread runs
// its timers meanwhile, and the receipt is made once. Held until the lock
// wait gives up, the user is told and nothing is stored.
TEST_F(ChargeEventsTest, BillingWaitsForAHeldPrescription)
{
    CreatePrescription();
    ShortLockWaits();
    CTestCapture capture;
    for (const bool givenBack : {false, true}) {
        SCOPED_TRACE(givenBack);
        const int ticks = TicksWhileHeld(QStringLiteral("SELECT id FROM prescription WHERE id='RX1' FOR UPDATE"), givenBack,
                                         [&] { Send(NET_PRESCRIPTION_TO_BILL, "RX1"); });
        EXPECT_GT(ticks, givenBack ? 5 : 30);
        if (givenBack)
            continue;
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList({QStringLiteral("处方已保存，但没有生成收费单：\n") +
                                                       QString::fromUtf8(SystemText::kDatabaseBusy)}));
        EXPECT_EQ(Count("receipt") + Count("detail") + Count("charge_total"), 0);
        EXPECT_TRUE(logs.isEmpty());
        EXPECT_TRUE(fakes.sent.isEmpty());
    }
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
    EXPECT_EQ(Count("receipt"), 1);
    EXPECT_EQ(Count("detail"), 2);
    EXPECT_EQ(logs.size(), 1);
    EXPECT_EQ(fakes.sent.size(), 2);
}

class PlanReleaseTest : public ChargeEventsTest {
protected:
    void SetUp() override
    {
        ChargeEventsTest::SetUp();
        if (HasFatalFailure())
            return;
        // Plan A: one item of the voided receipt, two of another; plan B: both of the voided one.
        ASSERT_TRUE(db.Exec("INSERT INTO treat_plan(id, patient, state) VALUES('A','P1',2),('B','P1',2)"));
        ASSERT_TRUE(db.Exec("INSERT INTO tp_detail(id, tplan, receipt, state) VALUES('a1','A','R1','2026-03-01'),"
                            "('a2','A','R2','x'),('a3','A','R2','x'),('b1','B','R1','x'),('b2','B','R1','x')"));
    }

    QList<QStringList> States() { return db.Rows("select id, state from treat_plan order by id"); }
};

TEST_F(PlanReleaseTest, VoidedReceiptReleasesItsItemsInEveryPlan)
{
    Send(NET_CHARGE_RECEIPT_VOIDED, "R1");
    EXPECT_EQ(db.Rows("select id, ifnull(receipt,'-'), state from tp_detail order by id"),
              QList<QStringList>({{"a1", "-", ""}, {"a2", "R2", "x"}, {"a3", "R2", "x"}, {"b1", "-", ""}, {"b2", "-", ""}}));
    EXPECT_EQ(States(), QList<QStringList>({{"A", "1"}, {"B", "0"}}));
    EXPECT_EQ(Sent(), QStringList({"5134:35:a1", "5134:35:b1", "5134:35:b2", "5135:36:A", "5135:36:B"}));
    // A foreign workstation's void is its own to handle.
    fakes.sent.clear();
    Send(NET_CHARGE_RECEIPT_VOIDED, "R2", 0);
    EXPECT_TRUE(fakes.sent.isEmpty());
}

TEST_F(PlanReleaseTest, FailedItemUpdateChangesNothing)
{
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON tp_detail FOR EACH ROW "
                        "IF OLD.id='b2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF"));
    CTestCapture capture;
    EXPECT_FALSE(Module().ReleasePlanItems("R1"));
    EXPECT_EQ(capture.TakeBoxTexts().size(), 1);
    EXPECT_EQ(db.Value("select count(*) from tp_detail where receipt='R1'"), "3");
    EXPECT_EQ(States(), QList<QStringList>({{"A", "2"}, {"B", "2"}}));
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(Module().ReleasePlanItems("none"));
}

// Another client holds plan B while the void's announcement comes back: the
// release waits on a worker, the interface thread meanwhile runs its timers
// (one of them gives the plan back), and the release runs once. Held until
// the lock wait gives up, it is told, changes nothing, and the next try does it.
TEST_F(PlanReleaseTest, ReleaseWaitsForAHeldPlan)
{
    ShortLockWaits();
    CTestCapture capture;
    for (const bool givenBack : {false, true}) {
        SCOPED_TRACE(givenBack);
        const int ticks = TicksWhileHeld(QStringLiteral("SELECT id FROM treat_plan WHERE id='B' FOR UPDATE"), givenBack,
                                         [&] { Send(NET_CHARGE_RECEIPT_VOIDED, "R1"); });
        EXPECT_GT(ticks, givenBack ? 5 : 30);
        if (givenBack)
            continue;
        EXPECT_EQ(capture.TakeBoxTexts(),
                  QStringList({QStringLiteral("收费单已作废，但它收费的治疗计划项目没有释放，数据维护时会再次释放：\n%1")
                                   .arg(QString::fromUtf8(SystemText::kDatabaseBusy))}));
        EXPECT_EQ(db.Value("select count(*) from tp_detail where receipt='R1'"), "3");
        EXPECT_EQ(States(), QList<QStringList>({{"A", "2"}, {"B", "2"}}));
        EXPECT_TRUE(fakes.sent.isEmpty());
    }
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
    EXPECT_EQ(db.Value("select count(*) from tp_detail where receipt='R1'"), "0");
    EXPECT_EQ(States(), QList<QStringList>({{"A", "1"}, {"B", "0"}}));
    EXPECT_EQ(Sent(), QStringList({"5134:35:a1", "5134:35:b1", "5134:35:b2", "5135:36:A", "5135:36:B"}));
}

} // namespace
