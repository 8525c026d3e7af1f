// Saving a receipt from the charge dialog against the fixture server: the
// checks before anything is written, the one transaction with the card
// debit, a retry after a failed statement, and a receipt changed meanwhile.
#include "chargefixture.h"

#include "cdlg_charge.h"
#include "cdlg_nopay.h"
#include "chargeevents.h"
#include "chargemodule.h"
#include "chargesave.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "messagebox.h"
#include "patientlock.h"
#include "savepass.h"
#include "savewait.h"
#include "systemtexts.h"
#include "testcapture.h"
#include "serverwait.h"
#include "deadlockingdesk.h"
#include "testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

const QString kSavePatient = QStringLiteral("P0000000000000000001");

class ChargeSaveTest : public ChargeDatabaseTest {
protected:
  void SetUp() override {
    ChargeDatabaseTest::SetUp();
    if (HasFatalFailure())
      return;
    UpgradeAndAnswerRights();
    CreateOperlog();
    ASSERT_TRUE(
        db.Exec("CREATE TABLE patient (id char(32) NOT NULL PRIMARY KEY)"));
    ASSERT_TRUE(db.Exec(
        QStringLiteral("INSERT INTO patient VALUES('%1')").arg(kSavePatient)));
    ASSERT_TRUE(
        db.Exec("CREATE TABLE card_debit (receipt char(32), amount double)"));
    AddWorkers({"D1", "N1", "C1"});
    now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
    userId = QStringLiteral("C1");
    held = {210, 204, 251, 252, 255};
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [](intptr_t, intptr_t b) {
      *reinterpret_cast<PATIENT_ID_NAME *>(b) =
          PATIENT_ID_NAME{kSavePatient, QStringLiteral("张三")};
    });
    bus.AddHandler(PM_PATIENT_IS_ACTIVE, [](intptr_t, intptr_t b) {
      *reinterpret_cast<bool *>(b) = true;
    });
    bus.AddHandler(PM_STAFF_LIST_ACTIVE, [this](intptr_t a, intptr_t b) {
      auto *list = reinterpret_cast<WORKER_LIST *>(b);
      if (a & WORKER_SORT_DOCTOR)
        list->push_back({"D1", "王医生"});
      if (a & WORKER_SORT_NURSE)
        list->push_back({"N1", "李护士"});
      if (a & WORKER_SORT_CASHIER)
        list->push_back({"C1", "收款员甲"});
    });
    bus.AddHandler(PM_STAFF_LIST_FOR_ENTRY, [](intptr_t a, intptr_t b) {
      if (a & WORKER_SORT_DOCTOR)
        reinterpret_cast<WORKER_LIST *>(b)->push_back({"D1", "王医生"});
    });
    bus.AddHandler(PM_STAFF_CAN_MODIFY, [](intptr_t, intptr_t b) {
      *reinterpret_cast<int32_t *>(b) = 1;
    });
    // As the log module: on the save's connection when it is given.
    bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
      auto *log = reinterpret_cast<LOG_RECORD *>(a);
      logs << QStringLiteral("%1 %2 %3")
                  .arg(log->oper, log->obj)
                  .arg(log->token);
      if (!log->connection) {
        LogReceipt(now.toString("yyyy-MM-dd HH:mm:ss"), log->token);
        return;
      }
      const QString sql = QStringLiteral("INSERT INTO operlog(date,token) VALUES('%1',%2)")
                              .arg(now.toString("yyyy-MM-dd HH:mm:ss"))
                              .arg(log->token);
      if (!log->connection->Execute(sql.toUtf8().constData()))
        log->objId = nullptr;
      if (duringLog)
        duringLog();
      if (logLinesBeforeKill > 0 && --logLinesBeforeKill == 0)
        KillSession(log->connection);
    });
    fakes.Install(bus, CTestFakes::NetSend);
  }

  // A card module that writes its debit on the save's connection.
  void AnswerCardPayments() {
    ChargeDatabaseTest::AnswerCardPayments([](CARD_PAYMENT &payment, IDbRecordset *rs) {
      const QString sql =
          QStringLiteral("INSERT INTO card_debit VALUES('%1', %2)")
              .arg(QString::fromUtf8(payment.receiptId))
              .arg(payment.amount);
      return rs->Execute(sql.toUtf8().constData());
    });
  }

  std::unique_ptr<CDlg_Charge> Open(const CHARGE_REQUEST_LIST &items) {
    request = CHARGE_REQUEST{"S1", "", "P0000000000000000001", "D1"};
    auto dialog = std::make_unique<CDlg_Charge>(Module(), &request, &items);
    EXPECT_TRUE(dialog->Initialise());
    return dialog;
  }

  // Whether another connection's statement like this one waits on the server.
  bool Waiting(const char *statement) {
    return AwaitServer([&] {
      return db.Value(QStringLiteral("select count(*) from information_schema.processlist where "
                                     "id<>connection_id() and info like '%1'")
                          .arg(QLatin1String(statement))) != "0";
    });
  }

  int Count(const QString &table) {
    return db.Value(QStringLiteral("select count(*) from %1").arg(table))
        .toInt();
  }

  // A new numbered receipt of the patient, with its counted log line.
  CChargeSave::Failure Save(const QString &id) {
    ChargeSaveInput input = NewReceiptInput(id, kSavePatient, true);
    return RunSave(input);
  }

  CTestCapture capture;
  QStringList logs;
  int logLinesBeforeKill = 0;   // the save's connection dies after this many lines
  std::function<void()> duringLog;   // runs while the save writes a log line
  // Each announcement as "code:length", the code in hex.
  QStringList Sent() const {
    QStringList texts;
    for (const CTestFakes::SentRecord &record : fakes.sent)
      texts << QStringLiteral("%1:%2").arg(record.event, 0, 16).arg(record.data.size());
    return texts;
  }
  CHARGE_REQUEST request{};
  CHARGE_REQUEST_LIST items = {
      {"洁治", "C1", 100, "次", 1, 100, "", "", "", "", ""},
      {"拔牙", "C1", 50, "颗", 1, 50, "", "", "", "", ""}};
};

