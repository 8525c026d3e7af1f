// What the treatment module does for other modules: deleting a patient's
// records, counting visits per month, and a replaced doctor.
#include "halvickfixture.h"

#include "treatmentbus.h"
#include "treatmentcache.h"
#include "treatmentdata.h"

#include "lockwaitender.h"
#include "messagebox.h"
#include "patientrowsdelete.h"
#include "systemtexts.h"

#include <optional>
#include <thread>

// As the patient form sends it once his row is gone: his name comes with the
// message (the patient cache loses him with the announcement that follows).
TEST_F(HalvickDatabaseTest, DeletedPatientTakesLocalAndRemoteRecords)
{
    UpgradeAll();
    workerNames["d1"] = QStringLiteral("李医生");
    AddRecord("r1", "p1", "d1", "20240105");
    AddRecord("r2", "p1", "d1", "20240106", "branch2");
    AddRecord("r3", "p2", "d1", "20240107");
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), reinterpret_cast<intptr_t>(u8"张三"));
    const NET_RECORD announced{NET_PATIENT_DELETED, "p1", 2};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&announced), 1);
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(id) FROM treatment"), QStringLiteral("r3"));
    EXPECT_EQ(fakes.SentTexts(), QStringList({QStringLiteral("%1 r1").arg(NET_TREAT_DELETED)}));
    EXPECT_EQ(logLines, QStringList({QStringLiteral("删除|病历|r1|患者：张三 就诊日期：20240105,就诊医生：李医生, "
                                                    "删除患者时被关联删除|%1")
                                         .arg(NET_TREAT_DELETED)}));

    // An id that quotes itself finds nothing and harms nothing.
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("x' or '1'='1"), 0);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM treatment"), QStringLiteral("1"));
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p2"), 0);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM treatment"), QStringLiteral("0"));
    EXPECT_EQ(logLines.size(), 2);
}

// A record another desk holds: the patient's records wait off the interface
// thread, the failure names him and what stayed, none of his records went
// and no line was written; 重试 once the hold is gone deletes them all.
TEST_F(HalvickDatabaseTest, DeletedPatientsHeldRecordIsToldAndRetried)
{
    UpgradeAll();
    workerNames["d1"] = QStringLiteral("李医生");
    AddRecord("r1", "p1", "d1", "20240105");
    AddRecord("r2", "p1", "d1", "20240106");
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("SELECT id FROM treatment WHERE id='r2' FOR UPDATE"));
    QStringList told, leftWhenTold;
    int linesWhenTold = -1, ended = 0;
    std::optional<CLockWaitEnder> ender(std::in_place, db);
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        told << request.text;
        leftWhenTold << db.Value("SELECT GROUP_CONCAT(id ORDER BY id) FROM treatment");
        linesWhenTold = int(logLines.size());
        // The other desk lets go, and no lock wait is ended any more.
        db.Exec("ROLLBACK");
        if (ender) {
            ended = ender->Ended();
            ender.reset();
        }
        return told.size() == 1 ? QMessageBox::Retry : QMessageBox::Cancel;
    });
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>("p1"), reinterpret_cast<intptr_t>(u8"张三"));
    EXPECT_GT(ended, 0);
    SetMessageBoxAnswerer({});
    const NET_RECORD announced{NET_PATIENT_DELETED, "p1", 2};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&announced), 1);
    EXPECT_EQ(told, QStringList({PatientRowsNotDeletedText(QStringLiteral("张三"), "病历",
                                                           QString::fromUtf8(SystemText::kDatabaseBusy))}));
    EXPECT_EQ(leftWhenTold, QStringList({QStringLiteral("r1,r2")}));
    EXPECT_EQ(linesWhenTold, 0);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM treatment"), QStringLiteral("0"));
    EXPECT_EQ(logLines.size(), 2);
    EXPECT_EQ(fakes.SentTexts(), QStringList({QStringLiteral("%1 r1").arg(NET_TREAT_DELETED),
                                              QStringLiteral("%1 r2").arg(NET_TREAT_DELETED)}));
}

TEST_F(HalvickDatabaseTest, DeletedRecordIsAnnouncedWhateverItsBranch)
{
    UpgradeAll();
    patientNames["p1"] = QStringLiteral("张三");
    workerNames["d1"] = QStringLiteral("李医生");
    AddRecord("r1", "p1", "d1", "20240105", "branch2");
    AddRecord("r2", "p1", "d1", "20240106");
    BindTreatmentBus(&CTestBus::BusSend, nullptr);
    TreatmentData::DeleteTreatment(QString(), "r1");
    TreatmentData::DeleteTreatment(QString(), "nope");
    BindTreatmentBus(nullptr, nullptr);
    EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(id) FROM treatment"), QStringLiteral("r2"));
    EXPECT_EQ(fakes.SentTexts(), QStringList({QStringLiteral("%1 r1").arg(NET_TREAT_DELETED)}));
    EXPECT_EQ(logLines, QStringList({QStringLiteral("删除|病历|r1|患者：张三 就诊日期：20240105,就诊医生：李医生|%1")
                                         .arg(NET_TREAT_DELETED)}));
}

