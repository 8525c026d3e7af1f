// A prescription's save: each kind of line with its use row, removed lines,
// a receipt made meanwhile, a failure that leaves nothing behind, a deadlock
// run once more, and a replacement of the doctor beside the save.
#include "storefixture.h"

#include "deadlockingdesk.h"
#include "logintransaction.h"

#include "patientlock.h"
#include "prescriptionsave.h"

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace {

using PrescriptionsaveFailure = CPrescriptionSave::Failure;

class PrescriptionSaveTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateAll();
        Hold("i2", "B1", 5);
        // Kept only when handed over inside the save's transaction.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            if (duringLog && !duringLog(log->connection)) {
                log->objId = nullptr;
                return;
            }
            if (refuseLogs)
                log->objId = nullptr;
            if (refuseLogs || !LogLineInTransaction(log))
                return;
            logs << QStringLiteral("%1 %2").arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->obj));
        });
    }

    // A stock-out to user u1 of what his own store then holds.
    void Hold(const char *item, const char *batch, double quantity)
    {
        static int n = 0;
        ++n;
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_sheet(id,serial,type,receiver,patient) values('hs%1','H%1',2,'u1','')").arg(n)));
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,res,type,quantity,receiver,batch,sheet,section) "
                                           "values('hl%1','%2',2,%3,'u1','%4','hs%1','')")
                                .arg(n)
                                .arg(QString::fromUtf8(item))
                                .arg(quantity)
                                .arg(QString::fromUtf8(batch))));
    }

    static PRESCRIPTION_LINE Line(int kind, const char *item, double quantity)
    {
        PRESCRIPTION_LINE line;
        line.kind = kind;
        line.itemId = QString::fromUtf8(item);
        line.name = QStringLiteral("名") + line.itemId;
        line.quantity = quantity;
        line.price = 2;
        line.batch = QStringLiteral("B1");
        line.validdate = QStringLiteral("20271231");
        return line;
    }

    static PRESCRIPTION_SHEET Sheet()
    {
        PRESCRIPTION_SHEET sheet;
        sheet.doctor = QStringLiteral("d1");
        sheet.date = QStringLiteral("20261214");
        sheet.patient = QStringLiteral("p1");
        sheet.userId = QStringLiteral("u1");
        sheet.now = QStringLiteral("2026-12-14 09:30:00");
        return sheet;
    }

    QList<uint16_t> Sent() const
    {
        QList<uint16_t> codes;
        for (const CTestFakes::SentRecord &record : fakes.sent)
            codes << record.event;
        return codes;
    }

    QString Count(const char *table) { return db.Value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))); }

    QStringList logs;
    bool refuseLogs = false;
    // Runs on the save's connection at each log line, inside its
    // transaction; false refuses the line.
    std::function<bool(IDbRecordset *)> duringLog;
};

TEST_F(PrescriptionSaveTest, EachKindIsWrittenOnceAndOnlyTheOwnStoreLineIsUsed)
{
    PRESCRIPTION_SHEET sheet = Sheet();
    sheet.lines << Line(0, "i1", 2) << Line(1, "std1", 1) << Line(2, "i2", 3);
    sheet.toBill = true;
    CPrescriptionSave save(&CTestBus::BusSend);
    ASSERT_EQ(save.Run(sheet), PrescriptionsaveFailure::None);
    save.Announce(sheet);
    ASSERT_FALSE(sheet.id.isEmpty());
    EXPECT_EQ(db.Rows(QStringLiteral("select type,resid,batch from prescription_detail where prescription='%1' order by type").arg(sheet.id)),
              (QList<QStringList>{{"0", "i1", "B1"}, {"1", "std1", "B1"}, {"2", "i2", "B1"}}));
    EXPECT_FALSE(sheet.lines[2].useId.isEmpty());
    EXPECT_EQ(db.Rows(QStringLiteral("select id,res,quantity,patient,receiver,operator,type,date from resuse")),
              (QList<QStringList>{{sheet.lines[2].useId, "i2", "3", "p1", "u1", "u1", "1", "2026-12-14 09:30:00"}}));
    EXPECT_EQ(Sent(), (QList<uint16_t>{NET_PRESCRIPTION_ITEM_ADDED, NET_PRESCRIPTION_ITEM_ADDED, NET_PRESCRIPTION_ITEM_ADDED,
                                       NET_PRESCRIPTION_ADDED, NET_PRESCRIPTION_TO_BILL}));
    EXPECT_EQ(logs, (QStringList{"新增 处方明细", "新增 处方明细", "新增 处方明细", "新增 处方"}));

    // Saved again unchanged: the same rows, now as changes.
    fakes.sent.clear();
    sheet.toBill = false;
    ASSERT_EQ(save.Run(sheet), PrescriptionsaveFailure::None);
    save.Announce(sheet);
    EXPECT_EQ(Count("prescription_detail"), QStringLiteral("3"));
    EXPECT_EQ(Count("resuse"), QStringLiteral("1"));
    EXPECT_EQ(Sent().last(), NET_PRESCRIPTION_CHANGED);
}