TEST_F(ChargeSaveTest, PricingWritesAnUnpaidReceiptWithItsLinesAndTotal) {
  held.insert(214);
  bus.AddHandler(PM_STAFF_GET_SORT, [](intptr_t, intptr_t b) {
    *reinterpret_cast<int32_t *>(b) = WORKER_SORT_DOCTOR;
  });
  auto dialog = Open(items);
  ASSERT_EQ(dialog->ChargeMode(), 0);
  dialog->OnSave();
  EXPECT_EQ(capture.TakeBoxTexts(),
            QStringList("您现在操作的是：收费登记(未实际收费)"
                        "\n\n确信收费登记记录填写正确？"));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  const QList<QStringList> rows =
      db.Rows("select fid, ispayed, Receiver, oper_time, fee_need, type, "
              "Server from receipt");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0], QStringList({"000001", "0", "", "", "150", "0", "D1"}));
  EXPECT_EQ(Count("detail"), 2);
  EXPECT_EQ(db.Value("select balance from charge_total"), "-150");
  EXPECT_TRUE(logs.contains("新增 收费单 20593"));
  EXPECT_TRUE(Sent().contains("5071:108"));
  EXPECT_TRUE(Sent().contains(QStringLiteral("5079:%1").arg(34 + 2)));
}

// Opened with items to charge (a plan's, a new charge of the history): a
// user who may both price and charge prices as a doctor and charges as
// anybody else, a cashier among them.
TEST_F(ChargeSaveTest, NewChargeStartsInTheModeOfTheUsersWork) {
  held.insert(214);
  const struct {
    int32_t sort;
    int mode;
  } cases[] = {{WORKER_SORT_CASHIER, 1}, {0, 1}, {WORKER_SORT_NURSE, 1}, {WORKER_SORT_DOCTOR, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sort);
    const int32_t sort = c.sort;
    bus.AddHandler(PM_STAFF_GET_SORT, [sort](intptr_t, intptr_t b) {
      *reinterpret_cast<int32_t *>(b) = sort;
    });
    auto dialog = Open(items);
    EXPECT_EQ(dialog->ChargeMode(), c.mode);
  }
}

