// The checkout desk against the fixture server: what each list shows at
// load and after announcements, the splitter's rules, and what is printed.
#include "chargefixture.h"

#include "cformcheckout.h"
#include "configxml.h"
#include "readwait.h"
#include "gridctrl.h"
#include "testcapture.h"
#include "xmldomopt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace {

class ChargeCheckoutTest : public ChargeDatabaseTest {
protected:
    void SetUp() override
    {
        ChargeDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        UpgradeAndAnswerRights();
        now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        userId = "C1";
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("患者") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_VIEW_FIND, [this](intptr_t a, intptr_t b) {
            if (reinterpret_cast<const QMetaObject *>(a) == &CFormCheckout::staticMetaObject)
                *reinterpret_cast<QWidget **>(b) = form.get();
        });
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<PATIENT_ID_NAME *>(b) = PATIENT_ID_NAME{currentPatient, "x"};
        });
        const char *rows[] = {
            "'U1','A',0,0,0,'','','20260309',30,0",
            "'U2','B',0,0,1,'','','20260308',20,0",           // a registration fee
            "'U3','A',0,0,3,'','','20260309',5,0",            // a refund
            "'U4','A',0,0,0,'X','','20260309',5,0",           // another branch
            "'P1','A',1,0,0,'','2026-03-10 23:59:59','20260310',40,0",
            "'P2','B',1,0,0,'','2026-03-10 08:00:00','20260310',50,0",
            "'P3','A',1,0,0,'','2026-03-09 12:00:00','20260309',60,0",
            "'P4','A',1,1,0,'','2026-03-10 09:00:00','20260310',70,0"};   // voided
        for (const char *values : rows)
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Client,ispayed,iscancel,type,section,oper_time,"
                                               "date,fee_need,payBefore) VALUES(%1)")
                                    .arg(values)));
        ASSERT_TRUE(db.Exec("UPDATE receipt SET fee_fact=fee_need, Receiver=IF(id='P2','C2','C1') WHERE ispayed=1"));
        Module();
    }
    void TearDown() override
    {
        form.reset();
        ChargeDatabaseTest::TearDown();
    }

    CFormCheckout &Open()
    {
        form = std::make_unique<CFormCheckout>();
        form->resize(1000, 500);
        form->OnInitialUpdate();
        Loaded();
        return *form;
    }
    // The lists are read on a worker: until they are shown.
    bool Loaded()
    {
        QElapsedTimer timer;
        timer.start();
        while (form->Loading() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !form->Loading();
    }

    static QStringList Ids(CGridCtrl *grid)
    {
        QStringList ids;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            ids << grid->GetCellName(row, 0);
        return ids;
    }

    // The desk reads the receipt on its worker; waitForRead: until shown.
    void Announce(uint16_t code, const char *id, bool waitForRead = true)
    {
        QByteArray data(108, '\0');
        data.replace(0, qstrlen(id), id);
        const NET_RECORD record{code, data.constData(), 108};
        Module().OnChargeNetEvent(&record, 0);
        if (waitForRead) {
            EXPECT_TRUE(Loaded());
        }
    }

    std::unique_ptr<CFormCheckout> form;
    QString currentPatient;
    CTestCapture capture;
};

// The rows' names are read with the lists, in one statement on the worker;
// a patient the table lacks is asked of the patients' module as before.
TEST_F(ChargeCheckoutTest, NamesAreReadWithTheLists)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE patient(id varchar(32) NOT NULL PRIMARY KEY, name varchar(40) NOT NULL)"));
    ASSERT_TRUE(db.Exec("INSERT INTO patient VALUES('A','王`五')"));
    QStringList asked;
    bus.AddHandler(PM_PATIENT_GET_NAME, [&asked](intptr_t a, intptr_t b) {
        asked << QString::fromUtf8(reinterpret_cast<const char *>(a));
        *reinterpret_cast<QString *>(b) = QStringLiteral("患者") + asked.last();
    });
    CFormCheckout &desk = Open();
    EXPECT_EQ(Ids(desk.Unpaid()), QStringList({"U1", "U2"}));
    EXPECT_EQ(desk.Unpaid()->RowTexts(1).value(0), QStringLiteral("王`五"));
    EXPECT_EQ(desk.Unpaid()->RowTexts(2).value(0), QStringLiteral("患者B"));
    EXPECT_FALSE(asked.contains("A"));
    EXPECT_TRUE(asked.contains("B"));
}