// The log lines, which the branch queue is made from, go with the rows.
TEST_F(PrescriptionSaveTest, ALogLineNotWrittenStoresNothing)
{
    PRESCRIPTION_SHEET sheet = Sheet();
    sheet.lines << Line(0, "i1", 2) << Line(2, "i2", 3);
    CPrescriptionSave save(&CTestBus::BusSend);
    refuseLogs = true;
    EXPECT_EQ(save.Run(sheet), PrescriptionsaveFailure::Database);
    EXPECT_TRUE(sheet.id.isEmpty());
    EXPECT_EQ(Count("prescription"), QStringLiteral("0"));
    EXPECT_EQ(Count("prescription_detail"), QStringLiteral("0"));
    EXPECT_EQ(Count("resuse"), QStringLiteral("0"));
    refuseLogs = false;
    ASSERT_EQ(save.Run(sheet), PrescriptionsaveFailure::None);
    EXPECT_EQ(Count("prescription_detail"), QStringLiteral("2"));
    EXPECT_EQ(logs, (QStringList{"新增 处方明细", "新增 处方明细", "新增 处方"}));
}

TEST_F(PrescriptionSaveTest, RemovedOwnStoreLineTakesItsUseRowOnlyWhenTheSettingIsOn)
{
    for (const bool smallStore : {true, false}) {
        SCOPED_TRACE(smallStore);
        PRESCRIPTION_SHEET sheet = Sheet();
        sheet.lines << Line(2, "i2", 1);
        CPrescriptionSave save(&CTestBus::BusSend);
        ASSERT_EQ(save.Run(sheet), PrescriptionsaveFailure::None);
        const QString lineId = sheet.lines[0].lineId;
        const QString useId = sheet.lines[0].useId;
        sheet.lines.clear();
        sheet.removedLineIds = {lineId};
        sheet.useSmallStore = smallStore;
        fakes.sent.clear();
        ASSERT_EQ(save.Run(sheet), PrescriptionsaveFailure::None);
        save.Announce(sheet);
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from prescription_detail where id='%1'").arg(lineId)), QStringLiteral("0"));
        EXPECT_EQ(db.Value(QStringLiteral("select count(*) from resuse where id='%1'").arg(useId)),
                  smallStore ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(Sent().first(), NET_PRESCRIPTION_ITEM_DELETED);
    }
}

TEST_F(PrescriptionSaveTest, RefusalsAndFailuresLeaveNothing)
{
    // A receipt made on another desk after the dialog opened.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into prescription(id,doctor,receipt) values('rx1','d1','r9')")));
    PRESCRIPTION_SHEET billed = Sheet();
    billed.id = QStringLiteral("rx1");
    billed.lines << Line(0, "i1", 1);
    CPrescriptionSave save(&CTestBus::BusSend);
    EXPECT_EQ(save.Run(billed), PrescriptionsaveFailure::Billed);
    EXPECT_EQ(Count("prescription_detail"), QStringLiteral("0"));

    // Another desk is deleting the patient, or has deleted him.
    for (const char *change : {"update patient set deleting=1 where id='p2'", "delete from patient where id='p2'"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(db.Exec(QString::fromUtf8(change)));
        PRESCRIPTION_SHEET going = Sheet();
        going.patient = QStringLiteral("p2");
        going.lines << Line(0, "i1", 1) << Line(2, "i2", 1);
        EXPECT_EQ(save.Run(going), PrescriptionsaveFailure::PatientGone);
        EXPECT_EQ(save.Message(PrescriptionsaveFailure::PatientGone), QString::fromUtf8(kPatientGoneText));
        EXPECT_EQ(Count("prescription"), QStringLiteral("1"));
        EXPECT_EQ(Count("resuse"), QStringLiteral("0"));
    }

    // A use row that cannot be written fails the whole save; the sheet keeps
    // no ids, so the retry writes each line once.
    ASSERT_TRUE(db.Exec(QStringLiteral("rename table resuse to resuse_away")));
    PRESCRIPTION_SHEET sheet = Sheet();
    sheet.lines << Line(0, "i1", 1) << Line(2, "i2", 1);
    EXPECT_EQ(save.Run(sheet), PrescriptionsaveFailure::Database);
    EXPECT_EQ(Count("prescription"), QStringLiteral("1"));
    EXPECT_EQ(Count("prescription_detail"), QStringLiteral("0"));
    EXPECT_TRUE(sheet.id.isEmpty());
    EXPECT_TRUE(sheet.lines[0].lineId.isEmpty());
    ASSERT_TRUE(db.Exec(QStringLiteral("rename table resuse_away to resuse")));
    ASSERT_EQ(save.Run(sheet), PrescriptionsaveFailure::None);
    EXPECT_EQ(Count("prescription"), QStringLiteral("2"));
    EXPECT_EQ(Count("prescription_detail"), QStringLiteral("2"));
    EXPECT_EQ(Count("resuse"), QStringLiteral("1"));
}

// A quantity must be a number above 0; the prescriber's own store lines are
// held against what he holds, not counting the use rows the save rewrites.
TEST_F(PrescriptionSaveTest, QuantitiesAreNumbersAboveZeroWithinTheHolding)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *what;
        int kind;
        double quantity;
        PrescriptionsaveFailure failure;
    } cases[] = {
        {"own store, -2", 2, -2, PrescriptionsaveFailure::BadQuantity},
        {"public store, 0", 0, 0, PrescriptionsaveFailure::BadQuantity},
        {"own store, 2盒", 2, notANumber, PrescriptionsaveFailure::BadQuantity},
        {"charge standard, not a number", 1, notANumber, PrescriptionsaveFailure::BadQuantity},
        {"own store, above the holding of 5", 2, 5.5, PrescriptionsaveFailure::OverHolding},
        {"own store, the whole holding", 2, 5, PrescriptionsaveFailure::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from resuse")));
        PRESCRIPTION_SHEET sheet = Sheet();
        sheet.lines << Line(0, "i1", 1) << Line(c.kind, c.kind == 2 ? "i2" : "x", c.quantity);
        CPrescriptionSave save(&CTestBus::BusSend);
        EXPECT_EQ(save.Run(sheet), c.failure);
        if (c.failure == PrescriptionsaveFailure::BadQuantity) {
            EXPECT_EQ(save.Message(c.failure), QStringLiteral("“%1”的数量必须是大于零的数字！").arg(sheet.lines[1].name));
        }
        if (c.failure == PrescriptionsaveFailure::OverHolding) {
            EXPECT_EQ(save.Message(c.failure), QStringLiteral("名i2\n您填写的数量已大于当前库存量，请重新修改！"));
        }
        if (c.failure != PrescriptionsaveFailure::None) {
            EXPECT_TRUE(sheet.id.isEmpty());
            EXPECT_EQ(Count("resuse"), QStringLiteral("0"));
        }
    }
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from resuse")), QStringLiteral("5"));

    // The stored line of 5 changed to 4, then back to 5: its own use row does
    // not count against it. Another prescription finds nothing left.
    PRESCRIPTION_SHEET stored = Sheet();
    stored.lines << Line(2, "i2", 4);
    CPrescriptionSave save(&CTestBus::BusSend);
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from resuse")));
    ASSERT_EQ(save.Run(stored), PrescriptionsaveFailure::None);
    stored.lines[0].quantity = 5;
    EXPECT_EQ(save.Run(stored), PrescriptionsaveFailure::None);
    PRESCRIPTION_SHEET other = Sheet();
    other.lines << Line(2, "i2", 0.5);
    EXPECT_EQ(save.Run(other), PrescriptionsaveFailure::OverHolding);
    // A batch the user holds nothing of.
    other.lines[0].batch = QStringLiteral("B9");
    EXPECT_EQ(save.Run(other), PrescriptionsaveFailure::OverHolding);
    EXPECT_EQ(db.Value(QStringLiteral("select sum(quantity) from resuse")), QStringLiteral("5"));
}

// The save and another desk's transaction each hold a row the other wants;
// the other has written more, so the server ends the save's transaction for
// the deadlock. The save runs once more from the sheet as given and stores
// each row and log line once.
TEST_F(PrescriptionSaveTest, ASaveEndedByADeadlockRunsOnceMore)
{
    CDeadlockingDesk otherDesk(db);
    ASSERT_TRUE(otherDesk.IsReady());
    int lines = 0;
    duringLog = [&](IDbRecordset *rs) { return ++lines > 1 || otherDesk.Cross(rs); };
    PRESCRIPTION_SHEET sheet = Sheet();
    sheet.lines << Line(0, "i1", 2) << Line(2, "i2", 3);
    CPrescriptionSave save(&CTestBus::BusSend);
    EXPECT_EQ(save.Run(sheet), PrescriptionsaveFailure::None);
    EXPECT_TRUE(otherDesk.Committed()) << otherDesk.Error().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(id) from prescription")), sheet.id);
    EXPECT_EQ(db.Rows(QStringLiteral("select id,useid from prescription_detail order by type")),
              (QList<QStringList>{{sheet.lines[0].lineId, ""}, {sheet.lines[1].lineId, sheet.lines[1].useId}}));
    EXPECT_EQ(db.Value(QStringLiteral("select group_concat(id) from resuse")), sheet.lines[1].useId);
    EXPECT_EQ(logs, (QStringList{"新增 处方明细", "新增 处方明细", "新增 处方"}));
}

// A doctor replaced while another desk saves his prescription: a save that
// comes after the replacement's mark waits for it and is refused; a save
// under way holds the mark off until its commit, and the replacement then
// moves its rows with the others.
TEST_F(PrescriptionSaveTest, AReplacementAndASaveAtOnceLeaveNoRowOnTheDoctorWhoLeft)
{
    CPrescriptionSave save(&CTestBus::BusSend);
    ASSERT_TRUE(db.Exec(QStringLiteral("start transaction")));
    ASSERT_TRUE(db.Exec(QStringLiteral("select id from worker where id='d1' for update")));
    ASSERT_TRUE(db.Exec(QStringLiteral("update worker set replacing='d2' where id='d1'")));
    PRESCRIPTION_SHEET late = Sheet();
    late.lines << Line(0, "i1", 1);
    auto lateFailure = PrescriptionsaveFailure::None;
    std::thread lateDesk([&] { lateFailure = CPrescriptionSave(&CTestBus::BusSend).Run(late); });
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec(QStringLiteral("commit")));
    lateDesk.join();
    EXPECT_EQ(lateFailure, PrescriptionsaveFailure::WorkerGone);
    EXPECT_EQ(save.Message(lateFailure), QString::fromUtf8(kWorkerGoneText));
    EXPECT_EQ(Count("prescription"), QStringLiteral("0"));

    ASSERT_TRUE(db.Exec(QStringLiteral("update worker set replacing=''")));
    std::thread replacement;
    std::atomic<bool> marked{false}, markedDuringSave{true};
    duringLog = [&](IDbRecordset *) {
        if (replacement.joinable())
            return true;
        replacement = std::thread([&] {
            marked = MarkForSaves(&CTestBus::BusSend, "worker", QStringLiteral("d1"), "replacing", QStringLiteral("d2"))
                     == SubjectMark::Marked;
        });
        EXPECT_TRUE(db.AwaitLockWait());
        markedDuringSave = bool(marked);
        return true;
    };
    PRESCRIPTION_SHEET early = Sheet();
    early.lines << Line(0, "i1", 1);
    EXPECT_EQ(save.Run(early), PrescriptionsaveFailure::None);
    replacement.join();
    EXPECT_FALSE(markedDuringSave);
    EXPECT_TRUE(marked);
    const STAFF_REPLACEMENT moved{"d1", "d2"};
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&moved));
    EXPECT_EQ(db.Rows(QStringLiteral("select id,doctor from prescription")), (QList<QStringList>{{early.id, "d2"}}));
}

} // namespace