TEST_F(ChargeSaveTest, ChecksRefuseBeforeAnythingIsWritten) {
  // A quick charge needs a nurse, not a doctor.
  {
    CDlg_Charge quick(Module(), 2);
    ASSERT_TRUE(quick.Initialise());
    quick.OnSave();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList("请选择护士！"));
    static_cast<QComboBox *>(quick.Control(3045))->setCurrentIndex(1);
    quick.SetText(3002, "20.00");
    quick.OnSave();
    EXPECT_EQ(quick.result(), QDialog::Accepted);
    EXPECT_EQ(
        db.Rows("select Server, Business, ispayed, fee_fact from receipt"),
        QList<QStringList>({{"", "N1", "1", "20"}}));
  }
  capture.Clear();

  params["ChargeNoRecharge"] = "1";
  module.reset();
  auto dialog = Open(items);
  dialog->SetText(3005, "200");
  dialog->SetText(3006, "");
  dialog->OnSave();
  EXPECT_EQ(capture.TakeBoxTexts(),
            QStringList("【本次实收】不能大于【本次应收】+"
                        "【补交欠费】，请修改【本次实收】！"));
  EXPECT_EQ(Count("receipt"), 1);
}

TEST_F(ChargeSaveTest, UnansweredCardPaymentWritesNothing) {
  auto dialog = Open(items);
  dialog->SetText(3004, "50");
  dialog->OnSave();
  EXPECT_EQ(capture.TakeBoxTexts().last(), "会员卡支付失败，请重新收费！");
  EXPECT_EQ(Count("receipt"), 0);
  EXPECT_EQ(Count("detail"), 0);
  EXPECT_TRUE(logs.isEmpty());
}

// The card window told its refusal ("当前余额不足以支付金额！") and was
// closed: the charge tells nothing more, and writes nothing.
TEST_F(ChargeSaveTest, ACardWindowClosedAfterItsRefusalIsToldOnce) {
  bus.AddHandler(PM_CARD_PAY, [](intptr_t a, intptr_t) {
    ShowMessageBox(QStringLiteral("当前余额不足以支付金额！"), QString());
    *reinterpret_cast<int32_t *>(a) = 0;
  });
  auto dialog = Open(items);
  dialog->SetText(3004, "50");
  dialog->OnSave();
  const QStringList told = capture.TakeBoxTexts();
  EXPECT_EQ(told.last(), "当前余额不足以支付金额！");
  EXPECT_FALSE(told.contains("会员卡支付失败，请重新收费！"));
  EXPECT_EQ(Count("receipt"), 0);
  EXPECT_EQ(Count("detail"), 0);
  EXPECT_TRUE(logs.isEmpty());
}