TEST_F(ChargeCheckoutTest, ListsHoldUnpaidAndTodaysPaidReceiptsOfThisBranch)
{
    CFormCheckout &desk = Open();
    EXPECT_EQ(Ids(desk.Unpaid()), QStringList({"U1", "U2"}));
    EXPECT_EQ(desk.Unpaid()->RowTexts(1), QStringList({"患者A", "20260309", "30.00", "0.00", "", ""}));
    EXPECT_EQ(Ids(desk.Paid()).size(), 2);
    EXPECT_TRUE(Ids(desk.Paid()).contains("P1"));
    EXPECT_EQ(desk.Text(5002), "2");

    // Only this cashier's paid receipts; the unpaid list stays whole.
    static_cast<QCheckBox *>(desk.Control(5003))->click();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(Ids(desk.Unpaid()), QStringList({"U1", "U2"}));
    EXPECT_EQ(Ids(desk.Paid()), QStringList({"P1"}));
    EXPECT_EQ(desk.Text(5002), "1");

    desk.show();
    QApplication::processEvents();
    EXPECT_TRUE(desk.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("checkout-desk.png")));
}

// Another client holds the receipt table: the desk's load waits on its
// worker, the desk meanwhile handles what reaches it, and the lists come
// once the table is free; a second ask during the load loads once more.
TEST_F(ChargeCheckoutTest, ListsLoadBehindAHeldTableWithoutHoldingTheDesk)
{
    CFormCheckout &desk = Open();
    ASSERT_TRUE(db.Exec("LOCK TABLES receipt WRITE"));
    desk.LoadLists();
    EXPECT_TRUE(desk.Loading());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(desk.Loading());
    static_cast<QCheckBox *>(desk.Control(5003))->click();   // only this cashier's, asked during the load
    ASSERT_TRUE(db.Exec("UNLOCK TABLES"));
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(Ids(desk.Unpaid()), QStringList({"U1", "U2"}));
    EXPECT_EQ(Ids(desk.Paid()), QStringList({"P1"}));
    EXPECT_EQ(desk.Text(5002), "1");
}

TEST_F(ChargeCheckoutTest, AnnouncedReceiptsMoveBetweenTheLists)
{
    CFormCheckout &desk = Open();
    ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=1, fee_fact=30, Receiver='C1', oper_time='2026-03-10 15:00:00' "
                        "WHERE id='U1'"));
    Announce(NET_CHARGE_RECEIPT_CHANGED, "U1");
    EXPECT_EQ(Ids(desk.Unpaid()), QStringList({"U2"}));
    EXPECT_TRUE(Ids(desk.Paid()).contains("U1"));
    EXPECT_EQ(desk.Text(5002), "3");

    ASSERT_TRUE(db.Exec("UPDATE receipt SET iscancel=1 WHERE id IN ('U1','U2')"));
    Announce(NET_CHARGE_RECEIPT_CHANGED, "U1");
    Announce(NET_CHARGE_RECEIPT_CHANGED, "U2");
    EXPECT_TRUE(Ids(desk.Unpaid()).isEmpty());
    EXPECT_FALSE(Ids(desk.Paid()).contains("U1"));

    // Paid on another day, a refund, another branch: not added.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,ispayed,type,section,oper_time) VALUES"
                        "('N1','A',1,0,'','2026-03-09 23:00:00'),('N2','A',0,3,'',''),('N3','A',0,0,'X',''),"
                        "('N4','A',0,0,'','')"));
    for (const char *id : {"N1", "N2", "N3", "N4"})
        Announce(NET_CHARGE_RECEIPT_ADDED, id);
    EXPECT_EQ(Ids(desk.Unpaid()), QStringList({"N4"}));
    EXPECT_EQ(Ids(desk.Paid()).size(), 2);
}