// A record's delete says how it went, and only the desk whose delete
// removed the row announces and logs it: the other desk, whose delete met
// the row locked and then gone, does neither.
TEST_F(HalvickDatabaseTest, RecordDeleteIsReportedAndAnnouncedOnce)
{
    using TreatmentData::DeleteResult;
    UpgradeAll();
    AddRecord("r1", "p1", "d1", "20240105");
    AddRecord("r2", "p1", "d1", "20240106");
    BindTreatmentBus(&CTestBus::BusSend, nullptr);
    EXPECT_EQ(TreatmentData::DeleteTreatment(QString(), "r1"), DeleteResult::Done);
    EXPECT_EQ(TreatmentData::DeleteTreatment(QString(), "r1"), DeleteResult::Gone);
    ASSERT_TRUE(db.Exec("RENAME TABLE treatment TO treatment_away"));
    EXPECT_EQ(TreatmentData::DeleteTreatment(QString(), "r2"), DeleteResult::Failed);
    ASSERT_TRUE(db.Exec("RENAME TABLE treatment_away TO treatment"));

    ASSERT_TRUE(db.Exec("BEGIN"));
    ASSERT_TRUE(db.Exec("DELETE FROM treatment WHERE id='r2'"));
    DeleteResult second = DeleteResult::Done;
    std::thread otherDesk([&second] { second = TreatmentData::DeleteTreatment(QString(), "r2"); });
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("COMMIT"));
    otherDesk.join();
    BindTreatmentBus(nullptr, nullptr);
    EXPECT_EQ(second, DeleteResult::Gone);
    EXPECT_EQ(fakes.SentTexts(), QStringList({QStringLiteral("%1 r1").arg(NET_TREAT_DELETED)}));
    EXPECT_EQ(logLines.size(), 1);
}

// A failed query leaves phrases and templates unloaded, so the next use
// reads them instead of working a whole session without them.
TEST_F(HalvickDatabaseTest, CacheLoadsAgainAfterAFailedQuery)
{
    UpgradeAll();
    ASSERT_TRUE(db.Exec("INSERT INTO treat_term(id,code,name,class,parent) VALUES('k1',1,'牙痛',4,'')"));
    ASSERT_TRUE(db.Exec("INSERT INTO template(id,name,code) VALUES('t1','深龋',1)"));
    BindTreatmentBus(&CTestBus::BusSend, nullptr);
    CTreatmentCache cache;
    ASSERT_TRUE(db.Exec("RENAME TABLE treat_term TO treat_term_away, template TO template_away"));
    EXPECT_TRUE(cache.GetTreatTermCache(true).isEmpty());
    EXPECT_TRUE(cache.GetTemplateCache(true).isEmpty());
    ASSERT_TRUE(db.Exec("RENAME TABLE treat_term_away TO treat_term, template_away TO template"));
    EXPECT_EQ(cache.GetTreatTermCache(true).size(), 1);
    EXPECT_EQ(cache.GetTemplateCache(true).size(), 1);
    BindTreatmentBus(nullptr, nullptr);
}

TEST_F(HalvickDatabaseTest, AnnualVisitsCountEveryRecordPerMonth)
{
    UpgradeAll();
    AddRecord("r1", "p1", "d1", "20230115");
    AddRecord("r2", "p2", "d1", "20230131");
    AddRecord("r3", "p1", "d1", "20231201");
    AddRecord("r4", "p1", "d1", "20240301");
    STAT_QUERY query{1, module, {2023, 2024, 2019}, 3};
    STAT_MONTH_ROWS rows;
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&query), reinterpret_cast<intptr_t>(&rows));
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0].label, QStringLiteral("1月"));
    EXPECT_EQ(rows[11].label, QStringLiteral("12月"));
    EXPECT_EQ(QList<int>({rows[0].value[0], rows[0].value[1], rows[0].value[2]}), QList<int>({2, 0, 0}));
    EXPECT_EQ(rows[2].value[1], 1);
    EXPECT_EQ(rows[11].value[0], 1);

    // Years without records give twelve zero months; other kinds and owners get nothing.
    STAT_QUERY empty{1, module, {2000, 2001, 2002}, 3};
    STAT_MONTH_ROWS zeros;
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&empty), reinterpret_cast<intptr_t>(&zeros));
    ASSERT_EQ(zeros.size(), 12);
    for (const STAT_MONTH_ROW &row : zeros)
        EXPECT_EQ(row.value[0] + row.value[1] + row.value[2], 0) << row.label.toStdString();
    STAT_QUERY other{2, module, {2023, 0, 0}, 1};
    STAT_MONTH_ROWS none;
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&other), reinterpret_cast<intptr_t>(&none));
    other = {1, nullptr, {2023, 0, 0}, 1};
    bus.Send(PM_STAT_QUERY_ANNUAL, reinterpret_cast<intptr_t>(&other), reinterpret_cast<intptr_t>(&none));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(HalvickDatabaseTest, ReplacedStaffRewritesOnlyTheDoctor)
{
    UpgradeAll();
    ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,doctor,assist_doctor,nurse) VALUES('r1','old','old','old'),"
                        "('r2','other','old','')"));
    const STAFF_REPLACEMENT replacement{"old", "new"};
    bus.Send(PM_STAFF_REPLACED, 2, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM treatment WHERE doctor='new'"), QStringLiteral("0"));
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replacement));
    EXPECT_EQ(db.Rows("SELECT doctor,assist_doctor,nurse FROM treatment ORDER BY id"),
              QList<QStringList>({{"new", "old", "old"}, {"other", "old", ""}}));
}