TEST_F(ChargeSaveTest, RetryAfterAFailedReceiptWritesEachRowOnce) {
  AnswerCardPayments();
  ASSERT_TRUE(
      db.Exec("CREATE TRIGGER refuse BEFORE INSERT ON receipt FOR EACH ROW "
              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  auto dialog = Open(items);
  dialog->SetText(3004, "50");
  dialog->OnSave();
  EXPECT_EQ(capture.TakeBoxTexts().last(),
            "收费单保存失败！！！请将现在的界面截图并联系软件技术支持！！");
  EXPECT_EQ(Count("detail"), 0);
  EXPECT_EQ(Count("card_debit"), 0);
  EXPECT_EQ(Count("charge_total"), 0);
  EXPECT_TRUE(fakes.sent.isEmpty());
  EXPECT_TRUE(dialog->Items()->GetCellName(1, CDlg_Charge::kName).isEmpty());

  ASSERT_TRUE(db.Exec("DROP TRIGGER refuse"));
  dialog->OnSave();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Count("receipt"), 1);
  EXPECT_EQ(Count("detail"), 2);
  EXPECT_EQ(db.Rows("select amount from card_debit"),
            QList<QStringList>({{"50"}}));
  EXPECT_EQ(db.Value("select fact_card from receipt"), "50");
  EXPECT_FALSE(dialog->Items()->GetCellName(1, CDlg_Charge::kName).isEmpty());
}

TEST_F(ChargeSaveTest, ReceiptPaidElsewhereAfterLoadingIsRefused) {
  ASSERT_TRUE(db.Exec(
      QStringLiteral("INSERT INTO receipt SET id='R1', fid='1', Client='%1', "
                     "Server='D1', section='', date='20260310', "
                     "ispayed=0, type=0, fee_need=30, fee_total=30")
          .arg(kSavePatient)));
  CDlg_Charge dialog(Module(), QStringLiteral("R1"));
  ASSERT_TRUE(dialog.Initialise());
  ASSERT_TRUE(
      db.Exec("UPDATE receipt SET ispayed=1, fee_fact=30 WHERE id='R1'"));
  dialog.OnSave();
  EXPECT_EQ(capture.TakeBoxTexts().last(), "本收费单已被修改，无法收费！");
  EXPECT_EQ(db.Value("select Receiver from receipt"), "");
  EXPECT_TRUE(logs.isEmpty());
}

TEST_F(ChargeSaveTest, ReceiptChargedFromThePickerLeavesIt) {
  ASSERT_TRUE(db.Exec(
      QStringLiteral("INSERT INTO receipt SET id='R1', fid='1', Client='%1', "
                     "Server='D1', section='', date='20260310', "
                     "ispayed=0, type=0, fee_need=30, fee_total=30")
          .arg(kSavePatient)));
  ASSERT_TRUE(db.Exec("INSERT INTO detail SET id='L1', receipt='R1', name='洁治', "
                      "price=30, quantity=1, fee=30, ratio=100, discount_fee=30"));
  CDlg_NoPay picker(Module());
  ASSERT_EQ(picker.Grid()->GetRowCount(), 2);
  picker.Grid()->SetFocusCell(1, 0);
  bool charged = false;
  // The dialog reads while it opens: it is charged once it is shown.
  QTimer shown;
  QObject::connect(&shown, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<CDlg_Charge *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
      return;
    shown.stop();
    dialog->SetText(3005, "30");
    dialog->OnSave();
    charged = dialog->result() == QDialog::Accepted;
    if (!charged)
      dialog->reject();
  });
  shown.start(10);
  picker.OnCharge();
  EXPECT_TRUE(charged) << capture.TakeBoxTexts().join('|').toStdString();
  EXPECT_EQ(db.Value("select ispayed from receipt where id='R1'"), "1");
  EXPECT_EQ(picker.Grid()->GetRowCount(), 1);
}

// Two desks numbering at once, each on a connection of its own: every
// receipt gets a number of its own, and the patient's total counts them all.
TEST_F(ChargeSaveTest, DesksSavingAtOnceGetNumbersOfTheirOwn) {
  params["ChargeCode"] = "2";   // one series a day
  Module();
  std::atomic<int> failures = 0;
  auto desk = [&](int desk) {
    for (int i = 0; i < 10; ++i) {
      if (Save(QStringLiteral("D%1-%2").arg(desk).arg(i)) != CChargeSave::Failure::None)
        ++failures;
    }
  };
  std::thread first(desk, 1), second(desk, 2);
  first.join();
  second.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(Count("receipt"), 20);
  EXPECT_EQ(db.Value("select count(distinct fid) from receipt"), "20");
  EXPECT_EQ(db.Value("select max(fid) from receipt"), "20260310020");
  EXPECT_EQ(db.Value("select ROUND(sum, 2) from charge_total"), "200.00");
}