// Another client holds the receipt table while receipts are announced: the
// desk reads them on its worker after the load under way, handles what
// reaches it meanwhile, and moves each row once the table is free. A read
// that gives up keeps the row as it was; the next announcement reads it again.
TEST_F(ChargeCheckoutTest, AnnouncedReceiptsAreReadBehindAHeldTable)
{
    CFormCheckout &desk = Open();
    ShortLockWaits();
    const auto heldWhile = [&](int milliseconds, const std::function<void()> &announce) {
        EXPECT_TRUE(db.Exec("LOCK TABLES receipt WRITE"));
        announce();
        EXPECT_TRUE(desk.Loading());
        QElapsedTimer clock;
        clock.start();
        const int ticks = InterfaceTicksUntil(clock, milliseconds);
        EXPECT_GE(ticks, milliseconds / 50);
        EXPECT_TRUE(db.Exec("UNLOCK TABLES"));
        EXPECT_TRUE(Loaded());
    };
    // Given up after a second: U1 stays unpaid, then moves with the next announcement.
    heldWhile(1500, [&] {
        ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=1, fee_fact=30, Receiver='C1', oper_time='2026-03-10 15:00:00' "
                            "WHERE id='U1'"));
        Announce(NET_CHARGE_RECEIPT_CHANGED, "U1", false);
    });
    EXPECT_EQ(Ids(desk.Unpaid()), QStringList({"U1", "U2"}));
    EXPECT_EQ(desk.Text(5002), "2");
    // Freed in time: both reads wait behind the lists asked meanwhile, and each row moves once.
    heldWhile(400, [&] {
        ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=1, fee_fact=20, Receiver='C1', oper_time='2026-03-10 15:01:00' "
                            "WHERE id='U2'"));
        desk.LoadLists();
        Announce(NET_CHARGE_RECEIPT_CHANGED, "U2", false);
        Announce(NET_CHARGE_RECEIPT_CHANGED, "U2", false);
    });
    EXPECT_TRUE(Ids(desk.Unpaid()).isEmpty());
    EXPECT_EQ(Ids(desk.Paid()).count("U2"), 1);
    EXPECT_EQ(desk.Text(5002), "4");
}

// A long name widens its column into the list's empty room instead of
// being cut beside it.
TEST_F(ChargeCheckoutTest, LongNamesWidenTheirColumnIntoTheRoomBeside)
{
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,ispayed,iscancel,type,section,date,fee_need) "
                        "VALUES('U5','WWWWWWWWWWWWWWWWWWWW',0,0,0,'','20260309',10)"));
    CFormCheckout &desk = Open();
    desk.show();
    QApplication::processEvents();
    ASSERT_TRUE(Ids(desk.Unpaid()).contains("U5"));
    EXPECT_EQ(desk.Unpaid()->CutColumns(), QStringList());
}

TEST_F(ChargeCheckoutTest, SplitterKeepsInsideTheFormAndIsStored)
{
    params.clear();
    Module().Options().CheckOutWidth = -1;
    CFormCheckout &desk = Open();
    EXPECT_EQ(desk.SplitterLeft(), 500);
    const int right = desk.rect().right();
    const struct {
        int x;
        int centre;
    } cases[] = {{3, 10}, {400, 400}, {5000, right - 30}};
    for (const auto &c : cases) {
        desk.MoveSplitterTo(c.x);
        EXPECT_EQ(desk.SplitterLeft() + CFormCheckout::kSplitterWidth / 2, c.centre) << c.x;
    }
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadFile(ConfigXmlPath()));
    QString stored;
    ASSERT_TRUE(xml.GetValue(stored, "Root/Charge/CheckOutWidth"));
    EXPECT_EQ(stored.toInt(), desk.SplitterLeft());
}

TEST_F(ChargeCheckoutTest, PrintKindFollowsTheFocusedReceipts)
{
    currentPatient = "A";
    CFormCheckout &desk = Open();
    const int p1 = Ids(desk.Paid()).indexOf("P1") + 1;
    struct Case {
        int unpaidRow;
        int paidRow;
        bool second;
        const char *line;
    };
    const Case cases[] = {{2, -1, false, "PrintReceipt 挂号费 U2"},
                          {1, -1, false, "PrintReceipt 收费收据 U1"},
                          {2, p1, false, "PrintReceipt 挂号费 P1,U2"},
                          {-1, p1, true, "PrintReceipt 收费收据2 P1"}};
    for (const Case &c : cases) {
        desk.Unpaid()->SetFocusCell(c.unpaidRow, c.unpaidRow < 0 ? -1 : 0);
        desk.Paid()->SetFocusCell(c.paidRow, c.paidRow < 0 ? -1 : 0);
        capture.Clear();
        desk.OnPrint(c.second);
        EXPECT_TRUE(capture.HasLine(c.line)) << c.line << " / " << capture.Lines().join('|').toStdString();
    }
    desk.Unpaid()->SetFocusCell(-1, -1);
    desk.Paid()->SetFocusCell(-1, -1);
    desk.OnPrint(false);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList("请选中一个收费单进行打印！"));
}

} // namespace