// Another desk deletes the patient while a charge is saved. The deletion's
// mark comes first: the save waits for it, then refuses in the deletion's
// words and writes nothing. The save comes first: the mark waits for the
// save's commit, so the deletion that follows finds the receipt.
TEST_F(ChargeSaveTest, PatientDeletedWhileASaveWaits) {
  Module();
  ASSERT_TRUE(db.Exec("ALTER TABLE patient ADD deleting tinyint NOT NULL default 0"));
  const QString mark =
      QStringLiteral("UPDATE patient SET deleting=1 WHERE id='%1'").arg(kSavePatient);

  ASSERT_TRUE(db.Exec("START TRANSACTION"));
  ASSERT_TRUE(db.Exec(QStringLiteral("SELECT id FROM patient WHERE id='%1' FOR UPDATE").arg(kSavePatient)));
  ASSERT_TRUE(db.Exec(mark));
  CChargeSave::Failure failure = CChargeSave::Failure::None;
  std::thread desk([&] { failure = Save(QStringLiteral("W1")); });
  EXPECT_TRUE(Waiting("%LOCK IN SHARE MODE"));
  ASSERT_TRUE(db.Exec("COMMIT"));
  desk.join();
  EXPECT_EQ(failure, CChargeSave::Failure::PatientGone);
  EXPECT_EQ(CChargeSave::Message(failure), "该患者已被删除，无法进行保存操作！");
  EXPECT_EQ(Count("receipt") + Count("detail") + Count("charge_total") + Count("operlog"), 0);

  ASSERT_TRUE(db.Exec("UPDATE patient SET deleting=0"));
  CTestDatabase otherDesk(db.Name(), true);
  std::thread deletion;
  std::atomic<bool> marked{false}, markedDuringSave{true};
  duringLog = [&] {
    if (deletion.joinable())
      return;
    deletion = std::thread([&] { marked = otherDesk.Exec(mark); });
    EXPECT_TRUE(Waiting("UPDATE patient SET deleting=1%"));
    markedDuringSave = bool(marked);
  };
  EXPECT_EQ(Save(QStringLiteral("W2")), CChargeSave::Failure::None);
  deletion.join();
  EXPECT_FALSE(markedDuringSave);
  EXPECT_TRUE(marked);
  EXPECT_EQ(db.Value("select group_concat(id) from receipt"), "W2");
  EXPECT_EQ(db.Value("select deleting from patient"), "1");
}

// A doctor replaced while a receipt naming him is saved. The replacement's
// mark comes first: the save waits for it, then refuses in the
// replacement's words and writes nothing. The save comes first: the mark
// waits for its commit, and the replacement then moves the receipt with the
// doctor's others, so none stays on the doctor who left.
TEST_F(ChargeSaveTest, ReplacementAndSaveAtOnceLeaveNoReceiptBehind) {
  Module();
  AddWorkers({"D2"});
  const auto saveNaming = [this](const char *id) {
    ChargeSaveInput input = NewReceiptInput(QString::fromLatin1(id), kSavePatient, true);
    input.receipt.SetServer(QStringLiteral("D1"));
    return RunSave(input);
  };

  ASSERT_TRUE(db.Exec("START TRANSACTION"));
  ASSERT_TRUE(db.Exec("SELECT id FROM worker WHERE id='D1' FOR UPDATE"));
  ASSERT_TRUE(db.Exec("UPDATE worker SET replacing='D2' WHERE id='D1'"));
  CChargeSave::Failure failure = CChargeSave::Failure::None;
  std::thread lateDesk([&] { failure = saveNaming("LATE"); });
  EXPECT_TRUE(Waiting("select * from worker where id=% LOCK IN SHARE MODE"));
  ASSERT_TRUE(db.Exec("COMMIT"));
  lateDesk.join();
  EXPECT_EQ(failure, CChargeSave::Failure::WorkerGone);
  EXPECT_EQ(CChargeSave::Message(failure), "该员工已被删除或正在被替换，无法进行保存操作！");
  EXPECT_EQ(Count("receipt") + Count("detail") + Count("charge_total") + Count("operlog"), 0);

  ASSERT_TRUE(db.Exec("UPDATE worker SET replacing=''"));
  std::thread replacement;
  std::atomic<bool> marked{false}, markedDuringSave{true};
  duringLog = [&] {
    if (replacement.joinable())
      return;
    replacement = std::thread([&] {
      marked = MarkForSaves(&CTestBus::BusSend, "worker", QStringLiteral("D1"), "replacing", QStringLiteral("D2"))
               == SubjectMark::Marked;
    });
    EXPECT_TRUE(Waiting("select id from worker where id=% for update"));
    markedDuringSave = bool(marked);
  };
  EXPECT_EQ(saveNaming("EARLY"), CChargeSave::Failure::None);
  duringLog = nullptr;
  replacement.join();
  EXPECT_FALSE(markedDuringSave);
  EXPECT_TRUE(marked);
  const STAFF_REPLACEMENT moved{"D1", "D2"};
  bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&moved));
  EXPECT_EQ(db.Rows("select id, Server from receipt"), QList<QStringList>({{"EARLY", "D2"}}));
}

// The save and another desk's transaction each hold a row the other wants;
// the other has written more, so the server ends the save's transaction for
// the deadlock. The save runs once more and stores the receipt once, with
// the number the first run would have had.
TEST_F(ChargeSaveTest, ASaveEndedByADeadlockRunsOnceMore) {
  CDeadlockingDesk otherDesk(db);
  ASSERT_TRUE(otherDesk.IsReady());
  int runs = 0;
  ChargeSaveInput input = NewReceiptInput(QStringLiteral("DL"), kSavePatient, true);
  const CChargeSave::Failure failure = RunSave(input, [&](IDbRecordset *rs) {
    if (++runs > 1)
      return LogChargeChange(&CTestBus::BusSend, "新增", "收费单", QStringLiteral("DL"), QStringLiteral("x"),
                             NET_CHARGE_RECEIPT_ADDED, rs);
    return otherDesk.Cross(rs);
  });
  EXPECT_TRUE(otherDesk.Committed()) << otherDesk.Error().toStdString();
  EXPECT_EQ(failure, CChargeSave::Failure::None);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(db.Rows("select id, fid from receipt"), QList<QStringList>({{"DL", "000001"}}));
  EXPECT_EQ(Count("operlog"), 1 + Count("detail"));
}

// The log line the numbering counts is written before the commit: when it
// cannot be written nothing is stored, and the number stays free.
TEST_F(ChargeSaveTest, UnwrittenLogLineStoresNoReceipt) {
  bus.AddHandler(PM_LOG_WRITE, [](intptr_t a, intptr_t) {
    reinterpret_cast<LOG_RECORD *>(a)->objId = nullptr;
  });
  EXPECT_EQ(Save("A"), CChargeSave::Failure::Log);
  EXPECT_EQ(Count("receipt"), 0);
  EXPECT_EQ(Count("charge_total"), 0);
  EXPECT_EQ(CChargeSave::Message(CChargeSave::Failure::Log), "收费日志生成失败，收费失败，请重新收费！");
}

// The log lines are written inside the save's transaction: a save whose
// connection dies at its commit leaves neither rows nor log lines, its
// number is not skipped, and the retry stores each row and line once.
TEST_F(ChargeSaveTest, SaveLostAtCommitLeavesNoLogLine) {
  auto dialog = Open(items);
  const QString title = dialog->windowTitle();
  // While the save waits for the server the window runs and says so.
  CSaveWait::SetDefaultTimes(100, CSaveWait::kBusyAfterMs);
  std::atomic<bool> waitShown = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    const QCursor *cursor = QApplication::overrideCursor();
    if (cursor && cursor->shape() == Qt::WaitCursor && dialog->findChild<QLabel *>(QStringLiteral("savingNotice")))
      waitShown = true;
  });
  look.start(20);
  // The save goes on once the window has shown that it waits.
  duringLog = [&] { AwaitServer([&] { return waitShown.load(); }); };
  logLinesBeforeKill = 3;   // the receipt's line and its two items' lines
  dialog->OnSave();
  look.stop();
  CSaveWait::SetDefaultTimes(CSaveWait::kShowAfterMs, CSaveWait::kBusyAfterMs);
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(waitShown);
  EXPECT_EQ(dialog->windowTitle(), title);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("savingNotice")), nullptr);
  duringLog = nullptr;
  EXPECT_EQ(Count("receipt"), 0);
  EXPECT_EQ(Count("detail"), 0);
  EXPECT_EQ(Count("operlog"), 0);
  EXPECT_TRUE(fakes.sent.isEmpty());
  const QStringList told = capture.TakeBoxTexts();
  ASSERT_FALSE(told.isEmpty());
  EXPECT_EQ(told.last(), QString::fromUtf8(SystemText::kDatabaseBusy));

  dialog->OnSave();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(db.Value("select fid from receipt"), "000001");
  EXPECT_EQ(db.Rows("select token, count(*) from operlog group by token order by token"),
            QList<QStringList>({{QString::number(NET_CHARGE_RECEIPT_ADDED), "1"},
                                {QString::number(NET_CHARGE_DETAIL_ADDED), "2"}}));
}

// A click on "收  费" held during the save's wait, and one made once the
// dialog has charged and closed, charge nothing more: the confirmation is
// asked once, one receipt holds the card part and the card is debited once.
TEST_F(ChargeSaveTest, ClicksDuringAndAfterTheSaveChargeOnce) {
  AnswerCardPayments();
  auto dialog = Open(items);
  dialog->SetText(3004, "50");
  auto *charge = qobject_cast<QPushButton *>(dialog->Control(1181));
  ASSERT_TRUE(charge);
  // The save goes on once the click during its wait has been made.
  std::atomic<bool> clicked = false;
  duringLog = [&] { AwaitServer([&] { return clicked.load(); }); };
  bool clickedWhileSaving = false;
  QTimer::singleShot(0, dialog.get(), [&] {
    clickedWhileSaving = CSavePass::Running(dialog.get());
    charge->click();
    clicked = true;
  });
  charge->click();
  duringLog = nullptr;
  QApplication::processEvents();
  charge->click();
  EXPECT_TRUE(clickedWhileSaving);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(capture.TakeBoxTexts(),
            QStringList("您现在操作的是：收费\n\n确信收费记录填写正确？"));
  EXPECT_EQ(Count("receipt"), 1);
  EXPECT_EQ(db.Rows("select amount from card_debit"), QList<QStringList>({{"50"}}));
  EXPECT_EQ(db.Value("select fact_card from receipt"), "50");
  EXPECT_EQ(logs.count(QStringLiteral("新增 收费单 %1").arg(NET_CHARGE_RECEIPT_ADDED)), 1);
  EXPECT_FALSE(logs.contains(QStringLiteral("修改 收费单 %1").arg(NET_CHARGE_RECEIPT_CHANGED)));
}

// The card step fails like any other: a card row held by another desk until
// the server gives up is told as a busy server, a card that refuses by its
// refusal, any other failure as the card's; nothing is stored, and the next
// try stores once.
TEST_F(ChargeSaveTest, CardStepFailuresAreToldByTheirCause) {
  ASSERT_TRUE(db.Exec("CREATE TABLE card_row (id int primary key)"));
  ASSERT_TRUE(db.Exec("INSERT INTO card_row VALUES (1)"));
  enum class Card { Held, Refuses, Fails };
  Card card = Card::Held;
  ChargeDatabaseTest::AnswerCardPayments([&card](CARD_PAYMENT &payment, IDbRecordset *rs) {
    switch (card) {
    case Card::Held:
      return rs->Query("select id from card_row where id=1 FOR UPDATE") > 0;
    case Card::Refuses:
      payment.refusal = QStringLiteral("当前余额不足以支付金额！");
      return false;
    case Card::Fails:
      return false;
    }
    return false;
  });
  const struct {
    Card card;
    const char *told;
  } cases[] = {{Card::Held, SystemText::kDatabaseBusy},
               {Card::Refuses, "当前余额不足以支付金额！"},
               {Card::Fails, "会员卡支付失败，请重新收费！"}};
  for (const auto &c : cases) {
    card = c.card;
    auto dialog = Open(items);
    dialog->SetText(3004, "50");
    capture.Clear();
    if (c.card == Card::Held) {
      ASSERT_TRUE(db.Exec("start transaction"));
      ASSERT_TRUE(db.Exec("select id from card_row where id=1 for update"));
      CLockWaitEnder ender(db);
      dialog->OnSave();
      EXPECT_GE(ender.Ended(), 1);
      ASSERT_TRUE(db.Exec("rollback"));
    } else {
      dialog->OnSave();
    }
    EXPECT_EQ(capture.TakeBoxTexts().last(), QString::fromUtf8(c.told));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Count("receipt"), 0);
    EXPECT_EQ(Count("detail"), 0);
    EXPECT_EQ(Count("charge_total"), 0);
  }
  card = Card::Held;
  auto dialog = Open(items);
  dialog->SetText(3004, "50");
  dialog->OnSave();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(db.Value("select fact_card from receipt"), "50");
}

// Opening reads the receipts on a worker: with the table held by another
// client the program stays alive and shows the wait, and a dialog whose
// reads failed (the table held, no connection) says so and does not open.
TEST_F(ChargeSaveTest, OpeningThatCannotReadSaysSoAndDoesNotOpen) {
  const QString told =
      QStringLiteral("收费信息读取失败（数据库繁忙或无法连接），收费窗口没有打开，请稍后重试！");
  request = CHARGE_REQUEST{"S1", "", "P0000000000000000001", "D1"};
  Module();
  ASSERT_TRUE(db.Exec("LOCK TABLES receipt WRITE"));
  {
    CLockWaitEnder ender(db);
    CDlg_Charge dialog(Module(), &request, &items);
    EXPECT_FALSE(dialog.Initialise());
    EXPECT_GE(ender.Ended(), 1);
    EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the read";
    EXPECT_TRUE(ender.NoticeSeen());
  }
  ASSERT_TRUE(db.Exec("UNLOCK TABLES"));
  EXPECT_EQ(capture.TakeBoxTexts(), QStringList(told));

  bus.AddHandler(PM_DB_GET_RECORDSET, [](intptr_t, intptr_t b) {
    auto **rs = reinterpret_cast<IDbRecordset **>(b);
    if (*rs) {
      (*rs)->Release();
      *rs = nullptr;
    }
  });
  CDlg_Charge dialog(Module(), 0);
  EXPECT_FALSE(dialog.Initialise());
  EXPECT_EQ(capture.TakeBoxTexts(), QStringList(told));
}

// A number typed by hand longer than its column: the server refuses it, the
// field is named, and nothing of the save stays.
TEST_F(ChargeSaveTest, ValueTooLongForItsColumnIsNamed) {
  ChargeSaveInput input = NewReceiptInput("A", kSavePatient, false);
  input.receipt.SetFid(QString(25, QLatin1Char('9')));
  EXPECT_EQ(RunSave(input), CChargeSave::Failure::TooLong);
  EXPECT_EQ(input.refusal, "内容过长：票据号");
  EXPECT_EQ(Count("receipt"), 0);
  EXPECT_EQ(Count("operlog"), 0);
}

// A payment part that is no amount of its field is told at the field and
// nothing is stored; a valid one is stored to the cent.
TEST_F(ChargeSaveTest, WrongPaymentAmountIsRefusedAtItsField) {
  const struct {
    int field;
    const char *typed;
  } cases[] = {{3005, "-50"}, {3005, "50元"}, {3005, "abc"}, {3005, "12,345.67"},
               {3007, "-10"}, {3068, "nan"}, {3005, "149.999"}};
  for (const auto &c : cases) {
    auto dialog = Open(items);
    ASSERT_EQ(dialog->ChargeMode(), 1);
    dialog->SetText(c.field, QString::fromUtf8(c.typed));
    capture.Clear();
    dialog->OnSave();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList("请输入正确的金额！")) << c.typed;
    EXPECT_NE(dialog->result(), QDialog::Accepted) << c.typed;
  }
  EXPECT_EQ(Count("receipt"), 0);
  EXPECT_EQ(Count("charge_total"), 0);

  auto dialog = Open(items);
  dialog->SetText(3007, "49.75");
  dialog->SetText(3005, "100.25");
  dialog->OnSave();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(db.Rows("select ispayed, fee_fact, fact_cash, fact_creditcard from receipt"),
            QList<QStringList>({{"1", "150", "100.25", "49.75"}}));
}

} // namespace
